#pragma once
// The tables of Daten.mdb, kept in one place, and the schema version of this program.
#include <QSqlDatabase>
#include <QStringList>

inline constexpr char kSchemaVersion[] = "3.0.0.9";
// The short names of the blood values that have a column of their own in Blutprotokoll.
QStringList standardBloodValueNames();
// The indexes of the food search keys (ABBREV.Suchname, Suchname_ENG); also made by the
// start-up migration for databases created before the keys.
QStringList searchKeyIndexStatements();
// CREATE TABLE and CREATE INDEX statements of the whole schema, in order.
QStringList schemaStatements();
// Creates every table and index on an empty database in one transaction; raises DbError.
void createSchema(const QSqlDatabase& db);
// Every table that holds rows of a user (column uid), in the order a user is deleted.
QStringList userOwnedTables();
