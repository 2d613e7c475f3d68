/*
 * Recalculates the stored nutrient sums of one plan and reads them back as a table. calculatePlan
 * sums the active nutrients over the plan's entries, then writes the sums and the plan's total
 * grams in one atomic database send. CalcEplan and the recalculation hook installed by
 * installPlanRecalculation are thin wrappers that use the main database and the active nutrient
 * list.
 */
#include "plans/PlanCalculation.h"

#include "day/DayCalculation.h"
#include "day/Recalculation.h"
#include "db/Database.h"
#include "db/Values.h"
#include "food/Nutrients.h"

PlanCalcOutcome calculatePlan(const QSqlDatabase& db, const QString& planId, const QStringList& activeNumbers)
{
    PlanCalcOutcome out;
    const qint64 plan = planId.trimmed().toLongLong();
    // Ids that do not parse to a positive number, such as "" or "abc" (both 0), return at once
    // with planFound not set.
    if (plan <= 0) return out;
    out.uid = db_getcount(db, QStringLiteral("SELECT uid FROM EP_ALL WHERE eplanindex=?"), {plan});
    // An empty uid means no EP_ALL row has this plan index.
    if (out.uid.isEmpty()) return out;
    out.planFound = true;
    out.planId = QString::number(plan);
    // Both errors thrown as DbError and a failed atomic send end up in ok and error; the caller
    // learns of a failure only through the outcome.
    try {
        const NutrientSums sums = computeNutrientSums(db, SumSource::Plan, out.planId, activeNumbers);
        out.entryCount = sums.entryCount;
        // With no entries the stored total is 0, whatever totalGrams holds.
        out.sumMenge = sums.entryCount > 0 ? sums.totalGrams : 0.0;
        QList<SqlStatement> statements = storedSumStatements(SumSource::Plan, out.planId, out.uid, sums);
        // The total grams go into the same atomic batch as the sums, so the stored sums and
        // sum_menge are written together or not at all.
        statements.append({QStringLiteral("UPDATE EP_ALL SET sum_menge=? WHERE eplanindex=?"), {out.sumMenge, plan}});
        QString error;
        if (!db_sendAtomic(db, statements, &error)) {
            out.ok = false;
            out.error = error;
        }
    } catch (const DbError& e) {
        out.ok = false;
        out.error = e.text();
    }
    return out;
}

PlanCalcOutcome CalcEplan(const QString& planId)
{
    return calculatePlan(mainDatabase(), planId, nutrients().ActiveNutrients.numbers);
}

bool planHasSums(const QString& planId)
{
    return db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM EP_SUM WHERE eplanindex=?"),
                       {planId.trimmed().toLongLong()})
               .toInt() > 0;
}

std::unique_ptr<DbTable> planNutrientValues(const QString& planId)
{
    const NutrientList& active = nutrients().ActiveNutrients;
    const QHash<QString, double> sums = loadStoredSums(mainDatabase(), SumSource::Plan, planId);
    auto t = std::make_unique<DbTable>();
    t->columns = {QStringLiteral("Nährstoff"), QStringLiteral("Menge"), QStringLiteral("Einheit")};
    for (int i = 0; i < active.size(); ++i)
        t->rows.append({active.names.at(i), round2(sums.value(active.numbers.at(i))), active.units.at(i)});
    return t;
}

void installPlanRecalculation()
{
    setPlanCalculator([](const RecalcPlan& plan, QString* error) {
        const PlanCalcOutcome out = CalcEplan(plan.planId);
        if (!out.ok && error) *error = out.error;
        // Checked after the error copy, so for a vanished plan the not-found text replaces any
        // other error; the result is true only when the plan was found and the write succeeded.
        if (!out.planFound && error) *error = QStringLiteral("Der Plan ist nicht mehr vorhanden.");
        return out.ok && out.planFound;
    });
}
