// Word search over the whole catalogue: the query and the fill of the result list together.
// Runs on a copy of the shipped database when the build made one, otherwise on a generated
// catalogue of the same size (8,000 foods with scrambled names).
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "food/FoodSearch.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Generated names: a few words from a German food vocabulary, so that words hit a share of
// the catalogue the way they do in the real one.
void generateCatalogue(const TestDatabase& db)
{
    const QStringList first = {"Käse", "Brot", "Apfel", "Hähnchen", "Rind", "Milch", "Joghurt", "Nudeln",
                               "Reis", "Kartoffel", "Tomate", "Öl", "Fisch", "Lachs", "Müsli", "Saft"};
    const QStringList second = {"roh", "gekocht", "gebraten", "getrocknet", "fettarm", "gesalzen", "Konserve",
                                "tiefgefroren", "mit Schale", "ohne Haut", "geräuchert", "püriert"};
    db.exec("BEGIN");
    for (int i = 0; i < 8000; ++i) {
        const QString no = QStringLiteral("%1").arg(10000 + i, 5, 10, QLatin1Char('0'));
        const QString name = first[i % first.size()] + QStringLiteral(", ") + second[(i / 7) % second.size()] +
                             QStringLiteral(", Sorte ") + QString::number(i);
        db.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, protein, carbohydrt, lipid_tot, energ_kcal, "
                "water, fiber_td) VALUES (?,?,?,?,?,?,?,?,?)",
                {no, scramble(name), scramble(QStringLiteral("Food ") + QString::number(i)), i % 30, i % 70, i % 20,
                 i % 500, i % 90, (i % 5) ? QVariant(i % 9) : QVariant()});
        db.exec("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd) VALUES (?, '0100')", {no});
    }
    db.exec("COMMIT");
    refreshSearchKeys(db.db());
}

void runSearch(benchmark::State& state, const QString& word)
{
    TListviewDB list;
    list.setCheckboxes(true);
    QLabel found;
    int rows = 0;
    for (auto _ : state) {
        const FoodSearchResult r = searchFoodsByWord(word, true);
        if (r.table)
            db_putinFoodLV(*r.table, &list, kFoodValueColumns, 1, true, QStringLiteral("NDB_NO"), &found, false);
        rows = list.count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// The words depend on the catalogue's language (the shipped names come from an English source).
QString g_fewHits = QStringLiteral("käse");
QString g_manyHits = QStringLiteral("roh");
// About 1,000 hits in the shipped German names (959 foods hold "ung").
QString g_thousandHits = QStringLiteral("ung");

void BM_SearchCheese(benchmark::State& state) { runSearch(state, g_fewHits); }
void BM_SearchRaw(benchmark::State& state) { runSearch(state, g_manyHits); }
void BM_SearchNoHits(benchmark::State& state) { runSearch(state, QStringLiteral("xyzq")); }
BENCHMARK(BM_SearchCheese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoHits)->Unit(benchmark::kMillisecond);
void BM_SearchAbout1000Hits(benchmark::State& state) { runSearch(state, g_thousandHits); }
BENCHMARK(BM_SearchAbout1000Hits)->Unit(benchmark::kMillisecond);

// The query alone, to tell its share from the list fill.
void BM_QueryOnly(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        const FoodSearchResult r = searchFoodsByWord(g_manyHits, true);
        rows = r.table ? r.table->rowCount() : 0;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_QueryOnly)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<TestDatabase> generated;
    QTemporaryDir dir;
    const QString shipped = shippedDatabasePath();
    const QString copy = dir.filePath(QStringLiteral("Daten.mdb"));
    if (QFile::exists(shipped) && QFile::copy(shipped, copy) && openMainDatabase(copy)) {
        // German names when the database has them, else the English ones in both columns.
        if (db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE Bezeichnung<>Bezeichnung_ENG"))
                .toInt() == 0) {
            g_fewHits = QStringLiteral("cheese");
            g_manyHits = QStringLiteral("raw");
            g_thousandHits = QStringLiteral("raw");
        }
        std::fprintf(stderr, "catalogue: shipped database, %s foods\n",
                     qPrintable(db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM ABBREV"))));
    } else {
        generated = std::make_unique<TestDatabase>();
        generateCatalogue(*generated);
        g_thousandHits = QStringLiteral("roh");
        std::fprintf(stderr, "catalogue: generated, 8000 foods\n");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!generated) closeMainDatabase();
    return 0;
}
