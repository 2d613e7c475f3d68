/*
 * Answers single-key and name lookups with one-row queries on mainDatabase through db_getwert.
 * Where several rows could match, the query orders by key with LIMIT 1, so the smallest key wins.
 * German food names are compared in their stored, scrambled form.
 */
#include "core/Lookups.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/Values.h"

namespace {
// User ids are numbers; bound as such so that they compare with the integer column.
QVariant userParam(const QString& userId)
{
    bool ok = false;
    const qlonglong v = userId.trimmed().toLongLong(&ok);
    // The id is trimmed first, so " 7 " is bound as the integer 7; a text that is not a number is
    // bound unchanged as text.
    return ok ? QVariant(v) : QVariant(userId);
}
}  // namespace

QString dayIdOf(const QString& date, const QString& userId)
{
    const QString uid = userId.trimmed();
    // An empty id or "0" means no user, so the function returns before any query runs.
    if (uid.isEmpty() || uid == QLatin1String("0")) return {};
    const QString d = date.trimmed();
    // A date that is not already ISO is converted; an empty conversion result ends the lookup
    // without a query.
    const QString iso = isIsoDate(d) ? d : displayToIsoDate(d);
    if (iso.isEmpty()) return {};
    return db_getwert(mainDatabase(), QStringLiteral("SELECT dayid FROM DAY_ALL WHERE uid=? AND datum=? ORDER BY dayid LIMIT 1"),
                      QStringLiteral("dayid"), {userParam(uid), iso});
}

QString planIndexOf(const QString& planName, const QString& userId)
{
    // Unlike dayIdOf, an empty or "0" user id is still queried here.
    return db_getwert(mainDatabase(),
                      QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE Planname=? AND uid=? ORDER BY eplanindex LIMIT 1"),
                      QStringLiteral("eplanindex"), {planName, userParam(userId)});
}

QString foodNameOf(const QString& foodNumber)
{
    return db_getwert(mainDatabase(), QStringLiteral("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?"),
                      QStringLiteral("Bezeichnung"), {foodNumber.trimmed()});
}

QString foodNumberOfName(const QString& name)
{
    // The name is scrambled before the comparison and is not trimmed, unlike the number in
    // foodNameOf.
    return db_getwert(mainDatabase(), QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE Bezeichnung=? ORDER BY autoid LIMIT 1"),
                      QStringLiteral("NDB_NO"), {scramble(name)});
}

QString foodGroupCodeOf(const QString& groupName)
{
    return db_getwert(mainDatabase(),
                      QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP WHERE FdGrp_Desc_GER=? ORDER BY FdGrp_Cd LIMIT 1"),
                      QStringLiteral("FdGrp_Cd"), {groupName});
}
