#pragma once
// The plan calculation: the day calculation applied to a plan. The sums of the active
// nutrients over the plan's entries (EP_LM) replace the plan's stored sums (EP_SUM) as a
// whole, and the plan head (EP_ALL) gets the unsummed total of the grams. The sums belong to
// the plan's owner, whoever runs the calculation. The figures the control display shows are
// those of the day display (sumDisplay with SumSource::Plan).
#include "db/DataRoutines.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

struct PlanCalcOutcome {
    bool planFound = false;  // false: no EP_ALL row of that number; nothing was written
    bool ok = true;          // false: the write failed and was rolled back (error says why)
    QString error;
    QString planId;
    QString uid;             // the plan's owner
    int entryCount = 0;
    double sumMenge = 0;     // total grams as summed (not rounded)
};

// Calculates and stores the plan's sums with the given nutrients: every nutrient gets an
// EP_SUM row (zero sums included) when the plan has entries, none when it has no entries;
// EP_ALL.sum_menge is set. All or nothing.
PlanCalcOutcome calculatePlan(const QSqlDatabase& db, const QString& planId, const QStringList& activeNumbers);
// The same on the main connection with the active nutrients of the program's vocabulary.
PlanCalcOutcome CalcEplan(const QString& planId);

// True when the plan has stored sums.
bool planHasSums(const QString& planId);

// The plan's stored sums for the plan information: columns Nährstoff, Menge, Einheit of the
// active nutrients in def_order (0 where a sum is missing).
std::unique_ptr<DbTable> planNutrientValues(const QString& planId);

// Lets the bulk recalculation (recalculation dialog) calculate plans with CalcEplan.
void installPlanRecalculation();
