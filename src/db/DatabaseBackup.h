#pragma once
// Whole-file work on the SQLite database Daten.mdb: a consistent backup copy of the open
// database, the check of a database file chosen to replace it, and the replacement itself.
//
// A chosen file replaces nothing until it is known to be an SQLite database that passes
// PRAGMA integrity_check, holds the program's tables and carries a schema version this
// program can use. It is then copied beside the live file ("Daten.tmp"), a file of an older
// schema is brought up to date on that copy, and only the finished copy is renamed over the
// live file in one step: whatever happens on the way, the old database stays in place and
// usable. Copies are made with SQLite's online backup, never as raw copies of a file in use,
// and every file written here is readable and writable by its owner only (health data).
#include "db/Platform.h"

#include <QSqlDatabase>
#include <QString>

// How the schema version of a database file relates to this program's.
enum class SchemaAge {
    Current,  // the same version
    Older,    // an older version (or a very old database without version but with its old tables)
    Newer,    // written by a newer program
    Unknown,  // no version to go by
};

struct DatabaseFileCheck {
    bool usable = false;     // the file may replace the live database
    QString message;         // German reason when it may not
    SchemaAge age = SchemaAge::Unknown;
    QString storedVersion;   // dbinfo row 4 as stored (empty for a very old database)
};

// Looks at the file without changing it (opened read-only).
DatabaseFileCheck checkDatabaseFile(const QString& fileName);

// Writes a consistent copy of the open SQLite database to target while the connection stays
// open and usable. The copy is written to an owner-only temporary file beside target and
// renamed over target only when complete, so an existing target is replaced whole or not at
// all. progress (optional) hears the pages copied. False with a German reason.
bool backupDatabase(const QSqlDatabase& db, const QString& target, QString* error = nullptr,
                    IProgress* progress = nullptr);

// Brings a database of an older schema to the current one: the start-up migration of very
// old databases, then every table, column and index of the current schema that is missing,
// then the schema version. One transaction after the old-tables step; false with the reason,
// and the database unchanged by the failed step.
bool upgradeDatabaseSchema(const QSqlDatabase& db, QString* error = nullptr);

struct ReplaceOutcome {
    bool replaced = false;   // the chosen file is the live database now
    bool upgraded = false;   // it was of an older schema and was brought up to date
    QString storedVersion;   // schema version of the chosen file
    QString message;         // German reason when nothing was replaced
};

// Replaces liveFile, the file of the main connection, by a copy of chosenFile after
// checkDatabaseFile accepted it. The main connection is closed only for the final rename
// and is open again afterwards in every case: on the new file, or on the old one when
// anything failed. A partial "Daten.tmp" left by an interrupted earlier run is removed first.
ReplaceOutcome replaceLiveDatabase(const QString& chosenFile, const QString& liveFile, IProgress* progress = nullptr);

// The name of the copy beside the live file while it is being made ("Daten.tmp").
QString incomingCopyName(const QString& liveFile);
