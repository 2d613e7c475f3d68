// The balance history chart of the page "Verbrauch" for a user with three years of days
// (1,096 balance rows) beside another user's rows: reading the rows, filling the three
// series through the chart filler in the shown page "Diagramm", as bars and as lines; once
// without and once with the painting that follows. Target: under 50 ms.
#include "TestSupport.h"

#include "energy/ui/BalancePages.h"
#include "users/KalveraUser.h"

#include <QApplication>
#include <QChart>
#include <QDate>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct BenchData {
    TestDatabase database;
    QString uid;
    int rows = 0;

    BenchData()
    {
        uid = QString::number(database.addUser(QStringLiteral("Drei Jahre")));
        const QString other = QString::number(database.addUser(QStringLiteral("Andere")));
        QSqlDatabase db = database.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO VerbrauchDif (uid, Datum, Grundumsatz, Verbrauch, Gesamtverbrauch, Einnahme, "
                                 "Differenz) VALUES (?,?,?,?,?,?,?)"));
        QRandomGenerator rng(7);
        const QDate start(2021, 1, 1);
        for (const QString& user : {uid, other}) {
            for (QDate d = start; d < start.addYears(3).addDays(1); d = d.addDays(1)) {
                const double extra = rng.bounded(900);
                const double intake = 1400 + rng.bounded(1600);
                q.addBindValue(user.toLongLong());
                q.addBindValue(d.toString(Qt::ISODate));
                q.addBindValue(1920.0);
                q.addBindValue(extra);
                q.addBindValue(1920.0 + extra);
                q.addBindValue(intake);
                q.addBindValue(intake - 1920.0 - extra);
                q.exec();
                if (user == uid) ++rows;
            }
        }
        db.commit();
        if (!switchCurrentUser(uid)) qFatal("user missing");
    }
};

BenchData& data()
{
    static BenchData d;
    return d;
}

// The page "Diagramm" shown with the chart of the user's balances, as bars or as lines.
struct ShownPage {
    BalanceChartPage page;
    explicit ShownPage(bool bars)
    {
        data();  // the database and its current user first
        page.resize(1000, 600);
        (bars ? page.Balken : page.Linie)->setChecked(true);
        page.show();
        QCoreApplication::processEvents();
    }
};

// zeigegraph: reading the rows and filling the three series, with the relayout the chart does
// at once; its painting afterwards is left out of the time.
void fill(benchmark::State& state, bool bars)
{
    ShownPage shown(bars);
    for (auto _ : state) {
        shown.page.zeigegraph();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = data().rows;
}

// The same up to the chart on the screen: filled, laid out and painted.
void fillAndPaint(benchmark::State& state, bool bars)
{
    ShownPage shown(bars);
    for (auto _ : state) {
        shown.page.zeigegraph();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = data().rows;
}

void BM_FillBalanceChartBars(benchmark::State& state) { fill(state, true); }
BENCHMARK(BM_FillBalanceChartBars)->Unit(benchmark::kMillisecond);
void BM_FillBalanceChartLines(benchmark::State& state) { fill(state, false); }
BENCHMARK(BM_FillBalanceChartLines)->Unit(benchmark::kMillisecond);
void BM_FillAndPaintBalanceChartBars(benchmark::State& state) { fillAndPaint(state, true); }
BENCHMARK(BM_FillAndPaintBalanceChartBars)->Unit(benchmark::kMillisecond);
void BM_FillAndPaintBalanceChartLines(benchmark::State& state) { fillAndPaint(state, false); }
BENCHMARK(BM_FillAndPaintBalanceChartLines)->Unit(benchmark::kMillisecond);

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
