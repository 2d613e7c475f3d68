#pragma once
// The daily requirement: the amounts a day reached, in mg, against the minimum and maximum
// daily doses of a chosen reference standard (table Tagesdosis).
#include <QList>
#include <QSqlDatabase>
#include <QString>

enum class ReferenceStandard {
    International,  // MengeMin / MengeMax ("internationaler Standard")
    DGE,            // MengeMin_DGE / MengeMax_DGE ("DGE Standard")
    DRI,            // MengeMin_DRI / MengeMax_DRI ("DRI Report")
    RQ,             // MengeMin_RQ / MengeMax_RQ (the fourth standard)
};
// The minimum and maximum columns of a standard.
QString minimumColumn(ReferenceStandard standard);
QString maximumColumn(ReferenceStandard standard);

enum class DoseVerdict { Reached, TooLow, TooHigh };
// Within [minimum, maximum], both bounds included, is reached.
DoseVerdict judgeDose(double reached, double minimum, double maximum);
QString verdictText(DoseVerdict verdict);  // "erreicht", "Wert zu niedrig", "Wert zu hoch"
int verdictIcon(DoseVerdict verdict);      // 3, 4, 5

// A day's amount of a nutrient in mg: grams x 1000 (text with 2 decimals), micrograms / 1000
// (text with 4 decimals), any other unit unchanged.
struct Milligrams {
    double value = 0;
    QString text;
};
Milligrams toMilligrams(double value, const QString& unit);

struct RequirementRow {
    QString label;          // Bezeichnung
    QString nutrientNo;     // Nutr_NO
    QString nutrientName;   // German name of the nutrient
    QString unit;           // unit of the nutrient's values
    double reached = 0;     // mg
    QString reachedText;
    double minimum = 0;     // mg
    double maximum = 0;     // mg
    DoseVerdict verdict = DoseVerdict::Reached;
    // Chart points: absolute, or with percent as % of the maximum (minimum, 100, reached);
    // rounded to two decimals, as they are shown.
    double chartMinimum(bool percent) const;
    double chartMaximum(bool percent) const;
    double chartReached(bool percent) const;
    // The label without its explanation in brackets ("Vitamin A" for "Vitamin A
    // (Retinoläquivalente)"), for the chart's axis.
    QString shortLabel() const;
};

// True when the day belongs to a user whose sex is "w".
bool dayOfWoman(const QSqlDatabase& db, const QString& dayId);

// The requirement rows of a day for a standard: every Tagesdosis row with a nutrient number
// other than "0" and both doses of the standard above 0, ordered by label. The reached amount
// is the day's stored sum of that nutrient (matched by number; 0 when missing). A day without
// stored sums gives no rows. The doses are the men's (columns without suffix); for a woman's
// day each dose of a women's column (same name ending in "_W") that is filled replaces it.
QList<RequirementRow> dailyRequirement(const QSqlDatabase& db, const QString& dayId, ReferenceStandard standard);
