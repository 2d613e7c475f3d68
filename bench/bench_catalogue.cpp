// Building the shipped database from the catalogue source, and searching all food names of
// the catalogue for a three-letter word: the stored search key against a plain LIKE over an
// unscrambled copy of the names and against the former folding function per row.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBuilder.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "food/FoodSearch.h"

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
    r.allowMissingNames = true;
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

void makePlainCopy();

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
    makePlainCopy();
    return true;
}

// Three-letter words of the catalogue's German names (the English ones while the shipped
// database is built without German names), with few to many hits.
const char* kGermanWords[] = {"mit", "roh", "käs"};
const char* kEnglishWords[] = {"egg", "raw", "ham"};
bool g_german = true;
QString word(benchmark::State& state)
{
    return QString::fromUtf8((g_german ? kGermanWords : kEnglishWords)[state.range(0)]);
}

// The reference: a plain LIKE over an unscrambled copy of the German names in the same
// database, with an index of the same shape as the one of the search keys.
void makePlainCopy()
{
    const QSqlDatabase db = mainDatabase();
    db_query(db, QStringLiteral("CREATE TABLE IF NOT EXISTS plain_names (NDB_NO TEXT, name TEXT)"));
    db_query(db, QStringLiteral("DELETE FROM plain_names"));
    db_query(db, QStringLiteral("INSERT INTO plain_names SELECT NDB_NO, unscramble(Bezeichnung) FROM ABBREV"));
    db_query(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_plain_names ON plain_names (name, NDB_NO)"));
    db_query(db, QStringLiteral("ANALYZE"));
    g_german = db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE Bezeichnung<>Bezeichnung_ENG")).toInt() > 0;
}

void BM_WordSearchPlainCopy(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString w = word(state);
    const QString sql = QStringLiteral("SELECT NDB_NO FROM plain_names WHERE name LIKE ?");
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList l = db_getlist(mainDatabase(), sql, QStringLiteral("NDB_NO"), {QStringLiteral("%%1%").arg(w)});
        hits = l.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetLabel(w.toStdString());
}
BENCHMARK(BM_WordSearchPlainCopy)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The stored search key: folded, scrambled, matched with a plain LIKE (no function per row).
void BM_WordSearchKey(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString w = word(state);
    const QString sql = QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE Suchname LIKE ?");
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList l = db_getlist(mainDatabase(), sql, QStringLiteral("NDB_NO"),
                                         {QStringLiteral("%%1%").arg(searchKeyWord(w))});
        hits = l.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetLabel(w.toStdString());
}
BENCHMARK(BM_WordSearchKey)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The former form: kv_fold unscrambles and folds every name of the catalogue.
void BM_WordSearchFolded(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString w = word(state);
    const QString sql = QStringLiteral("SELECT NDB_NO FROM ABBREV A WHERE kv_fold(A.Bezeichnung) LIKE ?");
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList l = db_getlist(mainDatabase(), sql, QStringLiteral("NDB_NO"), {QStringLiteral("%%1%").arg(w)});
        hits = l.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetLabel(w.toStdString());
}
BENCHMARK(BM_WordSearchFolded)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The whole search of the food page: the list query (names, six summary values, joined with
// FOOD_DES, distinct) on the key and the order of the hits.
void BM_SearchFoodsByWord(benchmark::State& state)
{
    if (!openSearchDatabase(state)) return;
    const QString w = word(state);
    int rows = 0;
    for (auto _ : state) {
        const FoodSearchResult r = searchFoodsByWord(w, true);
        rows = r.table ? r.table->rowCount() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["hits"] = rows;
    state.SetLabel(w.toStdString());
}
BENCHMARK(BM_SearchFoodsByWord)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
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
