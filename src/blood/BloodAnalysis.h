#pragma once
// The analysis of one blood test: every blood value's result rated against its reference
// range (a woman's values against the women's bounds where they differ), the points of the
// range chart, absolute or in per cent of the upper bound, and the rows of the analysis report.
#include "blood/BloodValues.h"
#include "core/ReportHtml.h"

#include <QList>
#include <QString>
#include <optional>

enum class BloodRating {
    InRange,  // within the range, both bounds included: "erreicht"
    TooLow,   // below the lower bound: "Wert zu niedrig"
    TooHigh,  // above the upper bound: "Wert zu hoch"
    Missing,  // the test has no result for this value: "kein Wert"
    NoRange,  // the value has no bound to compare with: no text
};
BloodRating rateBloodValue(std::optional<double> result, const BloodRange& range);
QString ratingText(BloodRating rating);

// x in per cent of the upper bound; none when x or the bound is missing or the bound is not
// above 0.
std::optional<double> percentOfUpper(std::optional<double> x, const BloodRange& range);

struct BloodAnalysisRow {
    QString shortName;
    QString caption;                // Bezeichnung (Einheit)
    std::optional<double> result;   // as stored
    BloodRange range;               // the range used for the rating
    BloodRating rating = BloodRating::Missing;
    QString resultText() const;     // the result rounded to 2 decimals, empty when missing
    QString lowerText() const;      // the bounds, empty when not given
    QString upperText() const;
};
// One row per blood value of the set, in Kurzbezeichnung order.
QList<BloodAnalysisRow> analyseBloodTest(const BloodValueSet& set, const BloodTest& test, bool female);

// The three points of a row in the range chart ("Min. Dosis", "Max. Dosis", "erreichte Dosis"):
// the bounds and the result, or with percent each of them in per cent of the upper bound
// (the upper bound itself at 100). A point that cannot be drawn is missing.
struct RangeChartPoints {
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<double> result;
};
RangeChartPoints rangeChartPoints(const BloodAnalysisRow& row, bool percent);

// The analysis list as the analysis report prints it ("Bezeichnung", "Ergebnis",
// "Min. Bereich", "Max. Bereich", "Auswertung"); the report escapes every cell.
ReportTable bloodAnalysisTable(const QList<BloodAnalysisRow>& rows);
