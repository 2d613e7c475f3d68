/*
 * Reads the blood value catalogue (Blutwert) and the tests in Blutprotokoll, where each blood
 * value has its own column named after its Kurzbezeichnung. BloodValueSet::load matches catalogue
 * rows to the columns that exist, and every later query builds its column list from that set
 * through quotedBloodColumn, which throws for any name failing isBloodIdentifier. Dates arrive as
 * display text, are turned into ISO text for datum, and monat and jahr are stored beside it so
 * years can be listed and charted. Saving a test deletes the day's rows and inserts the new one in
 * a single db_sendAtomic batch.
 */
#include "blood/BloodValues.h"

#include "core/TextRoutines.h"
#include "db/Database.h"
#include "db/Values.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace {

// Text that is no number gives 0, so such a uid queries uid 0 instead of raising an error.
qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

// Null, non-numeric, infinite and NaN values all become "no value", so ratings and percentages
// never see them.
std::optional<double> numberOf(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The columns of Blutprotokoll that are the table's own, never a blood value.
bool isOwnColumn(const QString& column)
{
    // Compared without case because the engine may return column names in another case than the
    // catalogue uses.
    static const QStringList own = {QStringLiteral("id"), QStringLiteral("uid"), QStringLiteral("datum"),
                                    QStringLiteral("monat"), QStringLiteral("jahr")};
    return own.contains(column, Qt::CaseInsensitive);
}

// "SELECT x.id, x.datum, <quoted columns of the set> FROM Blutprotokoll x": the test columns.
QString testColumnsSql(const BloodValueSet& set)
{
    // readTest depends on this order: id at 0, datum at 1, then the set's values from 2 in set
    // order.
    QString sql = QStringLiteral("SELECT id, datum");
    for (const BloodValue& v : set.values()) sql += QStringLiteral(", ") + quotedBloodColumn(v.column);
    return sql + QStringLiteral(" FROM Blutprotokoll");
}

std::optional<BloodTest> readTest(const BloodValueSet& set, QSqlQuery& q)
{
    // Only the first row is read; loadBloodTestOfDate orders by id descending, so the newest test
    // of that day is the one returned.
    if (!q.next()) return std::nullopt;
    BloodTest t;
    t.id = q.value(0).toLongLong();
    t.date = isoToDisplayDate(q.value(1).toString());
    int i = 2;
    // Every value of the set gets a key, null when the column is empty, keyed by the catalogue's
    // short name.
    for (const BloodValue& v : set.values()) t.values.insert(v.shortName, numberOf(q.value(i++)));
    return t;
}

}  // namespace

// ---- Identifiers ----

bool isBloodIdentifier(const QString& name)
{
    // A letter first, then at most 30 letters, digits or underscores: "HbA1c" passes, "1Hb" and
    // "Hb-1" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return re.match(name).hasMatch();
}

QString quotedBloodColumn(const QString& name)
{
    if (!isBloodIdentifier(name))
        throw DbError(QStringLiteral("\"%1\" ist kein gültiger Spaltenname.").arg(name), QString());
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// ---- Kinds of blood value ----

QString BloodValue::caption() const { return name + QStringLiteral(" (") + unit + QLatin1Char(')'); }

// Each women's bound replaces the general one only where it is given. Example: range 12 to 16 with
// a women's lower bound 11 and no women's upper bound gives 11 to 16.
BloodRange BloodValue::rangeFor(bool female) const
{
    if (!female) return range;
    return {womenRange.lower ? womenRange.lower : range.lower, womenRange.upper ? womenRange.upper : range.upper};
}

BloodValueSet BloodValueSet::load(const QSqlDatabase& db)
{
    BloodValueSet set;
    // The columns as the engine spells them (PostgreSQL keeps the quoted upper-case names).
    QStringList columns;
    {
        // WHERE 1=0 returns no rows, yet the record still carries every column name.
        QSqlQuery q = db_query(db, QStringLiteral("SELECT * FROM Blutprotokoll WHERE 1=0"));
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) columns << r.fieldName(i);
    }
    const std::unique_ptr<DbTable> t = db_getTable(db, QStringLiteral("SELECT * FROM Blutwert ORDER BY Kurzbezeichnung"));
    // Unless both von_W and bis_W exist, womenRange stays empty and rangeFor falls back to the
    // general range.
    const bool hasWomen = t->columnIndex(QStringLiteral("von_W")) >= 0 && t->columnIndex(QStringLiteral("bis_W")) >= 0;
    for (int r = 0; r < t->rowCount(); ++r) {
        BloodValue v;
        v.shortName = t->text(r, QStringLiteral("Kurzbezeichnung")).trimmed();
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const QString& c) { return c.compare(v.shortName, Qt::CaseInsensitive) == 0; });
        // A row is skipped when its short name is no valid identifier, matches no column, names
        // one of the table's own columns such as datum, or repeats an earlier short name
        // regardless of case; the caller can read the skipped names.
        if (!isBloodIdentifier(v.shortName) || column == columns.end() || isOwnColumn(*column) ||
            set.find(v.shortName)) {
            set.skipped << v.shortName;
            continue;
        }
        // The column keeps the engine's spelling while shortName keeps the catalogue's, so SQL
        // uses the first and lookups the second.
        v.column = *column;
        v.name = t->text(r, QStringLiteral("Bezeichnung")).trimmed();
        v.unit = t->text(r, QStringLiteral("Einheit")).trimmed();
        v.range = {numberOf(t->value(r, QStringLiteral("von"))), numberOf(t->value(r, QStringLiteral("bis")))};
        if (hasWomen)
            v.womenRange = {numberOf(t->value(r, QStringLiteral("von_W"))), numberOf(t->value(r, QStringLiteral("bis_W")))};
        set.m_values.append(v);
    }
    return set;
}

const BloodValue* BloodValueSet::find(const QString& shortName) const
{
    // Trimming and case-blind comparison let " hb " find "HB".
    const QString key = shortName.trimmed();
    for (const BloodValue& v : m_values)
        if (v.shortName.compare(key, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

QList<BloodValue> BloodValueSet::byName() const
{
    QList<BloodValue> out = m_values;
    // stable_sort keeps the Kurzbezeichnung order among equal names; QString comparison goes by
    // code units, not locale.
    std::stable_sort(out.begin(), out.end(), [](const BloodValue& a, const BloodValue& b) { return a.name < b.name; });
    return out;
}

// ---- Tests ----

QList<BloodTestDate> bloodTestDates(const QString& uid)
{
    QList<BloodTestDate> out;
    // Several tests on one day come in id order after the date order.
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT id, datum FROM Blutprotokoll WHERE uid=? ORDER BY datum, id"),
                           {idOf(uid)});
    while (q.next()) out.append({q.value(0).toLongLong(), isoToDisplayDate(q.value(1).toString())});
    return out;
}

QStringList bloodTestYears(const QString& uid)
{
    QStringList out;
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT DISTINCT jahr FROM Blutprotokoll WHERE uid=? ORDER BY jahr"),
                           {idOf(uid)});
    // Rows with a null jahr are left out of the list.
    while (q.next())
        if (!q.value(0).isNull()) out << QString::number(q.value(0).toLongLong());
    return out;
}

bool hasBloodTest(const QString& uid, const QString& date)
{
    // A date that cannot be converted gives false rather than an error.
    const QString iso = displayToIsoDate(date.trimmed());
    if (iso.isEmpty()) return false;
    return db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM Blutprotokoll WHERE uid=? AND datum=?"),
                       {idOf(uid), iso})
               .toInt() > 0;
}

std::optional<double> BloodTest::value(const QString& shortName) const { return values.value(shortName); }

std::optional<BloodTest> loadBloodTest(const BloodValueSet& set, qint64 id)
{
    QSqlQuery q = db_query(mainDatabase(), testColumnsSql(set) + QStringLiteral(" WHERE id=?"), {id});
    return readTest(set, q);
}

std::optional<BloodTest> loadBloodTestOfDate(const BloodValueSet& set, const QString& uid, const QString& date)
{
    const QString iso = displayToIsoDate(date.trimmed());
    if (iso.isEmpty()) return std::nullopt;
    QSqlQuery q = db_query(mainDatabase(), testColumnsSql(set) + QStringLiteral(" WHERE uid=? AND datum=? ORDER BY id DESC"),
                           {idOf(uid), iso});
    return readTest(set, q);
}

bool parseBloodEntry(const BloodValue& value, const QString& text, std::optional<double>* result, QString* error)
{
    const QString t = normalizeNumberText(text);
    // Empty text after normalizing is accepted and clears the value.
    if (t.isEmpty()) {
        *result = std::nullopt;
        return true;
    }
    bool ok = false;
    // The C-locale parse runs only once isNumeric accepts the text; an unparsed, infinite or
    // negative number, such as "-2", gives the message and false.
    const double d = isNumeric(t) ? QLocale::c().toDouble(t, &ok) : 0.0;
    if (!ok || !std::isfinite(d) || d < 0) {
        if (error)
            *error = QStringLiteral("Der Wert \"%1\" bei \"%2\" ist keine gültige Zahl. Bitte geben Sie eine Zahl ein "
                                    "(zum Beispiel 4,5) oder lassen Sie das Feld leer.")
                         .arg(text.trimmed(), value.caption());
        return false;
    }
    *result = d;
    return true;
}

BloodSaveResult saveBloodTest(const BloodValueSet& set, const QString& uid, const QString& date,
                              const QList<BloodEntry>& entries)
{
    BloodSaveResult r;
    const QString iso = displayToIsoDate(date.trimmed());
    if (iso.isEmpty()) {
        // An empty date asks for a pick from the calendar; a non-empty wrong one gets the format
        // message.
        r.error = date.trimmed().isEmpty() ? QStringLiteral("Bitte wählen Sie erst ein Datum aus dem Kalender aus.")
                                           : wrongDateMessage(date);
        return r;
    }
    const QDate day = QDate::fromString(iso, Qt::ISODate);
    QStringList columns{QStringLiteral("datum"), QStringLiteral("uid"), QStringLiteral("monat"), QStringLiteral("jahr")};
    // params line up with columns: datum, uid, monat, jahr, then one parameter per accepted entry.
    SqlParams params{iso, idOf(uid), day.month(), day.year()};
    QStringList seen;
    for (const BloodEntry& e : entries) {
        const BloodValue* v = set.find(e.shortName);
        if (!v) {
            r.error = QStringLiteral("\"%1\" ist kein bekannter Blutwert.").arg(e.shortName.trimmed());
            return r;
        }
        // Duplicates are found by the set's spelling, so "hb" and "HB" count as one value.
        if (seen.contains(v->shortName)) continue;  // the first entry of a value counts
        seen << v->shortName;
        std::optional<double> value;
        if (!parseBloodEntry(*v, e.text, &value, &r.error)) return r;
        columns << quotedBloodColumn(v->column);
        // A cleared field is bound as a NULL of type double.
        params << (value ? QVariant(*value) : QVariant(QMetaType::fromType<double>()));
    }
    QStringList marks;
    // One placeholder per column, including the four fixed ones.
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    // The DELETE removes every earlier test of this user and day; columns left out of the INSERT
    // receive the column default.
    const QList<SqlStatement> list{
        {QStringLiteral("DELETE FROM Blutprotokoll WHERE uid=? AND datum=?"), {idOf(uid), iso}},
        {QStringLiteral("INSERT INTO Blutprotokoll (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         params}};
    QString error;
    // The error text from db_sendAtomic is appended to the user message.
    if (!db_sendAtomic(mainDatabase(), list, &error)) {
        r.error = QStringLiteral("Das Blutbild konnte nicht gespeichert werden:\n") + error;
        return r;
    }
    r.ok = true;
    return r;
}

bool deleteBloodTest(const QString& uid, const QString& date, QString* error)
{
    const QString iso = displayToIsoDate(date.trimmed());
    if (iso.isEmpty()) {
        if (error) *error = wrongDateMessage(date);
        return false;
    }
    // Removes every test of that user on that date; it does not check first that one exists.
    return db_sendAtomic(mainDatabase(), {{QStringLiteral("DELETE FROM Blutprotokoll WHERE uid=? AND datum=?"), {idOf(uid), iso}}},
                         error);
}

QString bloodOverwriteQuestion(const QString& date)
{
    return QStringLiteral("Es wurde schon ein Blutbild zu dem Datum \"") + date + QStringLiteral("\" gespeichert. Überschreiben?");
}

QString bloodDeleteQuestion(const QString& date)
{
    return QStringLiteral("Das Blutbild vom \"") + date + QStringLiteral("\" wird gelöscht.  Fortfahren?");
}

QString wrongDateMessage(const QString& text)
{
    return QStringLiteral("Das Datum \"") + text.trimmed() +
           QStringLiteral("\" ist falsch. Bitte geben Sie das Datum in diesem Format an: DD.MM.JJJJ");
}

QString normalizeTestDate(const QString& text)
{
    // Single-digit day and month are accepted and padded to two digits on output; anything else
    // gives an empty string.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// ---- Year chart ----

QList<BloodYearSeries> bloodYearSeries(const BloodValueSet& set, const QString& uid, int year, const QStringList& shortNames)
{
    QList<BloodYearSeries> out;
    QList<const BloodValue*> chosen;
    for (const QString& n : shortNames)
        if (const BloodValue* v = set.find(n); v && !chosen.contains(v)) chosen << v;
    if (chosen.isEmpty()) return out;
    QString sql = QStringLiteral("SELECT datum");
    for (const BloodValue* v : chosen) {
        sql += QStringLiteral(", ") + quotedBloodColumn(v->column);
        BloodYearSeries s{v->shortName, v->name, v->unit, {}};
        // Each series' point table has the value first and datum second, matching the rows
        // appended below.
        s.points.columns = {v->shortName, QStringLiteral("datum")};
        out.append(s);
    }
    sql += QStringLiteral(" FROM Blutprotokoll WHERE uid=? AND jahr=? ORDER BY datum, id");
    QSqlQuery q = db_query(mainDatabase(), sql, {idOf(uid), year});
    while (q.next()) {
        const QVariant date = q.value(0);
        for (int i = 0; i < out.size(); ++i) {
            const std::optional<double> v = numberOf(q.value(i + 1));
            // A test without this value still adds an empty row, so each series holds one row per
            // test of the year and series rows stay aligned by position.
            out[i].points.rows.append({v ? QVariant(*v) : QVariant(), date});
        }
    }
    return out;
}
