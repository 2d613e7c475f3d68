#pragma once
// Blood tests of a user: the kinds of blood value with their units and reference ranges
// (table Blutwert, read once), the tests themselves (Blutprotokoll: one row per user and date,
// one column per blood value named by its short name), saving, loading and deleting a test,
// the test dates and years, and the values of a year for the chart.
//
// A short name reaches a statement only as a checked identifier that is a column of
// Blutprotokoll, written in the column's own spelling and quoted; every value is bound.
// Dates are "dd.mm.yyyy" on this interface and ISO text in the table.
#include "db/DataRoutines.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// ---- Identifiers ----

// A name that may be used as a column name: a letter, then up to 30 letters, digits or "_".
bool isBloodIdentifier(const QString& name);
// The identifier in double quotes; raises DbError for a name that is not an identifier.
QString quotedBloodColumn(const QString& name);

// ---- Kinds of blood value ----

// A reference range; a bound that is not given does not limit (HDL has a lower bound only).
struct BloodRange {
    std::optional<double> lower;
    std::optional<double> upper;
};

struct BloodValue {
    QString shortName;  // Kurzbezeichnung, trimmed
    QString column;     // the Blutprotokoll column it names, as the table spells it
    QString name;       // Bezeichnung, trimmed
    QString unit;       // Einheit, trimmed
    BloodRange range;   // von / bis: the range of men, or of everybody where it does not differ
    BloodRange womenRange;  // von_W / bis_W: a woman's bounds where they differ (else empty)

    // Bezeichnung + " (" + Einheit + ")".
    QString caption() const;
    // The range a value is rated against: for a woman each bound of womenRange that is given,
    // else the general one.
    BloodRange rangeFor(bool female) const;
};

// The blood values of Blutwert that have a column in Blutprotokoll, in Kurzbezeichnung order.
// A row whose short name is no identifier, names no column or names one of the table's own
// columns (id, uid, datum, monat, jahr) is left out and listed in skipped.
class BloodValueSet {
public:
    static BloodValueSet load(const QSqlDatabase& db);

    const QList<BloodValue>& values() const { return m_values; }
    bool isEmpty() const { return m_values.isEmpty(); }
    // By short name, case and surrounding blanks ignored; nullptr when none.
    const BloodValue* find(const QString& shortName) const;
    // The values ordered by name (the chart's check list).
    QList<BloodValue> byName() const;
    QStringList skipped;

private:
    QList<BloodValue> m_values;
};

// ---- Tests ----

struct BloodTestDate {
    qint64 id = 0;
    QString date;  // "dd.mm.yyyy"
};
// The user's tests ordered by date.
QList<BloodTestDate> bloodTestDates(const QString& uid);
// The distinct years of the user's tests, ascending.
QStringList bloodTestYears(const QString& uid);
bool hasBloodTest(const QString& uid, const QString& date);

// A test as stored: each blood value's result by short name; a missing result has no value.
struct BloodTest {
    qint64 id = 0;
    QString date;  // "dd.mm.yyyy"
    QHash<QString, std::optional<double>> values;
    std::optional<double> value(const QString& shortName) const;
};
std::optional<BloodTest> loadBloodTest(const BloodValueSet& set, qint64 id);
std::optional<BloodTest> loadBloodTestOfDate(const BloodValueSet& set, const QString& uid, const QString& date);

// One row of the value table as typed: the blood value's short name and the text.
struct BloodEntry {
    QString shortName;
    QString text;
};
// The typed result: an empty text is a missing result; otherwise a number of 0 or more
// (a comma counts as a point). False with a German message naming the value otherwise.
bool parseBloodEntry(const BloodValue& value, const QString& text, std::optional<double>* result, QString* error);

struct BloodSaveResult {
    bool ok = false;
    QString error;
};
// Saves the user's test of the date: every entry is checked first (a short name that is no
// blood value of the set, or a text that is no number, refuses the whole test); then the old
// test of that date is deleted and the new one inserted in one transaction.
BloodSaveResult saveBloodTest(const BloodValueSet& set, const QString& uid, const QString& date,
                              const QList<BloodEntry>& entries);
bool deleteBloodTest(const QString& uid, const QString& date, QString* error = nullptr);

// Messages of the page.
QString bloodOverwriteQuestion(const QString& date);
QString bloodDeleteQuestion(const QString& date);
QString wrongDateMessage(const QString& text);
// A typed date ("d.m.yyyy" or "dd.mm.yyyy") in the form "dd.mm.yyyy"; empty when it is none.
QString normalizeTestDate(const QString& text);

// ---- Year chart ----

// The results of the chosen blood values over the user's tests of a year, ordered by date:
// for each short name a table of value (NULL where the test has none) and date, as the chart
// filler takes it. Short names that are no blood value of the set are left out.
struct BloodYearSeries {
    QString shortName;
    QString title;  // Bezeichnung
    QString unit;
    DbTable points;
};
QList<BloodYearSeries> bloodYearSeries(const BloodValueSet& set, const QString& uid, int year,
                                       const QStringList& shortNames);
