#pragma once
// The SQLite connection to Daten.mdb. One named connection ("kalvera") serves the whole
// program; further connections (compaction, updater, tests) use names of their own.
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

// SQL functions available on every connection opened here:
//   unscramble(text)  the readable form of a stored (possibly scrambled) text
//   kv_fold(text)     unscramble(text), case-folded (for case-insensitive searches, umlauts included)
void registerSqlFunctions(const QSqlDatabase& db);
