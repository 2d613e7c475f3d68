/*
 * Builds the body check list of a user from DAY_ALL and turns each row into the cells the list
 * shows. loadBodyCheck runs one query that picks every day of the user with at least one DAY_SUM
 * row, together with its stored weight, fat share and water share and the day's largest sum of
 * nutrient 208, newest date first. From these it derives fat, fat-free and water masses and the
 * BMI. cells() then formats stored and derived values with their units and leaves a missing stored
 * value as an empty cell.
 */
#include "day/BodyCheck.h"

#include "db/DataRoutines.h"
#include "db/Values.h"
#include "users/KalveraUser.h"

namespace {
// An absent value gives an empty string, not "0 kg". A day without a fat share shows a blank "Fett
// %" while "Fett kg" still shows the 0 derived from it.
QString stored(bool has, double v, const QString& unit) { return has ? numberText(v) + unit : QString(); }
}  // namespace

// The order must match bodyCheckHeaders() without "Datum". bodyCheckChart reads these cells by
// header position minus one, so reordering them moves the chart's series.
QStringList BodyCheckRow::cells() const
{
    // The kcal, mass and BMI cells always carry a number, even when built from missing values. The
    // BMI cell ends in a blank, which bodyCheckCellNumber cuts off.
    return {stored(hasWeight, weight, QStringLiteral(" kg")),
            numberText(kcal) + QStringLiteral(" KCAL"),
            numberText(fatFree) + QStringLiteral(" kg"),
            stored(hasFat, fatPercent, QStringLiteral(" %")),
            numberText(fatKg) + QStringLiteral(" kg"),
            stored(hasWater, waterPercent, QStringLiteral(" %")),
            numberText(waterKg) + QStringLiteral(" kg"),
            numberText(bmi) + QStringLiteral(" ")};
}

QStringList bodyCheckHeaders()
{
    return {QStringLiteral("Datum"),    QStringLiteral("Gewicht"),  QStringLiteral("KCAL"),
            QStringLiteral("fettfreies Gewicht"), QStringLiteral("Fett %"), QStringLiteral("Fett kg"),
            QStringLiteral("Wasser %"), QStringLiteral("Wasser kg"), QStringLiteral("BMI")};
}

QList<BodyCheckRow> loadBodyCheck(const QSqlDatabase& db, const QString& uid, double heightCm)
{
    QList<BodyCheckRow> rows;
    bool ok = false;
    // A uid that is not an integer gives an empty list without querying.
    const qint64 user = uid.toLongLong(&ok);
    if (!ok) return rows;
    QSqlQuery q = db_query(db,
                           QStringLiteral("SELECT D.dayid, D.datum, D.kgewicht, D.fettanteil, D.wasseranteil, "
                                          "(SELECT MAX(E.Sum_Val) FROM DAY_SUM E WHERE E.dayid=D.dayid AND E.Nutr_No=?) "
                                          "FROM DAY_ALL D WHERE D.uid=? AND EXISTS (SELECT 1 FROM DAY_SUM S "
                                          "WHERE S.dayid=D.dayid) ORDER BY D.datum DESC, D.dayid DESC"),
                           {QStringLiteral("208"), user});
    while (q.next()) {
        BodyCheckRow r;
        r.dayId = q.value(0).toString();
        r.date = isoToDisplayDate(q.value(1).toString().trimmed());
        r.hasWeight = !q.value(2).isNull();
        r.hasFat = !q.value(3).isNull();
        r.hasWater = !q.value(4).isNull();
        r.weight = q.value(2).toDouble();
        r.fatPercent = q.value(3).toDouble();
        r.waterPercent = q.value(4).toDouble();
        r.kcal = q.value(5).toDouble();
        // fatKg stays unrounded for fatFree, so only the final values are rounded. For example, 80
        // kg at 22.5 % gives 18 kg fat and 62 kg fat-free.
        const double fatKg = r.fatPercent * r.weight / 100.0;
        r.fatKg = round2(fatKg);
        r.fatFree = round2(r.weight - fatKg);
        r.waterKg = round2(r.waterPercent * r.weight / 100.0);
        // The BMI gets the unrounded stored weight and fat share, and only its result is rounded.
        r.bmi = round2(TKalveraUser::calcBMIneu_(heightCm, r.weight, r.fatPercent));
        rows.append(r);
    }
    return rows;
}
