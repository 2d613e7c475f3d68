/*
 * Manages a user's own foods, which are ordinary catalogue rows in ABBREV, FOOD_DES and NUT_DATA
 * stamped with the owner's uid. Editor rows are built from NUT_DATA by storedValues, and
 * saveNewOwnFood and changeOwnFood turn them back into statement batches. Both run the same checks
 * in order: checkInput, checkValues and groupCodeOrMessage, each showing its own message and
 * stopping at the first failure. New foods get numbers 300010, 300020, … through
 * storeUnderFreeNumber, which retries when another writer took the number. Deletion and the
 * spreadsheet export read the same tables, and every batch is sent with db_sendAtomic so it is
 * stored whole or not at all.
 */
#include "food/OwnFoods.h"

#include <cmath>

#include "core/TextRoutines.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/Values.h"
#include "food/FoodSearch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace {
// Each call asks mainDatabase() again, so every query here uses the connection current at that
// moment.
QSqlDatabase db() { return mainDatabase(); }

const QString kNoSelection = QStringLiteral("Sie müssen erst eine Auswahl gemacht haben.");

// Every table and column that holds food numbers.
const QList<QPair<QString, QString>>& foodNumberColumns()
{
    // Built once on first use. US_MERGELM appears twice because both its NDB_NO and its lmid
    // columns hold food numbers, and each must be checked when looking for free numbers.
    static const QList<QPair<QString, QString>> cols = {
        {QStringLiteral("ABBREV"), QStringLiteral("NDB_NO")},   {QStringLiteral("FOOD_DES"), QStringLiteral("NDB_NO")},
        {QStringLiteral("NUT_DATA"), QStringLiteral("NDB_NO")}, {QStringLiteral("US_LM"), QStringLiteral("NDB_NO")},
        {QStringLiteral("US_MERGELM"), QStringLiteral("NDB_NO")}, {QStringLiteral("US_MERGELM"), QStringLiteral("lmid")},
        {QStringLiteral("DAY_LM"), QStringLiteral("NDB_NO")},   {QStringLiteral("EP_LM"), QStringLiteral("NDB_NO")},
        {QStringLiteral("WEIGHT_ORD"), QStringLiteral("NDB_NO")}};
    return cols;
}

// The stored values of a food by nutrient number.
QMap<QString, double> storedValues(const QString& number)
{
    QMap<QString, double> out;
    // Nutrient numbers are trimmed before they become map keys, so padded Nutr_No text still
    // matches list numbers.
    const auto t = db_getTable(db(), QStringLiteral("SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_NO=?"), {number});
    for (int r = 0; r < t->rowCount(); ++r) out.insert(t->text(r, 0).trimmed(), t->value(r, 1).toDouble());
    return out;
}

// Checks shared by "Neu speichern" and "Ändern". Fills the cleaned names and the parsed
// values; shows the first failed check and returns false.
bool checkInput(const OwnFoodInput& input, OwnFoodSaveResult& r)
{
    // Only the names are filled here; the parsed values are filled later by checkValues, which
    // callers run as a separate step.
    r.german = cleanName(input.german);
    r.english = cleanName(input.english);
    if (r.german.isEmpty() || r.english.isEmpty()) {
        messages().error(QStringLiteral("Sie müssen Ihrem Lebensmittel einen Namen geben.\rDie deutsche Bezeichnung, "
                                        "sowie die englische muss ausgefüllt sein"));
        return false;
    }
    return true;
}

bool checkValues(const OwnFoodInput& input, QMap<QString, double>& values)
{
    // The macro total is checked before any single value, so input such as 60 g protein plus 50 g
    // fat is refused with the total message first.
    const QString macro = checkMacroTotal(input.values);
    if (!macro.isEmpty()) {
        messages().error(macro);
        return false;
    }
    for (const NutrientEditorRow& row : input.values) {
        double v = 0;
        // Negative amounts are refused here, although editorValue itself accepts them; a blank
        // field passes as 0.
        if (!editorValue(row.value, &v) || v < 0) {
            messages().error(QStringLiteral("Der Wert \"%1\" bei \"%2\" ist keine gültige Menge.")
                                 .arg(row.value.trimmed(), row.caption));
            return false;
        }
        // Rows without a nutrient number are still validated but left out of the map, so they are
        // never written.
        if (!row.number.isEmpty()) values.insert(row.number, v);
    }
    return true;
}

QString groupCodeOrMessage(const QString& groupName, int uid)
{
    // A blank group name skips the lookup and is treated the same as an unknown name, with the
    // same message.
    const QString code = groupName.trimmed().isEmpty() ? QString() : foodGroupCodeOfName(groupName, uid);
    if (code.isEmpty()) messages().error(QStringLiteral("Bitte eine Lebensmittelgruppe auswählen."));
    return code;
}

double summaryOf(const QMap<QString, double>& values, const QString& number) { return round2(values.value(number, 0.0)); }

// Summary values in the column order carbohydrt, energ_kcal, lipid_tot, water, fiber_td, protein.
SqlParams summaryParams(const QMap<QString, double>& values)
{
    // The order must match the six summary columns in the ABBREV INSERT and UPDATE statements,
    // since the parameters are bound by position.
    return {summaryOf(values, NutrNo::Carbohydrate), summaryOf(values, NutrNo::Energy), summaryOf(values, NutrNo::Fat),
            summaryOf(values, NutrNo::Water),        summaryOf(values, NutrNo::Fiber),  summaryOf(values, NutrNo::Protein)};
}
}  // namespace

bool editorValue(const QString& text, double* value)
{
    // Returns true with 0 for empty text. Returns false when the text is not numeric, when toFloat
    // throws, or when the result is infinite or NaN.
    const QString t = normalizeNumberText(text);
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    if (!isNumeric(t)) return false;
    try {
        *value = toFloat(t);
    } catch (const ConversionError&) {
        return false;
    }
    return std::isfinite(*value);
}

void sortEditorRows(NutrientEditorRows& rows)
{
    // stable_sort keeps the incoming order of rows whose captions compare equal under the locale.
    std::stable_sort(rows.begin(), rows.end(), [](const NutrientEditorRow& a, const NutrientEditorRow& b) {
        return QString::localeAwareCompare(a.caption, b.caption) < 0;
    });
}

NutrientEditorRows fillNutrientEditor(const NutrientList& list, const NutrientEditorRows& current)
{
    NutrientEditorRows rows;
    // When the row count matches the list, the current rows keep their numbers and captions and
    // only their values are reset. A count mismatch rebuilds the rows from the list.
    if (!current.isEmpty() && current.size() == list.size()) {
        rows = current;
        for (NutrientEditorRow& r : rows) r.value = QStringLiteral("0");
    } else {
        for (int i = 0; i < list.size(); ++i) rows.append({list.numbers.at(i), list.caption(i), QStringLiteral("0")});
    }
    sortEditorRows(rows);
    return rows;
}

NutrientEditorRows nutrientEditorRowsOfFood(const QString& number, const NutrientList& list)
{
    const QMap<QString, double> values = storedValues(number);
    NutrientEditorRows rows;
    for (int i = 0; i < list.size(); ++i)
        rows.append({list.numbers.at(i), list.caption(i), numberText(values.value(list.numbers.at(i), 0.0))});
    sortEditorRows(rows);
    return rows;
}

QString checkMacroTotal(const NutrientEditorRows& rows)
{
    double total = 0;
    for (const NutrientEditorRow& r : rows) {
        // Only protein, fat and carbohydrate count toward the total; text that is not a number
        // adds nothing here. For example, 40 + 35 + 30 = 105 gives the message with "105", while
        // exactly 100 passes.
        if (r.number != NutrNo::Protein && r.number != NutrNo::Fat && r.number != NutrNo::Carbohydrate) continue;
        double v = 0;
        if (editorValue(r.value, &v)) total += v;
    }
    if (total <= 100) return QString();
    return QStringLiteral("- Gesamtmenge (") + round2Text(total) +
           QStringLiteral("g) (bez. auf Protein, Fett und Kohlenhyrdate) ist größer als 100g.\n");
}

QSet<QString> usedOwnFoodNumbers()
{
    QSet<QString> used;
    for (const auto& [table, column] : foodNumberColumns()) {
        const QStringList numbers = db_getlist(
            db(), QStringLiteral("SELECT DISTINCT %2 FROM %1 WHERE %2 >= '3' AND %2 < '4'").arg(table, column), column);
        // Trimmed so that padded values match the candidates built by nextOwnFoodNumber.
        for (const QString& n : numbers) used.insert(n.trimmed());
    }
    return used;
}

QString nextOwnFoodNumber(QSet<QString>& used)
{
    for (qlonglong k = 1;; ++k) {
        // With k = 1, 2, … the candidates are 300010, 300020, …. The first one absent from the set
        // is inserted into it and returned, so repeated calls on one set give distinct numbers.
        const QString candidate = QString::number(300000 + 10 * k);
        if (used.contains(candidate)) continue;
        used.insert(candidate);
        return candidate;
    }
}

QString newOwnFoodNumber()
{
    QSet<QString> used = usedOwnFoodNumbers();
    return nextOwnFoodNumber(used);
}

QString storeUnderFreeNumber(const std::function<QList<SqlStatement>(const QString& number)>& statements,
                             QString* error, QSet<QString>* used)
{
    QSet<QString> own;
    // Without a caller's set, a local one is filled from the database; with a caller's set, it is
    // used and updated in place.
    QSet<QString>& taken = used ? *used : own;
    if (!used) taken = usedOwnFoodNumbers();
    constexpr int kTries = 5;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const QString number = nextOwnFoodNumber(taken);
        DbFailure failure = DbFailure::None;
        if (db_sendAtomic(db(), statements(number), error, &failure)) return number;
        // Any failure other than a duplicate number ends at once, with *error already filled in by
        // db_sendAtomic.
        if (failure != DbFailure::Duplicate) return QString();
        // Another workstation stored a food under this number since the numbers were read.
        taken.unite(usedOwnFoodNumbers());
    }
    // Reached only after five duplicate refusals in a row.
    if (error) *error = duplicateRowMessage();
    return QString();
}

OwnFoodDetails ownFoodDetails(const QString& number)
{
    OwnFoodDetails d;
    // The group name comes from a subquery, so a food without a FOOD_DES row or with an unknown
    // group code still loads, with an empty group name.
    const auto t = db_getTable(db(),
                               QStringLiteral("SELECT A.Bezeichnung, A.Bezeichnung_ENG, A.uid, "
                                              "(SELECT G.FdGrp_Desc_GER FROM FOOD_DES F, FD_GROUP G WHERE "
                                              "F.NDB_NO=A.NDB_NO AND G.FdGrp_Cd=F.FdGrp_Cd) AS grp "
                                              "FROM ABBREV A WHERE A.NDB_NO=?"),
                               {number});
    // found stays false when there is no ABBREV row; changeOwnFood and deleteOwnFood refuse such
    // numbers.
    if (t->rowCount() == 0) return d;
    d.found = true;
    d.number = number;
    d.german = t->plainText(0, 0);
    d.english = t->plainText(0, 1);
    d.uid = t->value(0, 2).toInt();
    d.groupName = t->plainText(0, 3);
    return d;
}

OwnFoodSaveResult saveNewOwnFood(const OwnFoodInput& input, int uid)
{
    OwnFoodSaveResult r;
    QMap<QString, double> values;
    if (!checkInput(input, r)) return r;
    // Names are stored scrambled, so the SQL function unscramble is applied before comparing. This
    // check covers foods of every user, not just this uid.
    if (db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE unscramble(Bezeichnung)=?"), {r.german})
            .toInt() > 0) {
        messages().info(QStringLiteral("Dieses Lebensmittel ist schon vorhanden."));
        return r;
    }
    if (!checkValues(input, values)) return r;
    const QString group = groupCodeOrMessage(input.groupName, uid);
    if (group.isEmpty()) return r;
    // The uid check comes after the group lookup, so a missing user is reported only once the
    // other input is valid.
    if (uid <= 0) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return r;
    }

    const QString german = scramble(r.german);
    // Captures by reference and is called once per attempt, so each retry rebuilds the whole batch
    // for the new number.
    auto statements = [&](const QString& number) {
        QList<SqlStatement> batch;
        batch.append({QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, uid, carbohydrt, "
                                     "energ_kcal, lipid_tot, water, fiber_td, protein, NDB_No_INT) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                      SqlParams{number, german, scramble(r.english), uid} + summaryParams(values) +
                          SqlParams{number.toInt()}});
        batch.append(searchKeyUpdate(number, r.german, r.english));
        // Clears any FOOD_DES rows left under the drawn number before inserting, so the insert
        // does not collide with them.
        batch.append({QStringLiteral("DELETE FROM FOOD_DES WHERE NDB_NO=?"), {number}});
        batch.append({QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, imported, FdGrp_Cd, uid) VALUES (?,?,-1,?,?)"),
                      {number, german, group, uid}});
        batch.append({QStringLiteral("DELETE FROM NUT_DATA WHERE NDB_NO=?"), {number}});
        const NutrientList& active = nutrients().ActiveNutrients;
        // Writes one row for every active nutrient, with 0 where the editor gave no value, so the
        // new food has a complete set.
        for (const QString& n : active.numbers)
            batch.append({QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, uid) VALUES (?,?,?,?)"),
                          {number, n, values.value(n, 0.0), uid}});
        return batch;
    };
    QString error;
    const QString number = storeUnderFreeNumber(statements, &error);
    if (number.isEmpty()) {
        messages().error(QStringLiteral("Das Lebensmittel konnte nicht gespeichert werden.\n") + error);
        return r;
    }
    r.saved = true;
    r.number = number;
    messages().info(QStringLiteral("Angaben gespeichert."));
    return r;
}

OwnFoodSaveResult changeOwnFood(const QString& number, const OwnFoodInput& input, int uid)
{
    OwnFoodSaveResult r;
    const QString no = number.trimmed();
    // "?" is treated as no selection, just like an empty number.
    if (no.isEmpty() || no == QStringLiteral("?")) {
        messages().info(kNoSelection);
        return r;
    }
    QMap<QString, double> values;
    if (!checkInput(input, r)) return r;
    if (!checkValues(input, values)) return r;
    const OwnFoodDetails food = ownFoodDetails(no);
    // Only the owner may change a food, and uid 0 or below is always refused.
    if (!food.found || food.uid != uid || uid <= 0) {
        messages().error(QStringLiteral("Nur eigene Lebensmittel können geändert werden."));
        return r;
    }
    // Unlike saving, only the same user's other foods are checked, so another user's food with the
    // same name does not block the change.
    if (db_getcount(db(),
                    QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE uid=? AND NDB_NO<>? AND unscramble(Bezeichnung)=?"),
                    {uid, no, r.german})
            .toInt() > 0) {
        messages().error(QStringLiteral("Sie haben schon ein anderes Lebensmittel mit dem Namen \"%1\". "
                                        "Bitte wählen Sie einen anderen Namen.")
                             .arg(r.german));
        return r;
    }
    const QString group = groupCodeOrMessage(input.groupName, uid);
    if (group.isEmpty()) return r;

    const QMap<QString, double> before = storedValues(no);
    QMap<QString, double> after = before;
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Adding 1 keeps qFuzzyCompare usable near zero. For example, 0 versus 0.0001 compares 1.0
        // with 1.0001, which counts as a change.
        if (!qFuzzyCompare(1.0 + before.value(it.key(), 0.0), 1.0 + it.value())) changed = true;
        // after starts from all stored values and takes the editor's values on top, so summary
        // nutrients missing from the editor keep their stored amounts.
        after.insert(it.key(), it.value());
    }

    const QString german = scramble(r.german);
    QList<SqlStatement> batch;
    // Upserts so that a food lacking a FOOD_DES row gains one. An existing row keeps its imported
    // flag but takes the new name, group and uid.
    batch.append({QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, imported, FdGrp_Cd, uid) VALUES (?,?,-1,?,?) "
                                 "ON CONFLICT(NDB_NO) DO UPDATE SET uid=excluded.uid, FdGrp_Cd=excluded.FdGrp_Cd, "
                                 "Desc_GER=excluded.Desc_GER"),
                  {no, german, group, uid}});
    // Only nutrients present in the editor are written; other stored NUT_DATA rows stay untouched.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        batch.append({QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, uid) VALUES (?,?,?,?) "
                                     "ON CONFLICT(NDB_NO, Nutr_No) DO UPDATE SET Nutr_Val=excluded.Nutr_Val"),
                      {no, it.key(), it.value(), uid}});
    batch.append({QStringLiteral("UPDATE ABBREV SET Bezeichnung=?, Bezeichnung_ENG=?, carbohydrt=?, energ_kcal=?, "
                                 "lipid_tot=?, water=?, fiber_td=?, protein=? WHERE NDB_NO=? AND uid=?"),
                  SqlParams{german, scramble(r.english)} + summaryParams(after) + SqlParams{no, uid}});
    batch.append(searchKeyUpdate(no, r.german, r.english));
    QString error;
    if (!db_sendAtomic(db(), batch, &error)) {
        messages().error(QStringLiteral("Das Lebensmittel konnte nicht geändert werden.\n") + error);
        return r;
    }
    r.saved = true;
    r.number = no;
    // Recalculation is offered only when some value really changed and a day or plan contains the
    // food.
    r.offerRecalculation = changed && isFoodUsedInDaysOrPlans(no);
    messages().info(QStringLiteral("Angaben gespeichert."));
    return r;
}

bool isFoodUsedInDaysOrPlans(const QString& number)
{
    return db_getcount(db(),
                       QStringLiteral("SELECT (SELECT COUNT(*) FROM DAY_LM WHERE NDB_NO=?) + "
                                      "(SELECT COUNT(*) FROM EP_LM WHERE NDB_NO=?)"),
                       {number, number})
               .toInt() > 0;
}

bool isFoodUsedInDishes(const QString& number)
{
    // Rows whose NDB_NO equals the number itself are not counted as use.
    return db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM US_MERGELM WHERE lmid=? AND NDB_NO<>?"),
                       {number, number})
               .toInt() > 0;
}

DeleteOutcome deleteOwnFood(const QString& number, int uid)
{
    const OwnFoodDetails food = ownFoodDetails(number);
    // When the food is unknown, the messages show the number in place of a name.
    const QString name = food.found ? food.german : number;
    if (!food.found || uid <= 0 || food.uid != uid) {
        messages().error(QStringLiteral("Lebensmittel \"%1\" ist kein eigenes Lebensmittel. Löschung nicht möglich.")
                             .arg(name));
        return DeleteOutcome::NotOwn;
    }
    if (isFoodUsedInDaysOrPlans(number)) {
        messages().error(QStringLiteral("Lebensmittel \"%1\" wird noch in Tagesprotokollen oder Plänen verwendet. "
                                        "Löschung nicht möglich.")
                             .arg(name));
        return DeleteOutcome::InUse;
    }
    if (isFoodUsedInDishes(number)) {
        messages().error(
            QStringLiteral("Lebensmittel \"%1\" wird noch in Gerichten verwendet. Löschung nicht möglich.").arg(name));
        return DeleteOutcome::InUse;
    }
    QList<SqlStatement> batch;
    // Every DELETE also requires the uid, so rows of these tables stamped with another uid
    // survive.
    for (const char* table : {"US_MERGELM", "ABBREV", "NUT_DATA", "US_LM", "FOOD_DES"})
        batch.append({QStringLiteral("DELETE FROM %1 WHERE uid=? AND NDB_NO=?").arg(QLatin1String(table)), {uid, number}});
    QString error;
    if (!db_sendAtomic(db(), batch, &error)) {
        messages().error(QStringLiteral("Lebensmittel \"%1\" konnte nicht gelöscht werden.\n").arg(name) + error);
        return DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}

SheetRows ownFoodsSheet(int uid)
{
    const NutrientList& active = nutrients().ActiveNutrients;
    SheetRows rows;
    QStringList header{QStringLiteral("Name")};
    header << active.captions();
    rows << header;
    const auto foods =
        db_getTable(db(),
                    QStringLiteral("SELECT Bezeichnung, Bezeichnung_ENG, NDB_NO FROM ABBREV WHERE uid=? "
                                   "ORDER BY kv_fold(Bezeichnung)"),
                    {uid});
    for (int f = 0; f < foods->rowCount(); ++f) {
        QString caption = foods->plainText(f, 0);
        const QString english = foods->plainText(f, 1);
        // The English name is appended only when it has at least two characters, so a one-letter
        // or empty English name is dropped.
        if (english.size() >= 2) caption += QLatin1Char('/') + english;
        QStringList row{caption};
        // Values default to "0" and are then overwritten for the nutrients that have a stored row.
        for (int i = 0; i < active.size(); ++i) row << QStringLiteral("0");
        const QMap<QString, double> values = storedValues(foods->text(f, 2).trimmed());
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const int i = active.indexOfNumber(it.key());
            // Index 0 holds the caption, so nutrient i goes into column i + 1. Stored nutrients
            // that are not active are skipped.
            if (i >= 0) row[i + 1] = round2Text(it.value());
        }
        rows << row;
    }
    return rows;
}

QString ownFoodsSheetFileName()
{
    const QDateTime now = appClock().now();
    // Colons in the time are replaced by dots, giving a name of the form
    // Eigene_Lebensmittel_dd.MM.yyyy_HH.mm.ss.xls.
    return QStringLiteral("Eigene_Lebensmittel_") + now.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('_') +
           now.toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('.')) +
           QStringLiteral(".xls");
}

bool exportOwnFoodsSheet(int uid, const QString& fileName, QString* error)
{
    const SheetRows rows = ownFoodsSheet(uid);
    // The first row from ownFoodsSheet is always the header and is passed separately from the body
    // rows.
    const SheetRows body = rows.mid(1);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return writeWorksheet(spreadsheetFileName(fileName), signedListSheet(rows.first(), body, program),
                          SheetNumbers::AnyNumber, error);
}
