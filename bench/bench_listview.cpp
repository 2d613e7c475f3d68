// Filling a food list with the whole catalogue (about 8,000 foods, 7 visible columns).
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kCatalogueQuery = QStringLiteral(
    "SELECT A.Bezeichnung, A.protein, A.carbohydrt, A.lipid_tot, A.energ_kcal, A.water, A.fiber_td, A.NDB_NO, "
    "A.Bezeichnung_ENG FROM ABBREV A");

// Food names of varied words, so that sorting meets realistic text.
QString foodName(QRandomGenerator& rng)
{
    static const char* words[] = {"Äpfel", "Birne", "Brot", "Käse", "Milch", "Joghurt", "Rind", "Huhn", "Öl",
                                  "Nudeln", "Reis", "Bohnen", "Erbsen", "Karotte", "Zwiebel", "Tomate", "Gurke",
                                  "Schokolade", "Keks", "Saft", "Lachs", "Forelle", "Ei", "Butter", "Quark"};
    static const char* forms[] = {"roh", "gekocht", "gebraten", "getrocknet", "tiefgefroren", "konserviert", "püriert"};
    const int n = int(std::size(words)), m = int(std::size(forms));
    return QString::fromUtf8(words[rng.bounded(n)]) + QStringLiteral(", ") + QString::fromUtf8(words[rng.bounded(n)]) +
           QStringLiteral(", ") + QString::fromUtf8(forms[rng.bounded(m)]) + QStringLiteral(" %1").arg(rng.bounded(1000));
}

void addCatalogue(const TestDatabase& db, int foods)
{
    QRandomGenerator rng(4711);
    QSqlDatabase c = db.db();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, protein, carbohydrt, lipid_tot, "
                             "energ_kcal, water, fiber_td) VALUES (?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < foods; ++i) {
        q.addBindValue(QStringLiteral("%1").arg(1001 + i, 5, 10, QLatin1Char('0')));
        q.addBindValue(scramble(foodName(rng)));
        q.addBindValue(i % 5 == 0 ? QString() : scramble(QStringLiteral("Food %1").arg(i)));
        for (int k = 0; k < 5; ++k) q.addBindValue(rng.bounded(10000) / 100.0);
        q.addBindValue(i % 7 == 0 ? QVariant() : QVariant(rng.bounded(500) / 100.0));
        q.exec();
    }
    c.commit();
}

void fill(benchmark::State& state, const DbTable& table)
{
    TListviewDB view;
    QLabel found;
    view.resize(900, 600);
    view.show();
    for (auto _ : state) {
        db_putinFoodLV(table, &view, 6, 1, true, QStringLiteral("NDB_NO"), &found);
        benchmark::DoNotOptimize(view.count());
    }
    state.counters["rows"] = view.count();
}

// The fill alone, from a generated catalogue of 8,000 foods.
void BM_FoodList_Generated(benchmark::State& state)
{
    TestDatabase db;
    addCatalogue(db, int(state.range(0)));
    const auto table = db_getTable(db.db(), kCatalogueQuery);
    fill(state, *table);
}
BENCHMARK(BM_FoodList_Generated)->Arg(8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Query and fill, as the search page does it.
void BM_FoodList_QueryAndFill(benchmark::State& state)
{
    TestDatabase db;
    addCatalogue(db, 8000);
    TListviewDB view;
    QLabel found;
    view.resize(900, 600);
    view.show();
    for (auto _ : state) {
        db_putinFoodLV(*db_getTable(db.db(), kCatalogueQuery), &view, 6, 1, true, QStringLiteral("NDB_NO"), &found);
        benchmark::DoNotOptimize(view.count());
    }
    state.counters["rows"] = view.count();
}
BENCHMARK(BM_FoodList_QueryAndFill)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The fill from the shipped catalogue (a copy of it), when the build has made it;
// KALVERA_BENCH_DATABASE may name another built database file.
void BM_FoodList_Shipped(benchmark::State& state)
{
    const QString source = qEnvironmentVariableIsEmpty("KALVERA_BENCH_DATABASE")
                               ? shippedDatabasePath()
                               : qEnvironmentVariable("KALVERA_BENCH_DATABASE");
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Daten.mdb"));
    if (!QFile::exists(source) || !QFile::copy(source, copy)) {
        state.SkipWithError("shipped database not built");
        return;
    }
    const QString name = QStringLiteral("bench_shipped");
    std::unique_ptr<DbTable> table;
    {
        QString error;
        if (!openDatabaseConnection(copy, name, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        table = db_getTable(QSqlDatabase::database(name), kCatalogueQuery);
    }
    closeDatabaseConnection(name);
    fill(state, *table);
}
BENCHMARK(BM_FoodList_Shipped)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
