/*
 * Turns the chosen body check rows into chart series by reading back the numbers from the cells
 * the list shows. The chart therefore draws the same rounded values as the list, oldest day on the
 * left.
 */
#include "day/BodyCheckChart.h"

#include <algorithm>

const QList<int>& bodyCheckDrawnColumns()
{
    // "Gewicht", "fettfreies Gewicht", "Fett kg", "Wasser kg", "BMI".
    static const QList<int> columns = {1, 3, 5, 7, 8};
    return columns;
}

double bodyCheckCellNumber(const QString& cellText)
{
    const QString t = cellText.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    bool ok = false;
    // For "80 kg" the text before the blank, "80", gives 80. An empty cell fails to parse and
    // gives 0.
    const double v = (blank < 0 ? t : t.left(blank)).toDouble(&ok);
    return ok ? v : 0.0;
}

BodyCheckChartData bodyCheckChart(const QList<BodyCheckRow>& chosenNewestFirst)
{
    BodyCheckChartData d;
    const QStringList headers = bodyCheckHeaders();
    for (int column : bodyCheckDrawnColumns()) d.series.append({headers.value(column), column, {}});
    QList<BodyCheckRow> rows = chosenNewestFirst;
    // The rows come newest first, so they are reversed to let time run to the right.
    std::reverse(rows.begin(), rows.end());
    for (const BodyCheckRow& row : rows) {
        d.dates << row.date;
        const QStringList cells = row.cells();  // the cells after "Datum"
        // The column minus one indexes cells, which lack the date. A position past the end gives
        // an empty string and thus 0.
        for (BodyCheckSeries& s : d.series) s.values << bodyCheckCellNumber(cells.value(s.column - 1));
    }
    return d;
}
