/*
 * Builds the amount dialog and keeps its controls in step with a PortionState that holds the
 * amount, the chosen portion size and the portion count. A caller sets the food with setFood, may
 * preset an entry with presetEntry, then calls execute. prepareForShow loads the portion choices
 * for the current user and food into the combo box, seeds the state and writes it to the controls.
 * Each control handler changes the state, and showState writes it back with m_updating set so the
 * widgets' own change signals do not run the handlers again. Button1Click checks amount and time,
 * fills the outputs and clears m_cancelled only for a nonzero amount.
 */
#include "day/ui/AmountDialog.h"

#include "app/ui/MainWindow.h"
#include "day/DayProtocol.h"
#include "widgets/ModalRunner.h"
#include "db/Platform.h"
#include "users/KalveraUser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

AmountDialog::AmountDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Mengeneingabe"));
    // No close box: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: rgb(9,145,54); font-weight: bold;"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto* grid = new QGridLayout;
    edit1 = new QLineEdit(this);
    edit1->setObjectName(QStringLiteral("edit1"));
    // The pattern allows digits with at most one point or comma, but also the empty text and a
    // lone separator, so parseAmount still has to judge the value on "Weiter".
    edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), edit1));
    grid->addWidget(new QLabel(QStringLiteral("Menge:"), this), 0, 0);
    grid->addWidget(edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Gramm"), this), 0, 2);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The slider spans 0 to 1000 grams; showState puts any larger amount at the right end.
    TrackBar1->setRange(0, 1000);
    grid->addWidget(TrackBar1, 1, 0, 1, 3);
    Label3 = new QLabel(QStringLiteral("Portionseinheit:"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(ComboBox1, 2, 1, 1, 2);
    Label4 = new QLabel(QStringLiteral("Portionsgröße:"), this);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(Label5, 3, 1, 1, 2);
    Label6 = new QLabel(QStringLiteral("Portionen:"), this);
    edit2 = new QLineEdit(this);
    edit2->setObjectName(QStringLiteral("edit2"));
    edit2->setReadOnly(true);
    UpDown2 = new QSpinBox(this);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    UpDown2->setRange(0, 9999);
    UpDown2->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The spin box serves only as up/down arrows: its text is transparent and its width narrowed,
    // while edit2 shows the count; UpDown2Click tells the direction by comparing with m_spinValue.
    UpDown2->setFixedWidth(22 + UpDown2->sizeHint().height());
    UpDown2->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    grid->addWidget(Label6, 4, 0);
    grid->addWidget(edit2, 4, 1);
    grid->addWidget(UpDown2, 4, 2);
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("Wann haben Sie dieses Gericht/Lebensmittel gegessen?"), this));
    zeitanzeige = new QLineEdit(this);
    zeitanzeige->setObjectName(QStringLiteral("zeitanzeige"));
    layout->addWidget(zeitanzeige);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Weiter"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Abbruch"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // No button is auto-default, and keyPressEvent swallows Enter, so only edit1's returnPressed
    // confirms with Enter.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    // These handlers are skipped while m_updating is set; edit1 uses textEdited, which setText
    // does not emit, so it needs no such guard.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { if (!m_updating) ComboBox1Change(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { if (!m_updating) TrackBar1Change(v); });
    connect(edit1, &QLineEdit::textEdited, this, &AmountDialog::edit1Change);
    connect(edit1, &QLineEdit::returnPressed, this, &AmountDialog::Button1Click);
    connect(UpDown2, &QSpinBox::valueChanged, this, [this](int v) { if (!m_updating) UpDown2Click(v); });
    connect(zeitanzeige, &QLineEdit::editingFinished, this, &AmountDialog::zeitanzeigeExit);
    connect(Button1, &QPushButton::clicked, this, &AmountDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &AmountDialog::Button2Click);
}

void AmountDialog::setFood(const QString& ndbNo, const QString& nameLabel)
{
    m_ndbNo = ndbNo.trimmed();
    Label1->setText(nameLabel);
    // Presets and outputs are cleared here, so presetEntry must come after setFood; m_cancelled
    // starts true so any other way of closing counts as cancelled.
    m_presetAmount.clear();
    m_presetTime.clear();
    m_cancelled = true;
    m_amountOut.clear();
    m_timeOut.clear();
}

void AmountDialog::presetEntry(const QString& amountText, const QString& timeText)
{
    m_presetAmount = amountText;
    m_presetTime = timeText;
}

bool AmountDialog::execute()
{
    m_cancelled = true;
    // The preparation of showing runs before the runner, so that a runner that does not show
    // the window finds the dialog as a user would.
    if (!isVisible()) prepareForShow();
    // The result is read from m_cancelled after the runner returns; only Button1Click with a valid
    // nonzero amount clears it.
    runDayDialog(*this);
    return !m_cancelled;
}

void AmountDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // When execute already prepared the dialog, preparing again would discard that state; the flag
    // is then cleared so the next show prepares anew.
    if (!m_prepared) prepareForShow();
    m_prepared = false;
    edit1->setFocus();
    edit1->selectAll();
}

void AmountDialog::prepareForShow()
{
    m_prepared = true;
    fillPortionen();
    m_state = PortionState();
    // The state starts from m_lastAmount, the last amount confirmed for a food without portion
    // choices ("0" at first), and is kept across foods.
    m_state.setAmountText(m_lastAmount);
    if (m_choices.dish)
        m_state.chooseDish(m_choices.dishTotal);
    else if (!m_choices.isEmpty())
        m_state.choosePortion(gramsOfPortionChoice(ComboBox1->currentText()));
    m_state.resetCount();
    // A preset amount is applied as if typed, after the portion size is chosen, so the count
    // follows from it.
    if (!m_presetAmount.isEmpty()) m_state.amountEdited(m_presetAmount);
    // Without a preset time the current clock time is shown, e.g. "12:05:09".
    const QString time = m_presetTime.isEmpty() ? appClock().now().time().toString(QStringLiteral("HH:mm:ss"))
                                                : m_presetTime;
    zeitanzeige->setText(time);
    showState();
}

void AmountDialog::fillPortionen()
{
    m_updating = true;
    ComboBox1->clear();
    // Without a current user the portion choices are loaded for user id "0".
    const QString uid = hasCurrentUser() ? currentUser().UserId : QStringLiteral("0");
    m_choices = loadPortionChoices(uid, m_ndbNo);
    ComboBox1->addItems(m_choices.texts);
    if (!m_choices.isEmpty()) ComboBox1->setCurrentIndex(0);
    // With no choices the portion controls are hidden, and prepareForShow chooses no portion.
    setPortionControlsVisible(!m_choices.isEmpty());
    m_updating = false;
}

void AmountDialog::setPortionControlsVisible(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6), static_cast<QWidget*>(edit2),
                       static_cast<QWidget*>(UpDown2)})
        w->setVisible(visible);
}

void AmountDialog::showState()
{
    m_updating = true;
    edit1->setText(m_state.amountText());
    edit2->setText(m_state.countText());
    Label5->setText(m_state.sizeText());
    bool ok = false;
    // A comma is read as a point: "250,5" puts the slider at 250, "1500" at 1000 and an unreadable
    // text at 0.
    const double grams = QString(m_state.amountText()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    TrackBar1->setValue(ok ? int(std::min(1000.0, std::max(0.0, grams))) : 0);
    // Recording the value set here lets the next spin box change be compared with it.
    m_spinValue = m_state.count();
    UpDown2->setValue(m_spinValue);
    m_updating = false;
}

void AmountDialog::ComboBox1Change()
{
    // A dish has a fixed total and an empty combo has no choice, so nothing changes.
    if (m_choices.dish || ComboBox1->currentIndex() < 0) return;
    m_state.choosePortion(gramsOfPortionChoice(ComboBox1->currentText()));
    showState();
}

void AmountDialog::TrackBar1Change(int position)
{
    m_state.sliderMoved(position);
    showState();
}

void AmountDialog::edit1Change(const QString& text)
{
    // A typed comma is a decimal point.
    if (text.contains(QLatin1Char(','))) {
        const int pos = edit1->cursorPosition();
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        edit1->setText(t);
        // setText moves the cursor to the end; one character is swapped for one, so the old
        // position is still valid.
        edit1->setCursorPosition(pos);
    }
    m_state.amountEdited(edit1->text());
    // edit1 itself and the slider are left alone so typing is not disturbed; only the count
    // controls follow.
    m_updating = true;
    edit2->setText(m_state.countText());
    m_spinValue = m_state.count();
    UpDown2->setValue(m_spinValue);
    m_updating = false;
}

void AmountDialog::UpDown2Click(int value)
{
    // An unchanged value steps nothing and only redraws the state.
    if (value > m_spinValue)
        m_state.stepUp();
    else if (value < m_spinValue)
        m_state.stepDown();
    showState();
}

void AmountDialog::zeitanzeigeExit()
{
    const QString t = normalizeTimeText(zeitanzeige->text());
    // The invalid text stays in the field after the message.
    if (t.isEmpty()) {
        messages().error(invalidTimeMessage());
        return;
    }
    zeitanzeige->setText(t);
}

void AmountDialog::Button1Click()
{
    const QString text = edit1->text().trimmed();
    // Exactly "0" closes as cancelled without checking the time; other zero spellings such as
    // "0.0" pass the checks and are rejected further down.
    if (text == u"0") {
        m_cancelled = true;
        reject();
        return;
    }
    const AmountInput amount = parseAmount(text);
    if (!amount.ok) {
        messages().error(amount.error);
        edit1->setFocus();
        return;
    }
    const QString time = normalizeTimeText(zeitanzeige->text());
    if (time.isEmpty()) {
        messages().error(invalidTimeMessage());
        zeitanzeige->setFocus();
        return;
    }
    // The output always has a decimal point, e.g. "12,5" becomes "12.5".
    m_amountOut = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    m_timeOut = time;
    m_cancelled = amount.value == 0;
    if (m_choices.isEmpty()) m_lastAmount = m_amountOut;
    if (m_cancelled)
        reject();
    else
        accept();
}

void AmountDialog::Button2Click()
{
    m_cancelled = true;
    reject();
}

void AmountDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is "Abbruch"; Enter only confirms from the amount field.
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    // Enter is dropped so the dialog is not accepted from other fields.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

AmountDialog& amountDialog()
{
    // QPointer becomes null when the dialog is destroyed, for example with the main window, so the
    // next call creates a new one.
    static QPointer<AmountDialog> dialog;
    if (!dialog) dialog = new AmountDialog(MainWindow::instance());
    return *dialog;
}
