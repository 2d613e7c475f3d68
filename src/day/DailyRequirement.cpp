/*
 * Compares a day's stored nutrient sums with the minimum and maximum daily doses of a reference
 * standard. dailyRequirement reads the Tagesdosis rows through the column names from minimumColumn
 * and maximumColumn, falling back per dose to the men's column for a woman's day. After that query
 * is finished, it looks up each row's nutrient name and unit, converts the day's sum with
 * toMilligrams and grades it with judgeDose. The chart members then scale these rows, absolutely
 * or in percent of the maximum.
 */
#include "day/DailyRequirement.h"

#include "day/DayCalculation.h"
#include "db/DataRoutines.h"
#include "db/Values.h"
#include "food/Nutrients.h"

#include <QSqlQuery>

QString minimumColumn(ReferenceStandard standard)
{
    switch (standard) {
    case ReferenceStandard::International: return QStringLiteral("MengeMin");
    case ReferenceStandard::DGE: return QStringLiteral("MengeMin_DGE");
    case ReferenceStandard::DRI: return QStringLiteral("MengeMin_DRI");
    case ReferenceStandard::RQ: return QStringLiteral("MengeMin_RQ");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("MengeMin_DGE");
}

QString maximumColumn(ReferenceStandard standard)
{
    switch (standard) {
    case ReferenceStandard::International: return QStringLiteral("MengeMax");
    case ReferenceStandard::DGE: return QStringLiteral("MengeMax_DGE");
    case ReferenceStandard::DRI: return QStringLiteral("MengeMax_DRI");
    case ReferenceStandard::RQ: return QStringLiteral("MengeMax_RQ");
    }
    return QStringLiteral("MengeMax_DGE");
}

DoseVerdict judgeDose(double reached, double minimum, double maximum)
{
    // The upper bound is checked first. With minimum 10 and maximum 20, 20 is Reached, 20.01 is
    // TooHigh and 9.99 is TooLow.
    if (reached > maximum) return DoseVerdict::TooHigh;
    if (reached < minimum) return DoseVerdict::TooLow;
    return DoseVerdict::Reached;
}

QString verdictText(DoseVerdict verdict)
{
    switch (verdict) {
    case DoseVerdict::Reached: return QStringLiteral("erreicht");
    case DoseVerdict::TooLow: return QStringLiteral("Wert zu niedrig");
    case DoseVerdict::TooHigh: return QStringLiteral("Wert zu hoch");
    }
    return {};
}

int verdictIcon(DoseVerdict verdict)
{
    switch (verdict) {
    case DoseVerdict::Reached: return 3;
    case DoseVerdict::TooLow: return 4;
    case DoseVerdict::TooHigh: return 5;
    }
    return 3;
}

Milligrams toMilligrams(double value, const QString& unit)
{
    Milligrams m;
    switch (unitClassOfText(unit)) {
    case UnitClass::Gram:
        m.text = scaleUp(value, true);
        break;
    case UnitClass::Microgram:
        m.text = scaleDown(value, false);
        break;
    default:
        m.text = numberText(value);
        break;
    }
    // The value is parsed back from the text, so the number that is graded and charted equals what
    // is shown. The trim drops any blanks the text carries.
    m.value = m.text.trimmed().toDouble();
    return m;
}

// With percent the points are relative to the maximum: minimum 50, maximum 200 and reached 150
// give 25, 100 and 75. Rows from dailyRequirement have a maximum above 0.
double RequirementRow::chartMinimum(bool percent) const { return round2(percent ? minimum * 100.0 / maximum : minimum); }
double RequirementRow::chartMaximum(bool percent) const { return percent ? 100.0 : round2(maximum); }
double RequirementRow::chartReached(bool percent) const { return round2(percent ? reached * 100.0 / maximum : reached); }

QString RequirementRow::shortLabel() const
{
    // Requiring bracket > 0 keeps a label that begins with " (" whole rather than cutting it to
    // nothing.
    const qsizetype bracket = label.indexOf(QLatin1String(" ("));
    return bracket > 0 ? label.left(bracket).trimmed() : label;
}

bool dayOfWoman(const QSqlDatabase& db, const QString& dayId)
{
    // The sex is compared after trimming and lowering, so "W" counts too. Any other result is not
    // a woman's day.
    return db_getcount(db,
                       QStringLiteral("SELECT U.geschlecht FROM DAY_ALL D, US_ALL U WHERE D.dayid=? AND U.pindex=D.uid"),
                       {dayId.trimmed()})
               .trimmed()
               .toLower() == QLatin1String("w");
}

QList<RequirementRow> dailyRequirement(const QSqlDatabase& db, const QString& dayId, ReferenceStandard standard)
{
    QList<RequirementRow> rows;
    if (dayId.trimmed().isEmpty()) return rows;
    const QHash<QString, double> sums = loadStoredSums(db, SumSource::Day, dayId);
    // A day without stored sums gives no rows, rather than every nutrient graded too low.
    if (sums.isEmpty()) return rows;
    // A woman's day is compared with the women's doses where the standard has them.
    const bool woman = dayOfWoman(db, dayId);
    const auto column = [woman](const QString& men) {
        // For example, MengeMin_DGE becomes COALESCE(MengeMin_DGE_W, MengeMin_DGE). The women's
        // dose is used where it is filled and the men's dose where it is NULL.
        return woman ? QStringLiteral("COALESCE(%1_W, %1)").arg(men) : men;
    };
    const QString minCol = column(minimumColumn(standard));
    const QString maxCol = column(maximumColumn(standard));
    // The "> 0" filters apply to the coalesced expressions, so whether a row is kept depends on
    // the doses actually used. The column names come only from the fixed strings above.
    QSqlQuery q = db_query(db, QStringLiteral("SELECT Bezeichnung, Nutr_NO, %1, %2 FROM Tagesdosis "
                                              "WHERE Nutr_NO <> '0' AND %1 > 0 AND %2 > 0 "
                                              "ORDER BY kv_fold(Bezeichnung), Bezeichnung")
                                   .arg(minCol, maxCol));
    while (q.next()) {
        RequirementRow r;
        r.label = q.value(0).toString().trimmed();
        r.nutrientNo = q.value(1).toString().trimmed();
        r.minimum = q.value(2).toDouble();
        r.maximum = q.value(3).toDouble();
        rows.append(r);
    }
    // The result set is released before the per-row name and unit lookups run on the same
    // connection.
    q.finish();
    for (RequirementRow& r : rows) {
        r.nutrientName = nutrientNameOfNumber(db, r.nutrientNo);
        r.unit = nutrientUnitOfNumber(db, r.nutrientNo);
        // A nutrient without a stored sum counts as 0, which judgeDose grades TooLow because every
        // kept minimum is above 0.
        const Milligrams mg = toMilligrams(sums.value(r.nutrientNo, 0.0), r.unit);
        r.reached = mg.value;
        r.reachedText = mg.text;
        r.verdict = judgeDose(r.reached, r.minimum, r.maximum);
    }
    return rows;
}
