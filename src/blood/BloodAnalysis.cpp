/*
 * Rates each blood value of one test against its reference range and turns the rated rows into
 * chart points and report cells. analyseBloodTest walks the value set in its order, looks up the
 * test's result by short name, takes the range from rangeFor for the given sex and rates it;
 * rangeChartPoints and bloodAnalysisTable then work only from these rows.
 */
#include "blood/BloodAnalysis.h"

#include "db/Values.h"

namespace {

// A missing value gives an empty cell, not "0".
QString optionalText(std::optional<double> v) { return v ? round2Text(*v) : QString(); }

}  // namespace

BloodRating rateBloodValue(std::optional<double> result, const BloodRange& range)
{
    // The order of checks matters: a missing result wins over a missing range, and a range with
    // one bound is judged on that bound alone. Example: lower 4 and no upper, result 10 gives
    // InRange, result 3 gives TooLow; a result equal to a bound is InRange because only strict
    // comparisons fail.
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
    // NoRange falls through to the empty string, so its Auswertung cell stays blank.
    case BloodRating::NoRange: break;
    }
    return {};
}

std::optional<double> percentOfUpper(std::optional<double> x, const BloodRange& range)
{
    // An upper bound of 0 or below gives no point, which keeps the division defined. Example:
    // upper 5, x 4 gives 80.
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
    // In percent mode all three points share the upper bound as divisor: bounds 4 and 10 with
    // result 7 give 40, 100 and 70.
    if (!percent) return {row.range.lower, row.range.upper, row.result};
    return {percentOfUpper(row.range.lower, row.range), percentOfUpper(row.range.upper, row.range),
            percentOfUpper(row.result, row.range)};
}

ReportTable bloodAnalysisTable(const QList<BloodAnalysisRow>& rows)
{
    ReportTable t;
    t.headers = {QStringLiteral("Bezeichnung"), QStringLiteral("Ergebnis"), QStringLiteral("Min. Bereich"),
                 QStringLiteral("Max. Bereich"), QStringLiteral("Auswertung")};
    for (const BloodAnalysisRow& r : rows)
        t.rows.append({r.caption, r.resultText(), r.lowerText(), r.upperText(), ratingText(r.rating)});
    return t;
}
