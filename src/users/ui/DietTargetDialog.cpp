/*
 * Edits the diet definitions. The list on the left shows each stored diet with its protein,
 * carbohydrate and fat shares, and keeps the diet's index in the item's user data. The form on the
 * right holds a name and the three percentages. Clicking an item loads that diet into the form and
 * remembers its index in m_index, which Ändern and Löschen then use; Neu resets the form and sets
 * the index back to 0. Adding and changing read the shares through shares() and refill the list
 * when they succeed, and the list is refilled each time the dialog is shown.
 */
#include "users/ui/DietTargetDialog.h"

#include "core/TextRoutines.h"
#include "db/Scramble.h"
#include "widgets/MessageBoxes.h"
#include "db/Values.h"
#include "users/DietTargets.h"
#include "widgets/NumberKeyFilter.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

DietTargetDialog::DietTargetDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm16"));
    setWindowTitle(QStringLiteral("Diätvorgaben"));
    auto* root = new QHBoxLayout(this);

    auto* listBox = new QGroupBox(QStringLiteral("Vorhandene Diäten"));
    auto* lv = new QVBoxLayout(listBox);
    dietlist = new QTreeWidget;
    dietlist->setObjectName(QStringLiteral("dietlist"));
    dietlist->setRootIsDecorated(false);
    dietlist->setHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Protein"), QStringLiteral("Kohlenhydrate"),
                               QStringLiteral("Fett")});
    dietlist->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lv->addWidget(dietlist);
    root->addWidget(listBox, 1);

    auto* right = new QVBoxLayout;
    auto* entry = new QGroupBox(QStringLiteral("Neue Eingabe"));
    auto* form = new QFormLayout(entry);
    d_name = new QLineEdit;
    d_name->setObjectName(QStringLiteral("d_name"));
    // Each share field starts at "0" and gets the number key filter.
    auto numberField = [](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("0"));
        e->setObjectName(QLatin1String(name));
        NumberKeyFilter::install(e);
        return e;
    };
    e_edt = numberField("e_edt");
    f_edt = numberField("f_edt");
    k_edt = numberField("k_edt");
    form->addRow(QStringLiteral("Diätvorgabe Bezeichnung:"), d_name);
    form->addRow(QStringLiteral("Protein Anteil %:"), e_edt);
    form->addRow(QStringLiteral("Fett Anteil %:"), f_edt);
    form->addRow(QStringLiteral("Kohlenhydrate Anteil %:"), k_edt);
    right->addWidget(entry);

    // The buttons are not auto-default, so Return in a field does not press whichever button last
    // had focus.
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Hinzufuegen = button(QStringLiteral("Hinzufügen"), "Hinzufuegen");
    Neu = button(QStringLiteral("Neu"), "Neu");
    Aendern = button(QStringLiteral("Ändern"), "Aendern");
    Loeschen = button(QStringLiteral("Löschen"), "Loeschen");
    Schliessen = button(QStringLiteral("Schließen"), "Schliessen");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Hinzufuegen, Neu, Aendern, Loeschen}) buttons->addWidget(b);
    right->addLayout(buttons);
    right->addStretch();
    right->addWidget(Schliessen, 0, Qt::AlignRight);
    root->addLayout(right);

    connect(dietlist, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { itemClicked(item); });
    connect(d_name, &QLineEdit::textEdited, this, &DietTargetDialog::nameEdited);
    connect(Hinzufuegen, &QPushButton::clicked, this, &DietTargetDialog::HinzufuegenClick);
    connect(Neu, &QPushButton::clicked, this, &DietTargetDialog::NeuClick);
    connect(Aendern, &QPushButton::clicked, this, &DietTargetDialog::AendernClick);
    connect(Loeschen, &QPushButton::clicked, this, &DietTargetDialog::LoeschenClick);
    connect(Schliessen, &QPushButton::clicked, this, &DietTargetDialog::SchliessenClick);
    resize(620, 320);
}

void DietTargetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list is refilled on every show, so diets changed while the dialog was hidden appear.
    fillList();
}

void DietTargetDialog::fillList()
{
    dietlist->clear();
    for (const Diet& d : loadDiets()) {
        auto* item = new QTreeWidgetItem(dietlist, {d.name, numberText(d.protein), numberText(d.carbohydrate),
                                                    numberText(d.fat)});
        // The diet's index is kept in column 0's user data, and itemClicked reads it back from
        // there rather than from the row position.
        item->setData(0, Qt::UserRole, d.index);
    }
}

void DietTargetDialog::itemClicked(QTreeWidgetItem* item)
{
    if (!item) return;
    // The index is remembered even when the lookup below finds no diet; in that case the form
    // keeps its previous entries.
    m_index = item->data(0, Qt::UserRole).toInt();
    const std::optional<Diet> d = dietByIndex(m_index);
    if (!d) return;
    d_name->setText(d->name);
    e_edt->setText(numberText(d->protein));
    // The list shows protein, carbohydrate, fat, but the form order differs: e_edt is protein,
    // f_edt fat, k_edt carbohydrate.
    f_edt->setText(numberText(d->fat));
    k_edt->setText(numberText(d->carbohydrate));
}

void DietTargetDialog::nameEdited(const QString& text)
{
    // A lower-case letter typed at the start or after a blank becomes a capital.
    const int pos = d_name->cursorPosition() - 1;
    if (pos < 0 || pos >= text.size()) return;
    const QChar c = text.at(pos);
    if (c < QLatin1Char('a') || c > QLatin1Char('z')) return;
    if (pos > 0 && text.at(pos - 1) != QLatin1Char(' ')) return;
    // textEdited fires only for typing, not for the setText below, so this correction does not
    // trigger itself again.
    QString t = text;
    t[pos] = c.toUpper();
    // Example: typing "low carb" gives "Low Carb", because "l" at position 0 and "c" after the
    // blank are raised; only a to z count, so a typed "ä" stays as it is.
    d_name->setText(t);
    // setText moves the cursor to the end, so it is put back after the changed letter, which
    // matters when typing in the middle of the name.
    d_name->setCursorPosition(pos + 1);
}

bool DietTargetDialog::shares(double* protein, double* fat, double* carbohydrate)
{
    // Each field is paired with the output it fills; if a later field fails, the earlier outputs
    // are already written.
    const QList<QPair<QLineEdit*, double*>> fields = {{e_edt, protein}, {f_edt, fat}, {k_edt, carbohydrate}};
    for (const auto& f : fields) {
        const QString t = normalizeNumberText(f.first->text());
        // An empty field counts as 0 %. Example: "" gives 0, while "-5" or "abc" shows the message
        // and puts focus on that field.
        if (t.isEmpty()) {
            *f.second = 0;
            continue;
        }
        if (!isNumeric(t) || toFloat(t) < 0) {
            showError(QStringLiteral("Bitte geben Sie die Anteile als Zahlen in Prozent ein."));
            f.first->setFocus();
            return false;
        }
        *f.second = toFloat(t);
    }
    return true;
}

void DietTargetDialog::HinzufuegenClick()
{
    double p = 0, f = 0, k = 0;
    QString name = d_name->text();
    const QString cleaned = cleanName(name);
    d_name->setText(cleaned);
    if (!cleaned.isEmpty() && !shares(&p, &f, &k)) return;
    // The list is refilled only when addDiet reports success.
    if (addDiet(name, p, f, k)) fillList();
    d_name->setText(name);
}

void DietTargetDialog::NeuClick()
{
    e_edt->setText(QStringLiteral("0"));
    f_edt->setText(QStringLiteral("0"));
    k_edt->setText(QStringLiteral("0"));
    d_name->clear();
    // m_index goes back to 0, the value rememberedIndex() reports as no diet.
    m_index = 0;
}

void DietTargetDialog::AendernClick()
{
    double p = 0, f = 0, k = 0;
    QString name = d_name->text();
    const QString cleaned = cleanName(name);
    d_name->setText(cleaned);
    if (!cleaned.isEmpty() && !shares(&p, &f, &k)) return;
    if (changeDiet(m_index, name, p, f, k)) fillList();
    d_name->setText(name);
}

void DietTargetDialog::LoeschenClick()
{
    if (deleteDiet(m_index)) {
        fillList();
        // After a deletion, NeuClick clears the form and drops the deleted diet's index.
        NeuClick();
    }
}

void DietTargetDialog::SchliessenClick()
{
    // onClose runs first, while the dialog is still open.
    if (onClose) onClose();
    accept();
}
