// What the data layer does so that one statement text serves SQLite and PostgreSQL: the DDL
// translation, the SQL functions, result column names, row order and keys, batches; and what
// only the shared PostgreSQL database has: the password asked once per run, the copy of a
// workstation database and "kalvera --init-database". The engine cases run in both ctest
// variants; the PostgreSQL cases run in the "_pg" variant.
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseCopy.h"
#include "db/Schema.h"
#include "db/Scramble.h"
#include "db/SqlDialect.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the data layer with one statement text on either engine. DDL translation and PostgreSQL
// address parsing are tested as pure functions. SQL functions, result columns, row order, keys and
// batch errors run against a TestDatabase of the variant's engine. The PostgreSQL-only cases start
// with REQUIRE_POSTGRES, a bare if with QSKIP that must stand as its own statement, and work on
// the shared test server: serverAdmin keeps one schema-less connection for creating and dropping
// throwaway databases through FreshDatabase, and makeWorkstationFile builds the SQLite source for
// the copy cases. PassFile and ScriptedPrompt replace the pgpass file and the password prompt for
// one scope.
#define REQUIRE_POSTGRES()                                                                     \
    if (!testingPostgres()) QSKIP("PostgreSQL case: runs in the ctest variant db_tst_postgres_pg")

// Answers the password prompt from a list and counts the questions.
class ScriptedPrompt final : public IPasswordPrompt {
public:
    // Registers itself as the prompt for as long as it lives; the destructor clears the
    // registration, so the nested scopes in passwordAskedOncePerRun each start with only their own
    // answers and a case after them finds nobody to ask.
    ScriptedPrompt() { setPasswordPrompt(this); }
    ~ScriptedPrompt() override { setPasswordPrompt(nullptr); }
    // Records every question even when no answer is left, so a test can count them; once the list
    // is used up it returns false and gives no password.
    bool askPassword(const QString& prompt, QString* password) override
    {
        prompts << prompt;
        if (answers.isEmpty()) return false;
        *password = answers.takeFirst();
        return true;
    }
    // prompts grows by one per call; answers is consumed from the front, one per question.
    QStringList prompts, answers;
};

// PGPASSFILE pointed elsewhere for the lifetime of the object.
class PassFile {
public:
    // Saves the current PGPASSFILE value before replacing it and puts the saved value back in the
    // destructor, so only the scope of the object sees the replacement file.
    explicit PassFile(const QString& file) : m_old(qgetenv("PGPASSFILE")) { qputenv("PGPASSFILE", QFile::encodeName(file)); }
    ~PassFile() { qputenv("PGPASSFILE", m_old); }

private:
    QByteArray m_old;
};

// The password of the test server, from the pgpass file the set-up wrote.
QString serverPassword()
{
    // Reads only the first line of the file. section(':', 4) keeps everything from the fifth
    // colon-separated field to the end, e.g. "h:5432:db:u:pw" gives "pw". An unreadable file gives
    // an empty string, which passwordAskedOncePerRun rejects.
    QFile f(QString::fromLocal8Bit(qgetenv("PGPASSFILE")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    return line.section(QLatin1Char(':'), 4);
}

// A connection on the test server without a schema of its own, for making databases.
QSqlDatabase serverAdmin()
{
    // Opened once under a fixed name and looked up on later calls; database(name, false) returns
    // it without reopening. A failure to open is fatal because no PostgreSQL case can go on
    // without this connection.
    const QString name = QStringLiteral("tst_postgres_admin");
    if (!QSqlDatabase::contains(name)) {
        QString error;
        if (!openPostgresConnection(testPgTarget(), name, &error)) qFatal("%s", qPrintable(error));
    }
    return QSqlDatabase::database(name, false);
}

// A fresh database on the test server, dropped when the object goes.
class FreshDatabase {
public:
    FreshDatabase()
    {
        // n counts per process and the pid tells concurrent test processes apart, e.g. pid 4711
        // gives kvtest_4711_1, then kvtest_4711_2, so parallel runs on the same server do not pick
        // the same name.
        static int n = 0;
        target = testPgTarget();
        target.database = QStringLiteral("kvtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        db_query(serverAdmin(), QStringLiteral("CREATE DATABASE %1").arg(target.database));
    }
    ~FreshDatabase()
    {
        // The connection from open() is closed first; WITH (FORCE) then ends any other session
        // still attached, so a case that fails halfway does not leave the database behind.
        closeDatabaseConnection(QStringLiteral("fresh_check"));
        db_query(serverAdmin(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(target.database));
    }
    // Every object uses the same connection name fresh_check, which is why initDatabaseCommand
    // closes the first database's connection before it calls second.open().
    QSqlDatabase open() const
    {
        QString error;
        if (!openPostgresConnection(target, QStringLiteral("fresh_check"), &error)) qFatal("%s", qPrintable(error));
        return QSqlDatabase::database(QStringLiteral("fresh_check"), false);
    }
    PgTarget target;
};

// A small workstation database: the schema, a user with a day and entries, a dish with its
// components, a blood value column and an old table the schema does not know, and a number
// column holding an empty text (SQLite keeps anything anywhere).
QString makeWorkstationFile(const QString& dir)
{
    // The same file name is the one initDatabaseCommand expects not to appear in the program's
    // home when it runs on the shared database.
    const QString file = dir + QStringLiteral("/Daten.mdb");
    const QString name = QStringLiteral("tst_postgres_source");
    QString error;
    if (!openDatabaseConnection(file, name, &error, true)) qFatal("%s", qPrintable(error));
    {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        // The rows below rely on this schema; after them the file holds the program's tables plus
        // TB_Best and the added VITD column, which only the copy cases look for.
        createSchema(db);
        // Each row feeds a later check. The empty text in protein of '300010' is the one empty
        // number copyMovesEveryTable counts and expects as NULL. uid 7 and its dish '300010' are
        // user data that ShippedPart leaves out. dayid 40 and pindex 7 are the keys the copied
        // target continues from, with 41 and 8.
        const QList<SqlStatement> rows{
            {"INSERT INTO dbinfo (ID, datversion) VALUES (1, '5.7'), (4, '3.0.0.9')", {}},
            {"INSERT INTO US_ALL (pindex, uname) VALUES (1, 'Standard Benutzer'), (7, 'Anna')", {}},
            {"INSERT INTO ABBREV (NDB_NO, Bezeichnung, protein, uid) VALUES ('01001', ?, 1.5, 0), ('300010', ?, '', 7)",
             {scramble("Butter"), scramble("Eintopf")}},
            {"INSERT INTO DAY_ALL (dayid, uid, datum, Kcal) VALUES (40, 7, '2024-05-01', 717)", {}},
            {"INSERT INTO DAY_LM (entryid, dayid, uid, NDB_NO, menge) VALUES (5, 40, 7, '01001', 100), "
             "(9, 40, 7, '300010', 50)",
             {}},
            // Components in an order that is not the order of their numbers.
            {"INSERT INTO US_MERGELM (uid, NDB_NO, lmid, menge) VALUES (7, '300010', '09003', 1), "
             "(7, '300010', '01001', 2), (7, '300010', '05000', 3)",
             {}},
            {"ALTER TABLE Blutprotokoll ADD \"VITD\" DOUBLE", {}},
            {"INSERT INTO Blutprotokoll (uid, datum, \"VITD\", LEU) VALUES (7, '2024-05-02', 31.5, 6.1)", {}},
            {"CREATE TABLE TB_Best (id INTEGER, bname TEXT, wert NUMERIC)", {}},
            {"INSERT INTO TB_Best VALUES (1, 'alt', 2.5), (2, 'älter', NULL)", {}},
        };
        QString failure;
        // Sent as one atomic batch, so a mistake in these fixtures stops the run instead of
        // leaving a half-built file.
        if (!db_sendAtomic(db, rows, &failure)) qFatal("%s", qPrintable(failure));
    }
    // Closed before returning, so the copy code and the broken_source connection open the file on
    // their own.
    closeDatabaseConnection(name);
    return file;
}

// The value from db_getcount comes back as a variant; toLongLong turns a value that is not a
// number into 0.
qint64 count(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    return db_getcount(db, sql, params).toLongLong();
}
}  // namespace

class TestPostgres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ddlTranslation_data();
    void ddlTranslation();
    void unknownTypes();
    void addresses_data();
    void addresses();

    void functionsMatchTheProgram();
    void resultColumnsAsWritten();
    void rowOrderAndKeys();
    void batchesSkipAndReport();

    void passwordAskedOncePerRun();
    void lockedDayIsReportedInGerman();
    void missingSchemaIsExplained();
    void copyMovesEveryTable();
    void shippedPartLeavesUsersOut();
    void failedCopyLeavesTargetEmpty();
    void initDatabaseCommand();
};

// Each row pairs a SQLite statement with the PostgreSQL statements it must become. An integer
// primary key becomes an identity column plus a trigger named kv_key_ with the lower-cased table
// name. A table without one gets a hidden rowid identity column. Text columns get COLLATE "C",
// REAL and DOUBLE become DOUBLE PRECISION, and CHAR(n) becomes VARCHAR(n).
void TestPostgres::ddlTranslation_data()
{
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QStringList>("postgres");
    QTest::newRow("counter key") << "CREATE TABLE T (id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT NOT NULL UNIQUE)"
                                 << QStringList{"CREATE TABLE T (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                                                "n TEXT COLLATE \"C\" NOT NULL UNIQUE)",
                                                "CREATE TRIGGER kv_key_t AFTER INSERT ON T REFERENCING NEW TABLE AS "
                                                "new_rows FOR EACH STATEMENT EXECUTE FUNCTION kv_follow_key('id')"};
    QTest::newRow("quoted key, numbers, sizes")
        << "CREATE TABLE E (\"index\" INTEGER PRIMARY KEY, v REAL DEFAULT 0, w DOUBLE, c CHAR(6) NOT NULL)"
        << QStringList{"CREATE TABLE E (\"index\" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                       "v DOUBLE PRECISION DEFAULT 0, w DOUBLE PRECISION, c VARCHAR(6) COLLATE \"C\" NOT NULL)",
                       "CREATE TRIGGER kv_key_e AFTER INSERT ON E REFERENCING NEW TABLE AS new_rows FOR EACH "
                       "STATEMENT EXECUTE FUNCTION kv_follow_key('index')"};
    QTest::newRow("no integer key: hidden rowid")
        << "CREATE TABLE W (NDB_NO CHAR(6) NOT NULL, wid INTEGER NOT NULL, PRIMARY KEY (wid, NDB_NO))"
        << QStringList{"CREATE TABLE W (NDB_NO VARCHAR(6) COLLATE \"C\" NOT NULL, wid INTEGER NOT NULL, "
                       "PRIMARY KEY (wid, NDB_NO), rowid BIGINT GENERATED BY DEFAULT AS IDENTITY)"};
    QTest::newRow("new blood value column") << "ALTER TABLE Blutprotokoll ADD \"VITD\" DOUBLE"
                                            << QStringList{"ALTER TABLE Blutprotokoll ADD COLUMN \"VITD\" DOUBLE PRECISION"};
    QTest::newRow("index unchanged") << "CREATE UNIQUE INDEX ix ON DAY_ALL (uid, datum)"
                                     << QStringList{"CREATE UNIQUE INDEX ix ON DAY_ALL (uid, datum)"};
}

void TestPostgres::ddlTranslation()
{
    QFETCH(QString, sqlite);
    QFETCH(QStringList, postgres);
    // For PostgreSQL, one statement may turn into two, the table and its trigger.
    QCOMPARE(translateDdl(sqlite, DbEngine::PostgreSQL), postgres);
    // For SQLite the translation must be the identity: a list holding the unchanged statement.
    QCOMPARE(translateDdl(sqlite, DbEngine::SQLite), QStringList{sqlite});
}

void TestPostgres::unknownTypes()
{
    // Our own schema names only types with a known form; an older file's tables are taken
    // by SQLite's affinity rules.
    const QString ddl = QStringLiteral("CREATE TABLE Alt (d DATETIME, b BOOLEAN, n NUMERIC, x)");
    // The default strict mode throws DbError on these types. Lenient maps NUMERIC to DOUBLE
    // PRECISION and DATETIME, BOOLEAN and the untyped column to text, and adds the hidden rowid
    // because the table has no integer key.
    QVERIFY_THROWS_EXCEPTION(DbError, translateDdl(ddl, DbEngine::PostgreSQL));
    QCOMPARE(translateDdl(ddl, DbEngine::PostgreSQL, DdlMode::Lenient),
             QStringList{"CREATE TABLE Alt (d TEXT COLLATE \"C\", b TEXT COLLATE \"C\", n DOUBLE PRECISION, "
                         "x TEXT COLLATE \"C\", rowid BIGINT GENERATED BY DEFAULT AS IDENTITY)"});
    // Every statement of the schema has its form.
    for (const QString& s : schemaStatements()) QVERIFY(!translateDdl(s, DbEngine::PostgreSQL).isEmpty());
}

void TestPostgres::addresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parsed");  // url() of the result, or a part of the message
    QTest::addColumn<bool>("ok");
    QTest::newRow("full") << "postgresql://praxis@db.example:5433/kalvera" << "postgresql://praxis@db.example:5433/kalvera" << true;
    QTest::newRow("default port") << "postgres://praxis@10.0.0.5/kv" << "postgresql://praxis@10.0.0.5:5432/kv" << true;
    QTest::newRow("password") << "postgresql://praxis:geheim@db/kv" << "~/.pgpass" << false;
    QTest::newRow("no user") << "postgresql://db:5432/kv" << "der Benutzer fehlt" << false;
    QTest::newRow("no database") << "postgresql://praxis@db:5432/" << "der Name der Datenbank fehlt" << false;
    QTest::newRow("other scheme") << "mysql://praxis@db/kv" << "postgresql://" << false;
    QTest::newRow("options") << "postgresql://praxis@db/kv?sslmode=disable" << "unerwartete Zusätze" << false;
}

void TestPostgres::addresses()
{
    QFETCH(QString, url);
    QFETCH(QString, parsed);
    QFETCH(bool, ok);
    PgTarget t;
    QString error;
    QCOMPARE(parsePgUrl(url, &t, &error), ok);
    if (ok)
        QCOMPARE(t.url(), parsed);
    else
        QVERIFY2(error.contains(parsed), qPrintable(error));
    // A password in the address is refused, and whatever the outcome, no message may repeat it.
    QVERIFY(!error.contains(QStringLiteral("geheim")));
}

// The SQL functions unscramble, kv_fold and instr are compared with the C++ unscramble and
// QString::toCaseFolded on texts with umlauts, quotes, tabs, a bare marker and a null string.
// unscramble and kv_fold get the stored text; instr gets the already unscrambled one.
void TestPostgres::functionsMatchTheProgram()
{
    TestDatabase t;
    const QStringList texts{scramble(QStringLiteral("Käse, gerieben (Parmesan)")),
                            scramble(QStringLiteral("ÄPFEL \"roh\"; 100% €")),
                            QStringLiteral("  Brot\t"),
                            scrambleMarker(),
                            scrambleMarker() + QStringLiteral("  ") + scrambleBare(QStringLiteral("Öl")) + QStringLiteral(" "),
                            QStringLiteral("Straße ÜBER Ähre"),
                            QString()};
    for (const QString& text : texts) {
        const auto row = db_getTable(t.db(), QStringLiteral("SELECT unscramble(?) AS u, kv_fold(?) AS f, instr(?, 'e') AS i"),
                                     {text, text, unscramble(text)});
        QCOMPARE(row->text(0, 0), unscramble(text));
        QCOMPARE(row->text(0, 1), unscramble(text).toCaseFolded());
        // instr counts from 1 and gives 0 when the letter is missing, while indexOf gives -1,
        // hence the +1. "  Brot\t" unscrambles to "Brot", which has no 'e': -1 + 1 = 0.
        QCOMPARE(row->value(0, 2).toInt(), int(unscramble(text).indexOf(QLatin1Char('e')) + 1));
    }
    // A NULL argument must come back as NULL, not as an empty text.
    QVERIFY(db_getTable(t.db(), QStringLiteral("SELECT unscramble(NULL) AS u"))->value(0, 0).isNull());
    // Names ordered by their folded form come out in the same order on every engine.
    const QStringList names{"Zucker", "äpfel", "Apfel", "Öl", "apfelmus", "Ähre", "bohnen"};
    for (const QString& n : names) t.exec("INSERT INTO ERubriken (Rubrik) VALUES (?)", {scramble(n)});
    QStringList expected = names;
    // The expected order is Qt's folded form compared by code units, so ORDER BY kv_fold must give
    // the same order on both engines and must not follow a locale.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); });
    QCOMPARE(db_getlist(t.db(), "SELECT Rubrik FROM ERubriken ORDER BY kv_fold(Rubrik)", "Rubrik"), expected);
}

void TestPostgres::resultColumnsAsWritten()
{
    TestDatabase t;
    const int uid = t.addUser(QStringLiteral("Anna"));
    t.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '01001')", {uid});
    // Aliases and names as the statement writes them, the schema's spelling for "*".
    QCOMPARE(db_getTable(t.db(), "SELECT uname, pindex AS Nummer, COUNT(*) AS Anzahl FROM US_ALL GROUP BY uname, pindex")->columns,
             (QStringList{"uname", "Nummer", "Anzahl"}));
    // SELECT * must list the columns in the schema's spelling, e.g. Kcal and sum_menge, although
    // PostgreSQL folds unquoted names to lower case.
    QCOMPARE(db_getTable(t.db(), "SELECT * FROM DAY_ALL")->columns,
             (QStringList{"dayid", "uid", "datum", "kgewicht", "fettanteil", "wasseranteil", "maxtageskcal", "maxttageskcal",
                          "Kcal", "sum_menge"}));
    // A table without an integer key shows no hidden row number.
    const auto lm = db_getTable(t.db(), "SELECT * FROM US_LM");
    QCOMPARE(lm->columns, (QStringList{"uid", "NDB_NO"}));
    // The hidden rowid that the translation adds to US_LM must not show up among the row's values
    // either.
    QCOMPARE(lm->rows.at(0).size(), 2);
    // The column is asked for as ndb_no while the statement writes NDB_NO; the lookup must still
    // find it.
    QCOMPARE(db_getwert(t.db(), "SELECT NDB_NO FROM US_LM WHERE uid=?", "ndb_no", {uid}), QStringLiteral("01001"));
    // Blood value columns keep their case when quoted the way the schema quotes them.
    t.exec("INSERT INTO Blutprotokoll (uid, \"LEU\") VALUES (?, 6.5)", {uid});
    QCOMPARE(db_getwert(t.db(), "SELECT \"LEU\" FROM Blutprotokoll WHERE uid=?", "LEU", {uid}), QStringLiteral("6.5"));
}

void TestPostgres::rowOrderAndKeys()
{
    TestDatabase t;
    // rowid is the order of insertion, whatever the values.
    for (const char* lmid : {"09003", "01001", "05000", "01123"})
        t.exec("INSERT INTO US_MERGELM (uid, NDB_NO, lmid, menge) VALUES (1, '300010', ?, 1)", {QLatin1String(lmid)});
    QCOMPARE(db_getlist(t.db(), "SELECT lmid FROM US_MERGELM ORDER BY rowid", "lmid"),
             (QStringList{"09003", "01001", "05000", "01123"}));
    // After rows with explicit keys, the next generated key lies above them (SQLite's rule).
    t.exec("INSERT INTO Diaeten (\"index\", Bezeichnung) VALUES (9, 'Eigene Vorgabe'), (4, 'Vier')");
    // The explicit keys 9 and 4 went in out of order; the generated key must be one above the
    // largest, 9 + 1 = 10.
    const qint64 key = db_insertReturningKey(t.db(), "INSERT INTO Diaeten (Bezeichnung) VALUES (?)", {"Neu"}, "\"index\"");
    QCOMPARE(key, 10);
    QCOMPARE(db_getcount(t.db(), "SELECT Bezeichnung FROM Diaeten WHERE \"index\"=10"), QStringLiteral("Neu"));
    // A boolean value is stored as the flag 1.
    t.exec("INSERT INTO NUTR_DEF (Nutr_No, active) VALUES ('999', ?)", {true});
    // A bound C++ true is read back as the text "1".
    QCOMPARE(db_getcount(t.db(), "SELECT active FROM NUTR_DEF WHERE Nutr_No='999'"), QStringLiteral("1"));
}

void TestPostgres::batchesSkipAndReport()
{
    TestDatabase t;
    RecordingMessages msgs;
    const int uid = t.addUser(QStringLiteral("Anna"));
    // A failing statement of a batch is skipped, the others are kept (PostgreSQL would refuse
    // the rest of the transaction).
    QCOMPARE(db_sendcommands(t.db(), QList<SqlStatement>{
                                         {"INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-01')", {uid}},
                                         {"INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-01')", {uid}},
                                         {"INSERT INTO NO_SUCH_TABLE VALUES (1)", {}},
                                         {"INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-02')", {uid}},
                                     }),
             0);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM DAY_ALL WHERE uid=?", {uid}), 2);
    QCOMPARE(db_sendcommand(t.db(), "INSERT INTO NO_SUCH_TABLE VALUES (1)"), 1);
    // Across the batch and the single failing command, exactly one plain message is recorded.
    QCOMPARE(msgs.plains.size(), 1);
    // The same day again: all or nothing, and the caller learns that a unique key refused it.
    QString error;
    DbFailure failure = DbFailure::None;
    // The first insert of the pair would succeed alone; the second repeats 2024-01-01, so both are
    // undone and the count stays at 2.
    QVERIFY(!db_sendAtomic(t.db(),
                           {{"INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-03')", {uid}},
                            {"INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-01')", {uid}}},
                           &error, &failure));
    QCOMPARE(failure, DbFailure::Duplicate);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM DAY_ALL WHERE uid=?", {uid}), 2);
    // A missing table is reported as Other, not as Duplicate.
    QVERIFY(!db_sendAtomic(t.db(), {{"INSERT INTO NO_SUCH_TABLE VALUES (1)", {}}}, &error, &failure));
    QCOMPARE(failure, DbFailure::Other);
    // The connection goes on working.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM US_ALL"), 1);
}

void TestPostgres::passwordAskedOncePerRun()
{
    REQUIRE_POSTGRES();
    const PgTarget target = testPgTarget();
    const QString password = serverPassword();
    QVERIFY(!password.isEmpty());
    QTemporaryDir dir;
    // An empty pgpass file readable only by its owner stands in for the real one, because libpq
    // ignores a pgpass file that others can read.
    QFile empty(dir.filePath("pgpass"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    empty.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const PassFile noPassword(empty.fileName());
    // Drops passwords remembered by earlier cases, so this case starts with none.
    forgetPostgresPasswords();
    QString error;
    {
        // Nobody to ask: the message says where the password belongs.
        QVERIFY(!openPostgresConnection(target, "pw_check", &error));
        QVERIFY2(error.contains(QStringLiteral("~/.pgpass")), qPrintable(error));
    }
    {
        ScriptedPrompt prompt;
        prompt.answers = {QStringLiteral("falsch")};
        // The wrong answer is asked for once and the open fails; the prompt must name the
        // database, and the message must not repeat the password.
        QVERIFY(!openPostgresConnection(target, "pw_check", &error));
        QCOMPARE(prompt.prompts.size(), 1);
        QVERIFY(prompt.prompts.at(0).contains(target.database));
        QVERIFY(!error.contains(QStringLiteral("falsch")));
    }
    {
        ScriptedPrompt prompt;
        prompt.answers = {password};
        // One correct answer is remembered. A second connection name and a reopen after closing
        // ask nothing more, so the count stays at 1.
        QVERIFY2(openPostgresConnection(target, "pw_check", &error), qPrintable(error));
        QVERIFY2(openPostgresConnection(target, "pw_check_2", &error), qPrintable(error));
        closeDatabaseConnection("pw_check");
        QVERIFY2(openPostgresConnection(target, "pw_check", &error), qPrintable(error));
        QCOMPARE(prompt.prompts.size(), 1);  // once per run
    }
    closeDatabaseConnection("pw_check");
    closeDatabaseConnection("pw_check_2");
    // Forgotten again so later cases in this process do not inherit the remembered password.
    forgetPostgresPasswords();
}

void TestPostgres::lockedDayIsReportedInGerman()
{
    REQUIRE_POSTGRES();
    TestDatabase t;
    const int uid = t.addUser(QStringLiteral("Anna"));
    const qint64 day = db_insertReturningKey(t.db(), "INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-01')", {uid},
                                             "dayid");
    // Another workstation holds the day (a hanging program, say).
    QString error;
    // A second connection opens a transaction and updates the day row, holding its row lock until
    // the rollback below.
    QVERIFY(openPostgresConnection(t.pgTarget(), "other_workstation", &error));
    QSqlDatabase other = QSqlDatabase::database("other_workstation");
    QVERIFY(other.transaction());
    db_query(other, "UPDATE DAY_ALL SET Kcal=1 WHERE dayid=?", {day});
    // With a 300 ms lock timeout on the test's connection, calculateDay meets the lock and must
    // give up with the German message that the data is being edited at another workstation.
    db_query(t.db(), "SET lock_timeout = '300ms'");
    QElapsedTimer timer;
    timer.start();
    const CalcOutcome out = calculateDay(t.db(), QString::number(day), {QStringLiteral("208")});
    QVERIFY(!out.ok);
    QVERIFY2(out.error.startsWith(QStringLiteral("Die Daten werden gerade an einem anderen Arbeitsplatz bearbeitet.")),
             qPrintable(out.error));
    QVERIFY(timer.elapsed() < 3000);  // given up at once, not waited for again and again
    other.rollback();
    // The handle is released before closeDatabaseConnection, so no copy of that connection is
    // still alive when it is closed.
    other = QSqlDatabase();
    closeDatabaseConnection("other_workstation");
    // Once the other transaction is rolled back, the same calculation succeeds.
    QVERIFY(calculateDay(t.db(), QString::number(day), {QStringLiteral("208")}).ok);
}

void TestPostgres::missingSchemaIsExplained()
{
    REQUIRE_POSTGRES();
    FreshDatabase fresh;
    QString error;
    // An empty database is refused. The message names the set-up command with this target's URL,
    // and the main connection stays closed.
    QVERIFY(!openMainPostgres(fresh.target, &error));
    QVERIFY2(error.contains(QStringLiteral("kalvera --init-database ") + fresh.target.url()), qPrintable(error));
    QVERIFY(!mainDatabase().isOpen());
}

void TestPostgres::copyMovesEveryTable()
{
    REQUIRE_POSTGRES();
    QTemporaryDir dir;
    const QString file = makeWorkstationFile(dir.path());
    FreshDatabase fresh;
    const QSqlDatabase db = fresh.open();
    QStringList lines;
    // The callback collects one progress line per table, including "TB_Best: 2 Zeilen" for the
    // table the schema does not know.
    const CopyOutcome out =
        copyIntoPostgres(file, db, CopyScope::Everything, [&](const QString& line) { lines << line; });
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(out.message.contains(QStringLiteral("Zeilenzahlen stimmen überein")));
    // The one empty number is the empty text in ABBREV.protein, which arrives as NULL.
    QCOMPARE(out.emptyNumbers, 1);
    QVERIFY(lines.contains(QStringLiteral("TB_Best: 2 Zeilen")));
    // Every table of the file with its rows.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM US_ALL"), 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM DAY_LM WHERE dayid=40"), 2);
    // Nothing stands before the slash because wert is NULL in that row.
    QCOMPARE(rowText(db, "SELECT wert, bname FROM TB_Best WHERE id=2"), QStringLiteral("/älter"));
    QCOMPARE(rowText(db, "SELECT \"VITD\", \"LEU\" FROM Blutprotokoll WHERE uid=7"), QStringLiteral("31.5/6.1"));
    QVERIFY(db_getTable(db, "SELECT protein FROM ABBREV WHERE NDB_NO='300010'")->value(0, 0).isNull());
    QCOMPARE(db_getcount(db, "SELECT unscramble(Bezeichnung) FROM ABBREV WHERE NDB_NO='01001'"), QStringLiteral("Butter"));
    // The order of the file and keys that go on above the copied ones.
    QCOMPARE(db_getlist(db, "SELECT lmid FROM US_MERGELM ORDER BY rowid", "lmid"), (QStringList{"09003", "01001", "05000"}));
    // Keys continue above the copied ones: the largest dayid was 40, so the next is 41; the
    // largest pindex was 7, so the next is 8.
    QCOMPARE(db_insertReturningKey(db, "INSERT INTO DAY_ALL (uid, datum) VALUES (7, '2024-05-02')", {}, "dayid"), 41);
    QCOMPARE(db_insertReturningKey(db, "INSERT INTO US_ALL (uname) VALUES ('Ben')", {}, "pindex"), 8);
    // The functions came with the schema.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM ABBREV WHERE kv_fold(Bezeichnung) LIKE '%topf%'"), 1);

    // A database that holds the tables already is left as it is.
    const CopyOutcome again = copyIntoPostgres(file, db, CopyScope::Everything);
    QVERIFY(!again.ok);
    QVERIFY2(again.message.contains(QStringLiteral("bereits Tabellen von Kalvera")), qPrintable(again.message));
    // The refused second copy changed nothing: US_ALL holds the two copied users plus "Ben".
    QCOMPARE(count(db, "SELECT COUNT(*) FROM US_ALL"), 3);
}

void TestPostgres::shippedPartLeavesUsersOut()
{
    REQUIRE_POSTGRES();
    QTemporaryDir dir;
    const QString file = makeWorkstationFile(dir.path());
    FreshDatabase fresh;
    const QSqlDatabase db = fresh.open();
    // ShippedPart keeps the standard user, the ABBREV row of uid 0 and both dbinfo rows. The user
    // with uid 7, that user's dish, days, entries, dish components and blood values stay out.
    const CopyOutcome out = copyIntoPostgres(file, db, CopyScope::ShippedPart);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(db_getlist(db, "SELECT uname FROM US_ALL", "uname"), QStringList{"Standard Benutzer"});
    QCOMPARE(db_getlist(db, "SELECT NDB_NO FROM ABBREV", "NDB_NO"), QStringList{"01001"});
    for (const char* table : {"DAY_ALL", "DAY_LM", "US_MERGELM", "Blutprotokoll"})
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dbinfo"), 2);
}

void TestPostgres::failedCopyLeavesTargetEmpty()
{
    REQUIRE_POSTGRES();
    QTemporaryDir dir;
    const QString file = makeWorkstationFile(dir.path());
    {
        QString error;
        QVERIFY(openDatabaseConnection(file, "broken_source", &error));
        // Puts a word into the number column menge of the second DAY_LM row, a value the copy
        // cannot convert.
        db_query(QSqlDatabase::database("broken_source"), "UPDATE DAY_LM SET menge='viel' WHERE entryid=9");
        closeDatabaseConnection("broken_source");
    }
    FreshDatabase fresh;
    const QSqlDatabase db = fresh.open();
    const CopyOutcome out = copyIntoPostgres(file, db, CopyScope::Everything);
    QVERIFY(!out.ok);
    // The message names table, row, column and value, and says the target stays unchanged; neither
    // the program's schema nor TB_Best may be left in it.
    QVERIFY2(out.message.contains(QStringLiteral("Tabelle DAY_LM, Zeile 2, Spalte menge: \"viel\"")), qPrintable(out.message));
    QVERIFY(out.message.contains(QStringLiteral("bleibt unverändert")));
    QVERIFY(!hasProgramSchema(db));
    QVERIFY(!db_hasTable(db, "TB_Best"));
}

void TestPostgres::initDatabaseCommand()
{
    REQUIRE_POSTGRES();
    const QString program = QStringLiteral(KALVERA_PROGRAM_DIR "/kalvera");
    // The child program and the shipped database come from the full build; without them the case
    // fails instead of skipping.
    if (!QFile::exists(program) || !QFile::exists(shippedDatabasePath()))
        QFAIL("the program and the shipped database are made by the full build");
    // Runs the program with no display, on the offscreen platform and without KALVERA_HOME from
    // the caller's environment. A run still going after 300 s is killed, and a crash or kill gives
    // -1 instead of an exit code.
    auto run = [&](const QStringList& args, QString* out, QString* err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("KALVERA_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(300000)) p.kill();
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString out, err;
    FreshDatabase fresh;
    // Schema and the shipped catalogue, without a window.
    QCOMPARE(run({"--init-database", fresh.target.url()}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("eingerichtet")), qPrintable(out + err));
    {
        const QSqlDatabase db = fresh.open();
        QString error;
        QVERIFY(openDatabaseConnection(shippedDatabasePath(), "shipped_check", &error));
        // Each catalogue table must hold as many rows as it has in the shipped SQLite file.
        for (const char* table : {"ABBREV", "NUT_DATA", "WEIGHT_ORD", "Tagesdosis", "help"}) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table));
            QCOMPARE(count(db, sql), count(QSqlDatabase::database("shipped_check"), sql));
        }
        closeDatabaseConnection("shipped_check");
        // Both connections are closed before the program runs again on the same database.
        closeDatabaseConnection("fresh_check");
    }
    // Once more on the same database: refused, with a German message and exit code 1.
    QCOMPARE(run({"--init-database", fresh.target.url()}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("enthält bereits Tabellen von Kalvera")), qPrintable(err));
    QCOMPARE(run({"--init-database", "postgresql://nur-ein-rechner"}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("keine gültige PostgreSQL-Adresse")), qPrintable(err));

    // The program comes up on the shared database that the settings name.
    QTemporaryDir home;
    QFile ini(home.filePath("kalvera.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The settings name host, port, database and user but no password; the child finds it through
    // the PGPASSFILE it inherits with the system environment.
    ini.write(QStringLiteral("[Einstellungen]\npg_verwenden=-1\npg_host=%1\npg_port=%2\npg_datenbank=%3\npg_benutzer=%4\n")
                  .arg(fresh.target.host)
                  .arg(fresh.target.port)
                  .arg(fresh.target.database, fresh.target.user)
                  .toUtf8());
    ini.close();
    QCOMPARE(run({"--check-startup", "--home", home.path()}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("Benutzer: Standard Benutzer")), qPrintable(out + err));
    // Starting on the shared database must not create a local database file in the home directory.
    QVERIFY(!QFile::exists(home.filePath("Daten.mdb")));

    // --copy-from moves a workstation database instead.
    QTemporaryDir dir;
    const QString file = makeWorkstationFile(dir.path());
    FreshDatabase second;
    // --copy-from fills the new database from the workstation file instead of the shipped
    // catalogue, and the two users come back in pindex order, 1 then 7.
    QCOMPARE(run({"--init-database", second.target.url(), "--copy-from", file}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("Zeilenzahlen stimmen überein")), qPrintable(out + err));
    QCOMPARE(db_getlist(second.open(), "SELECT uname FROM US_ALL ORDER BY pindex", "uname"),
             (QStringList{"Standard Benutzer", "Anna"}));
}

// Creates a QCoreApplication but no GUI, enough for applicationPid in FreshDatabase.
QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_postgres.moc"
