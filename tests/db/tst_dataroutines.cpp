// The data routines on a real SQLite database: last-row reads, trimming and unscrambling,
// commands and batches, damaged-database warnings, statement generators, compaction.
#include "TestSupport.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/TAdoKalvera.h"
#include "db/Values.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Each slot runs against a fresh SQLite database and a fresh message recorder, so the message
// lists start empty in every test.
class TstDataRoutines : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> t;
    // Records the warnings the data routines show; tests check plains for exact text and all for
    // the absence of any message.
    std::unique_ptr<RecordingMessages> msg;

private Q_SLOTS:
    // Qt Test calls init before every slot; the probe table's four columns (integer, text, real,
    // date as text) are what the slots read and write.
    void init()
    {
        msg = std::make_unique<RecordingMessages>();
        t = std::make_unique<TestDatabase>();
        t->exec(QStringLiteral("CREATE TABLE probe (id INTEGER, name TEXT, val REAL, datum TEXT)"));
    }
    // Releases the database before the recorder, the reverse of the creation order in init.
    void cleanup()
    {
        t.reset();
        msg.reset();
    }

    void singleValueReads()
    {
        const QSqlDatabase db = t->db();
        // On an empty result the read returns an empty string instead of throwing.
        QCOMPARE(db_getwert(db, "SELECT name FROM probe", "name"), QString());
        // The second name is bound already scrambled, so the reads below must unscramble it.
        t->exec("INSERT INTO probe VALUES (1, '  first  ', 1.5, '2024-03-05'), (2, ?, 2.25, NULL)", {scramble("Käse")});
        // Last row wins, trimmed and unscrambled; no warning from the free routine.
        QCOMPARE(db_getwert(db, "SELECT name FROM probe ORDER BY id", "name"), QStringLiteral("Käse"));
        // The column name matches regardless of case, and with DESC the last row is id 1, whose
        // padded value comes back as "first".
        QCOMPARE(db_getwert(db, "SELECT name FROM probe ORDER BY id DESC", "NAME"), QStringLiteral("first"));
        QVERIFY(msg->all.isEmpty());
        // Dates leave as dd.mm.yyyy, numbers in shortest form.
        QCOMPARE(db_getwert(db, "SELECT datum FROM probe WHERE id=1", "datum"), QStringLiteral("05.03.2024"));
        QCOMPARE(db_getwert(db, "SELECT val FROM probe WHERE id=?", "val", {2}), QStringLiteral("2.25"));
        // db_getcount: first column, never unscrambled.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM probe"), QStringLiteral("2"));
        // Because db_getcount does not unscramble, the stored value still begins with the scramble
        // marker.
        QVERIFY(db_getcount(db, "SELECT name FROM probe WHERE id=2").startsWith(scrambleMarker()));
        // db_countWhere takes a table, a condition and bound values but no connection; only the
        // 2.25 row satisfies val > 2.
        QCOMPARE(db_countWhere("probe", "val > ?", {2}), 1);
    }

    void listsAndRecords()
    {
        const QSqlDatabase db = t->db();
        t->exec("INSERT INTO probe VALUES (1, ' a ', 1, NULL), (2, ?, 2, NULL)", {scramble("b c")});
        QCOMPARE(db_getlist(db, "SELECT name FROM probe ORDER BY id", "name"), (QStringList{"a", "b c"}));
        // Values follow the order of the requested names, not the SELECT order: name first, then
        // id.
        QCOMPARE(db_getSatz(db, "SELECT id, name FROM probe WHERE id=1", {"name", "id"}), (QStringList{"a", "1"}));
        QVERIFY(msg->plains.isEmpty());
        // More than one row: all values, plus the warning naming the first column.
        QCOMPARE(db_getSatz(db, "SELECT id, name FROM probe ORDER BY id", {"id"}), (QStringList{"1", "2"}));
        QCOMPARE(msg->plains.size(), 1);
        // The "[LST]" tag marks the warning from db_getSatz; the one from ado_getwert below lacks
        // it.
        QVERIFY(msg->plains.first().startsWith("Achtung! Datenbank fehlerhaft. Spalte[LST]:id! Wenden Sie sich an unseren "));

        const auto table = db_getTable(db, "SELECT id, name, val FROM probe ORDER BY id");
        QCOMPARE(table->columns, (QStringList{"id", "name", "val"}));
        QCOMPARE(table->rowCount(), 2);
        // plainText takes a column name and unscrambles, while text takes an index and returns the
        // raw value untrimmed.
        QCOMPARE(table->plainText(1, "NAME"), QStringLiteral("b c"));
        QCOMPARE(table->text(0, 1), QStringLiteral(" a "));
    }

    void queryErrorsReachTheCaller()
    {
        // Unlike failing commands, failing reads throw DbError for an unknown table, an unknown
        // column name and a syntax error alike.
        QVERIFY_THROWS_EXCEPTION(DbError, db_getwert(t->db(), "SELECT x FROM missing_table", "x"));
        QVERIFY_THROWS_EXCEPTION(DbError, db_getlist(t->db(), "SELECT id FROM probe", "nope"));
        QVERIFY_THROWS_EXCEPTION(DbError, db_getTable(t->db(), "SELEC nonsense"));
    }

    void commands()
    {
        const QSqlDatabase db = t->db();
        // Both values are bound, so the embedded quotes need no escaping and come back unchanged.
        QCOMPARE(db_sendcommand(db, "INSERT INTO probe (id, name) VALUES (?, ?)", {1, "it's \"quoted\""}), 1);
        QCOMPARE(db_getwert(db, "SELECT name FROM probe", "name"), QStringLiteral("it's \"quoted\""));
        // A failing command is shown with its statement and still returns 1; the connection stays usable.
        QCOMPARE(db_sendcommand(db, "INSERT INTO nowhere VALUES (1)"), 1);
        QCOMPARE(msg->plains.size(), 1);
        // The message ends with a newline followed by the failing statement.
        QVERIFY(msg->plains.first().endsWith("\nINSERT INTO nowhere VALUES (1)"));
        // The count of 1 shows the earlier insert survived and the connection still answers.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM probe"), QStringLiteral("1"));
    }

    void batches()
    {
        const QSqlDatabase db = t->db();
        // A failing statement is skipped, the others are committed, the result is 0.
        QCOMPARE(db_sendcommands(db, QStringList{"INSERT INTO probe (id) VALUES (1)", "INSERT INTO nowhere VALUES (1)",
                                                 "INSERT INTO probe (id) VALUES (3)"}),
                 0);
        // Rows 1 and 3 were both committed despite the failure between them.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM probe"), QStringLiteral("2"));
        // A batch may also be a list of SqlStatement, each pairing text with bound values; with no
        // failure the result is 1 and no message appears.
        QCOMPARE(db_sendcommands(db, QList<SqlStatement>{{"UPDATE probe SET name=? WHERE id=?", {"x", 1}}}), 1);
        QVERIFY(msg->all.isEmpty());

        // All or nothing: a failure rolls back everything of the batch.
        QString error;
        // The DELETE runs first and is undone when the second statement fails; the error text
        // lands in the out parameter.
        QVERIFY(!db_sendAtomic(db, {{"DELETE FROM probe", {}}, {"INSERT INTO nowhere VALUES (1)", {}}}, &error));
        QVERIFY(error.contains("nowhere"));
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM probe"), QStringLiteral("2"));
        // The error argument is optional; deleting id 3 leaves only id 1.
        QVERIFY(db_sendAtomic(db, {{"DELETE FROM probe WHERE id=?", {3}}}));
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM probe"), QStringLiteral("1"));
    }

    void generatedStatementsSurviveQuotes()
    {
        const QSqlDatabase db = t->db();
        // Single and double quotes plus SQL keywords check that generated statements quote their
        // literals.
        const QString evil = QStringLiteral("O'Brien\"); DROP TABLE probe; --");
        t->exec("INSERT INTO probe VALUES (7, ?, 1.25, '2024-01-31')", {evil});
        QStringList inserts, updates;
        // Each generator appends one statement per row to the given list.
        db_makeInserts(db, "probe", inserts);
        db_makeUpdates(db, "probe", updates);
        QCOMPARE(inserts.size(), 1);
        // Single quotes are doubled, the double quote stays, the date keeps its stored ISO form
        // and the WHERE uses the id column.
        QCOMPARE(updates.first(), QStringLiteral("UPDATE probe SET id=7, name='O''Brien\"); DROP TABLE probe; --', "
                                                 "val=1.25, datum='2024-01-31' WHERE id=7;"));
        // Replaying the statements gives back the same row.
        t->exec("DELETE FROM probe");
        QCOMPARE(db_sendcommands(db, inserts), 1);
        QCOMPARE(db_sendcommands(db, updates), 1);
        QCOMPARE(db_getwert(db, "SELECT name FROM probe WHERE id=7", "name"), evil);
        QCOMPARE(db_getwert(db, "SELECT datum FROM probe", "datum"), QStringLiteral("31.01.2024"));
    }

    void datesCompareInOrder()
    {
        const QSqlDatabase db = t->db();
        // Dates are stored as ISO text, so plain string comparison orders them by date.
        for (const char* d : {"2023-12-31", "2024-01-01", "2024-02-10"})
            t->exec("INSERT INTO probe (id, datum) VALUES (1, ?)", {QString::fromLatin1(d)});
        // sqlDate turns dd.mm.yyyy into a literal comparable with the stored values; only
        // 2024-01-01 falls inside January 2024.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM probe WHERE datum >= " + sqlDate("01.01.2024") +
                                     " AND datum <= " + sqlDate("31.01.2024")),
                 QStringLiteral("1"));
        // Ascending order puts 2024-02-10 last, and the last row wins.
        QCOMPARE(db_getwert(db, "SELECT datum FROM probe ORDER BY datum", "datum"), QStringLiteral("10.02.2024"));
    }

    void adoObject()
    {
        // The wrapper holds one connection; its reads differ from the free routines as the checks
        // below show.
        const TAdoKalvera ado(t->db());
        t->exec("INSERT INTO probe VALUES (1, '  x  ', 0, NULL), (2, ?, 0, NULL)", {scramble("Ärger")});
        // Not trimmed, unscrambled when marked.
        QCOMPARE(ado.ado_getwert("SELECT name FROM probe WHERE id=1", "name"), QStringLiteral("  x  "));
        QCOMPARE(ado.ado_getwert("SELECT name FROM probe WHERE id=2", "name"), QStringLiteral("Ärger"));
        QVERIFY(msg->plains.isEmpty());
        // Two rows match, so a warning naming the column is shown; the returned value is not
        // checked.
        ado.ado_getwert("SELECT name FROM probe", "name");
        QCOMPARE(msg->plains.size(), 1);
        QVERIFY(msg->plains.first().startsWith("Achtung! Datenbank fehlerhaft. Spalte:name! "));
        // A failing command returns false and still shows a message, raising the count to 2.
        QVERIFY(!ado.ado_sendcommand("UPDATE nowhere SET a=1"));
        QCOMPARE(msg->plains.size(), 2);
        QVERIFY(ado.ado_sendcommand("UPDATE probe SET val=? WHERE id=1", {5}));
        // The REAL value comes back as "5", not "5.0".
        QCOMPARE(ado.ado_getcount("SELECT val FROM probe WHERE id=1"), QStringLiteral("5"));

        QStringList parts;
        // Double quotes group a field, so the separator inside stays and the quotes are dropped.
        TAdoKalvera::Split(';', "a;\"b;c\";d", parts);
        QCOMPARE(parts, (QStringList{"a", "b;c", "d"}));
    }

    void compaction()
    {
        const QString file = t->dir() + "/copy.mdb";
        {
            // The fourth argument true lets the connection create the missing file; without it, as
            // in openingFailures, a missing file fails.
            QVERIFY(openDatabaseConnection(file, "compact_src", nullptr, true));
            QSqlDatabase db = QSqlDatabase::database("compact_src");
            db_query(db, "CREATE TABLE big (v TEXT)");
            db_query(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                         "INSERT INTO big SELECT printf('%.500d', i) FROM n");
            db_query(db, "DELETE FROM big WHERE rowid > 10");
        }
        // The block above has ended, so no QSqlDatabase handle still refers to the connection
        // being closed.
        closeDatabaseConnection("compact_src");
        const qint64 before = QFileInfo(file).size();
        // 2000 rows of 500-character values were written and all but 10 deleted, so compaction has
        // space to reclaim; 1 means success.
        QCOMPARE(compactDatabase(file), 1);
        QVERIFY(QFileInfo(file).size() < before);
        // The temporary copy takes the file's base name with the extension $$$ and must be gone
        // afterwards.
        QVERIFY(!QFile::exists(t->dir() + "/copy.$$$"));
        QVERIFY(openDatabaseConnection(file, "compact_check"));
        QCOMPARE(db_getcount(QSqlDatabase::database("compact_check"), "SELECT COUNT(*) FROM big"), QStringLiteral("10"));
        closeDatabaseConnection("compact_check");

        // Not a database: raised to the caller, the file stays as it was.
        const QString bogus = t->dir() + "/bogus.mdb";
        QFile f(bogus);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database at all, just text");
        f.close();
        QVERIFY_THROWS_EXCEPTION(DbError, compactDatabase(bogus));
        // 40 is the length of the written text, so the file was left unchanged.
        QCOMPARE(QFileInfo(bogus).size(), qint64(40));
    }

    void openingFailures()
    {
        QString error;
        // A missing file fails with "nicht gefunden" in the error, and no file is created.
        QVERIFY(!openDatabaseConnection(t->dir() + "/absent.mdb", "x", &error));
        QVERIFY(error.contains("nicht gefunden"));
        QVERIFY(!QFile::exists(t->dir() + "/absent.mdb"));
    }

    void sqlFunctions()
    {
        t->exec("INSERT INTO probe (id, name) VALUES (1, ?), (2, 'plain KÄSE')", {scramble("Käsekuchen")});
        // Both the scrambled row and the uppercase plain row match the lowercase pattern, so
        // kv_fold unscrambles and folds case including umlauts.
        QCOMPARE(db_getlist(t->db(), "SELECT id FROM probe WHERE kv_fold(name) LIKE ? ORDER BY id", "id",
                            {QStringLiteral("%käse%")}),
                 (QStringList{"1", "2"}));
        // unscramble is also callable from SQL and returns the plain text.
        QCOMPARE(db_getcount(t->db(), "SELECT unscramble(name) FROM probe WHERE id=1"), QStringLiteral("Käsekuchen"));
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TstDataRoutines)
#include "tst_dataroutines.moc"
