// The day summaries of a user with three years of protocol: 1,100 days with a stored sum of
// each of 70 active nutrients (77,000 DAY_SUM rows), beside a second user of the same size.
// Measured: the overview read from the database, the sub-page "Übersicht" filled (query,
// model, column widths) and drawn once, the same rows put into a list view of items for
// comparison, and the averages of the whole period.
#include "TestSupport.h"

#include "day/DayOverviewModel.h"
#include "day/DaySummaries.h"
#include "day/ui/DayOverviewPage.h"
#include "db/DataRoutines.h"
#include "food/Nutrients.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

constexpr int kNutrients = 150;
constexpr int kActive = 70;
constexpr int kDays = 1100;
const QDate kFirstDay(2021, 1, 1);

struct BenchData {
    TestDatabase database;
    QString uid;

    BenchData()
    {
        QSqlDatabase db = database.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, NutrDesc_GER, Units, active, def_order, "
                                 "NUT_CAT_ID) VALUES (?,?,?,?,?,?,?)"));
        QStringList numbers{"203", "204", "205", "208", "255", "291"};
        for (int n = 300; numbers.size() < kNutrients; ++n)
            if (!numbers.contains(QString::number(n))) numbers << QString::number(n);
        for (int i = 0; i < numbers.size(); ++i) {
            q.addBindValue(numbers.at(i));
            q.addBindValue(QStringLiteral("Nutrient %1").arg(i));
            q.addBindValue(QStringLiteral("Nährstoff %1").arg(i));
            q.addBindValue(i == 3 ? QStringLiteral("kcal") : QStringLiteral("mg"));
            q.addBindValue(i < kActive ? 1 : 0);
            q.addBindValue(i + 1);
            q.addBindValue(1 + i % 6);
            q.exec();
        }
        QRandomGenerator rng(11);
        QSqlQuery day(db), sum(db);
        day.prepare(QStringLiteral("INSERT INTO DAY_ALL (uid, datum, kgewicht) VALUES (?,?,?)"));
        sum.prepare(QStringLiteral("INSERT INTO DAY_SUM (dayid, uid, Nutr_No, Sum_Val) VALUES (?,?,?,?)"));
        for (const QString& name : {QStringLiteral("Anna"), QStringLiteral("Ben")}) {
            const int user = database.addUser(name);
            if (uid.isEmpty()) uid = QString::number(user);
            for (int d = 0; d < kDays; ++d) {
                day.addBindValue(user);
                day.addBindValue(kFirstDay.addDays(d).toString(Qt::ISODate));
                day.addBindValue(70 + rng.bounded(100) / 10.0);
                day.exec();
                const qint64 dayId = day.lastInsertId().toLongLong();
                for (int n = 0; n < kActive; ++n) {
                    sum.addBindValue(dayId);
                    sum.addBindValue(user);
                    sum.addBindValue(numbers.at(n));
                    sum.addBindValue(rng.bounded(500000) / 100.0);
                    sum.exec();
                }
            }
        }
        db.commit();
        db_sendcommand(db, QStringLiteral("ANALYZE"));
        loadNutrientVocabulary(db);
    }
};

BenchData& data()
{
    static BenchData d;
    return d;
}

void BM_Overview_Read(benchmark::State& state)
{
    BenchData& d = data();
    for (auto _ : state) {
        const DayOverview o = loadDayOverview(d.database.db(), d.uid, nutrients().ActiveNutrients);
        benchmark::DoNotOptimize(o.values.data());
    }
    state.counters["rows"] = kDays;
    state.counters["columns"] = nutrients().ActiveNutrients.size() + 1;
}
BENCHMARK(BM_Overview_Read)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What opening the sub-page costs: query, model, column widths, and the list drawn once.
void BM_Overview_PageFilledAndDrawn(benchmark::State& state)
{
    BenchData& d = data();
    DayOverviewPage page;
    page.userId = [&d] { return d.uid; };
    page.resize(1000, 560);
    page.show();
    for (auto _ : state) {
        page.loadTagesProtokolle();
        benchmark::DoNotOptimize(page.lv->grab());
    }
    state.counters["rows"] = page.model()->rowCount();
}
BENCHMARK(BM_Overview_PageFilledAndDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same rows as items of a list view, as the other lists are filled: the comparison that
// made the overview a model.
void BM_Overview_ListViewItems(benchmark::State& state)
{
    BenchData& d = data();
    const DayOverview o = loadDayOverview(d.database.db(), d.uid, nutrients().ActiveNutrients);
    TOstListview view;
    view.setHeaderLabels(o.headers());
    view.resize(1000, 560);
    view.show();
    for (auto _ : state) {
        view.clear();
        for (int r = 0; r < o.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < o.columnCount(); ++c) cells << o.cellText(r, c);
            view.addRow(o.cellText(r, 0), cells);
        }
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["rows"] = view.count();
}
BENCHMARK(BM_Overview_ListViewItems)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Averages_ThreeYears(benchmark::State& state)
{
    BenchData& d = data();
    const QDate last = kFirstDay.addDays(kDays - 1);
    for (auto _ : state) {
        const DayAverages a = computeDayAverages(d.database.db(), d.uid, kFirstDay, last, nutrients().ActiveNutrients);
        benchmark::DoNotOptimize(a.rows.data());
    }
    state.counters["days"] = kDays;
}
BENCHMARK(BM_Averages_ThreeYears)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
