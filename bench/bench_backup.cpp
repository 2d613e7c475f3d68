// The backup of a database in daily use: the shipped catalogue (or the small test catalogue
// when the shipped database is not built) with 5 users who kept 3 years of days each (12
// entries a day, the sums of every active nutrient, body values and an activity). The
// backup copies the open database with SQLite's online backup; beside it, a plain copy of
// the same file (without and with writing it to disk) and a VACUUM INTO copy.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The data set spans the days from first up to but not including first plus kYears, which is 1,095
// days per user for the shown start. That gives 5,475 DAY_ALL rows and 12 × 5,475 = 65,700 DAY_LM
// rows.
constexpr int kUsers = 5;
constexpr int kYears = 3;
constexpr int kEntriesPerDay = 12;

// Filled once and shared by every benchmark. live is the file that is copied or backed up, bytes
// is its size after the commit, and days is the number of DAY_ALL rows inserted.
struct BenchData {
    QTemporaryDir dir;
    QString live;
    qint64 bytes = 0;
    int days = 0;

    BenchData()
    {
        // The shipped file is copied into the temporary directory so that the inserts never touch
        // it. The owner read and write permissions make the copy writable even when the source is
        // read-only.
        live = dir.filePath(QStringLiteral("Daten.mdb"));
        const QString shipped = shippedDatabasePath();
        if (QFileInfo::exists(shipped)) {
            QFile::copy(shipped, live);
            QFile::setPermissions(live, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QString error;
            // Every benchmark needs the opened main database, so a failure ends the run here.
            if (!openMainDatabase(live, &error)) qFatal("%s", qPrintable(error));
        } else {
            // Without the shipped database: the schema and the small catalogue of the tests.
            static TestDatabase* small = new TestDatabase;
            small->addMiniCatalogue();
            live = small->fileName();
        }
        QSqlDatabase db = mainDatabase();
        // Only rows with uid=0 are drawn as foods. Each day gets one DAY_SUM row per active
        // nutrient, so the file grows with the size of this list.
        const QStringList foods = db_getlist(db, QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid=0"), QStringLiteral("NDB_NO"));
        const QStringList nutrients =
            db_getlist(db, QStringLiteral("SELECT Nutr_No FROM NUTR_DEF WHERE active<>0"), QStringLiteral("Nutr_No"));
        // The fixed seed makes every run insert the same values, so file sizes and times stay
        // comparable between runs.
        QRandomGenerator rng(7);
        // One transaction covers every insert; without it, each row would be committed on its own.
        db.transaction();
        // Each statement is prepared once. Every exec consumes the values bound since the previous
        // exec, so each loop binds them again in the column order.
        QSqlQuery user(db), day(db), entry(db), sum(db), activity(db);
        user.prepare(QStringLiteral("INSERT INTO US_ALL (uname, geschlecht, groesse, gewicht) VALUES (?, 'w', 168, 64)"));
        day.prepare(QStringLiteral("INSERT INTO DAY_ALL (uid, datum, kgewicht, fettanteil, Kcal, sum_menge) "
                                   "VALUES (?,?,?,?,?,?)"));
        entry.prepare(QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit, KCal) "
                                     "VALUES (?,?,?,?,?,?,?)"));
        sum.prepare(QStringLiteral("INSERT INTO DAY_SUM (dayid, uid, Nutr_No, Sum_Val) VALUES (?,?,?,?)"));
        activity.prepare(QStringLiteral("INSERT INTO VerbrauchPro (uid, vindex, dauer, datum, verbrauch) VALUES (?,1,45,?,380)"));
        const QDate first(2021, 1, 1);
        const QDate end = first.addYears(kYears);
        for (int u = 0; u < kUsers; ++u) {
            user.addBindValue(QStringLiteral("Kundin %1").arg(u + 1));
            user.exec();
            // The id of the new user row becomes the uid of all its days, entries, sums and
            // activities.
            const qint64 uid = user.lastInsertId().toLongLong();
            for (QDate d = first; d < end; d = d.addDays(1)) {
                const QString iso = d.toString(Qt::ISODate);
                day.addBindValue(uid);
                day.addBindValue(iso);
                // Body weight is 64.0 to 67.9, fat share 22.0 to 24.9, Kcal 1500 to 2399 and
                // sum_menge 1200 to 1999.
                day.addBindValue(64.0 + rng.bounded(40) / 10.0);
                day.addBindValue(22.0 + rng.bounded(30) / 10.0);
                day.addBindValue(1500 + rng.bounded(900));
                day.addBindValue(1200 + rng.bounded(800));
                day.exec();
                const qint64 dayId = day.lastInsertId().toLongLong();
                ++days;
                for (int e = 0; e < kEntriesPerDay; ++e) {
                    entry.addBindValue(dayId);
                    entry.addBindValue(uid);
                    // This picks a random index in [0, foods.size()).
                    entry.addBindValue(foods.at(int(rng.bounded(quint32(foods.size())))));
                    entry.addBindValue(double(rng.bounded(10, 400)));
                    entry.addBindValue(iso);
                    // The hour is 6+e and the minute e*4, zero padded. For example, e=0 gives
                    // "06:00:00" and e=11 gives "17:44:00".
                    entry.addBindValue(QStringLiteral("%1:%2:00").arg(6 + e, 2, 10, QLatin1Char('0')).arg(e * 4, 2, 10, QLatin1Char('0')));
                    entry.addBindValue(double(rng.bounded(20, 600)));
                    entry.exec();
                }
                for (const QString& n : nutrients) {
                    sum.addBindValue(dayId);
                    sum.addBindValue(uid);
                    sum.addBindValue(n);
                    // Values range from 0.00 to 999.99.
                    sum.addBindValue(rng.bounded(100000) / 100.0);
                    sum.exec();
                }
                // Only uid and date are bound; vindex, dauer and verbrauch are fixed in the
                // statement.
                activity.addBindValue(uid);
                activity.addBindValue(iso);
                activity.exec();
            }
        }
        db.commit();
        // The size is taken after the commit, so it covers the filled main file.
        bytes = QFileInfo(live).size();
    }
};

// A function-local static, so the filling runs on the first call. That call comes from the first
// benchmark, before its timed loop and after QCoreApplication exists in main.
BenchData& data()
{
    static BenchData d;
    return d;
}

void setCounters(benchmark::State& state)
{
    // The size is reported in mebibytes: bytes / 1,048,576.
    state.counters["MB"] = double(data().bytes) / (1024.0 * 1024.0);
    state.counters["days"] = data().days;
}

void BM_BackupOfOpenDatabase(benchmark::State& state)
{
    BenchData& d = data();
    // The backup reads through the open connection of mainDatabase(), not through the path in
    // live.
    const QString target = d.dir.filePath(QStringLiteral("backup.mdb"));
    for (auto _ : state) {
        QString error;
        // After SkipWithError the run is reported as failed and the loop ends at its next check.
        if (!backupDatabase(mainDatabase(), target, &error)) state.SkipWithError(qPrintable(error));
    }
    setCounters(state);
}
BENCHMARK(BM_BackupOfOpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainFileCopy(benchmark::State& state)
{
    BenchData& d = data();
    const QString target = d.dir.filePath(QStringLiteral("copy.mdb"));
    for (auto _ : state) {
        // QFile::copy does not overwrite an existing file, so the previous copy is removed first.
        QFile::remove(target);
        if (!QFile::copy(d.live, target)) state.SkipWithError("copy failed");
    }
    setCounters(state);
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plain copy written to disk as the backup is (SQLite syncs at the end of its copy).
void BM_PlainFileCopyWithSync(benchmark::State& state)
{
    BenchData& d = data();
    const QString target = d.dir.filePath(QStringLiteral("copy.mdb"));
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(d.live, target)) state.SkipWithError("copy failed");
        // The descriptor is opened only for fsync. fsync pushes the fresh copy to disk, so the
        // timed step also includes the write to disk that the backup pays for.
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    setCounters(state);
}
BENCHMARK(BM_PlainFileCopyWithSync)->Unit(benchmark::kMillisecond)->Iterations(5);

// The other consistent way: a rebuilt copy.
void BM_VacuumInto(benchmark::State& state)
{
    BenchData& d = data();
    const QString target = d.dir.filePath(QStringLiteral("vacuum.mdb"));
    for (auto _ : state) {
        // VACUUM INTO fails when the target exists and is not empty, so the last iteration's copy
        // is removed first.
        QFile::remove(target);
        QSqlQuery q(mainDatabase());
        // The target file name is passed as a bound parameter.
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(target);
        if (!q.exec()) state.SkipWithError("VACUUM INTO failed");
    }
    setCounters(state);
}
// Three iterations only, since every iteration rebuilds the whole database.
BENCHMARK(BM_VacuumInto)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // The application object must exist before any Qt SQL use in data().
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The main database is closed only after every benchmark has finished with it.
    closeMainDatabase();
    return 0;
}
