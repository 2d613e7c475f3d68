// The plan exchange with plans of the database: kalvera-server started on 127.0.0.1 with a
// free port takes the upload (plans with own foods refused, known plans not sent again) and
// hands the plans to another customer, whose download stores them in "Internet Import"
// under free names. An in-test server shows that a download checks every record before it
// stores anything and that an upload stops at the first failed request.
#include "DayFixture.h"
#include "ServerProcess.h"
#include "TestHttpServer.h"

#include "core/Paths.h"
#include "online/Network.h"
#include "online/PlanPublishing.h"
#include "plans/Plans.h"

#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one test. Qt Test calls init before each one and cleanup after it, so every
// test starts with a fresh DayFixture holding the rubric "Abendessen" and the users Anna and Ben.
// The home folder stays the same across all tests. The private helpers create plans and entries
// and read them back, and each helper assumes init has already run.
class TestPlanExchange : public QObject {
    Q_OBJECT

private:
    // Recreated in init and released in cleanup, so plans, foods and users from one test never
    // reach the next.
    std::unique_ptr<DayFixture> f;
    // Set as the program folder in init; it lives as long as the test object, so all test
    // functions share the same folder.
    QTemporaryDir home;
    // User ids from addUser, kept as decimal strings because the plan functions take the uid as
    // text; toLongLong turns them back into numbers for the SQL bindings.
    QString anna, ben;
    // Both in-test servers serve their canned answer at this path, so every exchange request of
    // the client is expected to reach it.
    const QString kScript = QStringLiteral("/php/kv_sync.php");

    // The plan goes into the rubric "Abendessen" that init inserted; a refused plan stops the
    // whole run with qFatal because every later step needs its id.
    QString newPlan(const QString& uid, const QString& name) const
    {
        const PlanSaveResult r = createPlan(uid, {name, {}, QStringLiteral("Abendessen"), {}});
        if (!r.ok) qFatal("plan refused: %s", qPrintable(r.error));
        return r.planId;
    }
    // Adds a single food with its amount at the given time; the amount stays text, as in "150.5".
    void addEntry(const QString& plan, const QString& food, const QString& grams, const QString& time) const
    {
        const PlanEntryResult r = addPlanEntries(plan, {{food, grams}}, time);
        if (!r.ok) qFatal("entry refused: %s", qPrintable(r.error));
    }
    // Flattens the entries to "ndbNo|amount|time" strings, so two plans can be compared with one
    // QCOMPARE, order included.
    QStringList entriesOf(const QString& plan) const
    {
        QStringList out;
        for (const PlanEntry& e : planEntries(plan)) out << QStringLiteral("%1|%2|%3").arg(e.ndbNo).arg(e.amount).arg(e.time);
        return out;
    }
    // Counts the user's rows in EP_ALL; used to show that a failed download left no plan behind.
    int plansOf(const QString& uid) const
    {
        return f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_ALL WHERE uid=?"), {uid.toLongLong()}).toInt();
    }
    // The customer number is the only part that differs between Anna's and Ben's clients; the
    // middle value is passed as it stands.
    static ExchangeConfig config(const QString& base, const QString& customer)
    {
        return ExchangeConfig{base, QStringLiteral("wolkeimfenster"), customer};
    }

private slots:
    // The timeout is set back to 5000 ms each time because uploadStopsAtTheFirstFailure lowers it
    // to 300 ms.
    void init()
    {
        setProgramDir(home.path());
        setUrlTextTimeoutMs(5000);
        f = std::make_unique<DayFixture>();
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Abendessen')");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
    }
    // Destroys the fixture so the next init builds a new database.
    void cleanup() { f.reset(); }

    // Expected author forms: the first name plus the initial of the last name and a dot; only the
    // initial when there is no first name, with non-ASCII letters such as "Ö" kept; an empty
    // string when neither name is given.
    void author_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("author");
        QTest::newRow("both") << "Anna" << "Bäcker" << "Anna B.";
        QTest::newRow("no last name") << "Anna" << "" << "Anna";
        QTest::newRow("no first name") << "" << "Östermann" << "Ö.";
        QTest::newRow("none") << "" << "" << "";
    }
    void author()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, author);
        QCOMPARE(exchangeAuthor(first, last), author);
    }

    void uploadAndDownloadThroughTheServer()
    {
        // The server keeps its data in this temporary folder, so nothing from earlier runs is
        // offered.
        QTemporaryDir data;
        ServerProcess server;
        QVERIFY(server.start(data.path()));
        // Created before the upload so that the refusal of "Eigenes" is recorded in
        // messages.errors.
        RecordingMessages messages;

        // The "&" and "|" in the name are expected to be removed, and the space before "&" with
        // them, giving "Abend Brot+" as checked below.
        const QString evening = newPlan(anna, QStringLiteral("Abend & Brot|+"));
        addEntry(evening, QStringLiteral("01123"), QStringLiteral("100"), QStringLiteral("18:00"));
        addEntry(evening, QStringLiteral("09003"), QStringLiteral("150.5"), QStringLiteral("19:30"));
        // Same foods, amounts and times as evening but another name, so the upload counts it as
        // known instead of sending it again.
        const QString same = newPlan(anna, QStringLiteral("Zweitname"));
        addEntry(same, QStringLiteral("01123"), QStringLiteral("100"), QStringLiteral("18:00"));
        addEntry(same, QStringLiteral("09003"), QStringLiteral("150.5"), QStringLiteral("19:30"));
        // Food 90001 belongs to Anna's uid, making it one she entered herself; the plan "Eigenes"
        // that uses it is then refused.
        f->addFood(QStringLiteral("90001"), QStringLiteral("Annas Brot"), {{QStringLiteral("208"), 250}}, anna.toInt());
        const QString own = newPlan(anna, QStringLiteral("Eigenes"));
        addEntry(own, QStringLiteral("90001"), QStringLiteral("80"), QStringLiteral("07:00"));
        // An empty plan counts as neither sent, known nor refused: the expected totals of 1, 1 and
        // ["Eigenes"] leave it out.
        newPlan(anna, QStringLiteral("Leer"));

        ExchangeClient annaClient(config(server.base(), QStringLiteral("1001")));
        NullProgress progress;
        // Traced: evening is sent (1), same is known (1), Eigenes is refused, and Leer appears in
        // no count.
        PlanUploadResult up = uploadPlans(annaClient, anna, QStringLiteral("Anna B."), progress);
        QVERIFY2(up.ok, qPrintable(up.error));
        QCOMPARE(up.sent, 1);
        QCOMPARE(up.known, 1);  // same foods and amounts in the same order
        QCOMPARE(up.refused, QStringList{QStringLiteral("Eigenes")});
        QCOMPARE(messages.errors,
                 QStringList{QStringLiteral("Plan \"Eigenes\" kann nicht ins Internet gestellt werden, da er selbst "
                                            "eingegebene Lebensmittel enthält")});
        // Uploading again replaces what was sent before.
        QVERIFY(uploadPlans(annaClient, anna, QStringLiteral("Anna B."), progress).ok);

        // Ben uses another customer number; after two uploads he still sees one plan, so the
        // second upload replaced the first instead of adding to it.
        ExchangeClient benClient(config(server.base(), QStringLiteral("2002")));
        QCOMPARE(benClient.countIt().value, 1);
        const ExchangeResult<PlanListAnswer> list = benClient.list();
        QVERIFY(list.ok);
        QCOMPARE(list.value.plans.size(), 1);
        const OfferedPlan offered = list.value.plans.first();
        QCOMPARE(offered.author, QStringLiteral("Anna B."));

        // Downloaded twice: the name, then the name with 1, both in "Internet Import".
        const PlanDownloadResult first = downloadPlan(benClient, ben, offered);
        // The first copy keeps the offered name because Ben has no plan with that name yet.
        QVERIFY2(first.ok, qPrintable(first.error));
        // The same offered plan is stored a second time; since the name is taken, the expected
        // name is the offered name with "1" appended.
        const PlanDownloadResult second = downloadPlan(benClient, ben, offered);
        QVERIFY(second.ok);
        QCOMPARE(offered.name, QStringLiteral("Abend Brot+"));  // as cleaned on both sides
        QCOMPARE(first.name, offered.name);
        QCOMPARE(second.name, first.name + QStringLiteral("1"));
        // The second copy belongs to Ben and sits in "Internet Import", not in the rubric of the
        // source plan.
        const PlanHead head = loadPlan(second.planId);
        QCOMPARE(head.uid, ben);
        QCOMPARE(head.rubrik, QStringLiteral("Internet Import"));
        // The download keeps foods, amounts, times and their order exactly as in Anna's source
        // plan.
        QCOMPARE(entriesOf(first.planId), entriesOf(evening));
        // Two downloads still leave one "Internet Import" rubric, so an existing rubric is reused
        // and not created again.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM ERubriken WHERE Rubrik='Internet Import'")), QStringLiteral("1"));
        // Both entries of the first copy are stored under Ben's uid.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_LM WHERE eplanindex=? AND uid=?"),
                           {first.planId.toLongLong(), ben.toLongLong()}),
                 QStringLiteral("2"));
    }

    // Every record is checked before the plan is created: one bad record, one unknown food or
    // an error answer leaves no plan behind.
    void downloadChecksEveryRecord_data()
    {
        // The body the server sends, its HTTP status, and a part of the error text that must
        // appear.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad amount") << QByteArray("01123&100&08:00:00&|09003&-5&09:00&|") << 200 << "ungültige Einträge";
        // Records are "number&amount&time&" each followed by "|"; here and in the next rows the
        // first record is fine and only the second is bad, so a check of the first record alone
        // would store a plan.
        QTest::newRow("bad number") << QByteArray("01123&100&08:00&|abc&50&09:00&|") << 200 << "ungültige Einträge";
        QTest::newRow("bad time") << QByteArray("01123&100&08:00&|09003&50&31:00&|") << 200 << "ungültige Einträge";
        // 77777 is not among the fixture's foods; the error names that number.
        QTest::newRow("unknown food") << QByteArray("01123&100&08:00&|77777&50&09:00&|") << 200 << "(Nr. 77777)";
        QTest::newRow("empty") << QByteArray("") << 200 << "leer oder nicht mehr vorhanden";
        // A well-formed body with status 500 still fails, so the status is checked before the
        // body.
        QTest::newRow("server error") << QByteArray("01123&100&08:00&|") << 500 << "konnte nicht geladen werden";
    }
    void downloadChecksEveryRecord()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, error);
        TestHttpServer server;
        QVERIFY(server.start());
        server.setText(kScript, answer, status);
        ExchangeClient client(config(server.base(), QString()));
        // The server gives the same answer to any request, so the plan id "5" and the name "Abend"
        // only feed the request.
        const PlanDownloadResult r = downloadPlan(client, ben, OfferedPlan{QStringLiteral("5"), QStringLiteral("Abend"), {}});
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        // Neither a plan for Ben nor any entry in EP_LM may remain, whatever the fault was.
        QCOMPARE(plansOf(ben), 0);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_LM")), QStringLiteral("0"));
    }

    // A server that answers "NONE" to everything: the plan id of "insertpname" is missing,
    // the upload stops there with the plan's name and sends nothing more.
    void uploadStopsAtTheFirstFailure()
    {
        // The amounts 50 and 70 differ, so neither plan counts as known because of the other.
        for (const QString& name : {QStringLiteral("Eins"), QStringLiteral("Zwei")}) {
            const QString plan = newPlan(anna, name);
            addEntry(plan, QStringLiteral("01123"), name == QStringLiteral("Eins") ? QStringLiteral("50") : QStringLiteral("70"),
                     QStringLiteral("08:00"));
        }
        TestHttpServer server;
        QVERIFY(server.start());
        // Every request gets "NONE", including the one that should return the new plan id.
        server.setText(kScript, "NONE");
        ExchangeClient client(config(server.base(), QStringLiteral("1001")));
        NullProgress progress;
        RecordingMessages messages;
        const PlanUploadResult r = uploadPlans(client, anna, QStringLiteral("Anna B."), progress);
        QVERIFY(!r.ok);
        // The failure comes at the first plan, so no plan counts as sent.
        QCOMPARE(r.sent, 0);
        QVERIFY2(r.error.contains(QStringLiteral("\"Eins\"")) && r.error.contains(QStringLiteral("abgebrochen")),
                 qPrintable(r.error));
        // Three requests in all: the failure after insertpname for "Eins" means "Zwei" is never
        // asked about.
        QCOMPARE(server.targets.size(), 3);  // delete, getident, insertpname
        QVERIFY(server.targets.last().contains("aktion=insertpname"));

        // No answer to "delete": no connection, nothing else is asked.
        server.clear();
        // Cleared so the count below includes only the requests of the second upload.
        server.targets.clear();
        TestHttpServer::Answer hang;
        hang.hang = true;
        // The server accepts the connection but never answers, so only the timeout ends the
        // request.
        server.set(kScript, hang);
        // Short enough to keep the test fast; init sets 5000 ms again for the next test.
        setUrlTextTimeoutMs(300);
        const PlanUploadResult offline = uploadPlans(client, anna, QStringLiteral("Anna B."), progress);
        QVERIFY(!offline.ok);
        QCOMPARE(offline.error, QStringLiteral("Keine Internetverbindung. Überprüfen Sie Ihre Firewall."));
        // Only the first request, the delete, is made before the upload gives up.
        QCOMPARE(server.targets.size(), 1);
    }
};

// Qt Test's main function runs every private slot of the class as a test, with init before and
// cleanup after each one.
QTEST_MAIN(TestPlanExchange)
#include "tst_planexchange.moc"
