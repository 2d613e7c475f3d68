/*
 * Labels a connection's engine by its driver name plus one version query per known driver; a
 * failed query leaves only the engine name with a trailing space.
 */
#include "db/EngineInfo.h"

#include <QSqlQuery>

namespace {
QString firstValue(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // A failed query or an empty result both give an empty string.
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0).toString().trimmed();
}
}  // namespace

QString databaseEngineVersion(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen()) return {};
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return QStringLiteral("SQLite ") + firstValue(db, QStringLiteral("SELECT sqlite_version()"));
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("PostgreSQL ") + firstValue(db, QStringLiteral("SHOW server_version"));
    return driver;
}
