// The real program on a fresh copy of the shipped database: it comes up, and a second start
// on the same program folder is refused.
#include "TestSupport.h"
#include "core/Startup.h"
#include "db/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The program's path is fixed at build time from the program directory macro.
QString programFile() { return QStringLiteral(KALVERA_PROGRAM_DIR "/kalvera"); }

// The child inherits this process's environment, set to Qt's offscreen platform so it runs without
// a display. The home variable is removed, leaving the choice of folder to the command line.
QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("KALVERA_HOME"));
    return env;
}

// exitCode stays -1 on a timeout; a crash is reported as -2.
struct Run {
    int exitCode = -1;
    QString out, err;
};

Run runKalvera(const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(headlessEnvironment());
    p.start(programFile(), arguments);
    Run r;
    // The child gets 120 seconds. After that it is killed and reaped, and err holds "timed out".
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
}  // namespace

class TestSmoke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsOnShippedDatabase();
    void fatalStartErrors_data();
    void fatalStartErrors();
    void secondInstanceIsRefused();

private:
    QString freshHome(QTemporaryDir& dir);
};

void TestSmoke::initTestCase()
{
    // The whole test case is skipped when either the program or the shipped database is absent.
    if (!QFileInfo(programFile()).isExecutable() || !QFileInfo(shippedDatabasePath()).isFile())
        QSKIP("the program and the shipped database are made by the full build");
}

// Copies the shipped database into the temporary folder as Daten.mdb and returns the folder with a
// trailing slash. A failed copy aborts the test run through qFatal.
QString TestSmoke::freshHome(QTemporaryDir& dir)
{
    const QString home = dir.path() + QStringLiteral("/");
    QString error;
    if (!copyDatabaseFile(shippedDatabasePath(), home + QStringLiteral("Daten.mdb"), &error)) qFatal("%s", qPrintable(error));
    return home;
}

void TestSmoke::startsOnShippedDatabase()
{
    QTemporaryDir dir;
    const QString home = freshHome(dir);
    // The folder is passed as a separate argument here and as --home= on the second run, so both
    // forms are exercised.
    const Run r = runKalvera({QStringLiteral("--check-startup"), QStringLiteral("--home"), home});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Kalvera Vital 3.0.0.9 / 01.02.2020")));
    QVERIFY(QFileInfo(home + QStringLiteral("temp")).isDir());
    QVERIFY(QFileInfo(home + QStringLiteral("templates")).isDir());
    // The user marked as the last active one is loaded.
    QString lastUser;
    {
        // A named connection, so the test does not touch the default one. It is opened inside a
        // block, so no QSqlDatabase object still refers to the connection when removeDatabase()
        // runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("smoke"));
        db.setDatabaseName(home + QStringLiteral("Daten.mdb"));
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("SELECT uname FROM US_ALL WHERE letzter='1'"), db);
        while (q.next()) lastUser = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("smoke"));
    QVERIFY(r.out.contains(QStringLiteral("Benutzer: ") + lastUser + QLatin1Char('\n')));
    // The installation can be started again once the first run has ended.
    const Run again = runKalvera({QStringLiteral("--check-startup"), QStringLiteral("--home=") + home});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
}

void TestSmoke::fatalStartErrors_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("message");
    // An empty folder gives the missing-database message. 8192 bytes of 'k' give a file that
    // cannot be opened as a database.
    QTest::newRow("no Daten.mdb") << "empty" << databaseMissingMessage();
    QTest::newRow("damaged Daten.mdb") << "garbage" << connectionFailedMessage();
}

void TestSmoke::fatalStartErrors()
{
    QFETCH(QString, layout);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (layout == QLatin1String("garbage")) {
        QFile f(dir.filePath(QStringLiteral("Daten.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'k'));
    }
    const Run r = runKalvera({QStringLiteral("--check-startup"), QStringLiteral("--home"), dir.path()});
    // A fatal start must exit with code 1, give the expected message on stderr and print no start
    // line on stdout.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!r.out.contains(QStringLiteral("gestartet")));
}

void TestSmoke::secondInstanceIsRefused()
{
    QTemporaryDir dir;
    const QString home = freshHome(dir);
    QProcess first;
    first.setProcessEnvironment(headlessEnvironment());
    // Without --check-startup the first program keeps running until it is killed.
    first.start(programFile(), {QStringLiteral("--home"), home});
    QVERIFY(first.waitForStarted());
    // The first program holds the guard once its lock file exists.
    const QString lock = InstanceGuard(home).lockFileName();
    // Waits up to 30 seconds for the first program to create its lock file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30000);

    // The second run finishes while the first still holds the lock; only then is the first one
    // killed.
    const Run second = runKalvera({QStringLiteral("--check-startup"), QStringLiteral("--home"), home});
    first.kill();
    first.waitForFinished();
    QVERIFY(second.exitCode != 0);
    QVERIFY2(second.err.contains(QStringLiteral("Kalvera wurde bereits gestartet!")), qPrintable(second.err));
    QVERIFY(!second.out.contains(QStringLiteral("gestartet:")));
}

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
