#pragma once
// The routines through which every statement passes: queries that return a value, a list
// or a whole table, commands, batches in one transaction, and statement generators.
// Every routine takes an optional list of values bound in order to the placeholders ("?").
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

using SqlParams = QVariantList;

// A failing query: the provider's text and the statement.
class DbError : public std::runtime_error {
public:
    DbError(const QString& providerText, const QString& statement)
        : std::runtime_error((providerText + QLatin1Char('\n') + statement).toStdString()),
          m_provider(providerText), m_statement(statement) {}
    QString providerText() const { return m_provider; }
    QString statement() const { return m_statement; }
    QString text() const { return m_provider + QLatin1Char('\n') + m_statement; }

private:
    QString m_provider, m_statement;
};

struct SqlStatement {
    QString sql;
    SqlParams params;
};

// The whole result set of a query, held in memory (the "table object").
class DbTable {
public:
    QStringList columns;
    QList<QVariantList> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columns.size()); }
    int columnIndex(const QString& name) const;  // ignores case; -1 when absent
    QVariant value(int row, int column) const { return rows.at(row).at(column); }
    QVariant value(int row, const QString& column) const;
    // Display text of a cell: stored dates as "dd.mm.yyyy", numbers in shortest form,
    // NULL as empty; not trimmed, not unscrambled.
    QString text(int row, int column) const;
    QString text(int row, const QString& column) const;
    // Trimmed and unscrambled when marked: what pages show.
    QString plainText(int row, int column) const;
    QString plainText(int row, const QString& column) const;
};

// Display text of a value read from the database (see DbTable::text).
QString dbValueText(const QVariant& value);

QString db_getwert(const QSqlDatabase& db, const QString& sql, const QString& column, const SqlParams& params = {});
QString db_getcount(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
QStringList db_getlist(const QSqlDatabase& db, const QString& sql, const QString& column, const SqlParams& params = {});
QStringList db_getSatz(const QSqlDatabase& db, const QString& sql, const QStringList& columns, const SqlParams& params = {});
std::unique_ptr<DbTable> db_getTable(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

// Runs one statement in its own transaction; a failure is shown (error text, line break,
// statement) and the result is still 1.
int db_sendcommand(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
// Runs all statements in one transaction; failing ones are skipped and make the result 0;
// the transaction is committed in every case.
int db_sendcommands(const QSqlDatabase& db, const QList<SqlStatement>& statements);
int db_sendcommands(const QSqlDatabase& db, const QStringList& statements);
// All or nothing: runs the statements in one transaction and rolls back at the first
// failure. Returns false with the error text (provider text, line break, statement).
bool db_sendAtomic(const QSqlDatabase& db, const QList<SqlStatement>& statements, QString* error = nullptr);

// "SELECT COUNT(*) FROM table WHERE condition" on the main connection.
int db_countWhere(const QString& table, const QString& condition, const SqlParams& params = {});

// Append one INSERT or UPDATE statement per row of the table, values written as literals
// (numbers bare, texts in quotes with quotes doubled, so data cannot break a statement).
void db_makeInserts(const QSqlDatabase& db, const QString& table, QStringList& target);
void db_makeUpdates(const QSqlDatabase& db, const QString& table, QStringList& target);
QString sqlLiteral(const QVariant& value);

QString db_getColumnsNames(const QSqlDatabase& db);

// Compacts a database file (its connection closed by the caller): VACUUM INTO an
// owner-only copy beside it with the extension ".$$$", then the copy replaces the file
// atomically. Returns 1; a failure (also of the final replacement, which keeps the old
// file) raises DbError.
int compactDatabase(const QString& fileName);

// Runs a query and returns it positioned before the first row (forward only).
// Raises DbError on failure. For routines of other subsystems that walk rows themselves.
QSqlQuery db_query(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
