#pragma once
// Own foods of a user: the value editor rows, the plausibility check, saving, changing and
// deleting, food numbers, and the spreadsheet export. Own foods are ordinary catalogue rows
// (ABBREV, FOOD_DES, NUT_DATA) carrying the owner's uid. Messages go through messages().
#include "core/Spreadsheet.h"
#include "db/DataRoutines.h"
#include "food/Nutrients.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// One row of the value editor: the nutrient, its caption "Name (unit)" and the amount per
// 100 g as typed.
struct NutrientEditorRow {
    QString number;
    QString caption;
    QString value;
    bool operator==(const NutrientEditorRow&) const = default;
};
using NutrientEditorRows = QList<NutrientEditorRow>;

// Sorts the rows by caption in ascending text order.
void sortEditorRows(NutrientEditorRows& rows);
// fillNutrientEditor: when the editor has as many rows as the list has nutrients, every value
// becomes "0" and the keys stay; otherwise one row per nutrient with value "0". Sorted.
NutrientEditorRows fillNutrientEditor(const NutrientList& list, const NutrientEditorRows& current);
// The rows of the list's nutrients with the food's stored values (0 where it has none), sorted.
NutrientEditorRows nutrientEditorRowsOfFood(const QString& number, const NutrientList& list);

// Plausibility: protein + fat + carbohydrates above 100 g gives
// "- Gesamtmenge (<total>g) (bez. auf Protein, Fett und Kohlenhyrdate) ist größer als 100g.\n";
// otherwise the empty text. Empty values count as 0.
QString checkMacroTotal(const NutrientEditorRows& rows);

// First of 300010, 300020, ... that no table holding food numbers uses.
QString newOwnFoodNumber();
// The numbers from 300000 on that tables holding food numbers use, and the next free one of
// the sequence among them (added to the set), for drawing many numbers in a row.
QSet<QString> usedOwnFoodNumbers();
QString nextOwnFoodNumber(QSet<QString>& used);
// Stores a new own food or dish under a free number: `statements` gives the all-or-nothing
// batch for a number (its first statement inserts the ABBREV row, whose unique number refuses
// a number that another workstation took meanwhile; then the next free number is tried).
// `used` (optional) holds the numbers known to be taken and is kept up to date. Returns the
// number stored, empty on failure with the German reason in *error.
QString storeUnderFreeNumber(const std::function<QList<SqlStatement>(const QString& number)>& statements,
                             QString* error, QSet<QString>* used = nullptr);

// An own food as loaded into the editor.
struct OwnFoodDetails {
    QString number;
    QString german;
    QString english;
    QString groupName;
    int uid = 0;
    bool found = false;
};
OwnFoodDetails ownFoodDetails(const QString& number);

struct OwnFoodInput {
    QString german;
    QString english;
    QString groupName;
    NutrientEditorRows values;
};

struct OwnFoodSaveResult {
    bool saved = false;
    QString number;          // the new or changed food
    QString german;          // the cleaned names (the page puts them back into its fields)
    QString english;
    // "Ändern": a stored nutrient value changed and days or plans use the food, so their
    // stored sums should be recalculated.
    bool offerRecalculation = false;
};

// "Neu speichern": checks names (both required), an existing food of that German name,
// the macro total, the values and the group; stores ABBREV, FOOD_DES and one NUT_DATA row
// per active nutrient in one transaction; "Angaben gespeichert." on success.
OwnFoodSaveResult saveNewOwnFood(const OwnFoodInput& input, int uid);
// "Ändern" of the user's food: the same checks, a name another food of the user has is
// refused; FOOD_DES, the editor's NUT_DATA values and ABBREV in one transaction.
OwnFoodSaveResult changeOwnFood(const QString& number, const OwnFoodInput& input, int uid);

// True when a day protocol or a plan contains the food.
bool isFoodUsedInDaysOrPlans(const QString& number);
// True when a dish (of any user) has the food as a component.
bool isFoodUsedInDishes(const QString& number);

enum class DeleteOutcome { Deleted, InUse, NotOwn, Failed };
// Deletes the user's food (its rows in US_MERGELM, ABBREV, NUT_DATA, US_LM and FOOD_DES,
// in one transaction), unless a day, a plan or a dish uses it; refusals and failures are
// shown with the food's name.
DeleteOutcome deleteOwnFood(const QString& number, int uid);

// The spreadsheet of the user's own foods: header "Name" and one caption per active
// nutrient; one row per food (German name, "/" English name when it has two characters or
// more), values rounded to 2 decimals, "0" where the food has none.
SheetRows ownFoodsSheet(int uid);
// File name proposed for the spreadsheet export.
QString ownFoodsSheetFileName();
// Writes the sheet (with the list writer's signature) and returns false with a German text.
bool exportOwnFoodsSheet(int uid, const QString& fileName, QString* error = nullptr);

// Parses an editor value ("" is 0, a comma counts as a point); false when it is no number.
bool editorValue(const QString& text, double* value);
