/*
 * Holds the statements that wipe user data and the functions that run them. resetAllData binds
 * shippedUserName to the one statement that has a placeholder and sends the whole list through
 * db_sendAtomic. resetUserPlans does the same for one user's three plan tables. removeFilesBelow
 * deletes the files of a folder tree. A failure comes back as false with a German message followed
 * by the database's error text.
 */
#include "db/DataReset.h"

#include "db/DataRoutines.h"
#include "db/catalogue/ReferenceData.h"

#include <QDirIterator>
#include <QFile>

QStringList resetAllDataStatements()
{
    // Tables without a condition are emptied completely; the uid > 0 conditions keep the rows
    // whose uid is 0 or lower.
    return {
        QStringLiteral("DELETE FROM VerbrauchPro"),
        QStringLiteral("DELETE FROM DAY_ALL"),
        QStringLiteral("DELETE FROM DAY_LM"),
        QStringLiteral("DELETE FROM DAY_SUM"),
        QStringLiteral("DELETE FROM NUT_DATA WHERE uid > 0"),
        QStringLiteral("DELETE FROM VerbrauchDif"),
        QStringLiteral("DELETE FROM EP_ALL"),
        QStringLiteral("DELETE FROM EP_LM"),
        QStringLiteral("DELETE FROM EP_SUM"),
        // Household measures of own foods, before the foods: a later own food that gets the
        // same number must not inherit them (as when a single user is deleted).
        QStringLiteral("DELETE FROM WEIGHT_ORD WHERE NDB_NO IN (SELECT NDB_NO FROM ABBREV WHERE uid > 0)"),
        QStringLiteral("DELETE FROM ABBREV WHERE uid > 0"),
        QStringLiteral("DELETE FROM FOOD_DES WHERE uid > 0"),
        QStringLiteral("DELETE FROM FD_GROUP WHERE uid > 0"),
        QStringLiteral("DELETE FROM SProtokoll"),
        QStringLiteral("DELETE FROM supplaene"),
        QStringLiteral("DELETE FROM supplanpro"),
        QStringLiteral("DELETE FROM supplemente"),
        QStringLiteral("DELETE FROM US_MASS"),
        QStringLiteral("DELETE FROM US_MERGELM"),
        QStringLiteral("DELETE FROM US_ALL WHERE uname <> ?"),
        QStringLiteral("DELETE FROM US_LM"),
        QStringLiteral("DELETE FROM Blutprotokoll"),
    };
}

bool resetAllData(const QSqlDatabase& db, QString* error)
{
    QList<SqlStatement> batch;
    for (const QString& sql : resetAllDataStatements())
        batch.append({sql, sql.contains(QLatin1Char('?')) ? SqlParams{shippedUserName()} : SqlParams{}});
    QString failure;
    if (db_sendAtomic(db, batch, &failure)) return true;
    if (error)
        *error = QStringLiteral("Die Daten konnten nicht gelöscht werden; es wurde nichts verändert.\n") + failure;
    return false;
}

bool resetUserPlans(const QSqlDatabase& db, qlonglong uid, QString* error)
{
    // A zero or negative uid is refused before any transaction is opened.
    if (uid < 1) {
        if (error) *error = QStringLiteral("Es ist kein Benutzer geladen. Es wurden keine Ernährungspläne gelöscht.");
        return false;
    }
    QList<SqlStatement> batch;
    // Only these three fixed table names are inserted into the text; the uid stays a bound
    // parameter.
    for (const char* table : {"EP_ALL", "EP_LM", "EP_SUM"})
        batch.append({QStringLiteral("DELETE FROM %1 WHERE uid = ?").arg(QLatin1String(table)), {uid}});
    QString failure;
    if (db_sendAtomic(db, batch, &failure)) return true;
    if (error)
        *error = QStringLiteral("Die Ernährungspläne konnten nicht gelöscht werden; es wurde nichts verändert.\n")
                 + failure;
    return false;
}

int removeFilesBelow(const QString& dir)
{
    // An empty path returns 0 without scanning anything.
    if (dir.isEmpty()) return 0;
    int removed = 0;
    // Hidden and system files are included. Only files are listed, so the folder tree itself
    // remains.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFile::remove(it.next())) ++removed;
    return removed;
}
