/*
 * Wraps QSqlQuery for the rest of the program. db_query runs a statement with positional
 * parameters and throws DbError on failure. The read helpers built on it turn rows into text: the
 * last value, a list, one record, or a whole in-memory DbTable. The write helpers differ in how
 * they handle failure: db_sendcommand shows the error and db_sendcommands counts it, and both
 * still commit, while db_sendAtomic rolls back at the first error. The file also writes tables out
 * as literal INSERT or UPDATE scripts and compacts an SQLite file through VACUUM INTO a copy.
 */
#include "db/DataRoutines.h"

#include "db/Database.h"
#include "db/DatabaseFiles.h"
#include "db/Platform.h"
#include "db/Scramble.h"
#include "db/Values.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Converts to display text first, so numbers and dates are already formatted, and then
// unscrambles.
QString plainOf(const QVariant& v) { return unscramble(dbValueText(v)); }

void damagedWarning(const QString& column)
{
    messages().plain(QStringLiteral("Achtung! Datenbank fehlerhaft. Spalte[LST]:") + column +
                     QStringLiteral("! Wenden Sie sich an unseren ") + serviceMailAddress() +
                     QStringLiteral(" !"));
}

// A missing column throws DbError together with the statement instead of returning -1, so callers
// can use the index directly.
int fieldIndex(const QSqlRecord& rec, const QString& column, const QString& sql)
{
    const int i = rec.indexOf(column);
    if (i < 0) throw DbError(QStringLiteral("Spalte \"%1\" nicht gefunden.").arg(column), sql);
    return i;
}

bool execStatement(QSqlQuery& q, const QString& sql, const SqlParams& params)
{
    // A statement without parameters runs directly. Otherwise it is prepared and each value is
    // bound, in list order, to the next '?'.
    if (params.isEmpty()) return q.exec(sql);
    if (!q.prepare(sql)) return false;
    for (const QVariant& p : params) q.addBindValue(p);
    return q.exec();
}
}  // namespace

QString dbValueText(const QVariant& value)
{
    // NULL, and also an invalid QVariant such as the one from an unknown column name, becomes an
    // empty string.
    if (value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return numberText(value.toDouble());
    case QMetaType::QString: {
        const QString s = value.toString();
        // Only a ten-character string that isIsoDate accepts is converted to the display date;
        // longer text, such as a timestamp, is returned as stored.
        if (s.size() == 10 && isIsoDate(s)) return isoToDisplayDate(s);
        return s;
    }
    default: return value.toString();
    }
}

int DbTable::columnIndex(const QString& name) const
{
    // A linear search that ignores case; if two columns differ only in case, the first one wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
QVariant DbTable::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    return c < 0 ? QVariant() : value(row, c);
}
QString DbTable::text(int row, int column) const { return dbValueText(value(row, column)); }
QString DbTable::text(int row, const QString& column) const { return dbValueText(value(row, column)); }
QString DbTable::plainText(int row, int column) const { return plainOf(value(row, column)); }
QString DbTable::plainText(int row, const QString& column) const { return plainOf(value(row, column)); }

QSqlQuery db_query(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery q(db);
    // Forward-only lets the driver hand out rows without caching them for moving backwards.
    q.setForwardOnly(true);
    if (!execStatement(q, sql, params)) throw DbError(q.lastError().text(), sql);
    return q;
}

QString db_getwert(const QSqlDatabase& db, const QString& sql, const QString& column, const SqlParams& params)
{
    QSqlQuery q = db_query(db, sql, params);
    const int i = fieldIndex(q.record(), column, sql);
    QString result;
    while (q.next()) result = plainOf(q.value(i));
    return result;
}

QString db_getcount(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery q = db_query(db, sql, params);
    QString result;
    while (q.next()) result = dbValueText(q.value(0));
    return result;
}

QStringList db_getlist(const QSqlDatabase& db, const QString& sql, const QString& column, const SqlParams& params)
{
    QSqlQuery q = db_query(db, sql, params);
    const int i = fieldIndex(q.record(), column, sql);
    QStringList out;
    while (q.next()) out << plainOf(q.value(i));
    return out;
}

QStringList db_getSatz(const QSqlDatabase& db, const QString& sql, const QStringList& columns, const SqlParams& params)
{
    QSqlQuery q = db_query(db, sql, params);
    QList<int> idx;
    // All names are resolved before any row is read, so a missing column throws before anything is
    // returned.
    for (const QString& c : columns) idx << fieldIndex(q.record(), c, sql);
    QStringList out;
    int rows = 0;
    while (q.next()) {
        ++rows;
        // Values go into one flat list: two columns and one row give two entries, and each further
        // row adds two more.
        for (int i : idx) out << plainOf(q.value(i));
    }
    // More than one row shows the damaged-database warning, naming the first requested column, but
    // all rows are still returned.
    if (rows > 1 && !columns.isEmpty()) damagedWarning(columns.first());
    return out;
}

std::unique_ptr<DbTable> db_getTable(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery q = db_query(db, sql, params);
    auto t = std::make_unique<DbTable>();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    // Column names come from the record even when there are no rows, which db_getColumnsNames
    // relies on with "WHERE 0".
    for (int i = 0; i < n; ++i) t->columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << q.value(i);
        t->rows << row;
    }
    return t;
}

int db_sendcommand(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    // The copy shares the same connection; it exists because transaction and commit cannot be
    // called on the const reference.
    QSqlDatabase d = db;
    d.transaction();
    QSqlQuery q(d);
    // The failure is only shown, not thrown, and the commit below still runs.
    if (!execStatement(q, sql, params)) messages().plain(q.lastError().text() + QLatin1Char('\n') + sql);
    q.finish();
    d.commit();
    return 1;
}

int db_sendcommands(const QSqlDatabase& db, const QList<SqlStatement>& statements)
{
    QSqlDatabase d = db;
    d.transaction();
    int result = 1;
    int n = 0;
    for (const SqlStatement& s : statements) {
        QSqlQuery q(d);
        if (!execStatement(q, s.sql, s.params)) result = 0;
        // Every 100 statements pending events are processed to keep the window responsive, so
        // event handlers can run while this transaction is still open.
        if (++n % 100 == 0) QCoreApplication::processEvents();
    }
    d.commit();
    return result;
}

int db_sendcommands(const QSqlDatabase& db, const QStringList& statements)
{
    QList<SqlStatement> list;
    list.reserve(statements.size());
    for (const QString& s : statements) list.append({s, {}});
    return db_sendcommands(db, list);
}

bool db_sendAtomic(const QSqlDatabase& db, const QList<SqlStatement>& statements, QString* error)
{
    QSqlDatabase d = db;
    // If no transaction can be started, no statement runs.
    if (!d.transaction()) {
        if (error) *error = d.lastError().text();
        return false;
    }
    for (const SqlStatement& s : statements) {
        QSqlQuery q(d);
        if (!execStatement(q, s.sql, s.params)) {
            if (error) *error = q.lastError().text() + QLatin1Char('\n') + s.sql;
            // The query is finished before the rollback so that its active statement is released
            // first.
            q.finish();
            d.rollback();
            return false;
        }
    }
    // A failed commit is also rolled back, and the provider's text is reported.
    if (!d.commit()) {
        if (error) *error = d.lastError().text();
        d.rollback();
        return false;
    }
    return true;
}

int db_countWhere(const QString& table, const QString& condition, const SqlParams& params)
{
    const QString v = db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                                      QStringLiteral(" WHERE ") + condition, params);
    bool ok = false;
    const int n = v.toInt(&ok);
    // An empty count, as when no row came back, or any non-numeric text throws ConversionError.
    if (!ok) throw ConversionError(QStringLiteral("\"%1\" ist keine gültige ganze Zahl.").arg(v));
    return n;
}

QString sqlLiteral(const QVariant& value)
{
    if (value.isNull()) return QStringLiteral("NULL");
    QString text = (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                       ? numberText(value.toDouble())
                       : value.toString();
    // Numeric text with at most one dot stays bare, e.g. 2.5 stays 2.5, while "1.2.3" gets quoted.
    // Quotes are doubled, so it's becomes 'it''s'.
    if (isNumber(text) && text.count(QLatin1Char('.')) <= 1) return text;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

namespace {
template <typename RowFn>
void forEachRow(const QSqlDatabase& db, const QString& table, RowFn fn)
{
    // The whole table is loaded into memory before the callback sees any row.
    const std::unique_ptr<DbTable> t = db_getTable(db, QStringLiteral("SELECT * FROM ") + table);
    for (int r = 0; r < t->rowCount(); ++r) fn(*t, r);
}
}

void db_makeInserts(const QSqlDatabase& db, const QString& table, QStringList& target)
{
    forEachRow(db, table, [&](const DbTable& t, int r) {
        QStringList values;
        for (int c = 0; c < t.columnCount(); ++c) values << sqlLiteral(t.value(r, c));
        // Each statement names the columns in the order of the result and ends with a semicolon.
        target << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + t.columns.join(QStringLiteral(", ")) +
                      QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(");");
    });
}

void db_makeUpdates(const QSqlDatabase& db, const QString& table, QStringList& target)
{
    forEachRow(db, table, [&](const DbTable& t, int r) {
        QStringList pairs;
        for (int c = 0; c < t.columnCount(); ++c) pairs << t.columns[c] + QLatin1Char('=') + sqlLiteral(t.value(r, c));
        // A table without columns produces no statement.
        if (t.columnCount() == 0) return;
        // The first column serves as the key in the WHERE clause.
        target << QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + pairs.join(QStringLiteral(", ")) +
                      QStringLiteral(" WHERE ") + t.columns[0] + QLatin1Char('=') + sqlLiteral(t.value(r, 0)) +
                      QLatin1Char(';');
    });
}

QString db_getColumnsNames(const QSqlDatabase& db)
{
    // "WHERE 0" returns no rows, only the column names of Daten.
    const std::unique_ptr<DbTable> t = db_getTable(db, QStringLiteral("SELECT * FROM Daten WHERE 0"));
    return t->columns.join(QStringLiteral(", "));
}

int compactDatabase(const QString& fileName)
{
    const QFileInfo fi(fileName);
    // completeBaseName keeps everything before the last dot, so "a.b.db" becomes "a.b.$$$" in the
    // same folder.
    const QString target = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".$$$");
    if (QFile::exists(target) && !QFile::remove(target))
        throw DbError(QStringLiteral("Die Datei kann nicht gelöscht werden."), target);
    // The copy is owner-only from its first byte; VACUUM INTO accepts an empty file.
    QString createError;
    if (!createOwnerOnlyFile(target, &createError)) throw DbError(createError, QStringLiteral("VACUUM INTO"));
    {
        // A separate connection name leaves the main connection untouched.
        const QString conn = QStringLiteral("kalvera_compact");
        {
            QSqlDatabase src;
            QString error;
            if (!openDatabaseConnection(fileName, conn, &error)) {
                QFile::remove(target);
                throw DbError(error, fileName);
            }
            src = QSqlDatabase::database(conn);
            QSqlQuery q(src);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(target);
            const bool ok = q.exec();
            const QString err = q.lastError().text();
            q.finish();
            // The query is finished and the connection closed before removeDatabase. On failure
            // src is reset first, so no handle still refers to the connection.
            src.close();
            if (!ok) {
                src = QSqlDatabase();
                QSqlDatabase::removeDatabase(conn);
                QFile::remove(target);
                throw DbError(err, QStringLiteral("VACUUM INTO"));
            }
        }
        // Runs after the inner block has destroyed src, so no handle refers to the connection any
        // more.
        QSqlDatabase::removeDatabase(conn);
    }
    // The compacted copy replaces the old file in one step. When that fails the old file
    // stays as it was and the failure is reported; the copy is not left behind.
    QString replaceError;
    if (!replaceFile(target, fileName, &replaceError)) {
        QFile::remove(target);
        throw DbError(QStringLiteral("Die komprimierte Datenbank konnte nicht übernommen werden; die bisherige Datei "
                                     "bleibt unverändert. ") + replaceError,
                      fileName);
    }
    // Always 1 when it returns; every failure arrives as DbError.
    return 1;
}
