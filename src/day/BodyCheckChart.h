#pragma once
// What the body check chart draws from the chosen rows of the body check list: one series
// for each of the columns "Gewicht", "fettfreies Gewicht", "Fett kg", "Wasser kg" and
// "BMI", its colour the chart palette entry of the column's position, one point a chosen
// day. The number of a point is what its cell shows up to the first blank.
#include "day/BodyCheck.h"

#include <QList>
#include <QString>
#include <QStringList>

struct BodyCheckSeries {
    QString title;        // the column header
    int column = 0;       // position of the column in the list ("Datum" is 0)
    QList<double> values; // one per date of the chart
};

struct BodyCheckChartData {
    QStringList dates;    // the chosen days, oldest first (time runs to the right)
    QList<BodyCheckSeries> series;
};

// The columns that are drawn, as positions in bodyCheckHeaders().
const QList<int>& bodyCheckDrawnColumns();

// The number a cell shows: its text up to the first blank, read as a number (0 when it is
// empty or no number).
double bodyCheckCellNumber(const QString& cellText);

// The chart of the chosen rows, which come newest first as in the list.
BodyCheckChartData bodyCheckChart(const QList<BodyCheckRow>& chosenNewestFirst);
