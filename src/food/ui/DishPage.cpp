/*
 * Lets the user build a dish from searched foods with gram amounts, save it, reopen it and delete
 * saved dishes. Found foods land in the checkable list merge. SpeedButton25Click moves ticked
 * foods into the recipe list merget after asking for their grams, and recipe() reads merget back
 * as number, name and grams. Saving first runs analyseRecipe into the hidden list mergesum, then
 * passes the name and recipe to saveDishChecked. A save or delete reloads the dish list gerichte
 * and emits foodsChanged, and clicking a saved dish refills the name field and merget from the
 * stored recipe.
 */
#include "food/ui/DishPage.h"

#include "core/TextRoutines.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/FoodSearch.h"
#include "food/OwnFoods.h"
#include "food/ui/FoodUiServices.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same widget, so creating, naming and assigning fit in one
// expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Makes a checkbox list without tree decoration; it is used for the search result, the recipe and
// the saved dishes.
TListviewDB* checkList(QWidget* parent, const char* name)
{
    auto* list = named(new TListviewDB(parent), name);
    list->setCheckboxes(true);
    list->setRootIsDecorated(false);
    return list;
}

// True only when the key text is exactly one character from the set. Empty text from control keys
// and multi-character text pass; for example, typing "/" gives text of size 1 that is found, so
// the key is blocked.
bool forbiddenNameCharacter(const QString& text)
{
    static const QString forbidden = QStringLiteral("\"%=?&/_\u00B0^\\");
    return text.size() == 1 && forbidden.contains(text.at(0));
}
}  // namespace

DishPage::DishPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DishPage"));
    auto* outer = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Alle Mengenangaben werden beim Speichern auf 100g umgerechnet. Ihre "
                                           "Mengeangabe stellt nur das \nMengenverhältnis dar. Kalvera rechnet Ihre "
                                           "Werte automatisch auf eine Gesamtmenge von 100g um."),
                            this);
    outer->addWidget(hint);

    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    // Search.
    auto* searchBox = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Suchwort:"), this));
    Edit43 = named(new QLineEdit(this), "Edit43");
    Edit43->installEventFilter(this);
    searchRow->addWidget(Edit43, 1);
    Office97Button15 = named(new QPushButton(QStringLiteral("Suche"), this), "Office97Button15");
    searchRow->addWidget(Office97Button15);
    searchBox->addLayout(searchRow);
    searchLanguage = named(new QLabel(this), "searchLanguage");
    searchBox->addWidget(searchLanguage);
    ComboBox6 = named(new QComboBox(this), "ComboBox6");
    ComboBox6->setEditable(false);
    searchBox->addWidget(ComboBox6);
    merge = checkList(this, "merge");
    searchBox->addWidget(merge, 1);
    columns->addLayout(searchBox, 3);

    auto* moveBox = new QVBoxLayout;
    moveBox->addStretch();
    SpeedButton25 = named(new QPushButton(QStringLiteral(">>"), this), "SpeedButton25");
    SpeedButton25->setToolTip(QStringLiteral("Markierte Lebensmittel zum Gericht hinzufügen"));
    SpeedButton26 = named(new QPushButton(QStringLiteral("<<"), this), "SpeedButton26");
    SpeedButton26->setToolTip(QStringLiteral("Markierte Zutaten entfernen"));
    moveBox->addWidget(SpeedButton25);
    moveBox->addWidget(SpeedButton26);
    moveBox->addStretch();
    columns->addLayout(moveBox);

    // Recipe.
    auto* recipeBox = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Bezeichnung:"), this));
    Edit42 = named(new QLineEdit(this), "Edit42");
    // Dish names are limited to 49 characters.
    Edit42->setMaxLength(49);
    Edit42->installEventFilter(this);
    nameRow->addWidget(Edit42, 1);
    recipeBox->addLayout(nameRow);
    merget = checkList(this, "merget");
    merget->addColumn(QStringLiteral("Name"));
    merget->addColumn(QStringLiteral("Menge (g)"));
    recipeBox->addWidget(merget, 1);
    auto* saveRow = new QHBoxLayout;
    Office97Button8 = named(new QPushButton(QStringLiteral("Speichern"), this), "Office97Button8");
    merge_lm = named(new QPushButton(QStringLiteral("Neu"), this), "merge_lm");
    saveRow->addWidget(Office97Button8);
    saveRow->addWidget(merge_lm);
    saveRow->addStretch();
    recipeBox->addLayout(saveRow);
    ProgressBar = named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setFormat(QStringLiteral("lade Gericht..."));
    ProgressBar->setVisible(false);
    recipeBox->addWidget(ProgressBar);
    columns->addLayout(recipeBox, 3);

    // Existing dishes.
    auto* dishes = named(new QGroupBox(QStringLiteral("Bestehende Gerichte:"), this), "GroupBoxGerichte");
    auto* dishBox = new QVBoxLayout(dishes);
    gerichte = checkList(dishes, "gerichte");
    gerichte->addColumn(QStringLiteral("Bezeichnung"));
    dishBox->addWidget(gerichte, 1);
    Office97Button21 = named(new QPushButton(QStringLiteral("Löschen"), dishes), "Office97Button21");
    dishBox->addWidget(Office97Button21, 0, Qt::AlignLeft);
    columns->addWidget(dishes, 2);

    // The two work lists are never shown; mergesum receives the per-component nutrient amounts
    // while saving.
    mergesum = named(new TListviewDB(this), "mergesum");
    mergesum->setVisible(false);
    mergeaddition = named(new TListviewDB(this), "mergeaddition");
    mergeaddition->setVisible(false);

    connect(Office97Button15, &QPushButton::clicked, this, &DishPage::Office97Button15Click);
    connect(ComboBox6, &QComboBox::activated, this, &DishPage::ComboBox6Change);
    connect(SpeedButton25, &QPushButton::clicked, this, &DishPage::SpeedButton25Click);
    connect(SpeedButton26, &QPushButton::clicked, this, &DishPage::SpeedButton26Click);
    connect(Office97Button8, &QPushButton::clicked, this, &DishPage::Office97Button8Click);
    connect(merge_lm, &QPushButton::clicked, this, &DishPage::merge_lmClick);
    connect(gerichte, &QTreeWidget::itemClicked, this, &DishPage::gerichteClick);
    connect(Office97Button21, &QPushButton::clicked, this, &DishPage::Office97Button21Click);
}

// Return or Enter in the search field runs the search and is consumed. In the name field, keys
// whose text is a forbidden character are swallowed before they reach the edit; pasted text is not
// filtered here.
bool DishPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == Edit43 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Office97Button15Click();
            return true;
        }
        if (watched == Edit42 && forbiddenNameCharacter(key->text())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DishPage::prepareWorkColumns()
{
    mergesum->delAllColumns();
    mergesum->addColumn(QStringLiteral("pname"));
    // Column 0 holds the component name, followed by one column per active nutrient number in the
    // order of ActiveNutrients.
    for (const QString& n : nutrients().ActiveNutrients.numbers) mergesum->addColumn(n);
}

Recipe DishPage::recipe() const
{
    Recipe r;
    for (int i = 0; i < merget->count(); ++i)
        r.append({merget->get_IDSTR(i), merget->getCaptionOfItemindex(i),
                  normalizeNumberText(merget->getCaptionOfSubItemindex(i, 0)).toDouble()});
    return r;
}

void DishPage::Office97Button15Click()
{
    const bool german = foodNamesGerman();
    const FoodSearchResult r = searchFoodsByWord(Edit43->text(), german);
    // An empty word is ignored without a message; a too-short word shows its message and leaves
    // the current list untouched.
    if (r.status == FoodSearchResult::EmptyWord) return;
    if (r.status == FoodSearchResult::TooShort) {
        messages().error(r.message());
        return;
    }
    merge->clear();
    // The language flag picks column 1 for German names, otherwise 0. With no hits, the list is
    // still cleared and refilled before the error appears.
    db_putinFoodLV(*r.table, merge, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"), nullptr, false);
    searchLanguage->setText(r.languageNote());
    if (r.status == FoodSearchResult::NoHits) messages().error(r.message());
}

void DishPage::ComboBox6Change()
{
    try {
        const bool german = foodNamesGerman();
        // foodsOfGroup runs before the list is cleared, so when it throws, the previous result
        // stays and no message appears.
        const auto table = foodsOfGroup(ComboBox6->currentText(), currentFoodUser(), german);
        searchLanguage->clear();
        merge->clear();
        db_putinFoodLV(*table, merge, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"));
    } catch (const std::exception&) {
    }
}

void DishPage::SpeedButton25Click()
{
    // The wait cursor is lifted around every message and amount prompt and set again afterwards,
    // so prompts appear with a normal cursor while the loop itself runs busy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BarProgress progress(ProgressBar);
    progress.start(QString(), merge->count());
    for (int i = 0; i < merge->count(); ++i) {
        progress.setPosition(i);
        QTreeWidgetItem* row = merge->row(i);
        if (row->checkState(0) != Qt::Checked) continue;
        const QString number = merge->get_IDSTR(i);
        const QString name = merge->getCaptionOfItemindex(i);
        bool present = false;
        // Checks for duplicates by food number against every recipe row; a food already listed is
        // reported and skipped, and it keeps its tick.
        for (int k = 0; k < merget->count() && !present; ++k) present = merget->get_IDSTR(k) == number;
        if (present) {
            QApplication::restoreOverrideCursor();
            messages().error(QStringLiteral("Dieses Lebenmittel (%1) wurde schon hinzugefügt.").arg(name));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            continue;
        }
        // The tick is cleared before the prompt, so a cancelled prompt also leaves the row
        // unticked.
        row->setCheckState(0, Qt::Unchecked);
        double grams = 0;
        QApplication::restoreOverrideCursor();
        const bool ok = askRecipeAmount(this, QStringLiteral("Lebensmittel: ") + name, number, &grams);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!ok) continue;
        merget->addRow(name, {numberText(grams)});
        // The id goes onto the newly appended last row, which links the recipe line to its food
        // number.
        merget->setRowIds(merget->count() - 1, number);
    }
    progress.finish();
    merget->fitColumns();
    QApplication::restoreOverrideCursor();
}

void DishPage::SpeedButton26Click() { merget->deleteCheckedRows(); }

void DishPage::analyseRecipe()
{
    mergesum->clear();
    // Columns are rebuilt only when their count stops matching the active nutrients plus the name
    // column; for example, 12 active nutrients need 13 columns.
    if (mergesum->columnCount() != nutrients().ActiveNutrients.size() + 1) prepareWorkColumns();
    const RecipeAnalysis a = ::analyseRecipe(recipe(), nutrients().ActiveNutrients);
    for (int i = 0; i < a.names.size(); ++i) {
        QStringList cells;
        // Each amount is written as text rounded to two decimals, in the nutrient column order.
        for (double v : a.amounts.at(i)) cells << round2Text(v);
        mergesum->addRow(a.names.at(i), cells);
    }
}

void DishPage::Office97Button8Click()
{
    // The page is disabled and the progress bar shown during analysis and saving; both are
    // restored before the result is handled.
    setBusy(this, false);
    ProgressBar->setVisible(true);
    analyseRecipe();
    const DishSaveResult r = saveDishChecked(Edit42->text(), recipe(), currentFoodUser());
    ProgressBar->setVisible(false);
    setBusy(this, true);
    // saveDishChecked may return a name that differs from the typed one; it is written back into
    // the field.
    if (!r.name.isEmpty()) Edit42->setText(r.name);
    if (r.outcome == DishSaveOutcome::SavedNew || r.outcome == DishSaveOutcome::Overwritten) {
        ladeGerichte();
        // Only a new save clears the editor through merge_lmClick; after an overwrite the recipe
        // stays open for further changes.
        if (r.outcome == DishSaveOutcome::SavedNew) merge_lmClick();
        emit foodsChanged();
    }
}

void DishPage::gerichteClick()
{
    QTreeWidgetItem* current = gerichte->currentItem();
    if (!current) return;
    // The clicked row's id is the dish's food number, used to load the stored recipe with names in
    // the current language.
    const QString number = gerichte->get_IDSTR(gerichte->indexOfTopLevelItem(current));
    setBusy(this, false);
    ProgressBar->setVisible(true);
    Edit42->setText(current->text(0));
    merget->clear();
    for (const RecipeRow& row : dishRecipe(number, currentFoodUser(), foodNamesGerman())) {
        merget->addRow(row.name, {numberText(row.grams)});
        merget->setRowIds(merget->count() - 1, row.number);
    }
    merget->fitColumns();
    ProgressBar->setVisible(false);
    setBusy(this, true);
}

void DishPage::Office97Button21Click()
{
    QStringList numbers;
    for (int i = 0; i < gerichte->count(); ++i)
        if (gerichte->row(i)->checkState(0) == Qt::Checked) numbers << gerichte->get_IDSTR(i);
    // Nothing is deleted without ticked dishes and a confirmation. foodsChanged fires only when at
    // least one deletion succeeded, and the editor is cleared in every case.
    if (!numbers.isEmpty() && messages().confirm(QStringLiteral("Markierte Gerichte werden gelöscht! Sicher?"))) {
        setBusy(this, false);
        bool any = false;
        for (const QString& n : numbers) any |= deleteOwnFood(n, currentFoodUser()) == DeleteOutcome::Deleted;
        ladeGerichte();
        setBusy(this, true);
        if (any) emit foodsChanged();
    }
    merge_lmClick();
}

void DishPage::merge_lmClick()
{
    // Resets the name, the recipe and both work lists; the search result and the saved-dish list
    // stay.
    Edit42->clear();
    merget->clear();
    mergesum->clear();
    mergeaddition->clear();
}

void DishPage::ladeGerichte()
{
    gerichte->clear();
    const int uid = currentFoodUser();
    // Without a positive user id the dish list stays empty.
    if (uid <= 0) return;
    db_putinLVid(*dishNames(uid, foodNamesGerman()), gerichte, QStringLiteral("NDB_NO"));
}
