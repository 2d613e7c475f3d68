/*
 * Copies the tables of a program SQLite file into an empty PostgreSQL database within one
 * transaction. copyIntoPostgres first checks that the target is an open PostgreSQL database
 * without the program's tables, then opens the file on its own named connection. It creates the
 * program's schema and lets one TableCopy carry each table across. For each table, TableCopy
 * creates or widens the target table from the file's definition, reads the rows in file order,
 * converts each value to the target column's kind, inserts the rows in blocks and compares row
 * counts. Then the file's extra indexes are created, identity sequences are moved above the
 * largest key and the transaction commits; a CopyError or DbError rolls it back instead.
 */
#include "db/DatabaseCopy.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/SqlDialect.h"
#include "db/Values.h"
#include "db/catalogue/ReferenceData.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

// Kind of a target column, taken from the type name PostgreSQL reports; it decides how converted
// turns each value of the file.
enum class Kind { Integer, Real, Text, Bytes };

// Case-sensitive substring tests in this order: any name containing INT (INTEGER, BIGINT) is
// Integer; DOUBLE, exactly REAL, or containing NUMERIC is Real; exactly BYTEA is Bytes; every
// other type is handled as Text.
Kind kindOf(const QString& pgType)
{
    if (pgType.contains(QLatin1String("INT"))) return Kind::Integer;
    if (pgType.contains(QLatin1String("DOUBLE")) || pgType == u"REAL" || pgType.contains(QLatin1String("NUMERIC")))
        return Kind::Real;
    if (pgType == u"BYTEA") return Kind::Bytes;
    return Kind::Text;
}

// The name in the file is quoted for the SELECT, reference is written into the INSERT, and kind
// drives the conversion of each value.
struct Column {
    QString source;     // name in the file
    QString reference;  // how statements on the target name it
    Kind kind = Kind::Text;
};

// A value of the file in the form the target column takes. SQLite keeps any value in any
// column; PostgreSQL does not: an empty text in a number column becomes NULL, anything else
// that is not a number of the column's kind stops the copy.
QVariant converted(const QVariant& v, Kind kind, int* emptyNumbers, bool* ok)
{
    *ok = true;
    // A NULL stays NULL in every kind and does not count as an empty number.
    if (v.isNull()) return QVariant();
    const int type = v.typeId();
    // Values SQLite already holds as numbers skip the text parsing below.
    const bool number = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
    switch (kind) {
    case Kind::Integer:
    case Kind::Real: {
        double d = 0;
        if (number) {
            d = v.toDouble();
        } else {
            const QString t = v.toString().trimmed();
            // Text that is empty after trimming, such as "  ", is counted in emptyNumbers and
            // becomes NULL instead of stopping the copy.
            if (t.isEmpty()) {
                ++*emptyNumbers;
                return QVariant();
            }
            d = t.toDouble(ok);
            if (!*ok) return {};
        }
        if (kind == Kind::Real) return d;
        // Values already stored as integers pass unchanged, so large keys are not rounded through
        // a double.
        if (type == QMetaType::LongLong || type == QMetaType::Int) return v.toLongLong();
        // A real or a text goes into an integer column only when it is whole: "3.0" becomes 3,
        // while "3.5" or an infinite value sets *ok to false.
        if (!std::isfinite(d) || d != std::floor(d)) {
            *ok = false;
            return {};
        }
        return qint64(d);
    }
    case Kind::Bytes: return v.toByteArray();
    case Kind::Text:
        // Reals in a text column are written with numberText rather than with QVariant's own
        // string form.
        if (type == QMetaType::Double) return numberText(v.toDouble());
        return v.toString();
    }
    return v;
}

// Double-quotes an identifier and doubles inner quotes, so a"b becomes "a""b". It is used for
// names read from SQLite and to test whether the file's DDL quotes a column.
QString quotedSource(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A failure of the copy, carrying a German message for the user; copyIntoPostgres catches it
// beside DbError.
class CopyError {
public:
    explicit CopyError(QString m) : message(std::move(m)) {}
    QString message;
};

// Copies one table per call from source into target under the given scope. emptyNumbers keeps
// adding up over every table copied with the same instance.
struct TableCopy {
    const QSqlDatabase& source;
    const QSqlDatabase& target;
    CopyScope scope;
    int emptyNumbers = 0;

    // Which rows of the table belong to the copy.
    QString filterOf(const QString& table, const QList<DbColumnInfo>& columns) const
    {
        // With any other scope, US_ALL keeps only the shipped user's row, tables with a uid column
        // keep only uid 0, and tables without uid are copied whole.
        if (scope == CopyScope::Everything) return QString();
        if (table.compare(QLatin1String("US_ALL"), Qt::CaseInsensitive) == 0)
            return QStringLiteral(" WHERE uname = '%1'").arg(shippedUserName());
        for (const DbColumnInfo& c : columns)
            if (c.name.compare(QLatin1String("uid"), Qt::CaseInsensitive) == 0) return QStringLiteral(" WHERE uid = 0");
        return QString();
    }

    // Creates the table from the file's CREATE statement when the target lacks it, and adds any
    // file column still missing. It returns the columns in the file's order with the kinds of
    // their target types.
    QList<Column> targetColumns(const QString& table, const QString& ddl, const QList<DbColumnInfo>& sourceColumns)
    {
        if (!db_hasTable(target, table)) {
            for (const QString& s : translateDdl(ddl, DbEngine::PostgreSQL, DdlMode::Lenient)) db_query(target, s);
        }
        QHash<QString, QString> types;  // stored name -> type
        for (const DbColumnInfo& c : db_tableColumns(target, table)) types.insert(c.name, c.type);
        QList<Column> out;
        for (const DbColumnInfo& c : sourceColumns) {
            // A name the file's definition quotes keeps its case (the blood value columns).
            const bool quoted = ddl.contains(quotedSource(c.name));
            const QString stored = quoted ? c.name : c.name.toLower();
            const QString reference = quoted ? quotedSource(c.name) : c.name;
            if (!types.contains(stored)) {
                const QString add = QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, reference, c.type);
                for (const QString& s : translateDdl(add, DbEngine::PostgreSQL, DdlMode::Lenient)) db_query(target, s);
                // The types are read again after each ALTER, so kindOf sees the type of the new
                // column.
                for (const DbColumnInfo& t : db_tableColumns(target, table)) types.insert(t.name, t.type);
            }
            out.append({c.name, reference, kindOf(types.value(stored))});
        }
        return out;
    }

    qint64 copy(const QString& table, const QString& ddl)
    {
        const QList<DbColumnInfo> sourceColumns = db_tableColumns(source, table);
        // A table for which no columns are reported yields zero rows and no target table.
        if (sourceColumns.isEmpty()) return 0;
        const QList<Column> columns = targetColumns(table, ddl, sourceColumns);
        const QString filter = filterOf(table, sourceColumns);

        QStringList read, write;
        for (const Column& c : columns) {
            read << quotedSource(c.source);
            write << c.reference;
        }
        const QString from = QStringLiteral(" FROM %1").arg(quotedSource(table)) + filter;
        QSqlQuery in(source);
        in.setForwardOnly(true);
        // The order of the file, which "ORDER BY rowid" statements rely on.
        if (!in.exec(QStringLiteral("SELECT ") + read.join(QLatin1Char(',')) + from + QStringLiteral(" ORDER BY rowid")) &&
            !in.exec(QStringLiteral("SELECT ") + read.join(QLatin1Char(',')) + from))
            throw DbError(in.lastError().text(), from);

        // Many rows per statement: far fewer round trips to the server.
        const int perRow = int(columns.size());
        // Limits a statement to about 30000 bound values and to 250 rows: 10 columns give 250
        // rows, 200 columns give 150, and more than 30000 columns still give 1.
        const int block = std::max(1, std::min(250, 30000 / perRow));
        const QString row = QLatin1Char('(') + QStringList(perRow, QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, write.join(QLatin1Char(',')));
        // With two columns, statement(3) yields "INSERT INTO t (a,b) VALUES (?,?),(?,?),(?,?)".
        auto statement = [&](int rows) { return head + QStringList(rows, row).join(QLatin1Char(',')); };
        QSqlQuery full(target);
        // The full-block statement is prepared once and reused; only the last, shorter block gets
        // its own statement inside flush.
        if (!full.prepare(statement(block))) throw DbError(full.lastError().text(), head);

        qint64 written = 0;
        QVariantList pending;
        auto flush = [&](int rows) {
            // After a row count that is an exact multiple of block, the final flush(0) does
            // nothing.
            if (rows == 0) return;
            QSqlQuery tail(target);
            QSqlQuery& q = rows == block ? full : tail;
            if (rows != block && !q.prepare(statement(rows))) throw DbError(q.lastError().text(), head);
            // pending holds rows×perRow values in row order, matching the placeholders from left
            // to right.
            for (int i = 0; i < pending.size(); ++i) q.bindValue(i, pending.at(i));
            // An insert error becomes a CopyError with the server's own text, without the long
            // statement.
            if (!q.exec())
                throw CopyError(QStringLiteral("Die Tabelle %1 lässt sich nicht übertragen: %2")
                                    .arg(table, q.lastError().databaseText().trimmed()));
            written += rows;
            pending.clear();
        };
        int inBlock = 0;
        qint64 rowNumber = 0;
        while (in.next()) {
            // rowNumber starts at 1 and counts the filtered rows read, for the error message.
            ++rowNumber;
            for (int c = 0; c < perRow; ++c) {
                bool ok = false;
                const QVariant v = converted(in.value(c), columns.at(c).kind, &emptyNumbers, &ok);
                // The first value that does not fit stops the whole copy, and the caller rolls
                // back the transaction.
                if (!ok)
                    throw CopyError(QStringLiteral("Tabelle %1, Zeile %2, Spalte %3: \"%4\" passt nicht in die "
                                                   "Spalte (%5).")
                                        .arg(table)
                                        .arg(rowNumber)
                                        .arg(columns.at(c).source, in.value(c).toString(),
                                             columns.at(c).kind == Kind::Integer ? QStringLiteral("ganze Zahl")
                                                                                 : QStringLiteral("Zahl")));
                pending << v;
            }
            if (++inBlock == block) {
                flush(block);
                inBlock = 0;
            }
        }
        flush(inBlock);

        // Both counts must equal the rows inserted. expected uses the same FROM and filter as the
        // read; present counts the whole target table, so any rows already there also fail the
        // check.
        const qint64 expected = db_getcount(source, QStringLiteral("SELECT COUNT(*)") + from).toLongLong();
        const qint64 present = db_getcount(target, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
        if (expected != written || present != written)
            throw CopyError(QStringLiteral("Die Tabelle %1 hat nach dem Übertragen %2 Zeilen statt %3.")
                                .arg(table)
                                .arg(present)
                                .arg(expected));
        return written;
    }
};

// Every key generator continues above the largest key present.
void followKeys(const QSqlDatabase& target)
{
    // Lists the identity columns of the current schema. For each one, setval moves its sequence to
    // the column's maximum, and WHERE m IS NOT NULL leaves the sequences of empty tables
    // untouched.
    const auto keys = db_getTable(target, QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                                         "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
    for (int r = 0; r < keys->rowCount(); ++r) {
        const QString table = keys->text(r, 0), column = keys->text(r, 1);
        db_query(target,
                 QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), m) FROM (SELECT MAX(%1) AS m FROM %2) x "
                                "WHERE m IS NOT NULL")
                     .arg(quotedSource(column), quotedSource(table)),
                 {quotedSource(table), column});
    }
}
}  // namespace

CopyOutcome copyIntoPostgres(const QString& sqliteFile, const QSqlDatabase& target, CopyScope scope,
                             const std::function<void(const QString&)>& progress)
{
    // An early return leaves the target untouched and carries only its message, without the prefix
    // added at the end.
    CopyOutcome out;
    if (!isPostgres(target) || !target.isOpen()) {
        out.message = QStringLiteral("Das Ziel ist keine geöffnete PostgreSQL-Datenbank.");
        return out;
    }
    // A target that already holds the program's tables is refused, so the schema is never created
    // over existing data.
    if (hasProgramSchema(target)) {
        out.message = QStringLiteral("Die PostgreSQL-Datenbank enthält bereits Tabellen von Kalvera und wird nicht "
                                     "verändert. Nehmen Sie eine leere Datenbank.");
        return out;
    }
    const QString sourceName = QStringLiteral("kalvera_copy_source");
    QString error;
    // The file is opened by its absolute path on a separate named connection, which is closed
    // again after the block.
    if (!openDatabaseConnection(QFileInfo(sqliteFile).absoluteFilePath(), sourceName, &error)) {
        out.message = error;
        return out;
    }
    {
        // The inner block releases these handles before closeDatabaseConnection removes the
        // connection.
        const QSqlDatabase source = QSqlDatabase::database(sourceName, false);
        QSqlDatabase t = target;
        bool open = false;
        try {
            if (!hasProgramSchema(source))
                throw CopyError(QStringLiteral("\"%1\" ist keine Datenbank von Kalvera.").arg(sqliteFile));
            // Tables are copied in name order; SQLite's internal sqlite_ tables are left out.
            const auto tables = db_getTable(source, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
            // Schema creation, every table copy, the indexes and the key sequences all run in this
            // transaction. open records whether a rollback is still needed.
            if (!t.transaction()) throw DbError(t.lastError().text(), QStringLiteral("BEGIN"));
            open = true;
            QList<SqlStatement> schema;
            // The program's schema comes first, so copy only has to add tables or columns that the
            // schema lacks.
            for (const QString& s : schemaStatementsFor(t)) schema.append({s, {}});
            db_run(t, schema);
            TableCopy copy{source, t, scope};
            for (int r = 0; r < tables->rowCount(); ++r) {
                const QString table = tables->text(r, 0);
                const qint64 n = copy.copy(table, tables->text(r, 1));
                out.rows += n;
                ++out.tables;
                if (progress) progress(QStringLiteral("%1: %2 Zeilen").arg(table).arg(n));
            }
            // Indexes the file has beyond the schema (the builder's name index, say).
            const auto indexes = db_getTable(source, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE "
                                                                    "type = 'index' AND sql IS NOT NULL ORDER BY name"));
            // An index is created only when the current schema holds no index of its lower-cased
            // name.
            for (int r = 0; r < indexes->rowCount(); ++r) {
                const bool present =
                    db_getcount(t, QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                                  "AND indexname = lower(?)"),
                                {indexes->text(r, 0)})
                        .toInt() > 0;
                if (!present)
                    for (const QString& s : translateDdl(indexes->text(r, 1), DbEngine::PostgreSQL, DdlMode::Lenient))
                        db_query(t, s);
            }
            // This runs after all copies because the inserts supplied the key values themselves,
            // bypassing the sequences.
            followKeys(t);
            if (!t.commit()) throw DbError(t.lastError().text(), QStringLiteral("COMMIT"));
            open = false;
            out.emptyNumbers = copy.emptyNumbers;
            out.ok = true;
        } catch (const CopyError& e) {
            out.message = e.message;
        } catch (const DbError& e) {
            out.message = e.text();
        }
        // Reached after failure and after commit alike; a successful commit has cleared open, so
        // only an unfinished transaction is rolled back.
        if (open) t.rollback();
    }
    closeDatabaseConnection(sourceName);
    if (out.ok) {
        // Runs outside the transaction, after the source connection is closed, to refresh the
        // planner statistics for the new rows.
        db_query(target, QStringLiteral("ANALYZE"));
        out.message = QStringLiteral("%1 Tabellen mit %2 Zeilen aus \"%3\" übertragen; die Zeilenzahlen stimmen überein.")
                          .arg(out.tables)
                          .arg(out.rows)
                          .arg(sqliteFile);
        if (out.emptyNumbers > 0)
            out.message += QStringLiteral(" %1 leere Zahlenfelder wurden als leer (NULL) übernommen.").arg(out.emptyNumbers);
    } else {
        // Every failure message is prefixed with the statement that the PostgreSQL database stays
        // unchanged.
        out.message = QStringLiteral("Die Daten wurden nicht übertragen; die PostgreSQL-Datenbank bleibt unverändert. ") +
                      out.message;
    }
    return out;
}
