#pragma once
// The name and version of the database engine behind a connection, for problem reports.
#include <QSqlDatabase>
#include <QString>

// "SQLite 3.40.1", "PostgreSQL 15.6"; the driver name when the engine is not known, empty
// when the connection is not open.
QString databaseEngineVersion(const QSqlDatabase& db);
