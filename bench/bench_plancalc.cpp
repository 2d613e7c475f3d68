// The plan calculation on a database of realistic size: 150 nutrient definitions (70 active),
// 600 foods with a value for every nutrient, and a plan of 30 entries calculated as the plan
// page does it (sums read, all EP_SUM rows and the plan's total weight written at once).
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "db/DataRoutines.h"
#include "db/Scramble.h"
#include "food/Nutrients.h"
#include "plans/PlanCalculation.h"
#include "plans/Plans.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int kNutrients = 150;
constexpr int kActive = 70;
constexpr int kFoods = 600;

struct BenchData {
    TestDatabase database;
    QString planId;

    BenchData()
    {
        QSqlDatabase db = database.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, NutrDesc_GER, Units, active, def_order) "
                                 "VALUES (?,?,?,?,?,?)"));
        QStringList numbers{"203", "204", "205", "208", "255", "291"};
        for (int n = 300; numbers.size() < kNutrients; ++n)
            if (!numbers.contains(QString::number(n))) numbers << QString::number(n);
        for (int i = 0; i < numbers.size(); ++i) {
            q.addBindValue(numbers.at(i));
            q.addBindValue(QStringLiteral("Nutrient %1").arg(i));
            q.addBindValue(QStringLiteral("Nährstoff %1").arg(i));
            q.addBindValue(i == 3 ? QStringLiteral("kcal") : QStringLiteral("g"));
            q.addBindValue(i < kActive ? 1 : 0);
            q.addBindValue(i + 1);
            q.exec();
        }
        QRandomGenerator rng(7);
        QSqlQuery food(db), value(db);
        food.prepare(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, energ_kcal) VALUES (?,?,?)"));
        value.prepare(QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val) VALUES (?,?,?)"));
        for (int f = 0; f < kFoods; ++f) {
            const QString no = QStringLiteral("%1").arg(10000 + f, 5, 10, QLatin1Char('0'));
            food.addBindValue(no);
            food.addBindValue(scramble(QStringLiteral("Lebensmittel %1").arg(f)));
            food.addBindValue(double(rng.bounded(900)));
            food.exec();
            for (const QString& n : numbers) {
                value.addBindValue(no);
                value.addBindValue(n);
                value.addBindValue(rng.bounded(100000) / 100.0);
                value.exec();
            }
        }
        db.commit();
        setNutrientVocabulary(readNutrientVocabulary(db));

        const QString uid = QString::number(database.addUser(QStringLiteral("Planerin")));
        // Other plans of the user around it.
        for (int p = 0; p < 200; ++p) addPlan(uid, QStringLiteral("Plan %1").arg(p), 20, rng);
        planId = addPlan(uid, QStringLiteral("Woche"), 30, rng);
    }

    QString addPlan(const QString& uid, const QString& name, int entries, QRandomGenerator& rng)
    {
        const PlanSaveResult r = createPlan(uid, {name, {}, QStringLiteral("Tagesplan"), {}});
        QList<PlanEntryInput> foods;
        for (int i = 0; i < entries; ++i)
            foods.append({QStringLiteral("%1").arg(10000 + int(rng.bounded(kFoods)), 5, 10, QLatin1Char('0')),
                          QString::number(rng.bounded(1, 400))});
        addPlanEntries(r.planId, foods, QStringLiteral("%1:00").arg(6 + int(rng.bounded(16))));
        CalcEplan(r.planId);
        return r.planId;
    }
};

BenchData& data()
{
    static BenchData d;
    return d;
}

void BM_CalcPlanWith30Entries(benchmark::State& state)
{
    BenchData& d = data();
    for (auto _ : state) {
        const PlanCalcOutcome out = CalcEplan(d.planId);
        if (!out.ok || out.entryCount != 30) {
            const std::string why = "calculation failed: " + out.error.toStdString() + " entries " +
                                    std::to_string(out.entryCount);
            state.SkipWithError(why.c_str());
            break;
        }
    }
}
BENCHMARK(BM_CalcPlanWith30Entries)->Unit(benchmark::kMillisecond);

// The reading and summing part alone (no write).
void BM_SumPlanWith30Entries(benchmark::State& state)
{
    BenchData& d = data();
    for (auto _ : state) {
        const NutrientSums sums =
            computeNutrientSums(d.database.db(), SumSource::Plan, d.planId, nutrients().ActiveNutrients.numbers);
        benchmark::DoNotOptimize(sums.values.data());
    }
}
BENCHMARK(BM_SumPlanWith30Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
