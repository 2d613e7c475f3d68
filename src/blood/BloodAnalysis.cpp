#include "blood/BloodAnalysis.h"

#include "db/Values.h"

#include <QStringList>

namespace {

QString optionalText(std::optional<double> v) { return v ? round2Text(*v) : QString(); }

QString cell(const QString& text) { return QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>"); }

}  // namespace

BloodRating rateBloodValue(std::optional<double> result, const BloodRange& range)
{
    if (!result) return BloodRating::Missing;
    if (!range.lower && !range.upper) return BloodRating::NoRange;
    if (range.lower && *result < *range.lower) return BloodRating::TooLow;
    if (range.upper && *result > *range.upper) return BloodRating::TooHigh;
    return BloodRating::InRange;
}

QString ratingText(BloodRating rating)
{
    switch (rating) {
    case BloodRating::InRange: return QStringLiteral("erreicht");
    case BloodRating::TooLow: return QStringLiteral("Wert zu niedrig");
    case BloodRating::TooHigh: return QStringLiteral("Wert zu hoch");
    case BloodRating::Missing: return QStringLiteral("kein Wert");
    case BloodRating::NoRange: break;
    }
    return {};
}

std::optional<double> percentOfUpper(std::optional<double> x, const BloodRange& range)
{
    if (!x || !range.upper || !(*range.upper > 0)) return std::nullopt;
    return *x * 100.0 / *range.upper;
}

QString BloodAnalysisRow::resultText() const { return optionalText(result); }
QString BloodAnalysisRow::lowerText() const { return optionalText(range.lower); }
QString BloodAnalysisRow::upperText() const { return optionalText(range.upper); }

QList<BloodAnalysisRow> analyseBloodTest(const BloodValueSet& set, const BloodTest& test, bool female)
{
    QList<BloodAnalysisRow> rows;
    for (const BloodValue& v : set.values()) {
        BloodAnalysisRow r;
        r.shortName = v.shortName;
        r.caption = v.caption();
        r.result = test.value(v.shortName);
        r.range = v.rangeFor(female);
        r.rating = rateBloodValue(r.result, r.range);
        rows.append(r);
    }
    return rows;
}

RangeChartPoints rangeChartPoints(const BloodAnalysisRow& row, bool percent)
{
    if (!percent) return {row.range.lower, row.range.upper, row.result};
    return {percentOfUpper(row.range.lower, row.range), percentOfUpper(row.range.upper, row.range),
            percentOfUpper(row.result, row.range)};
}

QString bloodReportHtml(const BloodReport& report)
{
    QStringList html;
    html << QStringLiteral("<table class=\"tab_std\" width=\"100%\"><tr>")
         << QStringLiteral("<td align=\"left\" class=\"header\">") + report.userName.toHtmlEscaped() + QStringLiteral("</td>")
         << QStringLiteral("<td align=\"right\" class=\"header\">Blutbild vom: ") + report.date.toHtmlEscaped() +
                QStringLiteral("</td>")
         << QStringLiteral("</tr></table>");
    if (!report.chartPicture.isEmpty())
        html << QStringLiteral("<p><img src=\"") + report.chartPicture.toHtmlEscaped() +
                    QStringLiteral("\" alt=\"Diagramm der Blutwerte\"></p>");
    html << QStringLiteral("<br><br><br>");
    html << QStringLiteral("<table class=\"tab_std\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">")
         << QStringLiteral("<tr><th>Bezeichnung</th><th>Ergebnis</th><th>Min. Bereich</th><th>Max. Bereich</th>"
                           "<th>Auswertung</th></tr>");
    for (const BloodAnalysisRow& r : report.rows)
        html << QStringLiteral("<tr>") + cell(r.caption) + cell(r.resultText()) + cell(r.lowerText()) + cell(r.upperText()) +
                    cell(ratingText(r.rating)) + QStringLiteral("</tr>");
    html << QStringLiteral("</table>");
    return html.join(QLatin1Char('\n'));
}
