/*
 * Runs the shared db_ read and command routines on the object's stored connection ADOConnection.
 * Most methods forward directly, but ado_getwert and ado_getSatz read the rows themselves so they
 * can show a damaged-database warning when more than one row comes back. ado_sendcommand turns a
 * DbError into a shown message and a false result. Split parses delimited text with quote
 * handling, and the static coding methods forward to the global routines of the same names.
 */
#include "db/TAdoKalvera.h"

#include "db/Platform.h"
#include "db/Scramble.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Unscrambled when marked, otherwise the value as it is (not trimmed).
QString untrimmedPlain(const QVariant& v)
{
    const QString s = dbValueText(v);
    // Marking is tested on the trimmed text, but decoding and the plain result use the original
    // text, so spaces around an unmarked value survive.
    return isScrambled(s.trimmed()) ? ::decodiere(s) : s;
}

void damagedWarning(const QString& column)
{
    messages().plain(QStringLiteral("Achtung! Datenbank fehlerhaft. Spalte:") + column +
                     QStringLiteral("! Wenden Sie sich an unseren ") + serviceMailAddress() + QStringLiteral(" !"));
}
}  // namespace

QString TAdoKalvera::ado_getwert(const QString& sql, const QString& column, const SqlParams& params) const
{
    QSqlQuery q = db_query(ADOConnection, sql, params);
    const int i = q.record().indexOf(column);
    // The column is checked before any row is read, so a wrong name raises even when the query
    // returns no rows.
    if (i < 0) throw DbError(QStringLiteral("Spalte \"%1\" nicht gefunden.").arg(column), sql);
    QString result;
    int rows = 0;
    // Each row overwrites the result, so the last row wins; no rows give the empty text.
    while (q.next()) {
        ++rows;
        result = untrimmedPlain(q.value(i));
    }
    // The warning comes after all rows are read, and the last value is still returned.
    if (rows > 1) damagedWarning(column);
    return result;
}

QString TAdoKalvera::ado_getcount(const QString& sql, const SqlParams& params) const
{
    return db_getcount(ADOConnection, sql, params);
}

QStringList TAdoKalvera::ado_getlist(const QString& sql, const QString& column, const SqlParams& params) const
{
    return db_getlist(ADOConnection, sql, column, params);
}

QStringList TAdoKalvera::ado_getSatz(const QString& sql, const QStringList& columns, const SqlParams& params) const
{
    // Same rows as db_getSatz, with this object's wording of the warning.
    const std::unique_ptr<DbTable> t = db_getTable(ADOConnection, sql, params);
    QList<int> idx;
    for (const QString& c : columns) {
        const int i = t->columnIndex(c);
        // Every column is resolved before any row is copied, so one unknown column raises DbError
        // with the statement and returns nothing.
        if (i < 0) throw DbError(QStringLiteral("Spalte \"%1\" nicht gefunden.").arg(c), sql);
        idx << i;
    }
    QStringList out;
    // The output is flat, row by row: two rows of columns A,B give A1,B1,A2,B2.
    for (int r = 0; r < t->rowCount(); ++r)
        for (int i : idx) out << t->plainText(r, i);
    // Only the first column is named in the warning; an empty column list never warns.
    if (t->rowCount() > 1 && !columns.isEmpty()) damagedWarning(columns.first());
    return out;
}

std::unique_ptr<DbTable> TAdoKalvera::ado_getTable(const QString& sql, const SqlParams& params) const
{
    return db_getTable(ADOConnection, sql, params);
}

bool TAdoKalvera::ado_sendcommand(const QString& sql, const SqlParams& params) const
{
    try {
        // The query object only runs the statement. Only DbError is caught, so any other exception
        // reaches the caller.
        QSqlQuery q = db_query(ADOConnection, sql, params);
        return true;
    } catch (const DbError& e) {
        messages().plain(e.text());
        return false;
    }
}

QString TAdoKalvera::getColumnsNames() const { return db_getColumnsNames(ADOConnection); }

QString TAdoKalvera::getColumnsNamesClear() const
{
    // WHERE 1=0 yields no rows but still the column list of Daten.
    const std::unique_ptr<DbTable> daten = db_getTable(ADOConnection, QStringLiteral("SELECT * FROM Daten WHERE 1=0"));
    QStringList out;
    for (const QString& col : daten->columns) {
        // One lookup per Daten column. A column is kept only when its description is not empty, so
        // a missing Bezeichnung row drops it; kept columns stay in Daten's order.
        const QString b = db_getwert(ADOConnection,
                                     QStringLiteral("SELECT Beschreibung FROM Bezeichnung WHERE KBEZ=?"),
                                     QStringLiteral("Beschreibung"), {col});
        if (!b.isEmpty()) out << col;
    }
    return out.join(QLatin1Char(','));
}

void TAdoKalvera::Split(QChar delimiter, const QString& text, QStringList& target)
{
    target.clear();
    QString cur;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Set for every character, so an empty text gives an empty list while "a," gives "a" and
        // "".
        any = true;
        if (c == QLatin1Char('"')) {
            // Inside a quoted part, a doubled quote becomes one literal quote. Outside a quoted
            // part, a quote only toggles quoting.
            if (quoted && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cur += c;
                ++i;
            } else {
                // Quote marks are not copied: with ',' the text "x,y",z gives x,y and z.
                quoted = !quoted;
            }
        } else if (c == delimiter && !quoted) {
            target << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field is added after the loop; an unclosed quote keeps every later delimiter inside
    // that field.
    if (any) target << cur;
}

QString TAdoKalvera::codiere(const QString& text) { return ::codiere(text); }
QString TAdoKalvera::codierenorm(const QString& text) { return ::codierenorm(text); }
QString TAdoKalvera::codiereFree(const QString& text) { return ::codiereFree(text); }
QString TAdoKalvera::decodiere(const QString& text) { return ::decodiere(text); }
QString TAdoKalvera::decodierenorm(const QString& text) { return ::decodierenorm(text); }
int TAdoKalvera::Compact_and_Repair(const QString& fileName) { return compactDatabase(fileName); }
