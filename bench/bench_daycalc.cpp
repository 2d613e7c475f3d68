// The day calculation on a database of realistic size: 150 nutrient definitions (70 active),
// 600 foods with a value for every nutrient. One day with 30 entries; 1,000 days with 20
// entries each recalculated at once.
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "day/Recalculation.h"
#include "db/DataRoutines.h"
#include "db/Scramble.h"
#include "food/Nutrients.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The first kActive of the kNutrients definitions are marked active, so the six fixed numbers,
// which come first, are all active.
constexpr int kNutrients = 150;
constexpr int kActive = 70;
constexpr int kFoods = 600;

// singleDay is in dd.MM.yyyy form for CalcLM, while the day itself is stored with the ISO date
// "2024-06-15". bulkUserA and bulkUserB hold the 1,000 days that are recalculated together.
struct BenchData {
    TestDatabase database;
    QString uid;
    QString singleDay = QStringLiteral("15.06.2024");
    QString bulkUserA, bulkUserB;

    BenchData()
    {
        QSqlDatabase db = database.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, NutrDesc_GER, Units, active, def_order) "
                                 "VALUES (?,?,?,?,?,?)"));
        // The fixed numbers go first, followed by numbers counting up from 300 until there are
        // 150. That takes 300 to 443, 144 numbers, and the contains check keeps any number from
        // appearing twice.
        const QStringList fixed{"203", "204", "205", "208", "255", "291"};
        QStringList numbers = fixed;
        for (int n = 300; numbers.size() < kNutrients; ++n)
            if (!numbers.contains(QString::number(n))) numbers << QString::number(n);
        for (int i = 0; i < numbers.size(); ++i) {
            q.addBindValue(numbers.at(i));
            q.addBindValue(QStringLiteral("Nutrient %1").arg(i));
            q.addBindValue(QStringLiteral("Nährstoff %1").arg(i));
            // Index 3 ("208") gets kcal; other indices divisible by 3 get mg and the rest get g.
            // For example, i=0 is mg, i=1 is g, i=3 is kcal and i=6 is mg.
            q.addBindValue(i == 3 ? QStringLiteral("kcal") : (i % 3 == 0 ? QStringLiteral("mg") : QStringLiteral("g")));
            q.addBindValue(i < kActive ? 1 : 0);
            q.addBindValue(i + 1);
            q.exec();
        }
        QRandomGenerator rng(42);
        QSqlQuery food(db), value(db);
        food.prepare(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, energ_kcal) VALUES (?,?,?)"));
        value.prepare(QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val) VALUES (?,?,?)"));
        for (int f = 0; f < kFoods; ++f) {
            // The food numbers are 10000 to 10599; every one already has five digits, so the
            // padding changes none of them.
            const QString no = QStringLiteral("%1").arg(10000 + f, 5, 10, QLatin1Char('0'));
            food.addBindValue(no);
            food.addBindValue(scramble(QStringLiteral("Lebensmittel %1").arg(f)));
            food.addBindValue(double(rng.bounded(900)));
            food.exec();
            // Every food gets a value for every nutrient, active or not: 600 × 150 = 90,000
            // NUT_DATA rows.
            for (const QString& n : numbers) {
                value.addBindValue(no);
                value.addBindValue(n);
                value.addBindValue(rng.bounded(100000) / 100.0);
                value.exec();
            }
        }
        db.commit();
        // The vocabulary is read after the commit, so it contains the 150 new definitions.
        // nutrients() later supplies the active numbers from it.
        setNutrientVocabulary(readNutrientVocabulary(db));

        uid = QString::number(database.addUser(QStringLiteral("Einzeltag")));
        // This day is inserted outside any transaction, so each of its 31 rows commits on its own.
        addDay(uid, QStringLiteral("2024-06-15"), 30, rng);
        bulkUserA = QString::number(database.addUser(QStringLiteral("Anna")));
        bulkUserB = QString::number(database.addUser(QStringLiteral("Ben")));
        // Even d goes to Anna and odd d to Ben, on the date start plus d/2. So d=0 and d=1 share
        // the first date and d=999 is Ben's day 499, giving 500 days per user.
        db.transaction();
        const QDate start(2021, 1, 1);
        for (int d = 0; d < 1000; ++d)
            addDay(d % 2 ? bulkUserB : bulkUserA, start.addDays(d / 2).toString(Qt::ISODate), 20, rng);
        db.commit();
    }

    // Inserts one DAY_ALL row and then the given number of entries pointing at its new id. The
    // food numbers are drawn from the created range 10000 to 10599 and the amounts from 1 to 399.
    void addDay(const QString& user, const QString& iso, int entries, QRandomGenerator& rng)
    {
        QSqlDatabase db = database.db();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (?, ?)"));
        q.addBindValue(user.toLongLong());
        q.addBindValue(iso);
        q.exec();
        const qint64 day = q.lastInsertId().toLongLong();
        QSqlQuery e(db);
        e.prepare(QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit) VALUES (?,?,?,?,?,?)"));
        for (int i = 0; i < entries; ++i) {
            e.addBindValue(day);
            e.addBindValue(user.toLongLong());
            e.addBindValue(QStringLiteral("%1").arg(10000 + int(rng.bounded(kFoods)), 5, 10, QLatin1Char('0')));
            e.addBindValue(double(rng.bounded(1, 400)));
            e.addBindValue(iso);
            // The hour wraps every 16 entries: i=15 gives "21:00:00" and i=16 gives "06:00:00"
            // again.
            e.addBindValue(QStringLiteral("%1:00:00").arg(6 + i % 16, 2, 10, QLatin1Char('0')));
            e.exec();
        }
    }
};

// Built on the first call and shared by all three benchmarks.
BenchData& data()
{
    static BenchData d;
    return d;
}

void BM_CalcOneDayWith30Entries(benchmark::State& state)
{
    BenchData& d = data();
    for (auto _ : state) {
        const CalcOutcome out = CalcLM(d.singleDay, d.uid);
        // The outcome must report all 30 entries of the day, not just success.
        if (!out.ok || out.entryCount != 30) state.SkipWithError("calculation failed");
    }
}
BENCHMARK(BM_CalcOneDayWith30Entries)->Unit(benchmark::kMillisecond);

// The reading and summing part of the calculation alone (no write).
void BM_SumOneDayWith30Entries(benchmark::State& state)
{
    BenchData& d = data();
    // The single-day user has exactly one day, so this yields that day's id.
    const QString dayId = db_getcount(d.database.db(), QStringLiteral("SELECT dayid FROM DAY_ALL WHERE uid=?"),
                                      {d.uid.toLongLong()});
    for (auto _ : state) {
        // This sums only the active nutrients and writes nothing, unlike CalcLM.
        const NutrientSums sums =
            computeNutrientSums(d.database.db(), SumSource::Day, dayId, nutrients().ActiveNutrients.numbers);
        benchmark::DoNotOptimize(sums.values.data());
    }
}
BENCHMARK(BM_SumOneDayWith30Entries)->Unit(benchmark::kMillisecond);

void BM_Recalculate1000DaysWith20Entries(benchmark::State& state)
{
    BenchData& d = data();
    // The day lists are gathered before the timed loop, so only the recalculation itself is
    // measured.
    QList<RecalcDay> days = daysToRecalculate(QString(), d.bulkUserA);
    days += daysToRecalculate(QString(), d.bulkUserB);
    if (days.size() != 1000) state.SkipWithError("expected 1000 days");
    for (auto _ : state) {
        const RecalcReport r = recalculateDays(days);
        // Every iteration recalculates all 1,000 days, and the report must count each of them.
        if (r.days != 1000) state.SkipWithError("recalculation failed");
    }
}
// Three iterations, since one pass covers 20,000 entries.
BENCHMARK(BM_Recalculate1000DaysWith20Entries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
