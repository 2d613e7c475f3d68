#pragma once
// The day summaries that look at many days at once: the overview of the stored nutrient
// sums of every day of a user (one row a day that has sums, one column an active nutrient),
// the worksheets exported from it, and the averages of every active nutrient over a period,
// per calendar day and per protocolled day. Reads DAY_ALL and DAY_SUM only, in a single
// statement each, with every value bound.
#include "core/Spreadsheet.h"
#include "db/Platform.h"
#include "food/Nutrients.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// ---- Overview ("Übersicht") ----

struct DayOverview {
    QStringList numbers;   // nutrient numbers of the value columns, in def_order
    QStringList captions;  // their captions ("Protein (g)")
    QStringList dayIds;    // one per row, by date ascending
    QStringList dates;     // "dd.mm.yyyy", one per row
    // Row-major values, numbers.size() per row; NaN where the day has no sum of the nutrient.
    std::vector<double> values;

    int rowCount() const { return int(dates.size()); }
    int columnCount() const { return int(numbers.size()) + 1; }  // "Datum" and the nutrients
    QStringList headers() const;                                 // "Datum", then the captions
    double value(int row, int nutrient) const { return values[size_t(row) * size_t(numbers.size()) + size_t(nutrient)]; }
    bool hasValue(int row, int nutrient) const;
    // Column 0 the date, the others the stored sum in its shortest form ("" when missing).
    QString cellText(int row, int column) const;
};

// The days of the user that have sums, by date ascending, each with its stored sums put
// into the column of their nutrient (a sum of a nutrient that is not a column is left out).
// A failing query raises DbError; an invalid user id gives an empty overview.
DayOverview loadDayOverview(const QSqlDatabase& db, const QString& uid, const NutrientList& columns);

// The worksheet of the button "Export nach Excel", as the list views export theirs: the
// headers with one empty column appended, the rows, one empty last row.
SheetRows overviewListViewSheet(const DayOverview& overview);
// The rows alone (date and cells), for the list writer of the menu export.
SheetRows overviewRows(const DayOverview& overview);

// ---- Averages ("Durschnittswerte") ----

struct DayAverageRow {
    QString number;
    QString name;                    // German name
    QString unit;
    double total = 0;                // sum over the period
    double perDay = 0;               // total / calendar days, rounded
    double perProtocolledDay = 0;    // total / protocolled days, rounded (0 without such a day)
};

struct DayAverages {
    bool ok = false;
    QString error;                   // German message when refused
    QString start, end;              // "dd.mm.yyyy"
    int calendarDays = 0;            // days of the period, both ends included
    int protocolledDays = 0;         // days of the period that have stored sums
    QList<DayAverageRow> rows;       // one per nutrient, in list order

    QString periodText() const;      // start + " - " + end
};

// The message for an end date before the start date.
QString reversedPeriodMessage();

// Averages of every nutrient of the list over the user's days from start to end (both
// included): a day of the period without a protocol counts as a day with nothing eaten in
// the average per calendar day and is left out of the average per protocolled day. An end
// before the start, or an invalid date, is refused. The progress follows the nutrients. A
// failing query raises DbError.
DayAverages computeDayAverages(const QSqlDatabase& db, const QString& uid, const QDate& start, const QDate& end,
                               const NutrientList& nutrients, IProgress* progress = nullptr);

// The name proposed for the export: "Tagesdurchschnitte_" + user name + ".xls"; characters
// that cannot stand in a file name become "_".
QString averagesFileName(const QString& userName);

// The dates of the user's first and last day (DAY_ALL); both invalid when there is none.
struct DayPeriod {
    QDate first, last;
    bool isValid() const { return first.isValid() && last.isValid(); }
};
DayPeriod userDayPeriod(const QSqlDatabase& db, const QString& uid);
