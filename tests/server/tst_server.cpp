// kalvera-server's handlers without a socket: versions and published files, every exchange
// action with names holding "&", "|", "+" and umlauts, the access word, and the limits of
// size, amount and rate.
#include "TestSupport.h"
#include "UpdateFixture.h"
#include "online/PlanExchange.h"
#include "server/ExchangeServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The access word every request built with customer() carries. init() opens the server with the
// same word, so those requests pass the access check, while any other word gets 403.
const QString kWord = QStringLiteral("wolkeimfenster");

// Builds a GET request the way handle() receives it: decoded path, raw percent-encoded query,
// client address for rate limiting, and targetSize. targetSize is the encoded path length plus the
// raw query length, which refusedRequests pushes past the server's limit to get 414.
ServerRequest requestFor(const QUrl& url, const QString& client = QStringLiteral("10.0.0.1"))
{
    ServerRequest r;
    r.method = QStringLiteral("GET");
    r.path = url.path();
    // The query stays percent-encoded so the server does the decoding itself. namesArriveAsWritten
    // relies on this to see "&", "|" and "+" come through as written.
    r.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    r.client = client;
    // Example: path "/php/kv_sync.php" (16 bytes) with a 40-byte raw query gives targetSize 56.
    r.targetSize = url.path(QUrl::FullyEncoded).size() + r.rawQuery.size();
    return r;
}

// Bodies are read as UTF-8, since plan and food names with umlauts come back in them.
QString text(const ServerReply& r) { return QString::fromUtf8(r.body); }
}  // namespace

class TestServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void versionsAndFiles();
    void accessWord();
    void exchangeActions();
    void namesArriveAsWritten_data();
    void namesArriveAsWritten();
    void onlyTheUploaderAddsFoods();
    void showEscapesNames();
    void refusedRequests_data();
    void refusedRequests();
    void countLimits();
    void rateLimit();

private:
    // Every request goes through handle() with the fixture clock m_now. rateLimit advances this
    // clock to refill a client's allowance.
    ServerReply ask(const QUrl& url, const QString& client = QStringLiteral("10.0.0.1"))
    {
        return m_server->handle(requestFor(url, client), m_now);
    }
    // A client configuration for customer number knr with the right access word. An empty knr
    // makes requests without a customer number, which count and delete treat differently.
    ExchangeConfig customer(const QString& knr) const { return ExchangeConfig{QStringLiteral("http://s"), kWord, knr}; }
    // Creates a plan and adds its foods one by one. Returns the new plan id, or an empty string as
    // soon as any request is not answered with 200.
    QString upload(const QString& knr, const QString& name, const QList<ExchangeFood>& foods);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KalveraServer> m_server;
    // The limits the fixture server was opened with; countLimits copies them and changes only the
    // counts.
    ServerLimits m_limits;
    // Clock passed to handle(); in rateLimit a step of 1000 refills one request at one request per
    // second.
    qint64 m_now = 0;
    // Session id sent with every exchange action. It must be all digits, as a sid of "x" is
    // refused with 400.
    const QString sid = QStringLiteral("12345678");
};

// Each test gets a fresh temporary folder and server, so plans uploaded in one test never show up
// in another.
void TestServer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<KalveraServer>();
    m_limits = ServerLimits();
    // Rate 0 lets every request through, so the many requests of one test never get 429. rateLimit
    // opens its own server with a real limit.
    m_limits.requestsPerSecond = 0;
    QString error;
    QVERIFY2(m_server->open(ServerConfig{m_dir->path(), kWord, m_limits}, &error), qPrintable(error));
}

// The server is released before the folder it was opened on, so the folder is not removed while
// the server still holds it.
void TestServer::cleanup()
{
    m_server.reset();
    m_dir.reset();
}

QString TestServer::upload(const QString& knr, const QString& name, const QList<ExchangeFood>& foods)
{
    // The plan's ident is the fingerprint over all its foods. Every insertfoods call repeats this
    // ident and the pid; onlyTheUploaderAddsFoods shows a different ident is refused.
    const QString ident = planFingerprint(foods);
    const ServerReply created = ask(insertPlanNameUrl(customer(knr), sid, ident, name, QStringLiteral("Anna B.")));
    if (created.status != 200) return {};
    // A successful insertpname answers with the new plan id as its whole body.
    const QString pid = text(created);
    for (const ExchangeFood& f : foods)
        if (ask(insertFoodsUrl(customer(knr), sid, f, pid, ident)).status != 200) return {};
    return pid;
}

void TestServer::versionsAndFiles()
{
    const QUrl programVersion(QStringLiteral("http://s/getversion.php?vari=kalvera_vital"));
    QCOMPARE(ask(programVersion).status, 404);  // nothing published yet

    // Publishing the fixture's default package writes the files the version query reads. The two
    // expected versions are the ones that package carries.
    const PublishedUpdate u = makeUpdate(UpdatePackage());
    writeUpdateFiles(u, m_server->downloadDir());
    QCOMPARE(text(ask(programVersion)), QStringLiteral("3.1.0.0"));
    QCOMPARE(text(ask(QUrl(QStringLiteral("http://s/getversion.php?vari=kalvera_vital_db")))), QStringLiteral("24.2"));
    // A variant other than the two known ones is a bad request (400), not a missing file (404).
    QCOMPARE(ask(QUrl(QStringLiteral("http://s/getversion.php?vari=anderes"))).status, 400);

    const ServerReply file = ask(QUrl(QStringLiteral("http://s/kvv_download/delta.cpr")));
    QCOMPARE(file.status, 200);
    // A download is answered with a file path in file, not with bytes in body. downloadDir() must
    // end with a separator, since the name is appended directly.
    QCOMPARE(file.file, m_server->downloadDir() + QStringLiteral("delta.cpr"));

    // Only plain files of the folder itself.
    QFile secret(m_dir->filePath(QStringLiteral("geheim.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("geheim");
    secret.close();
    // The link inside the download folder points to a file outside it, so following links would
    // hand that file out.
    QVERIFY(QFile::link(secret.fileName(), m_server->downloadDir() + QStringLiteral("link.txt")));
    QDir().mkpath(m_server->downloadDir() + QStringLiteral("sub"));
    // Each name must get 404 with no file: an encoded or plain parent step, a symbolic link, a
    // subfolder, a hidden name, an encoded absolute path, a missing file and an empty name.
    for (const char* name : {"..%2Fgeheim.txt", "../geheim.txt", "link.txt", "sub", ".hidden", "%2Fetc%2Fpasswd",
                             "nichtda.upd", ""}) {
        const ServerReply r = ask(QUrl(QStringLiteral("http://s/kvv_download/") + QLatin1String(name)));
        QVERIFY2(r.status == 404 && r.file.isEmpty(), name);
    }
    // A file beside the download folder cannot be fetched by its own path either; only names under
    // /kvv_download/ map to files.
    QCOMPARE(ask(QUrl(QStringLiteral("http://s/kalvera-server.sqlite"))).status, 404);
}

void TestServer::accessWord()
{
    // Customer A publishes a plan, so a list for B would contain "Abend" if a wrong word got
    // through.
    upload(QStringLiteral("A"), QStringLiteral("Abend"), {{QStringLiteral(""), QStringLiteral("01001"), QStringLiteral("10"), QStringLiteral("Butter")}});
    // Empty, one letter short, one letter extra and all upper case: only the exact word, in its
    // exact case, is accepted.
    for (const QString& word : {QString(), QStringLiteral("wolkeimfenste"), QStringLiteral("wolkeimfensterX"), QStringLiteral("WOLKEIMFENSTER")}) {
        const ServerReply r = ask(listUrl(ExchangeConfig{QStringLiteral("http://s"), word, QStringLiteral("B")}, sid));
        QCOMPARE(r.status, 403);
        QVERIFY(!text(r).contains(QStringLiteral("Abend")));
    }
    // Without the key at all.
    QCOMPARE(ask(QUrl(QStringLiteral("http://s/php/kv_sync.php?sid=1&aktion=list"))).status, 403);
    // The same list request with the right word succeeds, so the 403s above come from the word
    // alone.
    QCOMPARE(ask(listUrl(customer(QStringLiteral("B")), sid)).status, 200);
    // Even though the server was opened with kWord, serverAccessWord on the data folder still
    // reports defaultServerAccessWord().
    QCOMPARE(serverAccessWord(m_dir->path()), defaultServerAccessWord());
}

void TestServer::exchangeActions()
{
    const QList<ExchangeFood> breakfast = {{QStringLiteral("08:00"), QStringLiteral("01001"), QStringLiteral("10"), QStringLiteral("Butter")},
                                           {QStringLiteral("08:05"), QStringLiteral("09003"), QStringLiteral("150.5"), QStringLiteral("Apfel")}};
    const QString ident = planFingerprint(breakfast);
    // Before any upload, getident answers NONE for this fingerprint.
    QCOMPARE(text(ask(getIdentUrl(customer(QStringLiteral("A")), sid, ident))), QStringLiteral("NONE"));
    const QString pid = upload(QStringLiteral("A"), QStringLiteral("Frühstück"), breakfast);
    QVERIFY(!pid.isEmpty());
    // A different customer asking for the same fingerprint gets A's plan id, so an identical plan
    // is found instead of uploaded twice.
    QCOMPARE(text(ask(getIdentUrl(customer(QStringLiteral("B")), sid, ident))), pid);
    // The same plan again is refused; the client asks getident first.
    QCOMPARE(ask(insertPlanNameUrl(customer(QStringLiteral("C")), sid, ident, QStringLiteral("Kopie"), QString())).status, 409);
    upload(QStringLiteral("B"), QStringLiteral("Mittag"), {{QStringLiteral("12:00"), QStringLiteral("01123"), QStringLiteral("60"), QStringLiteral("Ei")}});

    // Foreign plans only; without a customer number all of them.
    QCOMPARE(text(ask(countItUrl(customer(QStringLiteral("B")), sid))), QStringLiteral("1"));
    // 1 above is A's breakfast only, as B's lunch is B's own. With no number, both plans count: 2.
    QCOMPARE(text(ask(countItUrl(customer(QString()), sid))), QStringLiteral("2"));
    // The list for B holds exactly A's plan, with the name and author given to insertpname,
    // umlauts intact.
    const PlanListAnswer list = parsePlanList(text(ask(listUrl(customer(QStringLiteral("B")), sid))));
    QCOMPARE(list.plans.size(), 1);
    QCOMPARE(list.plans.first().pid, pid);
    QCOMPARE(list.plans.first().name, QStringLiteral("Frühstück"));
    QCOMPARE(list.plans.first().author, QStringLiteral("Anna B."));

    // download gives the records in the order they were inserted. menge comes back as a number, so
    // "150.5" becomes 150.5.
    const PlanContentAnswer content = parsePlanContent(text(ask(downloadUrl(customer(QStringLiteral("B")), sid, pid))));
    QCOMPARE(content.malformed, 0);
    QCOMPARE(content.records.size(), 2);
    QCOMPARE(content.records.at(1).ndbNo, QStringLiteral("09003"));
    QCOMPARE(content.records.at(1).menge, 150.5);
    QCOMPARE(content.records.at(1).zeit, QStringLiteral("08:05"));

    // delete removes what this customer uploaded, nothing else; without a number nothing.
    QCOMPARE(text(ask(deleteUrl(customer(QString()), sid))), QStringLiteral("OK"));
    // The delete without a number above answered OK but removed nothing: still 2.
    QCOMPARE(text(ask(countItUrl(customer(QString()), sid))), QStringLiteral("2"));
    QCOMPARE(text(ask(deleteUrl(customer(QStringLiteral("A")), sid))), QStringLiteral("OK"));
    QCOMPARE(text(ask(countItUrl(customer(QString()), sid))), QStringLiteral("1"));
    // After A's delete, downloading its plan gives an empty body rather than an error status, and
    // getident forgets the fingerprint.
    QCOMPARE(text(ask(downloadUrl(customer(QStringLiteral("B")), sid, pid))), QString());
    QCOMPARE(text(ask(getIdentUrl(customer(QStringLiteral("B")), sid, ident))), QStringLiteral("NONE"));
}

// Each row puts characters that carry meaning in a query string, in percent encoding or in a
// line-based answer into the plan name and the food name.
void TestServer::namesArriveAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("food");
    QTest::newRow("ampersand") << "Brot & Butter" << "Käse & Wurst";
    QTest::newRow("bar") << "Plan|A" << "Quark | mager";
    QTest::newRow("plus") << "Eiweiß+" << "1+1 Müsli";
    // Percent sequences already in a name must be decoded only once: "%26" arrives as those three
    // characters, not as "&".
    QTest::newRow("percent sequences") << "100% %26 echt" << "50%7C50";
    QTest::newRow("umlauts") << "Frühstück für Öko-Äpfel" << "Süßkartoffel";
    // Line breaks are not kept. The expected plan name has each "\n" as a blank, and the food is
    // compared after simplified(), so "A\r\nB" is looked for as "A B".
    QTest::newRow("line break becomes a blank") << "Zeile1\nZeile2" << "A\r\nB";
}

void TestServer::namesArriveAsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, food);
    const QString pid = upload(QStringLiteral("A"), name, {{QStringLiteral("07:30"), QStringLiteral("01001"), QStringLiteral("5"), food}});
    QVERIFY(!pid.isEmpty());
    const PlanListAnswer list = parsePlanList(text(ask(listUrl(customer(QStringLiteral("B")), sid))));
    QCOMPARE(list.malformed, 0);
    QCOMPARE(list.plans.size(), 1);
    // Only "\n" is replaced in the expected plan name; no plan name in the table holds "\r" or
    // runs of blanks.
    QString expected = name;
    expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(list.plans.first().name, expected);
    const QString page = text(ask(showUrl(customer(QStringLiteral("B")), sid, pid)));
    // The show page holds the food name HTML-escaped, so "Käse & Wurst" must appear as "Käse &amp;
    // Wurst".
    QString expectedFood = food.simplified();
    QVERIFY2(page.contains(expectedFood.toHtmlEscaped()), qPrintable(page));
}

void TestServer::onlyTheUploaderAddsFoods()
{
    const ExchangeFood butter{QStringLiteral("08:00"), QStringLiteral("01001"), QStringLiteral("10"), QStringLiteral("Butter")};
    const QString pid = upload(QStringLiteral("A"), QStringLiteral("Abend"), {butter});
    const QString ident = planFingerprint({butter});
    // Customer B may not add to A's plan, even with the right pid and ident.
    QCOMPARE(ask(insertFoodsUrl(customer(QStringLiteral("B")), sid, butter, pid, ident)).status, 403);
    // The uploader itself is refused when the ident does not match the plan's.
    QCOMPARE(ask(insertFoodsUrl(customer(QStringLiteral("A")), sid, butter, pid, QStringLiteral("anders"))).status, 403);
    // A pid that names no plan is refused with 403, the same status as a foreign plan.
    QCOMPARE(ask(insertFoodsUrl(customer(QStringLiteral("A")), sid, butter, QStringLiteral("999"), ident)).status, 403);
    // After the three refusals the plan still holds only its one food.
    QCOMPARE(parsePlanContent(text(ask(downloadUrl(customer(QStringLiteral("B")), sid, pid)))).records.size(), 1);
}

void TestServer::showEscapesNames()
{
    const QString pid = upload(QStringLiteral("A"), QStringLiteral("<script>alert(1)</script>"),
                               {{QStringLiteral("08:00"), QStringLiteral("01001"), QStringLiteral("10"),
                                 QStringLiteral("<img src=\"file:///etc/passwd\">")}});
    const ServerReply r = ask(showUrl(customer(QStringLiteral("B")), sid, pid));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.contentType, QByteArray("text/html; charset=utf-8"));
    QVERIFY(!text(r).contains(QStringLiteral("<script")));
    QVERIFY(!text(r).contains(QStringLiteral("<img")));
    QVERIFY(text(r).contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    bool csp = false;
    // Every header is checked, so the flag reflects the last Content-Security-Policy header seen.
    for (const auto& [key, value] : r.headers)
        if (key == "Content-Security-Policy") csp = value.contains("default-src 'none'");
    QVERIFY(csp);
    // A pid with no plan behind it gives 404 on the show page.
    QCOMPARE(ask(showUrl(customer(QStringLiteral("B")), sid, QStringLiteral("4711"))).status, 404);
}

void TestServer::refusedRequests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("status");
    // A valid sid, word and customer, so each row that builds on base fails only on the part it
    // adds.
    const QString base = QStringLiteral("/php/kv_sync.php?sid=12345678&candor=wolkeimfenster&knr=A&");
    QTest::newRow("POST") << "POST" << base + "aktion=list" << 0 << 405;
    QTest::newRow("a body") << "GET" << base + "aktion=list" << 10 << 413;
    // A 9000-digit ident makes targetSize over 9000, answered 414.
    QTest::newRow("target too long") << "GET" << base + "aktion=getident&ident=" + QString(9000, QLatin1Char('1')) << 0 << 414;
    // A key given twice is refused rather than resolved to one of its values.
    QTest::newRow("key twice") << "GET" << base + "aktion=list&aktion=delete" << 0 << 400;
    QTest::newRow("unknown action") << "GET" << base + "aktion=alles" << 0 << 400;
    QTest::newRow("sid not digits") << "GET" << QStringLiteral("/php/kv_sync.php?sid=x&candor=wolkeimfenster&aktion=list") << 0 << 400;
    // A 101-character plan name is refused, and so is an empty one in the next row.
    QTest::newRow("plan name too long") << "GET" << base + "aktion=insertpname&ident=1&uname=a&pname=" + QString(101, QLatin1Char('a')) << 0 << 400;
    QTest::newRow("empty plan name") << "GET" << base + "aktion=insertpname&ident=1&uname=a&pname=" << 0 << 400;
    QTest::newRow("amount not a number") << "GET" << base + "aktion=insertfoods&pid=1&ident=1&NDB_NO=01001&menge=viel&zeit=&lm_name=x" << 0 << 400;
    QTest::newRow("amount negative") << "GET" << base + "aktion=insertfoods&pid=1&ident=1&NDB_NO=01001&menge=-1&zeit=&lm_name=x" << 0 << 400;
    // Decoded, this number holds a quote and blanks; it is refused because it is not all digits.
    QTest::newRow("food number not digits") << "GET" << base + "aktion=insertfoods&pid=1&ident=1&NDB_NO=1%27%20OR%201&menge=1&zeit=&lm_name=x" << 0 << 400;
    QTest::newRow("time not a time") << "GET" << base + "aktion=insertfoods&pid=1&ident=1&NDB_NO=01001&menge=1&zeit=morgens&lm_name=x" << 0 << 400;
    QTest::newRow("pid not digits") << "GET" << base + "aktion=download&pid=1%20OR%201=1" << 0 << 400;
    QTest::newRow("unknown path") << "GET" << QStringLiteral("/admin") << 0 << 404;
}

void TestServer::refusedRequests()
{
    QFETCH(QString, method);
    QFETCH(QString, target);
    QFETCH(int, bodySize);
    QFETCH(int, status);
    // bodySize starts at its default in requestFor and is set only from the table, so the 413 row
    // is the only one with a body.
    ServerRequest r = requestFor(QUrl(QStringLiteral("http://s") + target));
    r.method = method;
    r.bodySize = bodySize;
    // Time 0, with the fixture's rate limit off, so no row is refused for its rate.
    QCOMPARE(m_server->handle(r, 0).status, status);
}

void TestServer::countLimits()
{
    // Assigning a new server destroys the fixture's one before open() is called on the same folder
    // with tighter counts.
    m_server = std::make_unique<KalveraServer>();
    ServerLimits limits = m_limits;
    limits.maxPlansPerCustomer = 2;
    limits.maxFoodsPerPlan = 2;
    QString error;
    QVERIFY(m_server->open(ServerConfig{m_dir->path(), kWord, limits}, &error));
    QList<ExchangeFood> foods;
    for (int i = 0; i < 3; ++i)
        foods << ExchangeFood{QString(), QStringLiteral("0100%1").arg(i), QStringLiteral("1"), QStringLiteral("x")};
    const QString ident = planFingerprint(foods);
    const QString pid = text(ask(insertPlanNameUrl(customer(QStringLiteral("A")), sid, ident, QStringLiteral("P"), QString())));
    QCOMPARE(ask(insertFoodsUrl(customer(QStringLiteral("A")), sid, foods.at(0), pid, ident)).status, 200);
    QCOMPARE(ask(insertFoodsUrl(customer(QStringLiteral("A")), sid, foods.at(1), pid, ident)).status, 200);
    // The third food is refused with 507 once the plan holds two.
    QCOMPARE(ask(insertFoodsUrl(customer(QStringLiteral("A")), sid, foods.at(2), pid, ident)).status, 507);
    // Idents "2" and "3" only have to differ from the first plan's fingerprint, or insertpname
    // would give 409. A's second plan fits the limit of 2; the third gets 507.
    QCOMPARE(ask(insertPlanNameUrl(customer(QStringLiteral("A")), sid, QStringLiteral("2"), QStringLiteral("Q"), QString())).status, 200);
    QCOMPARE(ask(insertPlanNameUrl(customer(QStringLiteral("A")), sid, QStringLiteral("3"), QStringLiteral("R"), QString())).status, 507);
    // The plan limit counts per customer. B can use ident "3" because A's refused plan was never
    // stored under it.
    QCOMPARE(ask(insertPlanNameUrl(customer(QStringLiteral("B")), sid, QStringLiteral("3"), QStringLiteral("R"), QString())).status, 200);
}

void TestServer::rateLimit()
{
    RateLimiter limiter(2, 5);  // five at once, then two a second
    // Five requests at the same moment use up the burst of five.
    for (int i = 0; i < 5; ++i) QVERIFY(limiter.allow(QStringLiteral("a"), 1000));
    QVERIFY(!limiter.allow(QStringLiteral("a"), 1000));
    QVERIFY(limiter.allow(QStringLiteral("b"), 1000));  // another client is not held up
    // Half a second at two per second refills exactly one request: 0.5 × 2 = 1.
    QVERIFY(limiter.allow(QStringLiteral("a"), 1500));  // half a second: one more
    QVERIFY(!limiter.allow(QStringLiteral("a"), 1500));
    QVERIFY(RateLimiter(0, 1).allow(QStringLiteral("a"), 0));

    m_server = std::make_unique<KalveraServer>();
    // Starts from default limits, then allows three requests at once and one a second after that.
    ServerLimits limits;
    limits.requestsPerSecond = 1;
    limits.burst = 3;
    QString error;
    QVERIFY(m_server->open(ServerConfig{m_dir->path(), kWord, limits}, &error));
    const QUrl url = countItUrl(customer(QString()), sid);
    // All at m_now 0, so three requests use up the burst and the fourth gets 429.
    for (int i = 0; i < 3; ++i) QCOMPARE(ask(url).status, 200);
    const ServerReply refused = ask(url);
    QCOMPARE(refused.status, 429);
    // Another client address has its own allowance.
    QCOMPARE(ask(url, QStringLiteral("10.0.0.2")).status, 200);
    // One second at one request per second refills one request for the first client.
    m_now += 1000;
    QCOMPARE(ask(url).status, 200);
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
