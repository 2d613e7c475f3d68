// The commands of the menus "Datenbank" and "Reset Kalvera" as the user meets them (questions,
// file choices, messages, the end of the program), their menu entries, and the dialog
// "Problembehebung" with its mail and clipboard. In the "_pg" run the file commands only point
// to the server's own backup, and the resets run on the shared database.
#include "TestSupport.h"
#include "app/DatabaseMenuCommands.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/SupportReport.h"
#include "core/WebAddress.h"
#include "app/ui/DatabaseMenu.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SupportDialog.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "users/KalveraUser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Answers the file choices from queues and records what the commands asked for.
class FakeHost final : public IDatabaseCommandHost {
public:
    // Records each proposed file name and answers with the next queued save answer. An empty queue
    // gives an empty string, which the commands take as a cancelled choice: the "cancelled" row of
    // backupChoices expects backupCommand to return false.
    QString chooseBackupFile(const QString& proposedFile) override
    {
        proposals << proposedFile;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    // Works like chooseBackupFile but for opening. It records the folder the dialog would start in
    // and takes the next open answer. The second restore call in restoreRefusedOrCancelled finds
    // the queue empty and is therefore treated as cancelled.
    QString chooseDatabaseFile(const QString& folder) override
    {
        openFolders << folder;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    // Every change is kept in order, so a finished command shows up as {true, false}. The wait
    // text is kept only when busy is switched on, because switching off carries no text.
    void setBusy(bool busy, const QString& waitText) override
    {
        busyChanges << busy;
        if (busy) waitTexts << waitText;
    }
    // Returns a reference to the member, so it stays valid exactly as long as this host lives.
    IProgress& progress() override { return nullProgress; }
    // Only counts, so the test process keeps running. The tests read ends to see whether a command
    // would have ended Kalvera: 1 after restore, import and resets, and 0 otherwise.
    void endProgram() override { ++ends; }

    // The answer queues are filled before a command runs and consumed front first, one entry per
    // file choice. proposals and openFolders grow once per question asked.
    QStringList proposals, openFolders, saveAnswers, openAnswers, waitTexts;
    QList<bool> busyChanges;
    int ends = 0;
    NullProgress nullProgress;
};

// Registers itself as the web opener for its whole lifetime and unregisters in its destructor. It
// must therefore not outlive the test that creates it. Each URL handed to open is stored in
// opened, and answer is what open reports back.
class RecordingOpener final : public IWebOpener {
public:
    RecordingOpener() { setWebOpener(this); }
    ~RecordingOpener() override { setWebOpener(nullptr); }
    bool open(const QUrl& url) override
    {
        opened << url;
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

// Masks st_mode with 07777 to get the permission bits, including setuid, setgid and sticky. It
// returns -1 when stat fails, for example on a path that does not exist. An owner-only folder
// gives 0700.
int fileMode(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs a single-value query on the main connection and returns the value as text. The comparisons
// therefore use strings such as "2" rather than numbers.
QString scalar(const QString& sql, const SqlParams& params = {}) { return db_getcount(mainDatabase(), sql, params); }

// A backup of the current state of the live database, made the way the command makes it.
QString makeBackup(const QString& file)
{
    // The parent folder is created first, so the target folder exists before the backup is
    // written. A failed backup aborts the whole run with qFatal rather than failing only the
    // current test.
    QString error;
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!backupDatabase(mainDatabase(), file, &error)) qFatal("%s", qPrintable(error));
    return file;
}

// Shared by the restore and import expectations, where kRestart is always the last message.
const QString kRestart = QStringLiteral("Kalvera muss nun neugestartet werden.");
const QString kImported = QStringLiteral("Daten erfolgreich importiert.");

}  // namespace

class TstDatabaseMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test starts from a fresh database with the small catalogue and default settings. The
    // program folder and the backup folder both lie inside the database's own folder. The user
    // Anna has one day entry, which resetOfAllData later expects to be gone.
    void init()
    {
        setHeadless(true);
        m_db = std::make_unique<TestDatabase>();
        m_db->addMiniCatalogue();
        setProgramDir(m_db->dir());
        appSettings() = defaultSettings(programDir());
        setBackupFolder(m_db->dir() + "/home/Kalvera_Sicherung");
        m_messages = std::make_unique<RecordingMessages>();
        // A fixed time makes the backup name proposed from the current time predictable.
        m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7)));
        m_anna = m_db->addUser("Anna");
        m_db->exec("INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-03-05')", {m_anna});
    }
    // The loaded user is cleared first, while the database still exists. The database is dropped
    // last, and the backup folder is reset so the next test does not inherit it.
    void cleanup()
    {
        switchCurrentUser(QString());
        m_clock.reset();
        m_messages.reset();
        m_db.reset();
        setBackupFolder(QString());
    }

private:
    // On the shared PostgreSQL database a file command asks for no file, changes nothing and
    // tells the user to back up on the server (pg_dump).
    void expectRefusedOnSharedDatabase(bool (*command)(IDatabaseCommandHost&))
    {
        // Both answer queues are filled even though a refused command must not use them. If the
        // command did ask for a file, proposals or openFolders would be non-empty and kopie.mdb
        // would appear, and the checks below would catch both.
        FakeHost host;
        host.saveAnswers << m_db->dir() + "/kopie.mdb";
        host.openAnswers << m_db->dir() + "/kopie.mdb";
        // The count taken before the command proves that the command changed no data.
        const QString users = scalar("SELECT COUNT(*) FROM US_ALL");
        QVERIFY(!command(host));
        QVERIFY(host.proposals.isEmpty() && host.openFolders.isEmpty() && host.busyChanges.isEmpty());
        QCOMPARE(host.ends, 0);
        QCOMPARE(m_messages->all.size(), 1);
        QVERIFY2(m_messages->infos.value(0).contains("pg_dump"), qPrintable(m_messages->all.first()));
        QVERIFY(!QFile::exists(m_db->dir() + "/kopie.mdb"));
        QVERIFY(mainDatabase().isOpen());
        QCOMPARE(scalar("SELECT COUNT(*) FROM US_ALL"), users);
    }

private Q_SLOTS:
    // The proposal combines the backup folder with a name built from the fixed clock. The command
    // creates the missing folder with mode 0700 and writes the file with mode 0600. Busy is
    // switched on once and off once, and the program is not ended.
    void backupNamedByDateAndTime()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(backupCommand);
        FakeHost host;
        // backupFolder() evidently ends with a separator: the folder was set without a slash, yet
        // appending the bare name matches the full proposal checked below.
        host.saveAnswers << backupFolder() + "db_05.03.2024_14.03.07.mdb";
        QVERIFY(backupCommand(host));
        QCOMPARE(host.proposals, QStringList{m_db->dir() + "/home/Kalvera_Sicherung/db_05.03.2024_14.03.07.mdb"});
        QCOMPARE(fileMode(m_db->dir() + "/home/Kalvera_Sicherung"), 0700);  // created, owner only
        const QString file = backupFolder() + "db_05.03.2024_14.03.07.mdb";
        QCOMPARE(fileMode(file), 0600);
        QVERIFY(checkDatabaseFile(file).usable);
        QCOMPARE(m_messages->infos, QStringList{"Daten erfolgreich gesichert."});
        QCOMPARE(host.busyChanges, (QList<bool>{true, false}));
        QCOMPARE(host.ends, 0);
        QVERIFY(mainDatabase().isOpen());
    }

    // Two backups under the same clock reading get the same proposed name. The second must fully
    // replace the first. The user Ben added in between makes the copy's count of 2 (Anna and Ben)
    // prove that the file holds the second state.
    void twoBackupsInOneSecond()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(backupCommand);
        FakeHost host;
        const QString name = backupFolder() + backupFileName(m_clock->time);
        host.saveAnswers << name << name;  // the user confirms the proposal both times
        QVERIFY(backupCommand(host));
        m_db->addUser("Ben");
        QVERIFY(backupCommand(host));
        QCOMPARE(host.proposals.size(), 2);
        QCOMPARE(host.proposals.at(0), host.proposals.at(1));
        // The second backup replaced the first whole.
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(name).fileName()});
        // A separate named connection is used so the main connection to the live database is left
        // alone. It is closed again at the end.
        QVERIFY(openDatabaseConnection(name, "second"));
        QCOMPARE(db_getcount(QSqlDatabase::database("second"), "SELECT COUNT(*) FROM US_ALL"), QStringLiteral("2"));
        closeDatabaseConnection("second");
    }

    // Each row pairs the user's answer with the file expected afterwards and the start of the
    // error expected. "extension forced" shows that a name without an extension gets ".mdb"
    // appended. "onto the open database" picks Daten.mdb, which the expected error calls the
    // opened database. "copy fails" names a folder that does not exist in the test folder.
    void backupChoices_data()
    {
        QTest::addColumn<QString>("answer");   // relative to the test folder; "" cancels
        QTest::addColumn<QString>("written");  // file expected afterwards, "" none
        QTest::addColumn<QString>("error");    // start of the error shown, "" none
        QTest::newRow("cancelled") << "" << "" << "";
        QTest::newRow("extension forced") << "/home/sicherung" << "/home/sicherung.mdb" << "";
        QTest::newRow("onto the open database") << "/Daten.mdb" << "" << "Die Sicherung kann nicht die geöffnete";
        QTest::newRow("copy fails") << "/nirgends/db.mdb" << "" << "Die Sicherung konnte nicht geschrieben werden.";
    }
    // The command returns true only when a file was written. The byte comparison of the live file
    // proves that no row, whether failing, cancelled or successful, touches the database in use.
    void backupChoices()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(backupCommand);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(QString, error);
        FakeHost host;
        if (!answer.isEmpty()) host.saveAnswers << m_db->dir() + answer;
        const QByteArray liveBefore = fileBytes(m_db->fileName());
        QCOMPARE(backupCommand(host), !written.isEmpty());
        if (!written.isEmpty()) QVERIFY(checkDatabaseFile(m_db->dir() + written).usable);
        QCOMPARE(m_messages->errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) QVERIFY2(m_messages->errors.first().startsWith(error), qPrintable(m_messages->errors.first()));
        // A cancel or an error must not also report success.
        if (written.isEmpty()) QVERIFY(m_messages->infos.isEmpty());
        QCOMPARE(fileBytes(m_db->fileName()), liveBefore);
        QVERIFY(mainDatabase().isOpen());
    }

    // version is the data version stored in the backup. An older backup adds the upgrade notice
    // between the import message and the restart message.
    void restoreEndsProgram_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("infos");
        QTest::newRow("current") << "3.0.0.9" << QStringList{kImported, kRestart};
        QTest::newRow("older") << "3.0.0.8"
                               << QStringList{kImported,
                                              "Die Datenbank stammt von einer älteren Version (\"3.0.0.8\") und wurde "
                                              "auf den Stand dieser Version gebracht.",
                                              kRestart};
    }
    // The version is set before the backup and put back to the current one afterwards. Then an
    // extra user is added, so a count of 1 after the restore proves the backup's content replaced
    // the live data. The final version proves an older backup was brought up to date. The file
    // choice must start in the backup folder.
    void restoreEndsProgram()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(restoreCommand);
        QFETCH(QString, version);
        QFETCH(QStringList, infos);
        m_db->exec("UPDATE dbinfo SET datversion=? WHERE ID=4", {version});
        const QString backup = makeBackup(backupFolder() + "alt.mdb");
        m_db->exec("UPDATE dbinfo SET datversion='3.0.0.9' WHERE ID=4");
        m_db->addUser("Nach der Sicherung");
        FakeHost host;
        host.openAnswers << backup;
        QVERIFY(restoreCommand(host));
        QCOMPARE(host.openFolders, QStringList{backupFolder()});
        QVERIFY(m_messages->errors.isEmpty());
        QCOMPARE(m_messages->infos, infos);
        QCOMPARE(host.ends, 1);
        QVERIFY(mainDatabase().isOpen());
        QCOMPARE(scalar("SELECT COUNT(*) FROM US_ALL"), QStringLiteral("1"));
        QCOMPARE(scalar("SELECT datversion FROM dbinfo WHERE ID=4"), QStringLiteral("3.0.0.9"));
    }

    // A file with the right extension but non-SQLite content is refused with one error. The next
    // call has no queued answer, counts as cancelled and adds no message. The live file's bytes
    // stay the same throughout.
    void restoreRefusedOrCancelled()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(restoreCommand);
        const QString text = backupFolder() + "text.mdb";
        // No command has created the backup folder yet in this test.
        QDir().mkpath(backupFolder());
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kein SQLite");
        }
        const QByteArray liveBefore = fileBytes(m_db->fileName());
        FakeHost host;
        host.openAnswers << text;
        QVERIFY(!restoreCommand(host));
        QCOMPARE(m_messages->errors.size(), 1);
        QVERIFY(m_messages->errors.first().contains("keine Kalvera-Datenbank"));
        QVERIFY(!restoreCommand(host));  // cancelled: no further message
        QCOMPARE(m_messages->all.size(), 1);
        QCOMPARE(host.ends, 0);
        QCOMPARE(fileBytes(m_db->fileName()), liveBefore);
        QVERIFY(mainDatabase().isOpen());
    }

    // The warning comes before the file choice. With no queued answer the import stops right after
    // it, and both users, Anna and the one added later, remain. The second run warns again, then
    // imports the copy made before the extra user, leaving 1 user.
    void importWarnsFirst()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(importCommand);
        const QString other = makeBackup(m_db->dir() + "/andere.mdb");
        m_db->addUser("Wird ersetzt");
        FakeHost host;
        QVERIFY(!importCommand(host));  // cancelled after the warning: nothing replaced
        const QString warning = "ACHTUNG! Bestehende Daten werden überschrieben. Die aktuelle Datenbank wird ersetzt.";
        QCOMPARE(m_messages->all, QStringList{warning});
        QCOMPARE(scalar("SELECT COUNT(*) FROM US_ALL"), QStringLiteral("2"));
        m_messages->clear();
        host.openAnswers << other;
        QVERIFY(importCommand(host));
        QCOMPARE(m_messages->all, (QStringList{warning, kImported, kRestart}));
        QCOMPARE(host.ends, 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM US_ALL"), QStringLiteral("1"));
    }

    // The catalogue count of 3 before and after shows that compaction keeps the data and reopens
    // the connection.
    void compaction()
    {
        if (m_db->isPostgres()) return expectRefusedOnSharedDatabase(compactCommand);
        FakeHost host;
        QVERIFY(compactCommand(host));
        QCOMPARE(m_messages->plains, QStringList{"Erfolgreich beendet!"});
        QVERIFY(mainDatabase().isOpen());
        QCOMPARE(scalar("SELECT COUNT(*) FROM ABBREV"), QStringLiteral("3"));
        QCOMPARE(host.ends, 0);

        // A failing compaction shows its own text; the connection is open again.
        m_messages->clear();
        // A non-empty directory at Daten.$$$ in the database folder makes the second compaction
        // fail. The failing run still switches busy off, which the final list of four changes
        // proves.
        QVERIFY(QDir().mkpath(m_db->dir() + "/Daten.$$$/inside"));
        QVERIFY(!compactCommand(host));
        QVERIFY(m_messages->plains.isEmpty());
        QCOMPARE(m_messages->errors.size(), 1);
        QVERIFY(mainDatabase().isOpen());
        QCOMPARE(scalar("SELECT COUNT(*) FROM ABBREV"), QStringLiteral("3"));
        QCOMPARE(host.busyChanges, (QList<bool>{true, false, true, false}));
    }

    // Two empty image files, one in kbilder and one in its cache, must be removed by the reset.
    // Answering no leaves both users and never sets busy. After clear no answer is queued, and the
    // question counts as confirmed. Only the user "Standard Benutzer" survives, the day entries
    // go, the catalogue stays at 3, and both image folders end up empty.
    void resetOfAllData()
    {
        m_db->exec("INSERT INTO US_ALL (uname) VALUES ('Standard Benutzer')");
        QDir().mkpath(programDir() + "kbilder/cache");
        for (const char* f : {"kbilder/2.jpg", "kbilder/cache/2.jpg.jpg"}) {
            QFile file(programDir() + QLatin1String(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FakeHost host;
        m_messages->answers << false;
        QVERIFY(!resetAllCommand(host));
        QCOMPARE(scalar("SELECT COUNT(*) FROM US_ALL"), QStringLiteral("2"));
        QVERIFY(host.busyChanges.isEmpty());

        m_messages->clear();
        QVERIFY(resetAllCommand(host));
        QCOMPARE(m_messages->questions, QStringList{"Es werden ALLE Daten von ALLEN Benutzern gelöscht! Jetzt löschen?"});
        // Only a file is compacted afterwards.
        QCOMPARE(m_messages->plains, m_db->isPostgres() ? QStringList{} : QStringList{"Erfolgreich beendet!"});
        QCOMPARE(m_messages->infos, QStringList{"Kalvera wird nun beendet. Starten Sie es danach neu."});
        QCOMPARE(host.waitTexts, QStringList{"Datenbank wird zurückgesetzt..."});
        QCOMPARE(host.ends, 1);
        QVERIFY(mainDatabase().isOpen());
        QCOMPARE(scalar("SELECT uname FROM US_ALL"), QStringLiteral("Standard Benutzer"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DAY_ALL"), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ABBREV"), QStringLiteral("3"));
        QVERIFY(QDir(programDir() + "kbilder").entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(programDir() + "kbilder/cache").entryList(QDir::Files).isEmpty());
    }

    // With no user loaded, the command neither asks nor deletes, and only informs. Once Anna is
    // loaded, the first question is answered no and her plan stays. The second call has no queued
    // answer and deletes it, which gives two questions in total.
    void resetOfPlans()
    {
        m_db->exec("INSERT INTO EP_ALL (uid, Planname) VALUES (?, 'Woche')", {m_anna});
        FakeHost host;
        // No user loaded: nothing is asked, nothing deleted, and the user is told.
        QVERIFY(!resetPlansCommand(host));
        QVERIFY(m_messages->questions.isEmpty());
        QCOMPARE(m_messages->infos, QStringList{"Es ist kein Benutzer geladen. Es wurden keine Ernährungspläne gelöscht."});
        QCOMPARE(scalar("SELECT COUNT(*) FROM EP_ALL"), QStringLiteral("1"));
        QCOMPARE(host.ends, 0);

        QVERIFY(switchCurrentUser(QString::number(m_anna)));
        m_messages->clear();
        m_messages->answers << false;
        QVERIFY(!resetPlansCommand(host));
        QCOMPARE(scalar("SELECT COUNT(*) FROM EP_ALL"), QStringLiteral("1"));
        QVERIFY(resetPlansCommand(host));
        QCOMPARE(m_messages->questions.size(), 2);
        QCOMPARE(m_messages->questions.first(), QStringLiteral("Es werden ALLE Daten von Ihren Ernährungsplänen gelöscht! Jetzt löschen?"));
        QCOMPARE(m_messages->infos, QStringList{"Kalvera wird nun beendet. Starten Sie es dannach neu."});
        QCOMPARE(scalar("SELECT COUNT(*) FROM EP_ALL"), QStringLiteral("0"));
        QCOMPARE(host.ends, 1);
    }

    // All seven entries are looked up by object name and must be enabled. The host is installed so
    // that triggered entries reach FakeHost, and it is removed again before host goes out of
    // scope. With empty answer queues, each file command asks at most once and is then cancelled,
    // so nothing ends the program.
    void menuCommandsRunThroughHost()
    {
        MainWindow window;
        FakeHost host;
        DatabaseMenu::setHost(&host);
        for (const char* name : {"Komprimieren1", "Sicherung1", "Sicherungimportieren1", "KalveraVantorimportieren1",
                                 "Alles1", "Ernhrungsplne2", "Problembehebung1"})
            QVERIFY2(window.command(QLatin1String(name))->isEnabled(), name);
        // Cancelled by the host; on PostgreSQL no file is asked for at all.
        const int fileChoices = m_db->isPostgres() ? 0 : 1;
        window.command("Sicherung1")->trigger();
        QCOMPARE(host.proposals.size(), fileChoices);
        window.command("Sicherungimportieren1")->trigger();
        QCOMPARE(host.openFolders.size(), fileChoices);
        window.command("Problembehebung1")->trigger();  // no modal dialog without a display
        m_messages->answers << false;
        window.command("Alles1")->trigger();
        QCOMPARE(m_messages->questions.size(), 1);
        DatabaseMenu::setHost(nullptr);
        QCOMPARE(host.ends, 0);
    }

    // Surrounding blanks are accepted. Anything that would add a header or a second recipient, and
    // an empty address, must give an invalid URL.
    void supportMail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "service@kalvera.de" << true;
        QTest::newRow("blanks around") << " service@kalvera.de " << true;
        QTest::newRow("second header") << "service@kalvera.de?bcc=x@y.de" << false;
        QTest::newRow("two recipients") << "a@b.de,c@d.de" << false;
        QTest::newRow("empty") << "" << false;
    }
    // The subject and body contain the characters that have meaning in a query: &, =, #, + and %,
    // plus umlauts. They must decode back unchanged, with exactly two items, and each \n in the
    // body arrives as \r\n.
    void supportMail()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        const QString body = "Zeile 1 & mehr = #1 + 50%\nZeile 2 äöü?";
        const QUrl url = supportMailUrl(address, "Betreff & Co", body);
        QCOMPARE(url.isValid(), valid);
        if (!valid) return;
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("service@kalvera.de"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Betreff & Co"));
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("Zeile 1 & mehr = #1 + 50%\r\nZeile 2 äöü?"));
    }

    // The expected versions come from the test database and its catalogue. The engine text is
    // checked only by its prefix. The report has exactly 9 lines, starts with the program version,
    // includes the program folder in native separators and cannot be edited.
    void supportDialog()
    {
        RecordingOpener opener;
        const SupportFacts facts = collectSupportFacts(mainDatabase());
        QCOMPARE(facts.programVersion, QStringLiteral("3.0.0.9"));
        QCOMPARE(facts.databaseVersion, QStringLiteral("3.0.0.9"));
        QCOMPARE(facts.foodDataVersion, QStringLiteral("5.7"));
        QVERIFY2(facts.databaseEngine.startsWith(m_db->isPostgres() ? "PostgreSQL " : "SQLite 3."),
                 qPrintable(facts.databaseEngine));
        QCOMPARE(facts.qtVersion, QString::fromLatin1(qVersion()));
        QVERIFY(!facts.onlineState.isEmpty());

        SupportDialog dialog(facts);
        QCOMPARE(dialog.objectName(), QStringLiteral("TForm24"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Problembehebung"));
        const QStringList lines = dialog.info->toPlainText().split('\n');
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.first(), QStringLiteral("Programmversion: 3.0.0.9"));
        QVERIFY(lines.contains("Programmordner: " + QDir::toNativeSeparators(programDir())));
        QVERIFY(dialog.info->isReadOnly());

        // Without a description nothing is opened.
        dialog.senden->click();
        // The click without a description ends in an info message and opens nothing.
        QVERIFY(opener.opened.isEmpty());
        QCOMPARE(m_messages->infos, QStringList{"Beschreiben Sie bitte zuerst das Problem."});

        dialog.problem->setPlainText("Die Tagessumme fehlt & der Export hängt.");
        dialog.senden->click();
        QCOMPARE(opener.opened.size(), 1);
        const QUrlQuery query(opener.opened.first());
        // The mail goes to the configured service address. The subject carries the program
        // version, and the body is the report followed by the description.
        QCOMPARE(opener.opened.first().path(), appSettings().serviceMail);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Kalvera Problembehebung (Version 3.0.0.9)"));
        const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
        QVERIFY(body.startsWith("Programmversion: 3.0.0.9\r\n"));
        QVERIFY(body.endsWith("Problembeschreibung:\r\nDie Tagessumme fehlt & der Export hängt."));

        dialog.kopieren->click();
        // Copying puts exactly reportText() on the clipboard, the same report that appears in the
        // mail body.
        QCOMPARE(QApplication::clipboard()->text(), dialog.reportText());
        QVERIFY(dialog.reportText().contains("Datenordner: "));

        // A configured address that would add recipients is not used.
        appSettings().serviceMail = "service@kalvera.de?cc=fremd@example.org";
        m_messages->clear();
        dialog.senden->click();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(m_messages->errors.size(), 1);
    }

private:
    // Returns an empty array when the file cannot be opened, so before/after comparisons of an
    // unreadable file both see empty.
    static QByteArray fileBytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Created in init and released in cleanup, so each test has its own database, message recorder
    // and clock. m_anna holds Anna's id for the inserts and for switching to her as the current
    // user.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<FixedClock> m_clock;
    int m_anna = 0;
};

QTEST_MAIN(TstDatabaseMenu)
#include "tst_databasemenu.moc"
