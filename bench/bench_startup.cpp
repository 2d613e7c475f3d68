// Start-up of the real program on a copy of the shipped database, up to the shown main
// window (the program's start-up check ends right after the first show), in two cases:
//   shipped  the shipped database as it is (the standard user, no days);
//   history  the same with 6 users of 3 years each: 1,100 days per user up to today
//            (6,600 days), 15 entries a day (99,000 entries) and the day sums of every
//            active nutrient; one of the six is the user loaded at start;
//   today    the same 6 users with today's day only (what the start shows of a history).
// Start-up should not grow with the history: the cases should take about the same time
// (history against today measures the growth alone).
// Reported: the wall time of a whole run (process start to exit, "Time"), the program's own
// time from main() to the shown window ("to_window_ms") and the CPU time of a run
// ("cpu_ms"), which does not depend on how busy the machine is.
#include "TestSupport.h"

#include "db/Database.h"
#include "db/DatabaseFiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {
constexpr int kUsers = 6;
constexpr int kHistoryDays = 1100;
constexpr int kEntriesPerDay = 15;

enum Case { Shipped = 0, History = 1, TodayOnly = 2 };

double childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

bool run(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql)) return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Adds the six users with their days (up to today), entries and day sums to the database file.
bool addHistory(const QString& file, int daysPerUser)
{
    const QString connection = QStringLiteral("bench_history");
    QString error;
    if (!openDatabaseConnection(file, connection, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::database(connection);
        QSqlQuery q(db);
        const QStringList foods = [&] {
            QStringList out;
            q.exec(QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid=0 ORDER BY NDB_NO LIMIT 400"));
            while (q.next()) out << q.value(0).toString();
            return out;
        }();
        QStringList nutrients;
        q.exec(QStringLiteral("SELECT Nutr_No FROM NUTR_DEF WHERE active=1"));
        while (q.next()) nutrients << q.value(0).toString();
        ok = !foods.isEmpty() && !nutrients.isEmpty() && db.transaction();
        ok = ok && run(q, QStringLiteral("UPDATE US_ALL SET letzter='0'"));
        QSqlQuery user(db), day(db), entry(db), sum(db);
        user.prepare(QStringLiteral(
            "INSERT INTO US_ALL (uname, letzter, geschlecht, groesse, gewicht, huefte, taille, handgelenk, fettanteil, "
            "geburtstag, ualter, eprozent, kprozent, fprozent, proteinbedarf, tverbrauch, ttverbrauch) "
            "VALUES (?, ?, 'w', 168, 64, 98, 74, 16, 24, '1990-05-01', 35, 15, 55, 30, 1.5, 2000, 2300)"));
        day.prepare(QStringLiteral("INSERT INTO DAY_ALL (uid, datum, kgewicht, fettanteil, maxtageskcal, Kcal, sum_menge) "
                                   "VALUES (?, ?, 64, 24, 2000, 1900, 1500)"));
        entry.prepare(QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit, KCal) "
                                     "VALUES (?, ?, ?, 100, ?, ?, 120)"));
        sum.prepare(QStringLiteral("INSERT INTO DAY_SUM (dayid, uid, Nutr_No, Sum_Val) VALUES (?, ?, ?, ?)"));
        QRandomGenerator rng(7);
        const QDate today = QDate::currentDate();
        for (int u = 0; ok && u < kUsers; ++u) {
            user.addBindValue(QStringLiteral("Kundin %1").arg(u + 1));
            user.addBindValue(u == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            ok = user.exec();
            const qint64 uid = user.lastInsertId().toLongLong();
            for (int d = 0; ok && d < daysPerUser; ++d) {
                const QString date = today.addDays(-d).toString(Qt::ISODate);
                day.addBindValue(uid);
                day.addBindValue(date);
                ok = day.exec();
                const qint64 dayId = day.lastInsertId().toLongLong();
                for (int e = 0; ok && e < kEntriesPerDay; ++e) {
                    entry.addBindValue(dayId);
                    entry.addBindValue(uid);
                    entry.addBindValue(foods.at(int(rng.bounded(quint32(foods.size())))));
                    entry.addBindValue(date);
                    entry.addBindValue(QStringLiteral("%1:00:00").arg(6 + e, 2, 10, QLatin1Char('0')));
                    ok = entry.exec();
                }
                for (int n = 0; ok && n < nutrients.size(); ++n) {
                    sum.addBindValue(dayId);
                    sum.addBindValue(uid);
                    sum.addBindValue(nutrients.at(n));
                    sum.addBindValue(double(rng.bounded(1000)));
                    ok = sum.exec();
                }
            }
        }
        if (!ok) qWarning("%s", qPrintable(db.lastError().text()));
        ok = ok && db.commit();
        ok = ok && run(q, QStringLiteral("ANALYZE"));
    }
    closeDatabaseConnection(connection);
    return ok;
}


// The program folder of a case, prepared once per run of the benchmark program (the
// benchmark calls its function more than once); empty when it could not be made.
QString caseHome(Case c)
{
    static QTemporaryDir dirs[3];
    static QString homes[3];
    static bool tried[3] = {false, false, false};
    const int i = int(c);
    if (tried[i]) return homes[i];
    tried[i] = true;
    const QString home = dirs[i].path() + QStringLiteral("/");
    const QString file = home + QStringLiteral("Daten.mdb");
    if (!copyDatabaseFile(shippedDatabasePath(), file)) return {};
    if (c != Shipped && !addHistory(file, c == History ? kHistoryDays : 1)) return {};
    homes[i] = home;
    return home;
}
}  // namespace

static void BM_StartupToShownWindow(benchmark::State& state)
{
    const QString program = QStringLiteral(KALVERA_PROGRAM_DIR "/kalvera");
    if (!QFileInfo(program).isExecutable() || !QFileInfo(shippedDatabasePath()).isFile()) {
        state.SkipWithError("the program and the shipped database are made by the full build");
        return;
    }
    const QString home = caseHome(Case(state.range(0)));
    if (home.isEmpty()) {
        state.SkipWithError("the database of the case could not be made");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList arguments = {QStringLiteral("--check-startup"), QStringLiteral("--home"), home};
    const QRegularExpression reported(QStringLiteral("Startzeit: (\\d+) ms"));

    double toWindow = 0;
    const double cpuBefore = childCpuMs();
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        const auto m = reported.match(QString::fromUtf8(p.readAllStandardOutput()));
        toWindow += m.captured(1).toDouble();
    }
    const double runs = double(state.iterations());
    state.counters["to_window_ms"] = toWindow / runs;
    state.counters["cpu_ms"] = (childCpuMs() - cpuBefore) / runs;
}
BENCHMARK(BM_StartupToShownWindow)
    ->ArgName("case")  // 0 shipped, 1 history, 2 today only
    ->Arg(Shipped)
    ->Arg(History)
    ->Arg(TodayOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
