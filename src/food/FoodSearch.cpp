#include "food/FoodSearch.h"

#include "app/Settings.h"
#include "db/Database.h"
#include "db/Values.h"

#include <QRegularExpression>

namespace {

QSqlDatabase db() { return mainDatabase(); }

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

// LIKE pattern text with its wildcards and the escape character taken literally.
QString likeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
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

bool foodNamesGerman() { return !appSettings().radiobutton8 || appSettings().bez_ger; }
void setFoodNamesGerman(bool german)
{
    appSettings().bez_ger = german;
    appSettings().radiobutton8 = !german;
}

QString foodListStatement(const QString& condition, bool german)
{
    // Head: the text before the first ORDER BY; order part: the rest. Without ORDER BY the
    // whole condition is the order part and no ordering is added.
    QString head, order;
    const int at = condition.indexOf(QStringLiteral("ORDER BY"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        head = condition.left(at);
        order = condition.mid(at);
    } else {
        order = condition;
    }
    const QString tables = condition.contains(QStringLiteral("F."))
                               ? QStringLiteral("ABBREV A, FOOD_DES F")
                               : QStringLiteral("ABBREV A");
    QString columns;
    if (german) {
        order = replaceFirstColumn(order, QStringLiteral("A.Bezeichnung_ENG"), QStringLiteral("A.Bezeichnung"));
        columns = foodColumns(true);
    } else {
        order = replaceFirstColumn(order, QStringLiteral("A.Bezeichnung"), QStringLiteral("A.Bezeichnung_ENG"));
        columns = foodColumns(false);
    }
    if (order.trimmed().isEmpty()) order = QStringLiteral("ORDER BY ") + nameOrder(german);
    // ABBREV and FOOD_DES are keyed by the food number: the join repeats no food, and without
    // DISTINCT the name order need not be a result column.
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + tables;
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
    // kv_fold gives the readable, case-folded name whether it is stored scrambled or plain,
    // so the folded word matches "Käse" as well as "käse" (measured as fast as matching the
    // scrambled text with a character class per letter, and simpler).
    params << QVariant(QLatin1Char('%') + likeEscaped(word.trimmed().toCaseFolded()) + QLatin1Char('%'));
    return german ? QStringLiteral("kv_fold(A.Bezeichnung) LIKE ? ESCAPE '\\'")
                  : QStringLiteral("kv_fold(A.Bezeichnung_ENG) LIKE ? ESCAPE '\\'");
}

QString FoodSearchResult::message() const
{
    switch (status) {
    case TooShort: return kMinThreeLetters;
    case NoHits: return kNothingFound;
    default: return QString();
    }
}

FoodSearchResult searchFoodsByWord(const QString& word, bool german)
{
    FoodSearchResult r;
    const QString w = word.trimmed();
    if (w.isEmpty()) return r;
    if (w.size() < 3) {
        r.status = FoodSearchResult::TooShort;
        return r;
    }
    SqlParams params;
    const QString cond = QStringLiteral("A.NDB_NO=F.NDB_NO AND ") + wordSearchCondition(w, params, german);
    r.table = loadFoodList(cond, params, german);
    r.status = r.table->rowCount() > 0 ? FoodSearchResult::Ok : FoodSearchResult::NoHits;
    return r;
}

std::unique_ptr<DbTable> foodsOfGroup(const QString& groupName, int uid, bool german)
{
    const QString code = foodGroupCodeOfName(groupName, uid);
    // An unknown group matches nothing (not the foods without a group code).
    const QString known = code.isEmpty() ? QStringLiteral(" AND 0=1") : QString();
    return loadFoodList(QStringLiteral("A.NDB_NO=F.NDB_NO AND F.FdGrp_Cd=?") + known + QStringLiteral(" ORDER BY ") +
                            nameOrder(true),
                        {code}, german);
}

QStringList foodGroupNames(int uid)
{
    return db_getlist(db(),
                      QStringLiteral("SELECT FdGrp_Desc_GER FROM FD_GROUP WHERE uid=0 OR (uid=? AND ?>0) "
                                     "ORDER BY kv_fold(FdGrp_Desc_GER)"),
                      QStringLiteral("FdGrp_Desc_GER"), {uid, uid});
}

QString foodGroupCodeOfName(const QString& groupName, int uid)
{
    return db_getwert(db(),
                      QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP WHERE unscramble(FdGrp_Desc_GER)=? "
                                     "AND (uid=0 OR uid=?)"),
                      QStringLiteral("FdGrp_Cd"), {groupName.trimmed(), uid});
}

std::unique_ptr<DbTable> ownFoodList(int uid, bool german)
{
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
    if (uid <= 0) return false;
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
    if (uid <= 0) return 0;
    int added = 0;
    QList<SqlStatement> batch;
    QStringList seen;
    for (const QString& n : numbers) {
        const QString no = n.trimmed();
        if (no.isEmpty() || seen.contains(no) || isInPersonalList(no, uid)) continue;
        seen << no;
        batch.append({QStringLiteral("INSERT INTO US_LM (NDB_NO, uid) VALUES (?, ?)"), {no, uid}});
        ++added;
    }
    if (batch.isEmpty()) return 0;
    return db_sendAtomic(db(), batch) ? added : -1;
}

bool removeFromPersonalList(const QStringList& numbers, int uid)
{
    QList<SqlStatement> batch;
    for (const QString& n : numbers)
        batch.append({QStringLiteral("DELETE FROM US_LM WHERE NDB_NO=? AND uid=?"), {n.trimmed(), uid}});
    return batch.isEmpty() || db_sendAtomic(db(), batch);
}

std::unique_ptr<DbTable> userNames()
{
    return db_getTable(db(), QStringLiteral("SELECT uname, pindex FROM US_ALL ORDER BY uname"));
}

std::unique_ptr<DbTable> foodNutrientValues(const QString& number, double grams)
{
    const double factor = (grams > 0 ? grams : 100.0) / 100.0;
    auto t = db_getTable(db(),
                         QStringLiteral("SELECT D.NutrDesc_GER AS Naehrstoff, N.Nutr_Val AS Menge, D.Units AS Einheit "
                                        "FROM NUT_DATA N, NUTR_DEF D WHERE N.NDB_NO=? AND N.Nutr_No=D.Nutr_No "
                                        "AND D.active=1 ORDER BY D.def_order"),
                         {number});
    for (QVariantList& row : t->rows) row[1] = round2(row[1].toDouble() * factor);
    return t;
}
