/*
 * Builds and runs the food queries behind the food lists: foodListStatement turns a condition into
 * the standard nine-column SELECT, loadFoodList runs it, and the other functions feed it
 * conditions or run their own SELECTs on ABBREV, FOOD_DES, FD_GROUP and US_LM. The word search
 * goes searchFoodsByWord → searchNames → wordSearchCondition. It first fetches the nine columns
 * plus both search keys, then orderByHitBand sorts the rows by hit band and cuts the keys off
 * again. The name language comes from the two settings flags read by foodNamesGerman. Each query
 * goes to the main database.
 */
#include "food/FoodSearch.h"

#include "core/Settings.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/Values.h"

#include <algorithm>

#include <QRegularExpression>

namespace {

QSqlDatabase db() { return mainDatabase(); }

// Columns of the standard food query: name, six summary values, other name, NDB_NO.
constexpr int kStandardColumns = 9;

// Replaces the first whole-word occurrence of a column reference.
QString replaceFirstColumn(const QString& text, const QString& from, const QString& to)
{
    const QRegularExpression re(QRegularExpression::escape(from) + QStringLiteral("\\b"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return text;
    QString out = text;
    out.replace(m.capturedStart(), m.capturedLength(), to);
    return out;
}

// The columns of the standard food query; the value columns named as the lists show them
// (the engine would otherwise give the declared lower-case names).
QString foodColumns(bool german)
{
    static const QString values = QStringLiteral(
        "A.protein AS Protein,A.carbohydrt AS Carbohydrt,A.lipid_tot AS Lipid_Tot,A.energ_kcal AS Energ_Kcal,"
        "A.water AS Water,A.fiber_td AS Fiber_TD,");
    return german ? QStringLiteral("A.Bezeichnung AS Bezeichnung,") + values +
                        QStringLiteral("A.Bezeichnung_ENG AS Bezeichnung_ENG,A.NDB_NO AS NDB_NO")
                  : QStringLiteral("A.Bezeichnung_ENG AS Bezeichnung_ENG,") + values +
                        QStringLiteral("A.Bezeichnung AS Bezeichnung,A.NDB_NO AS NDB_NO");
}

QString nameOrder(bool german)
{
    return german ? QStringLiteral("kv_fold(A.Bezeichnung)") : QStringLiteral("kv_fold(A.Bezeichnung_ENG)");
}
}  // namespace

// German wins unless radiobutton8 is set and bez_ger is not; with both flags set the names are
// German.
bool foodNamesGerman() { return !appSettings().radiobutton8 || appSettings().bez_ger; }
// The setter keeps the two flags opposite, so foodNamesGerman returns exactly the value set here.
void setFoodNamesGerman(bool german)
{
    appSettings().bez_ger = german;
    appSettings().radiobutton8 = !german;
}

QString foodListStatement(const QString& condition, bool german, const QString& extraColumns)
{
    // Head: the text before the first ORDER BY; order part: the rest. Without ORDER BY the
    // whole condition is the order part and no ordering is added.
    QString head, order;
    // Example: "A.uid=? ORDER BY kv_fold(A.Bezeichnung)" with English gives head "A.uid=? " and
    // order "ORDER BY kv_fold(A.Bezeichnung_ENG)", then "SELECT … FROM ABBREV A WHERE A.uid=?
    // ORDER BY kv_fold(A.Bezeichnung_ENG)".
    const int at = condition.indexOf(QStringLiteral("ORDER BY"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        head = condition.left(at);
        order = condition.mid(at);
    } else {
        order = condition;
    }
    // A plain substring test: any "F." anywhere in the condition adds FOOD_DES F to the FROM list.
    const QString tables = condition.contains(QStringLiteral("F."))
                               ? QStringLiteral("ABBREV A, FOOD_DES F")
                               : QStringLiteral("ABBREV A");
    QString columns;
    if (german) {
        // Only the first whole-word reference is swapped, and since the whole condition is the
        // order part when there is no ORDER BY, that reference may sit in the WHERE text itself.
        // The trailing \b keeps "A.Bezeichnung" from matching inside "A.Bezeichnung_ENG".
        order = replaceFirstColumn(order, QStringLiteral("A.Bezeichnung_ENG"), QStringLiteral("A.Bezeichnung"));
        columns = foodColumns(true);
    } else {
        order = replaceFirstColumn(order, QStringLiteral("A.Bezeichnung"), QStringLiteral("A.Bezeichnung_ENG"));
        columns = foodColumns(false);
    }
    // Reached only for an empty condition, or one whose order part is blank after ORDER BY is
    // split off.
    if (order.trimmed().isEmpty()) order = QStringLiteral("ORDER BY ") + nameOrder(german);
    // ABBREV and FOOD_DES are keyed by the food number: the join repeats no food, and without
    // DISTINCT the name order need not be a result column.
    QString sql = QStringLiteral("SELECT ") + columns + extraColumns + QStringLiteral(" FROM ") + tables;
    // An empty condition leaves only the added ORDER BY, which must follow FROM without WHERE;
    // anything else is a condition and gets WHERE.
    const QString where = (head.trimmed() + QLatin1Char(' ') + order.trimmed()).trimmed();
    if (where.startsWith(QStringLiteral("ORDER BY"), Qt::CaseInsensitive))
        sql += QLatin1Char(' ') + where;
    else if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

std::unique_ptr<DbTable> loadFoodList(const QString& condition, const SqlParams& params, bool german)
{
    return db_getTable(db(), foodListStatement(condition, german), params);
}

QString wordSearchCondition(const QString& word, SqlParams& params, bool german)
{
    // The stored key holds only letters, digits, blanks and "|", scrambled: no LIKE wildcard
    // can occur in the transformed word, so it needs no escaping.
    const QString key = searchKeyWord(word);
    // A word with nothing left after the transformation matches no row and binds no parameter, so
    // params stays as the caller passed it.
    if (key.isEmpty()) return QStringLiteral("1=0");
    params << QVariant(QLatin1Char('%') + key + QLatin1Char('%'));
    return german ? QStringLiteral("A.Suchname LIKE ?") : QStringLiteral("A.Suchname_ENG LIKE ?");
}

QString FoodSearchResult::message() const
{
    switch (status) {
    case TooShort: return kMinThreeLetters;
    case NoHits: return kNothingFound;
    default: return QString();
    }
}

QString FoodSearchResult::languageNote() const
{
    // EmptyWord, TooShort and NoHits all give an empty note.
    if (status != Ok) return QString();
    const QString searched = searchedGerman ? QStringLiteral("deutschen") : QStringLiteral("englischen");
    if (!fallback) return QStringLiteral("Gesucht in den %1 Bezeichnungen.").arg(searched);
    // On a fallback, searchedGerman already names the language that gave the hits, so the chosen
    // language is its opposite: chosen German, found in English gives "Keine Treffer in den
    // deutschen …; gefunden in den englischen."
    const QString chosen = searchedGerman ? QStringLiteral("englischen") : QStringLiteral("deutschen");
    return QStringLiteral("Keine Treffer in den %1 Bezeichnungen; gefunden in den %2.").arg(chosen, searched);
}

namespace {
// Puts the rows into the order of the hits (names starting with the word, then those holding
// it as a whole word, then the rest; each band by the folded name shown) and drops the two
// key columns that follow the standard columns.
void orderByHitBand(DbTable& table, const QString& keyWord, bool displayGerman, bool searchGerman)
{
    // The two keys are the columns searchNames selects after the nine standard ones: Suchname at
    // 9, Suchname_ENG at 10.
    const int germanKey = kStandardColumns, englishKey = kStandardColumns + 1;
    // The band is judged on the key of the searched language, while the alphabetical order inside
    // a band uses the key of the displayed language, which differs after a fallback.
    const int matchedKey = searchGerman ? germanKey : englishKey;
    const int shownKey = displayGerman ? germanKey : englishKey;
    struct Hit {
        int band;
        QString sort, name, number;
        int row;
    };
    QList<Hit> hits;
    hits.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        const int band = searchBandOfKey(table.rows[r].at(matchedKey).toString(), keyWord);
        // searchBandOfKey's negative result puts a row into band 3, behind bands 0 to 2.
        hits.append({band < 0 ? 3 : band, searchSortKeyOfKey(table.rows[r].at(shownKey).toString()),
                     table.rows[r].at(0).toString(), table.rows[r].at(kStandardColumns - 1).toString(), r});
    }
    // Ties fall through from band to folded sort key, then the unscrambled shown name, then the
    // food number in column 8. The last step makes the order fixed for equal names.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.sort != b.sort) return a.sort < b.sort;
        const QString nameA = unscramble(a.name), nameB = unscramble(b.name);  // only on a tie
        if (nameA != nameB) return nameA < nameB;
        return a.number < b.number;
    });
    QList<QVariantList> rows;
    rows.reserve(table.rowCount());
    for (const Hit& h : std::as_const(hits)) {
        // Each source row is moved exactly once, because every row index occurs once in hits.
        QVariantList row = std::move(table.rows[h.row]);
        // Cutting to nine columns drops the two keys, so the table then matches the standard
        // query's shape; columns is cut the same way below.
        row.resize(kStandardColumns);
        rows.append(std::move(row));
    }
    table.rows = std::move(rows);
    table.columns = table.columns.mid(0, kStandardColumns);
}

std::unique_ptr<DbTable> searchNames(const QString& word, bool displayGerman, bool searchGerman)
{
    // The columns of the standard food query and the two keys. Food numbers are unique in
    // ABBREV and FOOD_DES, so the rows need no DISTINCT; their order is made here.
    SqlParams params;
    // The name of the WHERE clause comes from searchGerman while the columns follow displayGerman.
    const QString sql = QStringLiteral("SELECT ") + foodColumns(displayGerman) +
                        QStringLiteral(",A.Suchname AS Suchname,A.Suchname_ENG AS Suchname_ENG "
                                       "FROM ABBREV A, FOOD_DES F WHERE A.NDB_NO=F.NDB_NO AND ") +
                        wordSearchCondition(word, params, searchGerman);
    std::unique_ptr<DbTable> table = db_getTable(db(), sql, params);
    // The key is rebuilt from the word with the same function wordSearchCondition used, so bands
    // compare against the same transformed text.
    orderByHitBand(*table, searchKeyWord(word), displayGerman, searchGerman);
    return table;
}
}  // namespace

FoodSearchResult searchFoodsByWord(const QString& word, bool german)
{
    FoodSearchResult r;
    const QString w = word.trimmed();
    // A blank word returns the default result: EmptyWord, no table.
    if (w.isEmpty()) return r;
    // The length is counted on the trimmed word in QString characters.
    if (w.size() < 3) {
        r.status = FoodSearchResult::TooShort;
        return r;
    }
    r.searchedGerman = german;
    r.table = searchNames(w, german, german);
    if (r.table->rowCount() == 0) {
        // The fallback keeps the display language and only swaps the searched names. A fallback
        // that also finds nothing is dropped, so NoHits reports the chosen language.
        std::unique_ptr<DbTable> other = searchNames(w, german, !german);
        if (other->rowCount() > 0) {
            r.table = std::move(other);
            r.searchedGerman = !german;
            r.fallback = true;
        }
    }
    r.status = r.table->rowCount() > 0 ? FoodSearchResult::Ok : FoodSearchResult::NoHits;
    return r;
}

std::unique_ptr<DbTable> foodsOfGroup(const QString& groupName, int uid, bool german)
{
    const QString code = foodGroupCodeOfName(groupName, uid);
    // An unknown group matches nothing (not the foods without a group code).
    const QString known = code.isEmpty() ? QStringLiteral(" AND 0=1") : QString();
    // The German name order is swapped to the English one by foodListStatement when german is
    // false, and the "F." in the condition brings in the FOOD_DES join.
    return loadFoodList(QStringLiteral("A.NDB_NO=F.NDB_NO AND F.FdGrp_Cd=?") + known + QStringLiteral(" ORDER BY ") +
                            nameOrder(true),
                        {code}, german);
}

QStringList foodGroupNames(int uid)
{
    // The uid is bound twice; with uid 0 or below the second test fails, so only rows with uid 0
    // come back.
    return db_getlist(db(),
                      QStringLiteral("SELECT FdGrp_Desc_GER FROM FD_GROUP WHERE uid=0 OR (uid=? AND ?>0) "
                                     "ORDER BY kv_fold(FdGrp_Desc_GER)"),
                      QStringLiteral("FdGrp_Desc_GER"), {uid, uid});
}

QString foodGroupCodeOfName(const QString& groupName, int uid)
{
    // The stored name is compared after unscramble against the trimmed input.
    return db_getwert(db(),
                      QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP WHERE unscramble(FdGrp_Desc_GER)=? "
                                     "AND (uid=0 OR uid=?)"),
                      QStringLiteral("FdGrp_Cd"), {groupName.trimmed(), uid});
}

std::unique_ptr<DbTable> ownFoodList(int uid, bool german)
{
    // Same language swap of the name order as in foodsOfGroup; no "F.", so only ABBREV is queried.
    return loadFoodList(QStringLiteral("A.uid=? ORDER BY ") + nameOrder(true), {uid}, german);
}

std::unique_ptr<DbTable> ownFoodNames(int uid, bool german)
{
    return db_getTable(db(),
                       QStringLiteral("SELECT Bezeichnung, Bezeichnung_ENG, NDB_NO FROM ABBREV A WHERE uid=? ORDER BY ") +
                           nameOrder(german),
                       {uid});
}

std::unique_ptr<DbTable> dishNames(int uid, bool german)
{
    return db_getTable(db(),
                       QStringLiteral("SELECT A.Bezeichnung, A.Bezeichnung_ENG, A.NDB_NO FROM ABBREV A "
                                      "WHERE A.uid=? AND EXISTS (SELECT 1 FROM US_MERGELM M WHERE M.uid=? "
                                      "AND M.NDB_NO=A.NDB_NO) ORDER BY ") +
                           nameOrder(german),
                       {uid, uid});
}

bool isDishOfUser(const QString& number, int uid)
{
    // A uid of 0 or below returns false without querying.
    if (uid <= 0) return false;
    // The food must have an ABBREV uid other than 0, and the components must belong to the passed
    // user.
    return db_getcount(db(),
                       QStringLiteral("SELECT COUNT(*) FROM ABBREV A WHERE A.NDB_NO=? AND A.uid<>0 AND EXISTS "
                                      "(SELECT 1 FROM US_MERGELM M WHERE M.uid=? AND M.NDB_NO=A.NDB_NO)"),
                       {number, uid})
               .toInt() > 0;
}

std::unique_ptr<DbTable> personalFoodList(int uid, bool german)
{
    const QString cols = foodColumns(german);
    return db_getTable(db(),
                       QStringLiteral("SELECT ") + cols +
                           QStringLiteral(" FROM ABBREV A WHERE EXISTS (SELECT 1 FROM US_LM U WHERE U.NDB_NO=A.NDB_NO "
                                          "AND U.uid=?) ORDER BY ") +
                           nameOrder(german),
                       {uid});
}

std::unique_ptr<DbTable> personalFoodNames(int uid)
{
    return db_getTable(db(),
                       QStringLiteral("SELECT A.Bezeichnung, A.NDB_NO FROM ABBREV A WHERE EXISTS (SELECT 1 FROM US_LM U "
                                      "WHERE U.NDB_NO=A.NDB_NO AND U.uid=?) ORDER BY kv_fold(A.Bezeichnung)"),
                       {uid});
}

bool isInPersonalList(const QString& number, int uid)
{
    return db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM US_LM WHERE uid=? AND NDB_NO=?"), {uid, number})
               .toInt() > 0;
}

int addToPersonalList(const QStringList& numbers, int uid)
{
    // Example: ["1", " 1", "2"] with "2" already listed inserts only "1" and returns 1; the
    // trimmed duplicate is skipped through seen.
    if (uid <= 0) return 0;
    int added = 0;
    QList<SqlStatement> batch;
    QStringList seen;
    for (const QString& n : numbers) {
        const QString no = n.trimmed();
        // Each number not yet seen costs one COUNT query before the batch is built.
        if (no.isEmpty() || seen.contains(no) || isInPersonalList(no, uid)) continue;
        seen << no;
        batch.append({QStringLiteral("INSERT INTO US_LM (NDB_NO, uid) VALUES (?, ?)"), {no, uid}});
        ++added;
    }
    // Nothing to insert returns 0 without opening a write.
    if (batch.isEmpty()) return 0;
    return db_sendAtomic(db(), batch) ? added : -1;
}

bool removeFromPersonalList(const QStringList& numbers, int uid)
{
    QList<SqlStatement> batch;
    for (const QString& n : numbers)
        batch.append({QStringLiteral("DELETE FROM US_LM WHERE NDB_NO=? AND uid=?"), {n.trimmed(), uid}});
    // An empty list counts as success without a write. Numbers are trimmed but not de-duplicated;
    // a repeated DELETE simply finds nothing more.
    return batch.isEmpty() || db_sendAtomic(db(), batch);
}

std::unique_ptr<DbTable> userNames()
{
    return db_getTable(db(), QStringLiteral("SELECT uname, pindex FROM US_ALL ORDER BY uname"));
}

std::unique_ptr<DbTable> foodNutrientValues(const QString& number, double grams)
{
    // Example: 150 g gives factor 1.5, so a stored 12.34 becomes round2(18.51) = 18.51; 0 or
    // negative grams give factor 1.
    const double factor = (grams > 0 ? grams : 100.0) / 100.0;
    auto t = db_getTable(db(),
                         QStringLiteral("SELECT D.NutrDesc_GER AS Naehrstoff, N.Nutr_Val AS Menge, D.Units AS Einheit "
                                        "FROM NUT_DATA N, NUTR_DEF D WHERE N.NDB_NO=? AND N.Nutr_No=D.Nutr_No "
                                        "AND D.active=1 ORDER BY D.def_order"),
                         {number});
    // Column 1 is Menge, the per-100-g amount, replaced in place by the scaled, rounded value.
    for (QVariantList& row : t->rows) row[1] = round2(row[1].toDouble() * factor);
    return t;
}
