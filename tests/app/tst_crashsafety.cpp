// Sudden death during long writes: this program starts itself as a child that keeps writing
// to a copy of the shipped database (own-food inserts, bulk recalculation of days, compaction,
// backups, restores) and kills it with SIGKILL at random moments. After every kill the
// database must pass PRAGMA integrity_check, everything the child reported as committed must
// be there, and the program must start on it.
//
// KALVERA_CRASH_KILLS sets the kills per kind of write (default 3), KALVERA_CRASH_SEED the
// random seed (printed, so that a failing run can be repeated).
#include "TestSupport.h"

#include "day/DayProtocol.h"
#include "day/Recalculation.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "food/Nutrients.h"
#include "food/OwnFoods.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

QString programFile() { return QStringLiteral(KALVERA_PROGRAM_DIR "/kalvera"); }

// ---- The child ----

// Lines on stdout: "ready" once the long write begins, "food <number>" after an own food is
// committed. Flushed at once, so that a line read by the parent was written before the kill.
void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

int firstUser()
{
    return db_getwert(mainDatabase(), QStringLiteral("SELECT MIN(pindex) AS p FROM US_ALL"), QStringLiteral("p")).toInt();
}

// Saves one own food and reports its number; false when it was refused.
bool saveFood(int uid, int n)
{
    const QString name = QStringLiteral("Absturzprobe") + QString::number(n);
    const NutrientEditorRows values{{NutrNo::Protein, {}, QStringLiteral("10")},
                                    {NutrNo::Fat, {}, QStringLiteral("5")},
                                    {NutrNo::Carbohydrate, {}, QStringLiteral("20")},
                                    {NutrNo::Energy, {}, QStringLiteral("165")}};
    const OwnFoodSaveResult r = saveNewOwnFood({name, name, QStringLiteral("Obst und Fruchtsäfte"), values}, uid);
    if (r.saved) say(QStringLiteral("food ") + r.number);
    return r.saved;
}

int runChild(const QString& kind, const QString& home)
{
    RecordingMessages messages;
    const QString live = home + QStringLiteral("/Daten.mdb");
    QString error;
    if (!openMainDatabase(live, &error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 2;
    }
    setNutrientVocabulary(readNutrientVocabulary(mainDatabase()));
    const int uid = firstUser();
    int n = QDateTime::currentMSecsSinceEpoch() % 1000000;

    if (kind == QLatin1String("prepare")) {
        // Days with entries of catalogue foods for the recalculation, and one food to keep.
        const QStringList foods = db_getlist(mainDatabase(),
                                             QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid=0 ORDER BY NDB_NO LIMIT 40"),
                                             QStringLiteral("NDB_NO"));
        const QDate start(2026, 1, 1);
        for (int d = 0; d < 60; ++d)
            for (int e = 0; e < 4; ++e) {
                const EntryResult r = addDayEntry(QString::number(uid), start.addDays(d).toString(QStringLiteral("dd.MM.yyyy")),
                                                  foods.at((d * 4 + e) % foods.size()), QStringLiteral("150"),
                                                  QStringLiteral("12:00:00"));
                if (!r.ok) {
                    std::fprintf(stderr, "entry: %s\n", qPrintable(r.error));
                    return 2;
                }
            }
        // Entries alone leave the days without stored sums; one full run gives every day its sums.
        const RecalcReport report = recalculateDays(daysToRecalculate());
        if (report.failedDays > 0) return 2;
        return saveFood(uid, n) ? 0 : 2;
    }
    if (kind == QLatin1String("restore")) {
        // The file chosen for the restore: a backup of the live database as it is now.
        if (!backupDatabase(mainDatabase(), home + QStringLiteral("/chosen.mdb"), &error)) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(error));
            return 2;
        }
    }
    QDir().mkpath(home + QStringLiteral("/Sicherung"));
    say(QStringLiteral("ready"));
    while (true) {
        if (kind == QLatin1String("inserts")) {
            if (!saveFood(uid, ++n)) return 2;
        } else if (kind == QLatin1String("recalculation")) {
            recalculateDays(daysToRecalculate());
        } else if (kind == QLatin1String("compaction")) {
            if (!saveFood(uid, ++n)) return 2;
            closeMainDatabase();
            compactDatabase(live);
            if (!openMainDatabase(live, &error)) return 2;
        } else if (kind == QLatin1String("backup")) {
            if (!backupDatabase(mainDatabase(), home + QStringLiteral("/Sicherung/Daten.mdb"), &error)) return 2;
        } else if (kind == QLatin1String("restore")) {
            const ReplaceOutcome r = replaceLiveDatabase(home + QStringLiteral("/chosen.mdb"), live);
            if (!r.replaced) {
                std::fprintf(stderr, "restore: %s\n", qPrintable(r.message));
                return 2;
            }
        } else {
            return 2;
        }
    }
}

// ---- The parent ----

struct ChildRun {
    bool killed = false;
    QStringList foods;  // numbers reported as committed
    QString errors;
};

// "ok" or what PRAGMA integrity_check found, through the routine that opens databases.
QString integrity(const QString& file)
{
    const QString name = QStringLiteral("crashcheck");
    QString result;
    {
        QString error;
        if (!openDatabaseConnection(file, name, &error)) return QStringLiteral("not opened: ") + error;
        QSqlQuery q(QSqlDatabase::database(name));
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) result = q.lastError().text();
        while (q.next()) result += q.value(0).toString();
    }
    closeDatabaseConnection(name);
    return result;
}

int count(const QString& file, const QString& sql, const QVariantList& params = {})
{
    const QString name = QStringLiteral("crashcount");
    int n = -1;
    {
        if (!openDatabaseConnection(file, name)) return -1;
        QSqlQuery q(QSqlDatabase::database(name));
        q.prepare(sql);
        for (const QVariant& p : params) q.addBindValue(p);
        if (q.exec() && q.next()) n = q.value(0).toInt();
    }
    closeDatabaseConnection(name);
    return n;
}

}  // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedWritesLeaveASoundDatabase_data();
    void killedWritesLeaveASoundDatabase();

private:
    ChildRun runAndKill(const QString& kind, const QString& home, int delayMs);
    ChildRun runToEnd(const QString& kind, const QString& home);
    int m_kills = 3;
    quint32 m_seed = 0;
    QRandomGenerator m_random;
    int m_totalKills = 0;
};

void TestCrashSafety::initTestCase()
{
    if (!QFileInfo(programFile()).isExecutable() || !QFileInfo(shippedDatabasePath()).isFile())
        QSKIP("the program and the shipped database are made by the full build");
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("KALVERA_CRASH_KILLS", &ok);
    if (ok && kills > 0) m_kills = kills;
    m_seed = qEnvironmentVariableIsSet("KALVERA_CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("KALVERA_CRASH_SEED"))
                                                             : QRandomGenerator::global()->generate();
    m_random.seed(m_seed);
    qInfo("crash test: %d kills per kind of write, seed %u", m_kills, m_seed);
}

ChildRun TestCrashSafety::runToEnd(const QString& kind, const QString& home)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), kind, home});
    ChildRun run;
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        run.errors = QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (child did not finish)");
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("food "))) run.foods << line.mid(5);
    return run;
}

ChildRun TestCrashSafety::runAndKill(const QString& kind, const QString& home, int delayMs)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), kind, home});
    ChildRun run;
    p.waitForStarted();
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Waits for "ready", then lets the write run for the delay.
    while (!out.contains("ready\n") && clock.elapsed() < 120000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    out += p.readAllStandardOutput();
    if (!out.contains("ready\n")) {
        run.errors = QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (child not ready)");
        p.kill();
        p.waitForFinished();
        return run;
    }
    QTest::qWait(delayMs);
    if (p.state() == QProcess::Running) {
        ::kill(pid_t(p.processId()), SIGKILL);
        run.killed = true;
    }
    p.waitForFinished(30000);
    out += p.readAllStandardOutput();
    if (!run.killed) run.errors = QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (child ended by itself)");
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("food "))) run.foods << line.mid(5);
    return run;
}

void TestCrashSafety::killedWritesLeaveASoundDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("maxDelayMs");  // kills fall anywhere up to this time after "ready"
    for (const char* kind : {"inserts", "recalculation", "compaction", "backup", "restore"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << 1500;
}

void TestCrashSafety::killedWritesLeaveASoundDatabase()
{
    QFETCH(QString, kind);
    QFETCH(int, maxDelayMs);
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString live = home + QStringLiteral("/Daten.mdb");
    QVERIFY(QFile::copy(shippedDatabasePath(), live));
    QFile::setPermissions(live, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Days to recalculate and one own food, committed before any kill.
    const ChildRun prepared = runToEnd(QStringLiteral("prepare"), home);
    QVERIFY2(prepared.errors.isEmpty() && prepared.foods.size() == 1, qPrintable(prepared.errors));
    QStringList committed = prepared.foods;
    const int entries = count(live, QStringLiteral("SELECT COUNT(*) FROM DAY_LM"));
    QVERIFY(entries >= 240);
    const QString daysWithoutSums = QStringLiteral(
        "SELECT COUNT(*) FROM DAY_ALL d WHERE EXISTS (SELECT 1 FROM DAY_LM l WHERE l.dayid=d.dayid) "
        "AND NOT EXISTS (SELECT 1 FROM DAY_SUM s WHERE s.dayid=d.dayid)");
    const int withoutSums = count(live, daysWithoutSums);
    QCOMPARE(withoutSums, 0);

    for (int i = 0; i < m_kills; ++i) {
        const int delay = 20 + int(m_random.bounded(quint32(maxDelayMs)));
        const ChildRun run = runAndKill(kind, home, delay);
        QVERIFY2(run.killed, qPrintable(QStringLiteral("%1 after %2 ms: %3").arg(kind).arg(delay).arg(run.errors)));
        ++m_totalKills;
        committed << run.foods;
        const QString where = QStringLiteral("%1, kill %2 after %3 ms (seed %4)").arg(kind).arg(i + 1).arg(delay).arg(m_seed);

        QCOMPARE(integrity(live), QStringLiteral("ok"));
        // Everything committed is there: the prepared days and entries, and every own food
        // reported by this and the earlier children (a restore brings back the state of the
        // chosen file, which holds the prepared food).
        QVERIFY2(count(live, QStringLiteral("SELECT COUNT(*) FROM DAY_LM")) == entries, qPrintable(where));
        QVERIFY2(count(live, daysWithoutSums) == 0, qPrintable(where + QStringLiteral(": a day lost its sums")));
        for (const QString& food : committed)
            QVERIFY2(count(live, QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE NDB_NO=?"), {food}) == 1,
                     qPrintable(where + QStringLiteral(": food ") + food + QStringLiteral(" lost")));
        const QString backup = home + QStringLiteral("/Sicherung/Daten.mdb");
        if (QFileInfo::exists(backup)) QCOMPARE(integrity(backup), QStringLiteral("ok"));

        // The program starts on it.
        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("KALVERA_HOME"));
        start.setProcessEnvironment(env);
        start.start(programFile(), {QStringLiteral("--check-startup"), QStringLiteral("--home"), home});
        QVERIFY2(start.waitForFinished(120000), qPrintable(where + QStringLiteral(": start hangs")));
        QVERIFY2(start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0,
                 qPrintable(where + QStringLiteral(": ") + QString::fromUtf8(start.readAllStandardError())));
    }
    qInfo("%s: %d kills, database sound after each", qPrintable(kind), m_kills);
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--crash-child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
