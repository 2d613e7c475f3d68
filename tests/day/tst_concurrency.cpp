// Two workstations writing to the same user's days and plans at the same time: two processes
// of the program logic (this test program started again as a worker) add entries to the same
// three days and the same plan, calculate them, store the day heads, create own foods, clone
// the plan, create plans of the same name and copy the plan into one day, all at once, on one
// database (the SQLite file, or PostgreSQL in the "_pg" run). Afterwards nothing may be lost
// or doubled and every stored sum must be the sum of the day's or plan's entries.
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "food/OwnFoods.h"
#include "plans/PlanCalculation.h"
#include "plans/Plans.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstdio>

namespace {

constexpr int kRounds = 60;
const QStringList kDates{QStringLiteral("01.03.2024"), QStringLiteral("02.03.2024"), QStringLiteral("03.03.2024")};
const QStringList kFoods{QStringLiteral("01001"), QStringLiteral("01123"), QStringLiteral("09003")};

// What worker w writes in round i.
QString dateOf(int i) { return kDates.at(i % kDates.size()); }
QString foodOf(int w, int i) { return kFoods.at((i + w) % kFoods.size()); }
double gramsOf(int w, int i) { return (w == 0 ? 10 : 100) + i; }
QString timeOf(int w) { return w == 0 ? QStringLiteral("08:00:00") : QStringLiteral("09:00:00"); }
bool makesOwnFood(int i) { return i % 12 == 5; }
constexpr int kOwnFoodsPerRound = 3;
QString ownFoodName(int w, int i, int k) { return QStringLiteral("Speise %1-%2-%3").arg(w).arg(i).arg(k); }
// Plans: both workers clone the shared plan, create plans of the same names and copy the
// shared plan into the same day, which exists before neither of them.
bool clonesPlan(int i) { return i % 12 == 7; }
bool createsPlan(int i) { return i % 20 == 9; }
QString newPlanName(int i) { return QStringLiteral("Neu %1").arg(i); }
bool copiesPlan(int i) { return i % 15 == 4; }
const QString kPlanDay = QStringLiteral("10.03.2024");
const QString kRubrik = QStringLiteral("Diät");

// The worker: opens the database named on the command line and writes its rounds.
int runWorker(const QStringList& args)
{
    auto arg = [&](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const int w = arg(QStringLiteral("--index")).toInt();
    const QString uid = arg(QStringLiteral("--uid"));
    const QString plan = arg(QStringLiteral("--plan"));
    QString error;
    bool open = false;
    if (!arg(QStringLiteral("--file")).isEmpty()) {
        open = openMainDatabase(arg(QStringLiteral("--file")), &error);
    } else {
        PgTarget t;
        open = parsePgUrl(arg(QStringLiteral("--url")), &t, &error);
        t.schema = arg(QStringLiteral("--schema"));
        open = open && openPostgresConnection(t, mainConnectionName(), &error);
    }
    if (!open) {
        std::fprintf(stderr, "worker %d: %s\n", w, qPrintable(error));
        return 2;
    }
    loadNutrientVocabulary(mainDatabase());
    // Both workers start writing at the same moment: after saying they are ready, they wait
    // for the file that the test creates when it has heard both.
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(arg(QStringLiteral("--go")))) {
        if (waited.elapsed() > 60000) return 3;
        QThread::usleep(200);
    }
    RecordingMessages quiet;  // "Angaben gespeichert." and the like stay unshown
    int failures = 0;
    auto failed = [&](int i, const QString& what) {
        std::fprintf(stderr, "worker %d round %d: %s %s\n", w, i, qPrintable(what), qPrintable(quiet.errors.join(u' ')));
        ++failures;
    };
    for (int i = 0; i < kRounds; ++i) {
        const EntryResult e =
            addDayEntry(uid, dateOf(i), foodOf(w, i), QString::number(gramsOf(w, i)), timeOf(w));
        if (!e.ok) failed(i, e.error);
        const CalcOutcome c = CalcLM(dateOf(i), uid);
        if (!c.ok || !c.dayFound) failed(i, QStringLiteral("Berechnung: ") + c.error);
        if (i % 10 == 3) {
            DayHeadInput head;
            head.weight = 70 + w;
            head.limit = 1800;
            if (saveDayHead(uid, dateOf(i + 1), head, 75, &error).isEmpty()) failed(i, QStringLiteral("Kopf: ") + error);
        }
        for (int k = 0; makesOwnFood(i) && k < kOwnFoodsPerRound; ++k) {
            NutrientEditorRows rows = fillNutrientEditor(nutrients().ActiveNutrients, {});
            for (NutrientEditorRow& r : rows)
                if (r.number == QLatin1String("208")) r.value = QString::number(100 + i + k);
            const QString name = ownFoodName(w, i, k);
            const OwnFoodSaveResult s = saveNewOwnFood(
                {name, name + QStringLiteral(" en"), QStringLiteral("Obst und Fruchtsäfte"), rows}, uid.toInt());
            if (!s.saved) failed(i, QStringLiteral("eigenes Lebensmittel nicht gespeichert"));
        }
        const PlanEntryResult p =
            addPlanEntries(plan, {{foodOf(w, i), QString::number(gramsOf(w, i)), QString()}}, timeOf(w));
        if (!p.ok) failed(i, QStringLiteral("Planeintrag: ") + p.error);
        const PlanCalcOutcome pc = CalcEplan(plan);
        if (!pc.ok || !pc.planFound) failed(i, QStringLiteral("Planberechnung: ") + pc.error);
        if (clonesPlan(i)) {
            const PlanCloneResult c = clonePlan(plan);
            if (!c.ok) failed(i, QStringLiteral("Plankopie: ") + c.error);
        }
        if (createsPlan(i)) {
            // One of the two gets the name; the other is told that the plan exists.
            const PlanSaveResult n = createPlan(uid, {newPlanName(i), QString(), kRubrik, QString()});
            if (!n.ok && !n.error.startsWith(QStringLiteral("Dieser Plan ist schon vorhanden")))
                failed(i, QStringLiteral("neuer Plan: ") + n.error);
        }
        if (copiesPlan(i)) {
            const PlanToDayResult d = copyPlanIntoDay(plan, uid, kPlanDay);
            if (!d.ok || !d.calculated) failed(i, QStringLiteral("Plan in den Tag: ") + d.error);
        }
    }
    closeMainDatabase();
    return failures == 0 ? 0 : 1;
}
}  // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void twoWorkstationsWriteTheSameDays()
    {
        TestDatabase t;
        RecordingMessages msgs;
        t.addMiniCatalogue();
        const QString uid = QString::number(t.addUser(QStringLiteral("Gemeinsam")));
        loadNutrientVocabulary(t.db());
        const PlanSaveResult shared = createPlan(uid, {QStringLiteral("Woche"), QString(), kRubrik, QString()});
        QVERIFY2(shared.ok, qPrintable(shared.error));
        const QString plan = shared.planId;

        QStringList common{QStringLiteral("--worker"), QStringLiteral("--uid"), uid, QStringLiteral("--plan"), plan};
        if (t.isPostgres())
            common << QStringLiteral("--url") << t.pgTarget().url() << QStringLiteral("--schema") << t.pgTarget().schema;
        else
            common << QStringLiteral("--file") << t.fileName();
        const QString go = t.dir() + QStringLiteral("/go");
        common << QStringLiteral("--go") << go;
        QProcess workers[2];
        for (int w = 0; w < 2; ++w) {
            workers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            workers[w].start(QCoreApplication::applicationFilePath(), common + QStringList{"--index", QString::number(w)});
        }
        for (QProcess& p : workers) {
            while (!p.canReadLine()) QVERIFY2(p.waitForReadyRead(60000), "a worker did not get ready");
            QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
        }
        QFile(go).open(QIODevice::WriteOnly);
        for (QProcess& p : workers) {
            QVERIFY(p.waitForFinished(240000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }

        const QSqlDatabase db = t.db();
        // One row per day (the three and the plan's), however many writers created it.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM DAY_ALL WHERE uid=?", {uid}).toInt(), kDates.size() + 1);
        QCOMPARE(db_getcount(db, "SELECT COUNT(DISTINCT datum) FROM DAY_ALL WHERE uid=?", {uid}).toInt(), kDates.size() + 1);
        // Every entry of both workers, with its amount.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM DAY_LM WHERE uid=? AND datum<>?", {uid, displayToIsoDate(kPlanDay)})
                     .toInt(),
                 2 * kRounds);
        for (int w = 0; w < 2; ++w)
            for (const QString& date : kDates) {
                double grams = 0;
                for (int i = 0; i < kRounds; ++i)
                    if (dateOf(i) == date) grams += gramsOf(w, i);
                const QString dayId = findDayId(uid, date);
                QCOMPARE(db_getcount(db, "SELECT SUM(menge) FROM DAY_LM WHERE dayid=? AND Uhrzeit=?", {dayId, timeOf(w)})
                             .toDouble(),
                         grams);
            }
        // The stored sums are those of all entries of the day.
        const QStringList active = nutrients().ActiveNutrients.numbers;
        for (const QString& date : kDates + QStringList{kPlanDay}) {
            const QString dayId = findDayId(uid, date);
            const NutrientSums fresh = computeNutrientSums(db, SumSource::Day, dayId, active);
            const QHash<QString, double> stored = loadStoredSums(db, SumSource::Day, dayId);
            QCOMPARE(stored.size(), active.size());
            QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM DAY_SUM WHERE dayid=?", {dayId}).toInt(), active.size());
            for (const QString& n : active) QCOMPARE(stored.value(n), fresh.value(n));
            const DayHead head = loadDayHead(uid, date);
            QCOMPARE(head.kcal, fresh.value(QStringLiteral("208")));
            QCOMPARE(head.sumMenge, roundedSum(fresh.totalGrams));
            if (date != kPlanDay) QVERIFY(head.weight == 70 || head.weight == 71);
        }

        // The shared plan holds every entry of both workers, and every plan's stored sums are
        // those of its entries, one row per nutrient.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM EP_LM WHERE eplanindex=?", {plan}).toInt(), 2 * kRounds);
        double planGrams = 0;
        for (int w = 0; w < 2; ++w)
            for (int i = 0; i < kRounds; ++i) planGrams += gramsOf(w, i);
        QCOMPARE(db_getcount(db, "SELECT SUM(menge) FROM EP_LM WHERE eplanindex=?", {plan}).toDouble(), planGrams);
        int clones = 0, created = 0;
        for (int i = 0; i < kRounds; ++i) {
            clones += clonesPlan(i) ? 2 : 0;
            created += createsPlan(i) ? 1 : 0;
        }
        const QStringList plans = db_getlist(db, "SELECT eplanindex FROM EP_ALL WHERE uid=?", "eplanindex", {uid});
        QCOMPARE(plans.size(), 1 + clones + created);
        QCOMPARE(db_getcount(db, "SELECT COUNT(DISTINCT Planname) FROM EP_ALL WHERE uid=?", {uid}).toInt(), plans.size());
        for (const QString& p : plans) {
            const NutrientSums fresh = computeNutrientSums(db, SumSource::Plan, p, active);
            if (fresh.entryCount == 0) continue;  // the new, empty plans
            const QHash<QString, double> stored = loadStoredSums(db, SumSource::Plan, p);
            QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM EP_SUM WHERE eplanindex=?", {p}).toInt(), active.size());
            for (const QString& n : active) QCOMPARE(stored.value(n), fresh.value(n));
            QCOMPARE(loadPlan(p).sumMenge, fresh.totalGrams);
        }
        // Every own food once, each under a number of its own.
        int expected = 0;
        for (int i = 0; i < kRounds; ++i)
            if (makesOwnFood(i)) expected += 2 * kOwnFoodsPerRound;
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM ABBREV WHERE uid=?", {uid}).toInt(), expected);
        QCOMPARE(db_getcount(db, "SELECT COUNT(DISTINCT unscramble(Bezeichnung)) FROM ABBREV WHERE uid=?", {uid}).toInt(),
                 expected);
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM FOOD_DES WHERE uid=?", {uid}).toInt(), expected);
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM NUT_DATA WHERE uid=?", {uid}).toInt(), expected * active.size());
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM NUT_DATA N, ABBREV A WHERE N.NDB_NO=A.NDB_NO AND A.uid=? "
                                 "AND N.Nutr_No='208' AND N.Nutr_Val=A.energ_kcal",
                             {uid})
                     .toInt(),
                 expected);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--worker"))) return runWorker(app.arguments());
    TestConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrency.moc"
