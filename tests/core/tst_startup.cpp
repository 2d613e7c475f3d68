// Start-up decisions without a window: the single-instance guard, the program folder
// checks, the choice of the data folder and the fatal start-up errors.
#include "TestSupport.h"
#include "core/Archive.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A fresh database file with the whole schema at the given path.
void makeDatabase(const QString& fileName)
{
    QString error;
    // If the open fails, QVERIFY2 records the error text and returns from this helper only. The
    // calling test keeps running without a database file at that path.
    QVERIFY2(openDatabaseConnection(fileName, QStringLiteral("mkdb"), &error, true), qPrintable(error));
    {
        // The QSqlDatabase handle is a temporary inside its own block, so no copy of the "mkdb"
        // connection is still alive when closeDatabaseConnection removes it below.
        createSchema(QSqlDatabase::database(QStringLiteral("mkdb")));
    }
    closeDatabaseConnection(QStringLiteral("mkdb"));
}

// Group and other read and write bits. Masking a file's permissions with this gives an empty set
// exactly when neither group nor others can read or write the file; preparation checks this on the
// local Daten.mdb.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther;

// Writes the bytes as they are, creating or truncating the file. The file closes when f leaves
// scope, so the content is on disk for the next call. It is used to plant files that are not
// databases.
void writeText(const QString& fileName, const QByteArray& text)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row. It closes whatever database
    // prepareProgramRun or openDatabase left open, and moves the working directory away from a
    // program folder that QTemporaryDir is about to delete.
    void cleanup()
    {
        closeMainDatabase();
        QDir::setCurrent(QDir::tempPath());
    }
    void secondInstanceIsRefused();
    void preparation_data();
    void preparation();
    void sharedDatabaseFolder();
    void sharedDatabaseChecked_data();
    void sharedDatabaseChecked();
    void fatalMessagesReadAsDescribed();
    void tempFolderIsEmptied();
    void templatePackage_data();
    void templatePackage();
};

void TestStartup::secondInstanceIsRefused()
{
    // Two separate folders stand for two installations on one machine.
    QTemporaryDir a, b;
    {
        InstanceGuard first(a.path());
        QVERIFY(first.acquire());
        // The lock file is named from the normalized folder, so a trailing slash must not produce
        // a second lock.
        InstanceGuard second(a.path() + QStringLiteral("/"));  // same folder, other spelling
        QCOMPARE(second.lockFileName(), first.lockFileName());
        // Refused while the first guard still holds the lock, even inside the same process.
        QVERIFY(!second.acquire());
        InstanceGuard other(b.path());  // another installation
        // A different folder has a lock of its own, so it is not blocked by the first
        // installation.
        QVERIFY(other.acquire());
    }
    // Released with its owner.
    InstanceGuard again(a.path());
    // All three guards were destroyed at the end of the block, which released the lock on a.
    QVERIFY(again.acquire());
}

void TestStartup::preparation_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("expectedError");
    // layout says what the test builds in the folder. The marker "notwritable" is replaced in the
    // test, because that message contains the folder path, which is known only there.
    QTest::newRow("complete installation") << "db" << QString();
    QTest::newRow("Daten.mdb missing") << "" << databaseMissingMessage();
    QTest::newRow("Daten.mdb is no database") << "garbage" << connectionFailedMessage();
    QTest::newRow("program folder missing") << "nofolder" << QStringLiteral("notwritable");
}

void TestStartup::preparation()
{
    QFETCH(QString, layout);
    QFETCH(QString, expectedError);
    QTemporaryDir dir;
    QString home = dir.path() + QStringLiteral("/");
    if (layout == QLatin1String("db")) makeDatabase(home + QStringLiteral("Daten.mdb"));
    if (layout == QLatin1String("garbage")) writeText(home + QStringLiteral("Daten.mdb"), QByteArray(4096, 'x'));
    // The subfolder is never created, so the program folder does not exist.
    if (layout == QLatin1String("nofolder")) home += QStringLiteral("fehlt/");
    if (expectedError == QLatin1String("notwritable")) expectedError = notWritableMessage(home);

    QString error;
    const bool ok = prepareProgramRun(home, &error);
    QCOMPARE(error, expectedError);
    // Success and an empty error must always go together.
    QCOMPARE(ok, expectedError.isEmpty());
    QCOMPARE(mainDatabase().isOpen(), ok);
    // With no folder the run stops before a program folder is set, so the remaining checks do not
    // apply.
    if (layout == QLatin1String("nofolder")) return;
    // These checks also cover the database error rows: the program folder is settled, the working
    // directory is moved into it, the templates folder is created and the write probe is removed
    // before the database is opened.
    QCOMPARE(programDir(), home);
    // Both sides are compared through canonical paths with a trailing slash, because the temporary
    // path may contain symbolic links.
    QCOMPARE(withTrailingSlash(QDir::currentPath()), withTrailingSlash(QDir(home).canonicalPath()));
    QVERIFY(QFileInfo(home + QStringLiteral("templates")).isDir());
    QVERIFY(!QFile::exists(home + QStringLiteral("test.tmp")));
    if (ok) {
        // Without client mode the data folder is the program folder itself.
        QCOMPARE(dataDir(), home);
        // Health data: the local database is kept readable by its owner only.
        QCOMPARE(QFile::permissions(home + QStringLiteral("Daten.mdb")) & kOthers, QFileDevice::Permissions());
    }
}

void TestStartup::sharedDatabaseFolder()
{
    QTemporaryDir local, server;
    const QString home = local.path() + QStringLiteral("/");
    makeDatabase(home + QStringLiteral("Daten.mdb"));
    makeDatabase(server.path() + QStringLiteral("/Daten.mdb"));
    // The settings file in the program folder switches this installation to client mode on the
    // server folder, which prepareProgramRun reads at start.
    KalveraSettings s = defaultSettings(home);
    s.isclient = true;
    s.serverpath = server.path();
    QVERIFY(saveSettings(home + QStringLiteral("kalvera.ini"), s));

    QString error;
    QVERIFY2(prepareProgramRun(home, &error), qPrintable(error));
    // The configured server path gains a trailing slash as the data folder.
    QCOMPARE(dataDir(), server.path() + QStringLiteral("/"));
    // Canonical paths are compared because the stored database name may spell the same file
    // differently.
    QCOMPARE(QFileInfo(mainDatabase().databaseName()).canonicalFilePath(),
             QFileInfo(server.path() + QStringLiteral("/Daten.mdb")).canonicalFilePath());

    // Switched off: back to the program folder at once.
    appSettings().isclient = false;
    // openDatabase reads appSettings at the time of the call, so changing the setting in memory is
    // enough to switch folders.
    QVERIFY(openDatabase(&error));
    QCOMPARE(dataDir(), home);

    // The shared database keeps the rights of its folder.
    QVERIFY(QFile::permissions(server.path() + QStringLiteral("/Daten.mdb")) & QFileDevice::ReadOther);

    // A shared folder without the database: the question names the folder. No ends the
    // start without a further message; Yes switches the shared folder off, also in the
    // settings file, and opens the local database.
    RecordingMessages msgs;
    // This subfolder is never created, so the shared folder is reachable in name only.
    const QString empty = server.path() + QStringLiteral("/leer/");
    appSettings().isclient = true;
    appSettings().serverpath = empty;
    // Queued answers for the next question: false stands for No.
    msgs.answers = {false};
    QVERIFY(!openDatabase(&error));
    // An empty error tells the caller that no further message is to be shown.
    QCOMPARE(error, QString());
    QCOMPARE(msgs.questions.size(), 1);
    // The question shows the folder with native separators.
    QVERIFY2(msgs.questions.first().contains(QDir::toNativeSeparators(empty)), qPrintable(msgs.questions.first()));
    // No leaves the settings file unchanged.
    QVERIFY(loadSettings(home + QStringLiteral("kalvera.ini"), home).isclient);
    msgs.answers = {true};
    QVERIFY2(openDatabase(&error), qPrintable(error));
    QCOMPARE(dataDir(), home);
    QVERIFY(!appSettings().isclient);
    // Yes writes the switch-off into the settings file as well as into appSettings.
    QVERIFY(!loadSettings(home + QStringLiteral("kalvera.ini"), home).isclient);
    QVERIFY(msgs.errors.isEmpty());
}

void TestStartup::sharedDatabaseChecked_data()
{
    QTest::addColumn<QString>("layout");
    // The strings are parts of the German reason text, so rewording that text breaks these rows.
    QTest::addColumn<QString>("problem");  // part of the reason; empty: a database
    QTest::newRow("database") << "db" << "";
    QTest::newRow("no folder given") << "none" << "kein Ordner";
    QTest::newRow("folder missing") << "missing" << "nicht erreichbar";
    QTest::newRow("folder without Daten.mdb") << "empty" << "fehlt";
    QTest::newRow("Daten.mdb is no database") << "garbage" << "keine lesbare Datenbank";
    QTest::newRow("another database") << "other" << "keine Datenbank von Kalvera";
}

void TestStartup::sharedDatabaseChecked()
{
    QFETCH(QString, layout);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QString folder = dir.path();
    const QString file = folder + QStringLiteral("/Daten.mdb");
    if (layout == QLatin1String("db")) makeDatabase(file);
    // An empty folder string stands for no shared folder configured.
    if (layout == QLatin1String("none")) folder.clear();
    if (layout == QLatin1String("missing")) folder += QStringLiteral("/fehlt");
    if (layout == QLatin1String("garbage")) writeText(file, QByteArray(4096, 'x'));
    if (layout == QLatin1String("other")) {
        // A readable SQLite file with one unrelated table and none of the program's schema.
        QVERIFY(openDatabaseConnection(file, QStringLiteral("other"), nullptr, true));
        QSqlQuery(QSqlDatabase::database(QStringLiteral("other"))).exec(QStringLiteral("CREATE TABLE t (x)"));
        closeDatabaseConnection(QStringLiteral("other"));
    }
    // An empty result means the folder holds a usable database; anything else is the reason shown
    // to the user.
    const QString reason = sharedDatabaseProblem(folder);
    if (problem.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.contains(problem), qPrintable(reason));
}

void TestStartup::fatalMessagesReadAsDescribed()
{
    // The exact user-facing texts are pinned here, so any change to their wording must also be
    // made in this test.
    QCOMPARE(alreadyRunningMessage(), QStringLiteral("Kalvera wurde bereits gestartet!"));
    QCOMPARE(notWritableMessage(QStringLiteral("/opt/kv/")),
             QStringLiteral("Sie haben auf \"/opt/kv/\" keine Schreibrechte. Kalvera Vital kann nicht gestartet werden."));
    QCOMPARE(databaseMissingMessage(),
             QStringLiteral("Kalvera wurde nicht vollständig installiert. Die Datei \"Daten.mdb\" fehlt."));
    // Shared opening of both connection messages. They differ only in the last sentence: one names
    // MDAC alone, the other MDAC and JET4.
    const QString intro = QStringLiteral(
        "Die Datenbankverbindung konnte nicht hergestellt werden. Es liegt ein Windows System Fehler vor. \n"
        "Überprüfen Sie, ob Sie die Windows MDAC und JET4 Schnittstelle installiert ist. Sind Sie in Besitz einer "
        "Kalvera CD, so finden Sie den Treiber dort oder auf unserer Homepage.\n");
    QCOMPARE(connectionFailedMessage(),
             intro + QStringLiteral("Die MDAC Schnittstelle ist Bestandteil von MS Windows und wird kostenlos von "
                                    "Microsoft zur Verfügung gestellt."));
    QCOMPARE(notConnectedMessage(),
             intro + QStringLiteral("Die MDAC und JET4 Schnittstelle ist Bestandteil von MS Windows und wird "
                                    "kostenlos von Microsoft zur Verfügung gestellt."));
}

void TestStartup::tempFolderIsEmptied()
{
    QTemporaryDir dir;
    // tempDir is derived from the program folder, so it must be set first.
    setProgramDir(dir.path());
    // The first call on a fresh folder has to create the temp folder.
    clearTempDir();
    QVERIFY(QFileInfo(tempDir()).isDir());
    writeText(tempDir() + QStringLiteral("bericht.htm"), "<html/>");
    writeText(tempDir() + QStringLiteral(".versteckt"), "x");
    QDir().mkpath(tempDir() + QStringLiteral("unterordner"));
    clearTempDir();
    // QDir::Hidden is needed so that the dot file would be counted if it survived. Subfolders are
    // left in place, as the next line checks.
    QCOMPARE(QDir(tempDir()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    QVERIFY(QFileInfo(tempDir() + QStringLiteral("unterordner")).isDir());
}

void TestStartup::templatePackage_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("unpacked");
    // No package delivered is not a failure and reports no error.
    QTest::newRow("none delivered") << "" << true;
    QTest::newRow("templates") << "good" << true;
    QTest::newRow("damaged package") << "garbage" << false;
    QTest::newRow("entry leaving the folder") << "escape" << false;
}

void TestStartup::templatePackage()
{
    QFETCH(QString, package);
    QFETCH(bool, unpacked);
    QTemporaryDir dir;
    setProgramDir(dir.path());
    const QString file = programDir() + QStringLiteral("kv_templates.cpr");
    if (package == QLatin1String("good")) {
        QVERIFY(writeArchive(file, {{QStringLiteral("templates/tag.htm"), "<p>Tag</p>", false},
                                    {QStringLiteral("templates/plan.htm"), "<p>Plan</p>", false}}));
    } else if (package == QLatin1String("garbage")) {
        // Bytes that cannot be read as an archive at all.
        writeText(file, QByteArray(300, 'z'));
    } else if (package == QLatin1String("escape")) {
        // An archive whose entry would land outside the program folder.
        QTemporaryDir other;
        // Built in a separate folder so that only the patched copy lies in the program folder.
        const QString inner = other.filePath(QStringLiteral("x.cpr"));
        QVERIFY(writeArchive(inner, {{QStringLiteral("a.htm"), "a", false}}));
        QFile f(inner);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // Every occurrence of the name in the bytes is replaced.
        bytes.replace("a.htm", "../ab");  // same length: the archive stays readable
        writeText(file, bytes);
    }
    QString error;
    QCOMPARE(unpackTemplatePackage(&error), unpacked);
    // A result and its error always agree: an error only when unpacking failed.
    QCOMPARE(error.isEmpty(), unpacked);
    if (package.isEmpty()) return;
    // A package that unpacks successfully is removed.
    QCOMPARE(QFile::exists(file), !unpacked);  // a package that failed is kept
    QCOMPARE(QFile::exists(programDir() + QStringLiteral("templates/tag.htm")), package == QLatin1String("good"));
    // The escaping entry must not have been written next to the temporary folder.
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/../ab")));
    // The error names the package file.
    if (!unpacked) QVERIFY(error.startsWith(QStringLiteral("Das Vorlagenpaket \"kv_templates.cpr\"")));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
