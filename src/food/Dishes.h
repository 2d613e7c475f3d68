#pragma once
// Dishes: own foods made of at least two foods with amounts. A dish is stored as an own
// food whose values are those of the mixture per 100 g (group "6010"), and its components
// as US_MERGELM rows (uid, lmid = component, NDB_NO = dish, menge = grams).
// Messages go through messages().
#include "db/DataRoutines.h"
#include "food/Nutrients.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

// Group in which dishes and imported foods are filed.
inline const QString kDishGroupCode = QStringLiteral("6010");

struct RecipeRow {
    QString number;  // food number of the component
    QString name;    // its name as shown
    double grams = 0;
};
using Recipe = QList<RecipeRow>;

// analyseRecipe: per component, the amount of every active nutrient in the component's
// grams (value per 100 g / 100 x grams), unrounded; a nutrient the food has no value for
// counts 0. Columns follow the nutrient list.
struct RecipeAnalysis {
    QStringList nutrientNumbers;
    QStringList names;            // one per component
    QList<QList<double>> amounts; // [component][nutrient]
    // Sum of one nutrient column over all components.
    double columnSum(int nutrient) const;
};
RecipeAnalysis analyseRecipe(const Recipe& recipe, const NutrientList& list);

// Values per 100 g of the mixture, rounded to 2 decimals, by nutrient number. The recipe
// total must be above 0 (otherwise an empty result).
QMap<QString, double> dishValuesPer100g(const Recipe& recipe, const NutrientList& list);

// Total grams of the recipe.
double recipeTotal(const Recipe& recipe);

// saveDish: stores the recipe as a new dish (empty number, a new own-food number is drawn)
// or over the user's dish with that number, all in one transaction. Returns the dish
// number, or the empty text when the write failed (shown).
QString saveDish(const QString& number, const QString& cleanedName, const Recipe& recipe, int uid,
                 const NutrientList& list);

enum class DishSaveOutcome { SavedNew, Overwritten, Refused, Declined, Failed };
struct DishSaveResult {
    DishSaveOutcome outcome = DishSaveOutcome::Refused;
    QString number;
    QString name;  // cleaned name (the page puts it back into its field)
};
// "Speichern": checks the name, at least two components, amounts (total above 0); a name of
// another own food of the user that is no dish is refused; a name of one of the user's
// dishes asks "Lebensmittel existiert schon! Überschreiben?". Shows "Neu gespeichert." or
// "Gespeichert.".
DishSaveResult saveDishChecked(const QString& name, const Recipe& recipe, int uid);

// The recipe of a dish of the user (name in the language, grams, component number).
Recipe dishRecipe(const QString& dishNumber, int uid, bool german);
// Total grams of a dish's recipe (0 when the food is no dish of the user).
double dishTotalGrams(const QString& dishNumber, int uid);
