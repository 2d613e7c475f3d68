// Whole-file work on the database: the check of a chosen file, the backup of the open
// database, the replacement of the live file (current, older and refused files, and a copy
// killed half-way), and the resets of all data and of one user's plans.
#include "TestSupport.h"
#include "db/DataReset.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

enum class Fixture { Current, Older, VeryOld, Newer, NoVersion, NoTables, Text, Empty, Damaged, OlderDuplicateDays };

// The mode bits of a file (0600: read and write for the owner only).
int fileMode(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// A database file of the given kind holding the user "name" with one day.
void makeFile(const QString& file, Fixture kind, const QString& name = QStringLiteral("Sicherung"), int pageSize = 0)
{
    if (kind == Fixture::Text || kind == Fixture::Empty) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
        if (kind == Fixture::Text) f.write("Dies ist keine Datenbank, nur ein Text mit etwas Inhalt.\n");
        return;
    }
    const QString conn = QStringLiteral("fixture");
    {
        QString error;
        if (!openDatabaseConnection(file, conn, &error, true)) qFatal("%s", qPrintable(error));
        const QSqlDatabase db = QSqlDatabase::database(conn);
        if (pageSize) run(db, QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
        if (kind == Fixture::NoTables) {
            run(db, QStringLiteral("CREATE TABLE notes (id INTEGER, text TEXT)"));
        } else {
            createSchema(db);
            const char* version = kind == Fixture::Newer ? "3.0.0.10" : kind == Fixture::Current || kind == Fixture::Damaged ? "3.0.0.9" : "3.0.0.8";
            run(db, QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (1, '5.7')"));
            if (kind != Fixture::VeryOld && kind != Fixture::NoVersion)
                db_query(db, QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (4, ?)"), {QLatin1String(version)});
            db_query(db, QStringLiteral("INSERT INTO US_ALL (uname) VALUES (?)"), {name});
            run(db, QStringLiteral("INSERT INTO DAY_ALL (uid, datum, Kcal) VALUES (1, '2024-03-05', 1800)"));
            if (kind == Fixture::Older || kind == Fixture::OlderDuplicateDays) {
                // What an older program lacked: a table, a column and an index.
                run(db, QStringLiteral("DROP TABLE EP_SUM"));
                run(db, QStringLiteral("DROP TABLE VerbrauchDif"));
                run(db, QStringLiteral("CREATE TABLE VerbrauchDif (\"index\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "uid INTEGER NOT NULL, Datum TEXT, Einnahme REAL DEFAULT 0)"));
                run(db, QStringLiteral("INSERT INTO VerbrauchDif (uid, Datum, Einnahme) VALUES (1, '2024-03-05', 1800)"));
                run(db, QStringLiteral("DROP INDEX ix_day_all_date"));
                if (kind == Fixture::OlderDuplicateDays)
                    run(db, QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (1, '2024-03-05')"));
            }
            if (kind == Fixture::VeryOld) {
                run(db, QStringLiteral("CREATE TABLE TB_UBereich (id INTEGER, bname TEXT)"));
                run(db, QStringLiteral("INSERT INTO TB_UBereich VALUES (1, 'alt')"));
                for (const char* t : {"TB_Best", "TB_days", "TB_Plaene", "TB_Pro", "TB_Uebungen", "TB_Zuordnung"})
                    run(db, QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(QLatin1String(t)));
            }
            if (pageSize) {
                // Ballast, so that the copy takes many steps.
                run(db, QStringLiteral("CREATE TABLE ballast (b BLOB)"));
                run(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                                       "INSERT INTO ballast SELECT randomblob(30000) FROM n"));
            }
        }
    }
    closeDatabaseConnection(conn);
    if (kind == Fixture::Damaged) {
        // Garbage over the middle of the file: the header stays, the pages do not.
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open %s", qPrintable(file));
        const qint64 size = f.size();
        f.seek(size / 3);
        f.write(QByteArray(int(size / 3), '\xA5'));
    }
}

QString scalar(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {})
{
    return db_getcount(db, sql, params);
}

QStringList userNames(const QSqlDatabase& db)
{
    return db_getlist(db, QStringLiteral("SELECT uname FROM US_ALL ORDER BY uname"), QStringLiteral("uname"));
}

// Row count of every table of the schema.
QMap<QString, int> rowCounts(const QSqlDatabase& db)
{
    QMap<QString, int> out;
    for (const QString& t : db_getlist(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                           "AND name NOT LIKE 'sqlite_%'"),
                                       QStringLiteral("name")))
        out.insert(t, scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t)).toInt());
    return out;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The child of the kill test: replaces the live file by the chosen one, slowly, and says
// on standard output when the copy is under way.
class SlowProgress final : public IProgress {
public:
    void start(const QString&, int) override {}
    void setPosition(int) override
    {
        std::printf("step\n");
        std::fflush(stdout);
        QThread::msleep(300);
    }
    void finish() override {}
};

int runRestoreChild(const QString& chosen, const QString& live)
{
    QString error;
    if (!openMainDatabase(live, &error)) return 2;
    SlowProgress progress;
    replaceLiveDatabase(chosen, live, &progress);
    return 0;
}

}  // namespace

class TstDatabaseBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_messages = std::make_unique<RecordingMessages>();
        m_db = std::make_unique<TestDatabase>();
        m_db->addMiniCatalogue();
        m_db->addUser(QStringLiteral("Live"));
        m_db->exec(QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (1, '2024-01-01')"));
    }
    void cleanup()
    {
        m_db.reset();
        m_messages.reset();
    }

    void checkOfChosenFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("current") << int(Fixture::Current) << true << int(SchemaAge::Current) << QString();
        QTest::newRow("older") << int(Fixture::Older) << true << int(SchemaAge::Older) << QString();
        QTest::newRow("very old, with its old tables") << int(Fixture::VeryOld) << true << int(SchemaAge::Older)
                                                       << QString();
        QTest::newRow("newer") << int(Fixture::Newer) << false << int(SchemaAge::Newer) << "neueren Kalvera-Version";
        QTest::newRow("no version") << int(Fixture::NoVersion) << false << int(SchemaAge::Unknown)
                                    << "keine gültige Versionsangabe";
        QTest::newRow("other database") << int(Fixture::NoTables) << false << int(SchemaAge::Unknown)
                                        << "es fehlen die Tabellen dbinfo, ABBREV";
        QTest::newRow("text file") << int(Fixture::Text) << false << int(SchemaAge::Unknown) << "keine Kalvera-Datenbank";
        QTest::newRow("empty file") << int(Fixture::Empty) << false << int(SchemaAge::Unknown)
                                    << "keine Kalvera-Datenbank";
        QTest::newRow("damaged") << int(Fixture::Damaged) << false << int(SchemaAge::Unknown) << "";
    }
    void checkOfChosenFiles()
    {
        QFETCH(int, kind);
        QFETCH(bool, usable);
        QFETCH(int, age);
        QFETCH(QString, messagePart);
        const QString file = m_db->dir() + "/chosen.mdb";
        makeFile(file, Fixture(kind));
        const QByteArray before = readAll(file);
        const DatabaseFileCheck check = checkDatabaseFile(file);
        QCOMPARE(check.usable, usable);
        QCOMPARE(int(check.age), age);
        QCOMPARE(check.message.isEmpty(), usable);
        QVERIFY2(check.message.contains(messagePart), qPrintable(check.message));
        QCOMPARE(readAll(file), before);  // looked at, not changed
        QVERIFY(!QFile::exists(file + "-journal"));
    }

    void backupWhileOpen()
    {
        // A read under way and a write just done: the copy still shows one consistent state.
        m_db->exec(QStringLiteral("INSERT INTO EP_ALL (uid, Planname) VALUES (1, 'Woche')"));
        QSqlQuery reading(m_db->db());
        QVERIFY(reading.exec(QStringLiteral("SELECT NDB_NO FROM NUT_DATA")));
        QVERIFY(reading.next());
        const QString target = m_db->dir() + "/backup/db.mdb";
        QDir().mkpath(m_db->dir() + "/backup");
        makeFile(target, Fixture::Text);  // an older file of that name is replaced whole
        QString error;
        QVERIFY2(backupDatabase(m_db->db(), target, &error), qPrintable(error));
        reading.finish();

        const DatabaseFileCheck check = checkDatabaseFile(target);
        QVERIFY2(check.usable, qPrintable(check.message));
        QCOMPARE(check.age, SchemaAge::Current);
        QCOMPARE(fileMode(target), 0600);
        QCOMPARE(filesIn(m_db->dir() + "/backup"), QStringList{"db.mdb"});
        QVERIFY(openDatabaseConnection(target, "copy"));
        QCOMPARE(rowCounts(QSqlDatabase::database("copy")), rowCounts(m_db->db()));
        closeDatabaseConnection("copy");
        // The program goes on with its connection.
        m_db->exec(QStringLiteral("INSERT INTO EP_ALL (uid, Planname) VALUES (1, 'Danach')"));
        QCOMPARE(scalar(m_db->db(), "SELECT COUNT(*) FROM EP_ALL"), QStringLiteral("2"));
    }

    void backupFailureReported()
    {
        QString error;
        QVERIFY(!backupDatabase(m_db->db(), m_db->dir() + "/missing/folder/db.mdb", &error));
        QVERIFY2(error.contains("kann nicht angelegt werden"), qPrintable(error));
        QVERIFY(!backupDatabase(QSqlDatabase(), m_db->dir() + "/db.mdb", &error));
        QVERIFY(!QFile::exists(m_db->dir() + "/db.mdb"));
        QVERIFY(m_db->db().isOpen());
    }

    void replaceByUsableFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("current") << int(Fixture::Current) << false;
        QTest::newRow("older") << int(Fixture::Older) << true;
        QTest::newRow("very old") << int(Fixture::VeryOld) << true;
    }
    void replaceByUsableFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, upgraded);
        const QString chosen = m_db->dir() + "/chosen.mdb";
        makeFile(chosen, Fixture(kind), QStringLiteral("Sicherung"));
        const QByteArray chosenBefore = readAll(chosen);
        const ReplaceOutcome out = replaceLiveDatabase(chosen, m_db->fileName());
        QVERIFY2(out.replaced, qPrintable(out.message));
        QVERIFY2(out.message.isEmpty(), qPrintable(out.message));
        QCOMPARE(out.upgraded, upgraded);

        // The main connection is open on the new data, which has the current schema.
        const QSqlDatabase db = mainDatabase();
        QVERIFY(db.isOpen());
        QCOMPARE(db.databaseName(), m_db->fileName());
        QCOMPARE(userNames(db), QStringList{"Sicherung"});
        QCOMPARE(scalar(db, "SELECT datversion FROM dbinfo WHERE ID=4"), QStringLiteral("3.0.0.9"));
        QCOMPARE(scalar(db, "SELECT Kcal FROM DAY_ALL"), QStringLiteral("1800"));
        QVERIFY(openDatabaseConnection(m_db->dir() + "/reference.mdb", "reference", nullptr, true));
        createSchema(QSqlDatabase::database("reference"));
        const QStringList schemaObjects = db_getlist(QSqlDatabase::database("reference"),
                                                     "SELECT name FROM sqlite_master WHERE type IN ('table','index') "
                                                     "AND name NOT LIKE 'sqlite_%'", "name");
        closeDatabaseConnection("reference");
        for (const QString& t : schemaObjects)
            QVERIFY2(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name=?", {t}) == "1", qPrintable(t));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'TB\\_%' ESCAPE '\\'"), QStringLiteral("0"));
        if (Fixture(kind) == Fixture::Older) {
            // The row of the table that lacked columns is kept, the new columns take their defaults.
            QCOMPARE(scalar(db, "SELECT Einnahme || '/' || Differenz FROM VerbrauchDif"), QStringLiteral("1800.0/0.0"));
        }
        QCOMPARE(fileMode(m_db->fileName()), 0600);
        QVERIFY(!QFile::exists(incomingCopyName(m_db->fileName())));
        QCOMPARE(readAll(chosen), chosenBefore);  // the backup itself is not touched
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("newer") << int(Fixture::Newer) << "neueren Kalvera-Version";
        QTest::newRow("not a database") << int(Fixture::Text) << "keine Kalvera-Datenbank";
        QTest::newRow("other database") << int(Fixture::NoTables) << "es fehlen die Tabellen";
        QTest::newRow("damaged") << int(Fixture::Damaged) << "";
        QTest::newRow("older, cannot be brought up to date") << int(Fixture::OlderDuplicateDays)
                                                              << "nicht auf den Stand dieser Version";
        QTest::newRow("missing") << -1 << "nicht gefunden";
    }
    void refusedFileChangesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, messagePart);
        const QString chosen = m_db->dir() + "/chosen.mdb";
        if (kind >= 0) makeFile(chosen, Fixture(kind));
        const QByteArray liveBefore = readAll(m_db->fileName());
        const ReplaceOutcome out = replaceLiveDatabase(chosen, m_db->fileName());
        QVERIFY(!out.replaced);
        QVERIFY2(!out.message.isEmpty() && out.message.contains(messagePart), qPrintable(out.message));
        QCOMPARE(readAll(m_db->fileName()), liveBefore);
        QVERIFY(mainDatabase().isOpen());
        QCOMPARE(userNames(mainDatabase()), QStringList{"Live"});
        QVERIFY(!QFile::exists(incomingCopyName(m_db->fileName())));
    }

    void copyBesideLiveFileImpossible()
    {
        // Something that cannot be cleared stands where the copy goes.
        const QString chosen = m_db->dir() + "/chosen.mdb";
        makeFile(chosen, Fixture::Current);
        QVERIFY(QDir().mkpath(incomingCopyName(m_db->fileName()) + "/inside"));
        const ReplaceOutcome out = replaceLiveDatabase(chosen, m_db->fileName());
        QVERIFY(!out.replaced);
        QCOMPARE(out.message, "Keine schreibrechte auf Verzeichnis: " + m_db->dir() + "/");
        QCOMPARE(userNames(mainDatabase()), QStringList{"Live"});
    }

    void restoreKilledMidCopyLeavesOldDatabase()
    {
        const QString chosen = m_db->dir() + "/big.mdb";
        makeFile(chosen, Fixture::Current, QStringLiteral("Sicherung"), 512);
        const QString live = m_db->fileName();
        m_db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        const QMap<QString, int> before = rowCounts(m_db->db());
        closeMainDatabase();

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--restore-child", chosen, live});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("step") && child.state() == QProcess::Running) {
            child.waitForReadyRead(5000);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("step"), "the child never got to the copy");
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The half-written copy never took the live file's place.
        QVERIFY(QFileInfo(incomingCopyName(live)).size() > 0);
        QVERIFY(checkDatabaseFile(live).usable);
        QVERIFY(openMainDatabase(live));
        QCOMPARE(rowCounts(mainDatabase()), before);
        QCOMPARE(userNames(mainDatabase()), QStringList{"Live"});
        // The next restore clears the remains and succeeds.
        const ReplaceOutcome again = replaceLiveDatabase(chosen, live);
        QVERIFY2(again.replaced, qPrintable(again.message));
        QCOMPARE(userNames(mainDatabase()), QStringList{"Sicherung"});
        QVERIFY(!QFile::exists(incomingCopyName(live)));
    }

    void resetOfAllData()
    {
        const QSqlDatabase db = m_db->db();
        m_db->exec("INSERT INTO US_ALL (uname) VALUES ('Standard Benutzer')");
        const int anna = m_db->addUser("Anna");
        m_db->exec("INSERT INTO Verbrauch (Bezeichnung, kcal) VALUES ('Laufen', 600)");
        m_db->exec("INSERT INTO Diaeten (Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES ('Normal', 15, 55, 30)");
        m_db->exec("INSERT INTO help (cname, inhalt) VALUES ('plm', 'Hilfe')");
        // Anna's data in every kind of table.
        m_db->exec("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc_GER, uid) VALUES ('6020', 'Eigene', ?)", {anna});
        m_db->exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, uid) VALUES ('300010', 'Eigenes', ?)", {anna});
        m_db->exec("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, uid) VALUES ('300010', 'Eigenes', ?)", {anna});
        m_db->exec("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, uid) VALUES ('300010', '208', 100, ?)", {anna});
        m_db->exec("INSERT INTO WEIGHT_ORD (NDB_NO, wid) VALUES ('300010', 1)");
        for (const char* sql :
             {"INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-03-05')",
              "INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge) VALUES (2, ?, '01001', 10)",
              "INSERT INTO DAY_SUM (dayid, uid, Nutr_No, Sum_Val) VALUES (2, ?, '208', 71)",
              "INSERT INTO VerbrauchPro (uid, vindex, dauer) VALUES (?, 1, 30)",
              "INSERT INTO VerbrauchDif (uid, Datum) VALUES (?, '2024-03-05')",
              "INSERT INTO EP_ALL (uid, Planname) VALUES (?, 'Plan')",
              "INSERT INTO EP_LM (eplanindex, uid, NDB_NO) VALUES (1, ?, '01001')",
              "INSERT INTO EP_SUM (eplanindex, uid, Nutr_No) VALUES (1, ?, '208')",
              "INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '01001')",
              "INSERT INTO US_MERGELM (uid, NDB_NO, lmid) VALUES (?, '300010', '01001')",
              "INSERT INTO US_MASS (uid, daten) VALUES (?, 'x')",
              "INSERT INTO SProtokoll (uid, daten) VALUES (?, 'x')",
              "INSERT INTO supplaene (uid, daten) VALUES (?, 'x')",
              "INSERT INTO supplanpro (uid, daten) VALUES (?, 'x')",
              "INSERT INTO supplemente (uid, daten) VALUES (?, 'x')",
              "INSERT INTO Blutprotokoll (uid, datum) VALUES (?, '2024-03-05')"})
            m_db->exec(QString::fromLatin1(sql), {anna});
        const QStringList kept = {"NUTR_DEF", "NUT_CAT", "WEIGHT_LABEL", "Verbrauch", "Diaeten", "help", "dbinfo"};
        QMap<QString, int> keptCounts;
        for (const QString& t : kept) keptCounts[t] = scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();

        QString error;
        QVERIFY2(resetAllData(db, &error), qPrintable(error));

        for (const QString& t : kept) QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), keptCounts[t]);
        // The catalogue: 3 foods with their values, groups and measures.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM ABBREV"), QStringLiteral("3"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM FOOD_DES"), QStringLiteral("3"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM NUT_DATA"), QStringLiteral("30"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM FD_GROUP"), QStringLiteral("2"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM WEIGHT_ORD"), QStringLiteral("3"));
        QCOMPARE(userNames(db), QStringList{"Standard Benutzer"});
        for (const QString& t : userOwnedTables())
            if (t != "US_ALL" && t != "NUT_DATA" && t != "ABBREV")
                QVERIFY2(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)) == "0", qPrintable(t));
    }

    void resetOfAllDataIsAllOrNothing()
    {
        m_db->exec("DROP TABLE Blutprotokoll");  // the last deletion fails
        QString error;
        QVERIFY(!resetAllData(m_db->db(), &error));
        QVERIFY2(error.contains("es wurde nichts verändert") && error.contains("Blutprotokoll"), qPrintable(error));
        QCOMPARE(userNames(m_db->db()), QStringList{"Live"});
        QCOMPARE(scalar(m_db->db(), "SELECT COUNT(*) FROM DAY_ALL"), QStringLiteral("1"));
    }

    void resetOfPlans()
    {
        const int anna = m_db->addUser("Anna");
        for (int uid : {1, anna}) {
            m_db->exec("INSERT INTO EP_ALL (uid, Planname) VALUES (?, 'Plan')", {uid});
            m_db->exec("INSERT INTO EP_LM (eplanindex, uid, NDB_NO) VALUES (?, ?, '01001')", {uid, uid});
            m_db->exec("INSERT INTO EP_SUM (eplanindex, uid, Nutr_No) VALUES (?, ?, '208')", {uid, uid});
        }
        QString error;
        // No user loaded: nothing goes, and the reason says so.
        QVERIFY(!resetUserPlans(m_db->db(), 0, &error));
        QVERIFY(error.contains("kein Benutzer geladen"));
        QCOMPARE(scalar(m_db->db(), "SELECT COUNT(*) FROM EP_ALL"), QStringLiteral("2"));

        QVERIFY(resetUserPlans(m_db->db(), anna, &error));
        for (const char* t : {"EP_ALL", "EP_LM", "EP_SUM"}) {
            QCOMPARE(scalar(m_db->db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid=?").arg(t), {anna}), QStringLiteral("0"));
            QCOMPARE(scalar(m_db->db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid=1").arg(t)), QStringLiteral("1"));
        }
    }

    void photoFolderEmptied()
    {
        const QString dir = m_db->dir() + "/kbilder";
        QDir().mkpath(dir + "/cache");
        const QString outside = m_db->dir() + "/outside.jpg";
        for (const QString& f : {dir + "/2.jpg", dir + "/cache/2.jpg.jpg", outside}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(outside, dir + "/link.jpg"));
        QCOMPARE(removeFilesBelow(dir), 3);
        QVERIFY(QDir(dir + "/cache").exists());
        QVERIFY(QDir(dir).entryList(QDir::Files | QDir::System).isEmpty());
        QVERIFY(QFile::exists(outside));  // a link's target outside the folder stays
    }

private:
    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<TestDatabase> m_db;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--restore-child") == 0)
        return runRestoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TstDatabaseBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasebackup.moc"
