// Two workstations writing to the same user's days at the same time: two processes of the
// program logic (this test program started again as a worker) add entries to the same three
// days, calculate them, store the day heads and create own foods, all at once, on one
// database (the SQLite file, or PostgreSQL in the "_pg" run). Afterwards nothing may be lost
// or doubled and every stored sum must be the sum of the day's entries.
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "food/Nutrients.h"
#include "food/OwnFoods.h"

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

// The worker: opens the database named on the command line and writes its rounds.
int runWorker(const QStringList& args)
{
    auto arg = [&](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const int w = arg(QStringLiteral("--index")).toInt();
    const QString uid = arg(QStringLiteral("--uid"));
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

        QStringList common{QStringLiteral("--worker"), QStringLiteral("--uid"), uid};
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
        // One row per day, however many writers created it.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM DAY_ALL WHERE uid=?", {uid}).toInt(), kDates.size());
        QCOMPARE(db_getcount(db, "SELECT COUNT(DISTINCT datum) FROM DAY_ALL WHERE uid=?", {uid}).toInt(), kDates.size());
        // Every entry of both workers, with its amount.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM DAY_LM WHERE uid=?", {uid}).toInt(), 2 * kRounds);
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
        for (const QString& date : kDates) {
            const QString dayId = findDayId(uid, date);
            const NutrientSums fresh = computeNutrientSums(db, SumSource::Day, dayId, active);
            const QHash<QString, double> stored = loadStoredSums(db, SumSource::Day, dayId);
            QCOMPARE(stored.size(), active.size());
            QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM DAY_SUM WHERE dayid=?", {dayId}).toInt(), active.size());
            for (const QString& n : active) QCOMPARE(stored.value(n), fresh.value(n));
            const DayHead head = loadDayHead(uid, date);
            QCOMPARE(head.kcal, fresh.value(QStringLiteral("208")));
            QCOMPARE(head.sumMenge, roundedSum(fresh.totalGrams));
            QVERIFY(head.weight == 70 || head.weight == 71);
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
