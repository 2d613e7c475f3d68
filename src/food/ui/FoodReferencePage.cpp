/*
 * Builds the "Nachschlagewerk" page. A search row sits at the top, and a splitter below holds
 * three parts: the reference and own-food lists on the left, the add and remove buttons in the
 * middle, and the personal list with its context menu on the right. A word search or the group
 * filter fills nsw, ladenst2 fills nst2 with the current user's own foods, and ladepersm fills
 * plm2. Adding collects the ticked rows of nsw and nst2, while removing collects the ticked rows
 * of plm2. Both then reload plm2 and emit personalListChanged so that other pages follow. The info
 * buttons and menu entry pass the selected row's number to showLMInfo.
 */
#include "food/ui/FoodReferencePage.h"

#include "db/Platform.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodUiServices.h"
#include "widgets/Fillers.h"
#include "widgets/THelpPopUp.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Shared text for the three info actions when no row is selected.
const QString kMarkFirst = QStringLiteral("Bitte erst ein Lebensmittel markieren.");

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

TListviewDB* foodList(QWidget* parent, const char* name)
{
    auto* list = named(new TListviewDB(parent), name);
    // The tick boxes drive adding and removing, while the plain row selection is used only by the
    // info actions.
    list->setCheckboxes(true);
    list->setRootIsDecorated(false);
    // The names give up width so that the values stay visible.
    list->setFitColumn(0);
    return list;
}

// Food numbers of the ticked rows, each row unticked.
QStringList takeTicked(TOstListview* list)
{
    QStringList numbers;
    for (int i = 0; i < list->count(); ++i) {
        QTreeWidgetItem* row = list->row(i);
        if (row->checkState(0) != Qt::Checked) continue;
        // Unticking while collecting means the same rows are not sent again by a later click
        // unless they are ticked anew.
        row->setCheckState(0, Qt::Unchecked);
        numbers << list->get_IDSTR(i);
    }
    return numbers;
}
}  // namespace

FoodReferencePage::FoodReferencePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FoodReferencePage"));
    auto* outer = new QVBoxLayout(this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Suchwort:"), this));
    Edit21 = named(new QLineEdit(this), "Edit21");
    // The page watches its own search field so that Enter can start the search (see eventFilter).
    Edit21->installEventFilter(this);
    searchRow->addWidget(Edit21, 2);
    searchRow->addWidget(new THelpPopUp(Edit21, this));
    Office97Button55 = named(new QPushButton(QStringLiteral("Suche"), this), "Office97Button55");
    searchRow->addWidget(Office97Button55);
    searchRow->addSpacing(12);
    searchRow->addWidget(new QLabel(QStringLiteral("Lebensmittelgruppe:"), this));
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    // The chooser is not editable, so the group filter only receives names filled in by
    // ladeLebensmittelGruppen.
    ComboBox2->setEditable(false);
    searchRow->addWidget(ComboBox2, 2);
    searchRow->addWidget(new THelpPopUp(ComboBox2, this));
    searchRow->addSpacing(12);
    searchRow->addWidget(new QLabel(QStringLiteral("Gefunden:"), this));
    Label30 = named(new QLabel(QStringLiteral("0"), this), "Label30");
    searchRow->addWidget(Label30);
    outer->addLayout(searchRow);

    auto* split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split, 1);

    auto* left = new QWidget(split);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    nsw = foodList(left, "nsw");
    auto* nswHead = new QHBoxLayout;
    nswHead->addWidget(new QLabel(QStringLiteral("Nachschlagewerk:"), left));
    nswHead->addWidget(new THelpPopUp(nsw, left));
    searchLanguage = named(new QLabel(left), "searchLanguage");
    nswHead->addWidget(searchLanguage, 1);
    leftBox->addLayout(nswHead);
    leftBox->addWidget(nsw, 3);
    nswInfo = named(new QPushButton(QStringLiteral("LM Info"), left), "nswInfo");
    leftBox->addWidget(nswInfo, 0, Qt::AlignLeft);
    leftBox->addWidget(new QLabel(QStringLiteral("Eigene Gerichte:"), left));
    nst2 = foodList(left, "nst2");
    leftBox->addWidget(nst2, 2);
    nst2Info = named(new QPushButton(QStringLiteral("LM Info"), left), "nst2Info");
    leftBox->addWidget(nst2Info, 0, Qt::AlignLeft);

    auto* middle = new QWidget(split);
    auto* midBox = new QVBoxLayout(middle);
    midBox->addStretch();
    Office97Button44 = named(new QPushButton(QStringLiteral("hinzufügen >>"), middle), "Office97Button44");
    Office97Button44->setToolTip(QStringLiteral("Markierte Lebensmittel zur persönlichen Lebensmittelliste hinzufügen"));
    Office97Button19 = named(new QPushButton(QStringLiteral("<< entfernen"), middle), "Office97Button19");
    Office97Button19->setToolTip(QStringLiteral("Markierte Lebensmittel aus der persönlichen Lebensmittelliste entfernen"));
    midBox->addWidget(Office97Button44);
    midBox->addWidget(Office97Button19);
    ProgressBar = named(new QProgressBar(middle), "ProgressBar");
    ProgressBar->setVisible(false);
    midBox->addWidget(ProgressBar);
    midBox->addStretch();

    auto* right = new QWidget(split);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    plm2 = foodList(right, "plm2");
    auto* plm2Head = new QHBoxLayout;
    plm2Head->addWidget(new QLabel(QStringLiteral("Persönliche Lebensmittelliste:"), right));
    plm2Head->addWidget(new THelpPopUp(plm2, right));
    plm2Head->addStretch();
    rightBox->addLayout(plm2Head);
    plm2->setContextMenuPolicy(Qt::CustomContextMenu);
    rightBox->addWidget(plm2, 1);
    // Index 0 is the left column and index 2 the right one; the middle gets no stretch, so extra
    // width goes to the lists in the ratio 3:2.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(2, 2);
    // The reference list with its values gets most of the width from the start.
    split->setSizes({600, 110, 290});

    plm2Popup = named(new QMenu(this), "plm2Popup");
    alleauswaehlen1 = plm2Popup->addAction(QStringLiteral("alle auswählen"));
    alleauswaehlen1->setObjectName(QStringLiteral("alleauswaehlen1"));
    alleabwaehlen1 = plm2Popup->addAction(QStringLiteral("alle abwählen"));
    alleabwaehlen1->setObjectName(QStringLiteral("alleabwaehlen1"));
    plm2Popup->addSeparator();
    LMInfo1 = plm2Popup->addAction(QStringLiteral("LM Info"));
    LMInfo1->setObjectName(QStringLiteral("LMInfo1"));

    connect(Office97Button55, &QPushButton::clicked, this, &FoodReferencePage::Office97Button55Click);
    // activated is emitted only for a choice made by the user, so refilling the names through
    // fillCombo does not reload nsw.
    connect(ComboBox2, &QComboBox::activated, this, &FoodReferencePage::ComboBox2Change);
    connect(Office97Button44, &QPushButton::clicked, this, &FoodReferencePage::Office97Button44Click);
    connect(Office97Button19, &QPushButton::clicked, this, &FoodReferencePage::Office97Button19Click);
    connect(nswInfo, &QPushButton::clicked, this, &FoodReferencePage::nswInfoClick);
    connect(nst2Info, &QPushButton::clicked, this, &FoodReferencePage::nst2InfoClick);
    connect(alleauswaehlen1, &QAction::triggered, plm2, &TOstListview::SelectAllRows);
    connect(alleabwaehlen1, &QAction::triggered, plm2, &TOstListview::DeSelectAllRows);
    connect(LMInfo1, &QAction::triggered, this, &FoodReferencePage::LMInfo1Click);
    connect(plm2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { plm2Popup->popup(plm2->viewport()->mapToGlobal(at)); });
}

bool FoodReferencePage::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the search field searches; the key itself is swallowed.
    if (watched == Edit21 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Office97Button55Click();
            return true;
        }
    }
    // Every event other than Enter in Edit21 goes to the normal handling.
    return QWidget::eventFilter(watched, event);
}

void FoodReferencePage::Office97Button55Click()
{
    // The same flag chooses which names the search looks at and which name column (1 or 0)
    // db_putinFoodLV displays.
    const bool german = foodNamesGerman();
    const FoodSearchResult r = searchFoodsByWord(Edit21->text(), german);
    // An empty word returns silently, and a word that is too short shows its message; in both
    // cases the old results stay in nsw.
    if (r.status == FoodSearchResult::EmptyWord) return;
    if (r.status == FoodSearchResult::TooShort) {
        messages().error(r.message());
        return;
    }
    nsw->clear();
    // When there are no hits, nsw is still cleared and refilled, so earlier results do not remain
    // beside the error message.
    db_putinFoodLV(*r.table, nsw, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"), Label30, false);
    Label30->setText(QString::number(nsw->count()));
    searchLanguage->setText(r.languageNote());
    if (r.status == FoodSearchResult::NoHits) messages().error(r.message());
}

void FoodReferencePage::ComboBox2Change()
{
    // Errors of the group filter are not shown.
    try {
        const bool german = foodNamesGerman();
        const auto table = foodsOfGroup(ComboBox2->currentText(), currentFoodUser(), german);
        nsw->clear();
        // The language note belongs to word searches only, so it is blanked when the list comes
        // from a group.
        searchLanguage->clear();
        db_putinFoodLV(*table, nsw, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"), Label30);
        Label30->setText(QString::number(nsw->count()));
    } catch (const std::exception&) {
    }
}

void FoodReferencePage::Office97Button44Click()
{
    // setBusy brackets the whole add, called with false before and true after, and the error path
    // passes through both calls.
    setBusy(this, false);
    BarProgress progress(ProgressBar);
    // The bar counts the rows of both lists. With 40 rows in nsw and 10 in nst2 the maximum is 50,
    // and the position is 40 after nsw and 50 after nst2.
    progress.start(QString(), nsw->count() + nst2->count());
    QStringList numbers = takeTicked(nsw);
    progress.setPosition(nsw->count());
    numbers << takeTicked(nst2);
    progress.setPosition(nsw->count() + nst2->count());
    const int added = addToPersonalList(numbers, currentFoodUser());
    progress.finish();
    // A negative result means failure and shows a message, zero means nothing was added and emits
    // nothing, and a positive count announces the change; plm2 is reloaded in every case.
    if (added < 0) messages().error(QStringLiteral("Die Lebensmittel konnten nicht hinzugefügt werden."));
    ladepersm();
    setBusy(this, true);
    if (added > 0) emit personalListChanged();
}

void FoodReferencePage::Office97Button19Click()
{
    QStringList numbers;
    for (int i = 0; i < plm2->count(); ++i)
        if (plm2->row(i)->checkState(0) == Qt::Checked) numbers << plm2->get_IDSTR(i);
    // With nothing ticked, removing returns before the database is touched and before any signal
    // is emitted.
    if (numbers.isEmpty()) return;
    if (!removeFromPersonalList(numbers, currentFoodUser()))
        messages().error(QStringLiteral("Die Lebensmittel konnten nicht entfernt werden."));
    ladepersm();
    // The signal is emitted after the reload even when the removal reported failure.
    emit personalListChanged();
}

void FoodReferencePage::ladenst2()
{
    nst2->clear();
    const int uid = currentFoodUser();
    // Without a current user (id 0), nst2 stays empty.
    if (uid <= 0) return;
    const bool german = foodNamesGerman();
    db_putinFoodLV(*ownFoodList(uid, german), nst2, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"));
}

// Delegates to the free ladepersm without a count label.
void FoodReferencePage::ladepersm() { ::ladepersm(plm2); }

void FoodReferencePage::nswInfoClick()
{
    const QString number = nsw->get_IDSTR_From_Selected();
    if (number.isEmpty()) {
        messages().info(kMarkFirst);
        return;
    }
    showLMInfo(number);
}

void FoodReferencePage::nst2InfoClick()
{
    const QString number = nst2->get_IDSTR_From_Selected();
    if (number.isEmpty()) {
        messages().error(kMarkFirst);
        return;
    }
    showLMInfo(number);
}

void FoodReferencePage::LMInfo1Click()
{
    const QString number = plm2->get_IDSTR_From_Selected();
    if (number.isEmpty()) {
        messages().error(kMarkFirst);
        return;
    }
    showLMInfo(number);
}
