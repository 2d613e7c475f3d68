// The balance history chart of the page "Verbrauch" for a user with three years of days
// (1,096 balance rows) beside another user's rows: reading the rows and filling the three
// series through the chart filler, as bars and as lines, in a chart view of the page's size.
// Target: under 50 ms.
#include "TestSupport.h"

#include "energy/ui/BalancePages.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QImage>
#include <QPainter>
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
    }
};

BenchData& data()
{
    static BenchData d;
    return d;
}

void fill(benchmark::State& state, bool bars)
{
    BenchData& d = data();
    QChartView view(makeBalanceChart());
    view.resize(1000, 560);
    for (auto _ : state) {
        fillBalanceChart(view.chart(), d.uid, bars);
        QCoreApplication::processEvents();  // the chart's own updates after the fill
    }
    state.counters["rows"] = d.rows;
}

void BM_FillBalanceChartBars(benchmark::State& state) { fill(state, true); }
BENCHMARK(BM_FillBalanceChartBars)->Unit(benchmark::kMillisecond);

void BM_FillBalanceChartLines(benchmark::State& state) { fill(state, false); }
BENCHMARK(BM_FillBalanceChartLines)->Unit(benchmark::kMillisecond);

// For comparison: filling and drawing the chart once into a picture of the page's size.
void BM_FillAndDrawBalanceChartBars(benchmark::State& state)
{
    BenchData& d = data();
    QChartView view(makeBalanceChart());
    view.resize(1000, 560);
    QImage image(1000, 560, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        fillBalanceChart(view.chart(), d.uid, true);
        QPainter p(&image);
        view.render(&p);
    }
}
BENCHMARK(BM_FillAndDrawBalanceChartBars)->Unit(benchmark::kMillisecond);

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
