// Building the shipped database from the catalogue source, and searching all food names of
// the catalogue for a three-letter word through the data routines.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBuilder.h"
#include "db/Scramble.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
QString dataDir() { return QStringLiteral(KALVERA_SOURCE_DIR "/data"); }
QString sourceJar() { return QStringLiteral(KALVERA_SOURCE_DIR "/data/cache/usda_sr24.jar"); }

BuildOutcome buildInto(const QString& file)
{
    BuildRequest r;
    r.sourceFile = sourceJar();
    r.dataDir = dataDir();
    r.outFile = file;
    r.existing = BuildRequest::Existing::Overwrite;
    return buildShippedDatabase(r);
}

// The whole shipped database: schema, 7906 foods with their values and measures, reference data.
void BM_BuildShippedDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Daten.mdb"));
    for (auto _ : state) {
        const BuildOutcome o = buildInto(out);
        if (o.status != BuildOutcome::Built) {
            state.SkipWithError(qPrintable(o.message));
            return;
        }
        state.counters["foods"] = o.stats.foods;
        state.counters["values"] = double(o.stats.nutrientValues);
    }
}
BENCHMARK(BM_BuildShippedDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

// One database for the searches, built once.
QTemporaryDir* searchDir = nullptr;
bool openSearchDatabase(benchmark::State& state)
{
    if (mainDatabase().isOpen()) return true;
    searchDir = new QTemporaryDir;
    const QString out = searchDir->filePath(QStringLiteral("Daten.mdb"));
    const BuildOutcome o = buildInto(out);
    QString error;
    if (o.status != BuildOutcome::Built || !openMainDatabase(out, &error)) {
        state.SkipWithError(qPrintable(o.message + error));
        return false;
    }
    return true;
}

const char* kWords[] = {"egg", "raw", "ham"};

// The stored form of the search: the word scrambled without the marker, matched with LIKE
// against the scrambled names (db_getlist of the food numbers).
void BM_WordSearchScrambledLike(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString word = QString::fromLatin1(kWords[state.range(0)]);
    const QString sql = QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE Bezeichnung LIKE ?");
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList l = db_getlist(mainDatabase(), sql, QStringLiteral("NDB_NO"),
                                         {QStringLiteral("%%1%").arg(scrambleBare(word))});
        hits = l.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_WordSearchScrambledLike)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The whole list query of the food page (names and six summary values, joined with FOOD_DES,
// distinct, ordered by name) with the scrambled LIKE, through db_getTable.
void BM_WordSearchFoodListScrambled(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString word = QString::fromLatin1(kWords[state.range(0)]);
    const QString sql = QStringLiteral(
        "SELECT DISTINCT A.Bezeichnung,A.Protein,A.Carbohydrt,A.Lipid_Tot,A.Energ_Kcal,A.Water,A.Fiber_TD,"
        "A.Bezeichnung_ENG,A.NDB_NO FROM ABBREV A, FOOD_DES F WHERE A.NDB_NO=F.NDB_NO AND A.Bezeichnung LIKE ? "
        "ORDER BY A.Bezeichnung");
    int rows = 0;
    for (auto _ : state) {
        const std::unique_ptr<DbTable> t = db_getTable(mainDatabase(), sql, {QStringLiteral("%%1%").arg(scrambleBare(word))});
        rows = t->rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["hits"] = rows;
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_WordSearchFoodListScrambled)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The case-insensitive form (umlauts included): kv_fold unscrambles and folds every name.
void BM_WordSearchFolded(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString word = QString::fromLatin1(kWords[state.range(0)]);
    const QString sql = QStringLiteral("SELECT NDB_NO FROM ABBREV A WHERE kv_fold(A.Bezeichnung) LIKE ?");
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList l = db_getlist(mainDatabase(), sql, QStringLiteral("NDB_NO"), {QStringLiteral("%%1%").arg(word)});
        hits = l.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_WordSearchFolded)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!QFileInfo(sourceJar()).isFile()) {
        std::fprintf(stderr, "data/cache/usda_sr24.jar fehlt (tools/setup.sh lädt es herunter)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeMainDatabase();
    delete searchDir;
    return 0;
}
