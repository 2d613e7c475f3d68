/*
 * Turns a recipe of food amounts into a stored dish and reads dishes back. analyseRecipe looks up
 * each component's nutrient values per 100 g and scales them to the component's grams.
 * dishValuesPer100g sums those columns and divides by the recipe's total weight. saveDish writes
 * the per-100 g values, the summary columns, the component rows, the search key and the food
 * description as one batch, either under a newly drawn number or over an existing dish.
 * saveDishChecked runs the user-facing checks first and decides which of the two cases applies,
 * while dishRecipe and dishTotalGrams read a user's US_MERGELM component rows back.
 */
#include "food/Dishes.h"

#include "db/Database.h"
#include "db/Platform.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/Values.h"
#include "food/FoodSearch.h"
#include "food/OwnFoods.h"

#include <QMap>
#include <cmath>

namespace {
// Every query in this file goes through the main database connection.
QSqlDatabase db() { return mainDatabase(); }
}  // namespace

// value() yields 0 for an index past the end of a row, so a short row adds nothing to that column;
// with no components the sum is 0.
double RecipeAnalysis::columnSum(int nutrient) const
{
    double s = 0;
    for (const QList<double>& row : amounts) s += row.value(nutrient, 0.0);
    return s;
}

// Plain sum of the grams. An empty recipe gives 0, which callers treat as "no amounts given"
// through their > 0 tests.
double recipeTotal(const Recipe& recipe)
{
    double total = 0;
    for (const RecipeRow& r : recipe) total += r.grams;
    return total;
}

RecipeAnalysis analyseRecipe(const Recipe& recipe, const NutrientList& list)
{
    RecipeAnalysis a;
    a.nutrientNumbers = list.numbers;
    // Each component gets a row of list.size() zeros, so a nutrient the food has no NUT_DATA value
    // for stays 0. Example: 20 per 100 g and 150 g of the component give 20 / 100 × 150 = 30 in
    // that column.
    for (const RecipeRow& r : recipe) {
        QList<double> row(list.size(), 0.0);
        const auto t =
            db_getTable(db(), QStringLiteral("SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_NO=?"), {r.number});
        for (int i = 0; i < t->rowCount(); ++i) {
            // Nutrient numbers are trimmed before matching; values for nutrients outside the list
            // (index -1) are dropped.
            const int c = list.indexOfNumber(t->text(i, 0).trimmed());
            if (c >= 0) row[c] = t->value(i, 1).toDouble() / 100.0 * r.grams;
        }
        // names and amounts are appended together, so index k in both refers to the same
        // component.
        a.names << r.name;
        a.amounts << row;
    }
    return a;
}

// Example: components of 150 g and 50 g holding 30 g and 0 g protein give 30 / 200 × 100 = 15 per
// 100 g. The !(total > 0) form also returns the empty map for a NaN total, so no division by zero
// or NaN reaches the result.
QMap<QString, double> dishValuesPer100g(const Recipe& recipe, const NutrientList& list)
{
    QMap<QString, double> out;
    const double total = recipeTotal(recipe);
    if (!(total > 0)) return out;
    const RecipeAnalysis a = analyseRecipe(recipe, list);
    for (int c = 0; c < a.nutrientNumbers.size(); ++c)
        out.insert(a.nutrientNumbers.at(c), round2(a.columnSum(c) / total * 100.0));
    return out;
}

QString saveDish(const QString& number, const QString& cleanedName, const Recipe& recipe, int uid,
                 const NutrientList& list)
{
    const QMap<QString, double> values = dishValuesPer100g(recipe, list);
    // With a non-empty nutrient list an empty map can only mean the total was not above 0. With an
    // empty list the map is empty anyway, and the save goes on without NUT_DATA rows.
    if (values.isEmpty() && !list.isEmpty()) {
        messages().error(QStringLiteral("Die Gesamtmenge des Gerichts ist 0 g. Bitte geben Sie die Mengen an."));
        return QString();
    }
    // A blank number means a new dish; otherwise the trimmed number is written over.
    const bool isNew = number.trimmed().isEmpty();
    // The name is stored scrambled; saveDishChecked finds it again by comparing
    // unscramble(Bezeichnung) with the cleaned name.
    const QString name = scramble(cleanedName);
    // A nutrient absent from values gives 0 in the summary columns.
    auto sum = [&](const QString& n) { return values.value(n, 0.0); };
    // The order matches the column order of both the INSERT and the UPDATE below: carbohydrt,
    // energ_kcal, lipid_tot, water, fiber_td, protein.
    const SqlParams summary{sum(NutrNo::Carbohydrate), sum(NutrNo::Energy), sum(NutrNo::Fat),
                            sum(NutrNo::Water),        sum(NutrNo::Fiber),  sum(NutrNo::Protein)};

    // The batch is built as a function of the number, so the same statements can be produced for
    // whichever number storeUnderFreeNumber settles on for a new dish.
    auto statements = [&](const QString& no) {
        QList<SqlStatement> batch;
        // A new dish's number is claimed first: the unique number refuses one that another
        // workstation has just taken, before anything else is written under it.
        if (isNew)
            batch.append({QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, uid, carbohydrt, "
                                         "energ_kcal, lipid_tot, water, fiber_td, protein, NDB_No_INT) "
                                         "VALUES (?,?,'',?,?,?,?,?,?,?,?)"),
                          SqlParams{no, name, uid} + summary + SqlParams{no.toInt()}});
        // Upsert on (NDB_NO, Nutr_No), so a dish saved over gets its values replaced in place
        // rather than duplicated.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            batch.append({QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, uid) VALUES (?,?,?,?) "
                                         "ON CONFLICT(NDB_NO, Nutr_No) DO UPDATE SET Nutr_Val=excluded.Nutr_Val"),
                          {no, it.key(), it.value(), uid}});
        // The old component list is removed before the new rows go in, so the recipe is replaced,
        // not merged. For a new dish this delete finds nothing.
        batch.append({QStringLiteral("DELETE FROM US_MERGELM WHERE uid=? AND NDB_NO=?"), {uid, no}});
        for (const RecipeRow& r : recipe)
            batch.append({QStringLiteral("INSERT INTO US_MERGELM (uid, lmid, NDB_NO, menge) VALUES (?,?,?,?)"),
                          {uid, r.number, no, r.grams}});
        // Name and summary of an existing dish are updated only where the row belongs to this uid.
        if (!isNew)
            batch.append({QStringLiteral("UPDATE ABBREV SET Bezeichnung=?, carbohydrt=?, energ_kcal=?, lipid_tot=?, "
                                         "water=?, fiber_td=?, protein=? WHERE NDB_NO=? AND uid=?"),
                          SqlParams{name} + summary + SqlParams{no, uid}});
        // The search key is built from the scrambled name, with no English name.
        batch.append(searchKeyUpdate(no, name, QString()));
        // Files the dish under kDishGroupCode with imported = -1; on a second save the description
        // row is updated instead of inserted twice.
        batch.append({QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, imported, FdGrp_Cd, uid) VALUES (?,?,-1,?,?) "
                                     "ON CONFLICT(NDB_NO) DO UPDATE SET uid=excluded.uid, FdGrp_Cd=excluded.FdGrp_Cd, "
                                     "Desc_GER=excluded.Desc_GER"),
                      {no, name, kDishGroupCode, uid}});
        return batch;
    };
    QString error;
    QString no;
    if (isNew) {
        // storeUnderFreeNumber returns the number it stored under, or an empty text with error
        // filled in.
        no = storeUnderFreeNumber(statements, &error);
    } else {
        no = number.trimmed();
        // Clearing no makes a failed transaction give the same empty result as a failed new save.
        if (!db_sendAtomic(db(), statements(no), &error)) no.clear();
    }
    if (no.isEmpty()) {
        messages().error(QStringLiteral("Das Gericht konnte nicht gespeichert werden.\n") + error);
        return QString();
    }
    return no;
}

// The checks run in order and stop at the first failure, showing its message. Each early return
// leaves outcome at its default Refused with no number. Only a database failure gives Failed, and
// only a declined confirmation gives Declined.
DishSaveResult saveDishChecked(const QString& name, const Recipe& recipe, int uid)
{
    DishSaveResult r;
    if (name.trimmed().isEmpty()) {
        messages().error(QStringLiteral("Bitte eine Bezeichnung eingeben."));
        return r;
    }
    if (recipe.size() < 2) {
        messages().error(QStringLiteral("Sie müssen mindestens 2 Lebensmittel zusammenfügen!"));
        return r;
    }
    // The name is checked again after cleaning, because a name that is not blank can still clean
    // to empty.
    r.name = cleanName(name);
    if (r.name.isEmpty()) {
        messages().error(QStringLiteral("Bitte eine Bezeichnung eingeben."));
        return r;
    }
    for (const RecipeRow& row : recipe) {
        // Negative, NaN and infinite grams are refused per component. Zero grams is allowed for
        // one component as long as the total is above 0.
        if (!std::isfinite(row.grams) || row.grams < 0) {
            messages().error(QStringLiteral("Die Menge von \"%1\" ist ungültig.").arg(row.name));
            return r;
        }
    }
    if (!(recipeTotal(recipe) > 0)) {
        messages().error(QStringLiteral("Die Gesamtmenge des Gerichts ist 0 g. Bitte geben Sie die Mengen an."));
        return r;
    }
    if (uid <= 0) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return r;
    }
    // Looks among this user's ABBREV rows for one whose unscrambled name equals the cleaned name.
    const QString existing =
        db_getwert(db(), QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid=? AND unscramble(Bezeichnung)=?"),
                   QStringLiteral("NDB_NO"), {uid, r.name});
    const NutrientList& list = nutrients().ActiveNutrients;
    if (existing.isEmpty()) {
        r.number = saveDish(QString(), r.name, recipe, uid, list);
        if (r.number.isEmpty()) {
            r.outcome = DishSaveOutcome::Failed;
            return r;
        }
        r.outcome = DishSaveOutcome::SavedNew;
        messages().info(QStringLiteral("Neu gespeichert."));
        return r;
    }
    // A matching own food that is not one of this user's dishes may not be overwritten by a dish.
    if (!isDishOfUser(existing, uid)) {
        messages().error(QStringLiteral("Sie haben schon ein eigenes Lebensmittel mit dem Namen \"%1\". "
                                        "Bitte wählen Sie einen anderen Namen für das Gericht.")
                             .arg(r.name));
        return r;
    }
    // Only checked on overwrite: a new dish has no number yet, so no component can be the dish
    // itself.
    for (const RecipeRow& row : recipe) {
        if (row.number == existing) {
            messages().error(QStringLiteral("Ein Gericht kann nicht sich selbst enthalten."));
            return r;
        }
    }
    // Only overwriting asks for confirmation; a new dish is stored without asking.
    if (!messages().confirm(QStringLiteral("Lebensmittel existiert schon! Überschreiben?"))) {
        r.outcome = DishSaveOutcome::Declined;
        return r;
    }
    r.number = saveDish(existing, r.name, recipe, uid, list);
    if (r.number.isEmpty()) {
        r.outcome = DishSaveOutcome::Failed;
        return r;
    }
    r.outcome = DishSaveOutcome::Overwritten;
    messages().info(QStringLiteral("Gespeichert."));
    return r;
}

// Joins each component row with its ABBREV entry, so a component without an ABBREV row is left
// out. ORDER BY M.rowid returns the components in the order saveDish inserted them.
Recipe dishRecipe(const QString& dishNumber, int uid, bool german)
{
    Recipe recipe;
    const auto t = db_getTable(db(),
                               QStringLiteral("SELECT M.lmid, M.menge, A.Bezeichnung, A.Bezeichnung_ENG "
                                              "FROM US_MERGELM M, ABBREV A WHERE M.NDB_NO=? AND M.uid=? "
                                              "AND A.NDB_NO=M.lmid ORDER BY M.rowid"),
                               {dishNumber, uid});
    for (int r = 0; r < t->rowCount(); ++r) {
        // The English name falls back to the German one when it is empty.
        QString name = german ? t->plainText(r, 2) : t->plainText(r, 3);
        if (name.isEmpty()) name = t->plainText(r, 2);
        recipe.append({t->text(r, 0).trimmed(), name, t->value(r, 1).toDouble()});
    }
    return recipe;
}

// COALESCE turns the NULL sum over no rows into 0, so a food that is not a dish of this user gives
// 0.
double dishTotalGrams(const QString& dishNumber, int uid)
{
    return db_getcount(db(), QStringLiteral("SELECT COALESCE(SUM(menge), 0) FROM US_MERGELM WHERE NDB_NO=? AND uid=?"),
                       {dishNumber, uid})
        .toDouble();
}
