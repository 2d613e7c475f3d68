#pragma once
// The connection to the data: the SQLite file Daten.mdb of one workstation, or the shared
// PostgreSQL database of a practice. One named connection ("kalvera") serves the whole
// program; further connections (compaction, copying, updater, tests) use names of their own.
#include "db/PgTarget.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

QString mainConnectionName();
// The main connection (invalid until openMainDatabase succeeded).
QSqlDatabase mainDatabase();

// Opens (or reopens) the main connection on the file. Does not create a missing file:
// a missing database is an error. Returns false with a German error text.
bool openMainDatabase(const QString& fileName, QString* error = nullptr);
void closeMainDatabase();
// Runs before the main connection is closed or reopened, so that objects keeping a handle
// of it (the current user) let it go and fetch the new one later.
void addMainDatabaseCloseHandler(std::function<void()> handler);

// Opens a connection of the given name on the file and registers the program's SQL
// functions on it. With create=false a missing file is an error.
bool openDatabaseConnection(const QString& fileName, const QString& connectionName, QString* error = nullptr,
                            bool create = false);
void closeDatabaseConnection(const QString& connectionName);

// Opens a connection of the given name on a PostgreSQL database (Qt's QPSQL driver). The
// password comes from ~/.pgpass; when the server wants one that is not there, the password
// prompt (db/Platform.h) is asked, once per run and database: a password that worked is kept
// in memory for the further connections of the run and never written anywhere.
// False with a German error text.
bool openPostgresConnection(const PgTarget& target, const QString& connectionName, QString* error = nullptr);
// Opens the main connection on a PostgreSQL database that holds the tables of this program.
bool openMainPostgres(const PgTarget& target, QString* error = nullptr);
// True when the database of the connection holds the tables of this program.
bool hasProgramSchema(const QSqlDatabase& db);
// Forgets the passwords kept for this run (tests).
void forgetPostgresPasswords();

// SQL functions available on every connection opened here:
//   unscramble(text)  the readable form of a stored (possibly scrambled) text
//   kv_fold(text)     unscramble(text), case-folded (for case-insensitive searches, umlauts included)
void registerSqlFunctions(const QSqlDatabase& db);
