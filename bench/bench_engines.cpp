// The day calculation and the word search on SQLite and on PostgreSQL in the same run, each
// on the shipped catalogue (8,000 foods): a day of 30 entries calculated and stored, and the
// search query of one word with its result rows. PostgreSQL comes from the test set-up:
//   tools/pgtest.sh run build/bench/bench_engines
// (or KALVERA_TEST_PG_URL and PGPASSFILE of a server of your own). Both engines run without
// waiting for the disk (SQLite with synchronous=OFF, the test cluster with fsync off), so the
// figures compare the engines' work, not the disks.
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "food/FoodSearch.h"
#include "food/Nutrients.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kDay = QStringLiteral("15.06.2024");

struct Engine {
    std::unique_ptr<ShippedDatabase> database;
    QString uid;
    QString word;
    QString problem;  // why this engine cannot run
};

Engine g_engines[2];

// Ends both databases while the application object still exists.
void releaseEngines()
{
    for (Engine& e : g_engines) e.database.reset();
}

// The SQLite file without waits for the disk, like the test cluster.
void withoutDiskWaits(bool postgres)
{
    if (!postgres) db_query(mainDatabase(), QStringLiteral("PRAGMA synchronous=OFF"));
}

Engine& engine(bool postgres)
{
    Engine& e = g_engines[postgres ? 1 : 0];
    if (e.database || !e.problem.isEmpty()) {
        if (e.database) {
            e.database->reopen();
            withoutDiskWaits(postgres);
        }
        setNutrientVocabulary(readNutrientVocabulary(mainDatabase()));
        return e;
    }
    if (postgres && qEnvironmentVariableIsEmpty("KALVERA_TEST_PG_URL") && qEnvironmentVariableIsEmpty("KALVERA_TEST_PG_STATE")) {
        e.problem = QStringLiteral("kein PostgreSQL-Server: tools/pgtest.sh run build/bench/bench_engines");
        return e;
    }
    e.database = std::make_unique<ShippedDatabase>(postgres);
    if (!e.database->available()) {
        e.problem = e.database->reason();
        e.database.reset();
        return e;
    }
    withoutDiskWaits(postgres);
    const QSqlDatabase db = mainDatabase();
    setNutrientVocabulary(readNutrientVocabulary(db));
    db_query(db, QStringLiteral("INSERT INTO US_ALL (uname) VALUES ('Messung')"));
    e.uid = db_getcount(db, QStringLiteral("SELECT pindex FROM US_ALL WHERE uname='Messung'"));
    const QStringList foods = db_getlist(db, QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid=0 ORDER BY NDB_NO"),
                                         QStringLiteral("NDB_NO"));
    for (int i = 0; i < 30; ++i) {
        const EntryResult r = addDayEntry(e.uid, kDay, foods.at(i * foods.size() / 30), QString::number(10 * (i + 1)),
                                          QStringLiteral("%1:00").arg(6 + i % 16));
        if (!r.ok) e.problem = r.error;
    }
    // The catalogue's names come from an English source until they are translated.
    e.word = db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE kv_fold(Bezeichnung) LIKE '%cheese%'"))
                         .toInt() > 0
                 ? QStringLiteral("cheese")
                 : QStringLiteral("käse");
    return e;
}

void BM_DayCalculation(benchmark::State& state)
{
    Engine& e = engine(state.range(0) == 1);
    if (!e.problem.isEmpty()) return state.SkipWithError(qPrintable(e.problem));
    for (auto _ : state) {
        const CalcOutcome out = CalcLM(kDay, e.uid);
        if (!out.ok || out.entryCount != 30) state.SkipWithError(qPrintable(QStringLiteral("Berechnung: ") + out.error));
    }
}

void BM_WordSearch(benchmark::State& state)
{
    Engine& e = engine(state.range(0) == 1);
    if (!e.problem.isEmpty()) return state.SkipWithError(qPrintable(e.problem));
    int rows = 0;
    for (auto _ : state) {
        const FoodSearchResult r = searchFoodsByWord(e.word, true);
        rows = r.table ? r.table->rowCount() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_DayCalculation)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordSearch)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseEngines();
    return 0;
}
