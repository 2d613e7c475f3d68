/*
 * Manages food groups in FD_GROUP: drawing a new numeric code, listing a user's groups, adding a
 * group by name and deleting groups that no food uses. Both new codes and autoid values are
 * derived from the rows present at the time of the call.
 */
#include "food/FoodGroups.h"

#include "db/Scramble.h"
#include "db/Database.h"
#include "db/Platform.h"

#include <QSet>

// Starts from the code of the row with the highest autoid and steps by 10 past every numeric code
// in use. Example: a last code of "1000" with "1010" taken gives "1020". A missing or non-numeric
// last code starts from 0 and gives "10" unless that is taken.
QString newFoodGroupCode()
{
    const QSqlDatabase db = mainDatabase();
    const QString last =
        db_getwert(db, QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP ORDER BY autoid DESC, rowid DESC LIMIT 1"),
                   QStringLiteral("FdGrp_Cd"));
    bool ok = false;
    qlonglong c = last.trimmed().toLongLong(&ok);
    if (!ok) c = 0;
    QSet<qlonglong> used;
    // Codes that are not numbers cannot collide with a numeric candidate, so they are ignored.
    for (const QString& code : db_getlist(db, QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP"), QStringLiteral("FdGrp_Cd"))) {
        bool isNum = false;
        const qlonglong v = code.toLongLong(&isNum);
        if (isNum) used.insert(v);
    }
    qlonglong candidate = c + 10;
    while (used.contains(candidate)) candidate += 10;
    return QString::number(candidate);
}

// The user's groups, sorted by kv_fold of the German description.
std::unique_ptr<DbTable> ownFoodGroups(int uid)
{
    return db_getTable(mainDatabase(),
                       QStringLiteral("SELECT FdGrp_Desc_GER AS Lebensmittelgruppe, FdGrp_Cd FROM FD_GROUP "
                                      "WHERE uid=? ORDER BY kv_fold(FdGrp_Desc_GER)"),
                       {uid});
}

// The name must be unique across all of FD_GROUP, not only this user's groups, compared with the
// unscrambled description.
bool saveNewFoodGroup(const QString& name, int uid)
{
    const QString clean = cleanName(name);
    if (clean.isEmpty()) {
        messages().error(QStringLiteral("Bitte geben Sie einen Lebensmittelgruppennamen ein."));
        return false;
    }
    const QSqlDatabase db = mainDatabase();
    if (db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM FD_GROUP WHERE unscramble(FdGrp_Desc_GER)=?"), {clean})
            .toInt() > 0) {
        messages().error(QStringLiteral("Gruppe schon vorhanden"));
        return false;
    }
    QString error;
    // autoid is computed as the current maximum + 1 inside the INSERT itself, and the code is
    // drawn just before the statement runs.
    const bool ok = db_sendAtomic(
        db, {{QStringLiteral("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc, FdGrp_Desc_GER, autoid, uid) VALUES "
                             "(?, ?, ?, (SELECT COALESCE(MAX(autoid), 0) + 1 FROM FD_GROUP), ?)"),
              {newFoodGroupCode(), clean, clean, uid}}},
        &error);
    if (!ok) messages().error(QStringLiteral("Die Lebensmittelgruppe konnte nicht gespeichert werden.\n") + error);
    return ok;
}

// Returns how many groups were deleted. A name with no group of this user is skipped without a
// message, and a group still named by any FOOD_DES row is kept with an error.
int deleteFoodGroups(const QStringList& names, int uid)
{
    const QSqlDatabase db = mainDatabase();
    int deleted = 0;
    for (const QString& name : names) {
        const QString code = db_getwert(
            db, QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP WHERE uid=? AND unscramble(FdGrp_Desc_GER)=?"),
            QStringLiteral("FdGrp_Cd"), {uid, name.trimmed()});
        if (code.isEmpty()) continue;
        if (db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM FOOD_DES WHERE FdGrp_Cd=?"), {code}).toInt() > 0) {
            messages().error(QStringLiteral("Die Gruppe \"%1\" enthält noch Lebensmittel. Daher kann sie nicht "
                                            "gelöscht werden.")
                                 .arg(name.trimmed()));
            continue;
        }
        QString error;
        if (db_sendAtomic(db, {{QStringLiteral("DELETE FROM FD_GROUP WHERE uid=? AND FdGrp_Cd=?"), {uid, code}}},
                          &error))
            ++deleted;
        else
            messages().error(QStringLiteral("Die Gruppe \"%1\" konnte nicht gelöscht werden.\n").arg(name.trimmed()) +
                             error);
    }
    return deleted;
}
