#pragma once
// Reference data of the shipped database, kept as readable text files in data/tables/ (one
// file per table, named after the table, columns named after the table's columns; columns
// whose name starts with "#" are notes and are not stored). An empty field stores NULL.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct TsvFile;

// The tables filled from data/tables/<table>.tsv, in the order they are written.
QStringList referenceTables();

// Inserts the rows of a table file into the table; columns in `skipColumns` are read by
// other code and not stored. Raises BuildError naming the file (and the line of a row that
// cannot be stored) when the table or a column does not exist or a row is refused.
void insertTableRows(const QSqlDatabase& db, const QString& table, const TsvFile& file,
                     const QStringList& skipColumns = {});

// Writes every reference table from dataDir/tables, checks the rules the program relies on
// (unique labels of the daily doses, nutrient numbers that exist, blood value columns, the
// template files) and adds a Blutprotokoll column for every further blood value. The nutrient
// definitions must already be written. Raises BuildError.
void writeReferenceData(const QSqlDatabase& db, const QString& dataDir);

// The user the shipped database holds: "Standard Benutzer".
QString shippedUserName();
