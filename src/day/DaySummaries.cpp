/*
 * Reads the nutrient sums of a user's days from DAY_ALL joined to DAY_SUM and turns them into a
 * date-by-nutrient grid, the worksheets built from that grid, the averages over a period and the
 * user's first and last date. loadDayOverview opens a new grid row each time the ordered query
 * reaches another dayid, so a day without sums gets no row, and cellText and both sheet builders
 * read only through the DayOverview it returns. computeDayAverages checks the dates before
 * touching the database, then sums per nutrient and counts protocolled days in two statements. An
 * invalid user text gives an empty overview or period, and averages whose totals are all 0.
 */
#include "day/DaySummaries.h"

#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "db/Values.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace {
// Accepts only a whole number above 0 after trimming, so " 0", "-3" or "abc" give false; *user is
// written even when the result is false.
bool userNumber(const QString& uid, qint64* user)
{
    bool ok = false;
    *user = uid.trimmed().toLongLong(&ok);
    return ok && *user > 0;
}
}  // namespace

// ---- Overview ----

QStringList DayOverview::headers() const { return QStringList{QStringLiteral("Datum")} + captions; }

bool DayOverview::hasValue(int row, int nutrient) const { return !std::isnan(value(row, nutrient)); }

QString DayOverview::cellText(int row, int column) const
{
    // A row or column out of range gives an empty text instead of indexing values, whose slot is
    // row × numbers.size() + nutrient.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return QString();
    if (column == 0) return dates.at(row);
    // Value column c holds nutrient c − 1 because column 0 is the date; NaN marks a nutrient
    // without a sum on that day and shows as an empty cell.
    const double v = value(row, column - 1);
    return std::isnan(v) ? QString() : numberText(v);
}

DayOverview loadDayOverview(const QSqlDatabase& db, const QString& uid, const NutrientList& columns)
{
    DayOverview o;
    o.numbers = columns.numbers;
    o.captions = columns.captions();
    qint64 user = 0;
    if (!userNumber(uid, &user)) return o;
    // Maps each trimmed nutrient number to its value column, so every fetched sum is placed with
    // one lookup; if a number appears twice in the list, insert keeps the later column.
    QHash<QString, int> columnOf;
    for (int i = 0; i < o.numbers.size(); ++i) columnOf.insert(o.numbers.at(i).trimmed(), i);
    const size_t width = size_t(o.numbers.size());

    // One statement for all days: the rows of a day arrive together, days by date.
    QSqlQuery q = db_query(db,
                           QStringLiteral("SELECT D.dayid, D.datum, S.Nutr_No, S.Sum_Val FROM DAY_ALL D "
                                          "INNER JOIN DAY_SUM S ON S.dayid = D.dayid WHERE D.uid = ? "
                                          "ORDER BY D.datum, D.dayid"),
                           {user});
    // Rows arrive ordered by date and dayid, so a change of dayid starts a new grid row; the start
    // value -1 makes the first fetched row open the first one.
    qint64 currentDay = -1;
    size_t base = 0;
    while (q.next()) {
        const qint64 day = q.value(0).toLongLong();
        if (day != currentDay) {
            currentDay = day;
            o.dayIds << QString::number(day);
            o.dates << isoToDisplayDate(q.value(1).toString().trimmed());
            // base is the first slot of the new row, and the row is prefilled with NaN; for
            // example, with 3 nutrient columns the second day takes slots 3 to 5.
            base = o.values.size();
            o.values.resize(base + width, std::numeric_limits<double>::quiet_NaN());
        }
        const auto at = columnOf.constFind(q.value(2).toString().trimmed());
        // A sum of a nutrient that is not a column is dropped, and a NULL sum is stored as 0
        // rather than left as NaN.
        if (at == columnOf.constEnd()) continue;
        const QVariant v = q.value(3);
        o.values[base + size_t(*at)] = v.isNull() ? 0.0 : v.toDouble();
    }
    return o;
}

SheetRows overviewListViewSheet(const DayOverview& overview)
{
    SheetRows rows;
    rows.reserve(overview.rowCount() + 2);
    // The header gets one extra empty cell and the closing row has columnCount() + 1 empty cells:
    // 2 nutrients give 4 header cells, 3 cells per data row and 4 empty cells.
    rows << overview.headers() + QStringList{QString()};
    rows += overviewRows(overview);
    QStringList last;
    for (int c = 0; c <= overview.columnCount(); ++c) last << QString();
    rows << last;
    return rows;
}

SheetRows overviewRows(const DayOverview& overview)
{
    SheetRows rows;
    rows.reserve(overview.rowCount());
    for (int r = 0; r < overview.rowCount(); ++r) {
        QStringList cells;
        cells.reserve(overview.columnCount());
        for (int c = 0; c < overview.columnCount(); ++c) cells << overview.cellText(r, c);
        rows << cells;
    }
    return rows;
}

// ---- Averages ----

QString DayAverages::periodText() const { return start + QStringLiteral(" - ") + end; }

QString reversedPeriodMessage()
{
    return QStringLiteral("Das Enddatum liegt vor dem Anfangsdatum. Bitte geben Sie einen Zeitraum an, dessen Ende nicht "
                          "vor seinem Anfang liegt.");
}

DayAverages computeDayAverages(const QSqlDatabase& db, const QString& uid, const QDate& start, const QDate& end,
                               const NutrientList& nutrients, IProgress* progress)
{
    DayAverages a;
    if (!start.isValid() || !end.isValid()) {
        a.error = QStringLiteral("Bitte geben Sie ein gültiges Anfangs- und Enddatum an.");
        return a;
    }
    a.start = start.toString(QStringLiteral("dd.MM.yyyy"));
    a.end = end.toString(QStringLiteral("dd.MM.yyyy"));
    // start and end are filled before this check, so the refused result still carries the period
    // as given.
    if (end < start) {
        a.error = reversedPeriodMessage();
        return a;
    }
    // Both ends count, so 01.03.2024 to 03.03.2024 gives 3 days; ok is set even for an invalid
    // user number, whose totals then all stay 0.
    a.calendarDays = int(start.daysTo(end)) + 1;
    a.ok = true;

    QHash<QString, double> totals;
    qint64 user = 0;
    if (userNumber(uid, &user)) {
        const QString from = start.toString(Qt::ISODate);
        const QString to = end.toString(Qt::ISODate);
        QSqlQuery q = db_query(db,
                               QStringLiteral("SELECT S.Nutr_No, SUM(S.Sum_Val) FROM DAY_ALL D INNER JOIN DAY_SUM S "
                                              "ON S.dayid = D.dayid WHERE D.uid = ? AND D.datum >= ? AND D.datum <= ? "
                                              "GROUP BY S.Nutr_No"),
                               {user, from, to});
        while (q.next()) totals.insert(q.value(0).toString().trimmed(), q.value(1).toDouble());
        // Only days with at least one DAY_SUM row count, so a day row that holds body values alone
        // does not lower the average per protocolled day.
        a.protocolledDays =
            db_getcount(db,
                        QStringLiteral("SELECT COUNT(*) FROM DAY_ALL D WHERE D.uid = ? AND D.datum >= ? AND D.datum <= ? "
                                       "AND EXISTS (SELECT 1 FROM DAY_SUM S WHERE S.dayid = D.dayid)"),
                        {user, from, to})
                .toInt();
    }

    if (progress) progress->start(QString(), nutrients.size());
    for (int i = 0; i < nutrients.size(); ++i) {
        DayAverageRow r;
        r.number = nutrients.numbers.at(i);
        r.name = nutrients.names.value(i);
        r.unit = nutrients.units.value(i);
        r.total = totals.value(r.number.trimmed(), 0.0);
        // Example: 300 g protein over 3 calendar days, 2 of them protocolled, gives 100 per day
        // and 150 per protocolled day; without protocolled days the second value is 0 instead of a
        // division by zero.
        r.perDay = round2(r.total / a.calendarDays);
        r.perProtocolledDay = a.protocolledDays > 0 ? round2(r.total / a.protocolledDays) : 0.0;
        a.rows << r;
        if (progress) progress->setPosition(i + 1);
    }
    if (progress) progress->finish();
    return a;
}

QString averagesFileName(const QString& userName)
{
    return QStringLiteral("Tagesdurchschnitte_") + fileNamePart(userName) + QStringLiteral(".xls");
}

DayPeriod userDayPeriod(const QSqlDatabase& db, const QString& uid)
{
    DayPeriod p;
    qint64 user = 0;
    if (!userNumber(uid, &user)) return p;
    QSqlQuery q = db_query(db, QStringLiteral("SELECT MIN(datum), MAX(datum) FROM DAY_ALL WHERE uid = ?"), {user});
    if (q.next()) {
        // left(10) keeps the date part of a longer stored text; with no days MIN and MAX are NULL
        // and both dates stay invalid.
        p.first = QDate::fromString(q.value(0).toString().trimmed().left(10), Qt::ISODate);
        p.last = QDate::fromString(q.value(1).toString().trimmed().left(10), Qt::ISODate);
    }
    return p;
}
