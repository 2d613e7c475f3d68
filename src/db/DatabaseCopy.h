#pragma once
// Moves a single-workstation database (the SQLite file Daten.mdb) into an empty PostgreSQL
// database: first the schema with its SQL functions (Schema.h), then every table of the file
// with all its rows in the order of the file (a table or column the schema lacks is created
// from the file's own definition), the key generators set past the copied keys, and at the
// end the row count of every table compared with the file. All of it is one transaction: a
// failure leaves the target as empty as it was.
#include <QSqlDatabase>
#include <QString>

#include <functional>

enum class CopyScope {
    Everything,   // every row of every table (a practice moves its workstation database)
    ShippedPart,  // the catalogue and the reference data only: rows that belong to a user
                  // (uid other than 0) and users other than the shipped one are left out
};

struct CopyOutcome {
    bool ok = false;
    QString message;    // German: what was done, or why nothing was
    int tables = 0;     // tables of the file that were copied
    qint64 rows = 0;    // rows written
    int emptyNumbers = 0;  // empty texts in number columns, written as NULL
};

// target: an open PostgreSQL connection whose database (schema of the search path) holds no
// tables of this program. progress, when given, hears one line per table.
CopyOutcome copyIntoPostgres(const QString& sqliteFile, const QSqlDatabase& target, CopyScope scope,
                             const std::function<void(const QString&)>& progress = {});
