// The plan exchange as the client speaks it: the addresses of every action (key order,
// encoding of "&", "|", "+" and umlauts), the answers it accepts and those it refuses, and
// the client against a server in the test that answers, fails or stays silent — without
// the access word ever reaching an error text or a log line.
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "core/Paths.h"
#include "online/Network.h"
#include "online/PlanExchange.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Sent as the value of "candor" in every address built here; the last test searches every error
// text and every captured log line for exactly this text.
const QString kWord = QStringLiteral("wolkeimfenster");

// Filled by captureLog only while that function is the installed Qt message handler; it is cleared
// just before the handler is installed.
QStringList g_log;
// Keeps only the message text and drops its type and context, so every line the client hands to
// qDebug, qWarning and the like can be searched afterwards.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) { g_log << text; }
}  // namespace

class TestExchangeProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void addresses_data();
    void addresses();
    void fieldEscapes();
    void planList_data();
    void planList();
    void planContent_data();
    void planContent();
    void singleAnswers();
    void fingerprint();
    void clientAnswers();
    void clientFailuresKeepTheAccessWord();

private:
    // Made the program folder once for the whole class in initTestCase; it lives as long as the
    // test object, so scratch files from every test function land under it.
    QTemporaryDir m_dir;
};

void TestExchangeProtocol::initTestCase()
{
    setProgramDir(m_dir.path());
    // With a 700 ms limit the hanging server in clientFailuresKeepTheAccessWord turns into a
    // time-out quickly instead of holding up the run.
    setUrlTextTimeoutMs(700);
}

void TestExchangeProtocol::addresses_data()
{
    // Each row pairs a URL built by one of the address functions with the exact fully encoded
    // query it must carry.
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("query");
    // The customer number "K 1&2" holds a space and an "&", so every row that carries knr also
    // checks that these go out as %20 and %26.
    const ExchangeConfig c{QStringLiteral("https://tausch.example/base/"), kWord, QStringLiteral("K 1&2")};
    // Shared prefix with a fixed key order of sid, candor, knr, aktion; each action appends its
    // own keys after aktion.
    const QString head = QStringLiteral("sid=12345678&candor=wolkeimfenster&knr=K%201%262&aktion=");
    const QString sid = QStringLiteral("12345678");
    QTest::newRow("countit") << countItUrl(c, sid) << head + "countit";
    QTest::newRow("list") << listUrl(c, sid) << head + "list";
    QTest::newRow("delete") << deleteUrl(c, sid) << head + "delete";
    // show leaves knr out entirely and adds pid after aktion.
    QTest::newRow("show has no knr") << showUrl(c, sid, QStringLiteral("42"))
                                     << QStringLiteral("sid=12345678&candor=wolkeimfenster&aktion=show&pid=42");
    QTest::newRow("getident") << getIdentUrl(c, sid, QStringLiteral("010011.5")) << head + "getident&ident=010011.5";
    // In pname the umlauts go out as UTF-8 percent bytes (ü becomes %C3%BC), and space, "&", "|"
    // and "+" are all percent-encoded, so "+" cannot be read as a space by the server.
    QTest::newRow("insertpname with & | + and umlauts")
        << insertPlanNameUrl(c, sid, QStringLiteral("0100150"), QStringLiteral("Frühstück & Müsli|+ extra"),
                             QStringLiteral("Anna B."))
        << head + "insertpname&ident=0100150&pname=Fr%C3%BChst%C3%BCck%20%26%20M%C3%BCsli%7C%2B%20extra&uname=Anna%20B.";
    // The ExchangeFood fields are time, food number, amount and name. The query sends zeit, NDB_NO
    // and menge first, then pid, then lm_name, and ident last. The ":" becomes %3A and the ","
    // becomes %2C.
    QTest::newRow("insertfoods")
        << insertFoodsUrl(c, sid, ExchangeFood{QStringLiteral("08:00"), QStringLiteral("01001"), QStringLiteral("12.5"),
                                               QStringLiteral("Butter, gesalzen & mehr")},
                          QStringLiteral("7"), QStringLiteral("0100112.5"))
        << head + "insertfoods&zeit=08%3A00&NDB_NO=01001&menge=12.5&pid=7&lm_name=Butter%2C%20gesalzen%20%26%20mehr"
                  "&ident=0100112.5";
    QTest::newRow("download") << downloadUrl(c, sid, QStringLiteral("9")) << head + "download&pid=9";
}

// Every action goes to the same script. It is the base path "/base/" joined with
// "php/kv_sync.php", and only the query tells the actions apart.
void TestExchangeProtocol::addresses()
{
    QFETCH(QUrl, url);
    QFETCH(QString, query);
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), QStringLiteral("tausch.example"));
    QCOMPARE(url.path(), QStringLiteral("/base/php/kv_sync.php"));
    // FullyEncoded gives the bytes that actually go out, so a raw "&" or "+" inside a value would
    // make this comparison fail.
    QCOMPARE(url.query(QUrl::FullyEncoded), query);
}

void TestExchangeProtocol::fieldEscapes()
{
    const QString name = QStringLiteral("100% Brot & Butter | Käse+");
    // Only "%", "&" and "|" are replaced, so "100%" becomes "100%25". The "+" and the umlauts stay
    // as they are.
    QCOMPARE(escapeExchangeField(name), QStringLiteral("100%25 Brot %26 Butter %7C Käse+"));
    // Escaping "%" as %25 is what lets the round trip give back the literal percent sign instead
    // of reading "%25" as an escape.
    QCOMPARE(unescapeExchangeField(escapeExchangeField(name)), name);
    // Other percent sequences stay as they are: only the three the server writes are read.
    QCOMPARE(unescapeExchangeField(QStringLiteral("%41%7c%2")), QStringLiteral("%41|%2"));
}

void TestExchangeProtocol::planList_data()
{
    QTest::addColumn<QString>("answer");
    // Each parsed plan is flattened to one string so the whole list compares in one step.
    QTest::addColumn<QStringList>("plans");  // "pid/name/author"
    // Counts the records the parser skipped as broken. Text without any separators counts as zero
    // broken records, not as one.
    QTest::addColumn<int>("malformed");
    // A record is pid&name&author& followed by "|"; the closing "&" after the author is part of
    // it.
    QTest::newRow("two plans") << "1&Abend&Anna B.&|2&Mittag&Ben K.&|" << QStringList{"1/Abend/Anna B.", "2/Mittag/Ben K."} << 0;
    // A trailing fragment with no closing "|" is neither returned nor counted as malformed.
    QTest::newRow("rest after the last | not read") << "1&Abend&Anna B.&|2&Mit" << QStringList{"1/Abend/Anna B."} << 0;
    QTest::newRow("author without closing & is not read") << "1&Abend&Anna B.|" << QStringList{} << 1;
    // The three escapes are undone inside the name and the author; "+" and umlauts arrive
    // literally.
    QTest::newRow("escaped separators and umlauts")
        << "5&Brot %26 Butter%7CKäse+&Müller%25&|" << QStringList{"5/Brot & Butter|Käse+/Müller%"} << 0;
    // A broken record is counted and skipped, and the records after it are still returned.
    QTest::newRow("plan id not a number") << "x&Abend&Anna&|3&Früh&Ben&|" << QStringList{"3/Früh/Ben"} << 1;
    // The plan id must be a positive number, so 0 counts as malformed.
    QTest::newRow("plan id 0") << "0&Abend&Anna&|" << QStringList{} << 1;
    // An error page without "&" or "|" gives no plans and no malformed count.
    QTest::newRow("error page") << "<html><body>Fehler</body></html>" << QStringList{} << 0;
    // Once an error page contains a "|", its text is split into one record, and that record counts
    // as malformed.
    QTest::newRow("error page with separators") << "<a href=\"x?a=1&b=2\">|</a>" << QStringList{} << 1;
    QTest::newRow("time-out text") << "$TIMEOUT" << QStringList{} << 0;
    QTest::newRow("empty") << "" << QStringList{} << 0;
}

void TestExchangeProtocol::planList()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, plans);
    QFETCH(int, malformed);
    const PlanListAnswer a = parsePlanList(answer);
    QStringList got;
    for (const OfferedPlan& p : a.plans) got << p.pid + QLatin1Char('/') + p.name + QLatin1Char('/') + p.author;
    QCOMPARE(got, plans);
    QCOMPARE(a.malformed, malformed);
}

void TestExchangeProtocol::planContent_data()
{
    QTest::addColumn<QString>("answer");
    // mengeText keeps the amount as it was received, e.g. "50.5", not a reformatted number.
    QTest::addColumn<QStringList>("records");  // "ndb/menge/zeit"
    QTest::addColumn<int>("malformed");
    // The time field may be empty, as in the second record.
    QTest::newRow("entries") << "01001&100&08:00&|09003&50.5&&|" << QStringList{"01001/100/08:00", "09003/50.5/"} << 0;
    // A negative amount is refused.
    QTest::newRow("negative amount") << "01001&-5&08:00&|" << QStringList{} << 1;
    // An amount of zero is refused as well.
    QTest::newRow("amount 0") << "01001&0&08:00&|" << QStringList{} << 1;
    // Only plain decimals are accepted, so exponent notation is refused.
    QTest::newRow("amount with exponent") << "01001&1e5&&|" << QStringList{} << 1;
    // Since 100 and 50.5 pass and 200000 is refused, there is an upper limit on the amount
    // somewhere between them.
    QTest::newRow("amount too large") << "01001&200000&&|" << QStringList{} << 1;
    QTest::newRow("food number not a number") << "abc&100&08:00&|" << QStringList{} << 1;
    // A time that is given must be a valid clock time, so 25:99 is refused.
    QTest::newRow("no time of day") << "01001&100&25:99&|" << QStringList{} << 1;
    // A record with only two fields is refused.
    QTest::newRow("too few fields") << "01001&100|" << QStringList{} << 1;
}

void TestExchangeProtocol::planContent()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, records);
    QFETCH(int, malformed);
    const PlanContentAnswer a = parsePlanContent(answer);
    QStringList got;
    for (const PlanContentRecord& r : a.records) got << r.ndbNo + QLatin1Char('/') + r.mengeText + QLatin1Char('/') + r.zeit;
    QCOMPARE(got, records);
    QCOMPARE(a.malformed, malformed);
}

void TestExchangeProtocol::singleAnswers()
{
    QCOMPARE(parsePlanCount(QStringLiteral("0")), std::optional<int>(0));
    // Whitespace around the number is trimmed. Negative, fractional, empty and non-numeric answers
    // all give an empty optional.
    QCOMPARE(parsePlanCount(QStringLiteral(" 12 ")), std::optional<int>(12));
    for (const char* bad : {"$TIMEOUT", "", "-1", "<html>", "1.5"}) QVERIFY2(!parsePlanCount(QLatin1String(bad)), bad);

    QCOMPARE(parsePlanId(QStringLiteral("17")), std::optional<QString>(QStringLiteral("17")));
    // The id comes back without leading zeros, so "007" becomes "7". Zero and an answer holding
    // two numbers are refused.
    QCOMPARE(parsePlanId(QStringLiteral("007")), std::optional<QString>(QStringLiteral("7")));
    for (const char* bad : {"0", "OK", "", "$TIMEOUT", "12 13"}) QVERIFY2(!parsePlanId(QLatin1String(bad)), bad);

    // NONE means the server does not know the fingerprint and any number means it does. Everything
    // else is Invalid, so a time-out is never taken for "unknown".
    QCOMPARE(parseIdentAnswer(QStringLiteral("NONE")), IdentAnswer::Unknown);
    QCOMPARE(parseIdentAnswer(QStringLiteral("12")), IdentAnswer::Known);
    QCOMPARE(parseIdentAnswer(QStringLiteral("")), IdentAnswer::Invalid);
    QCOMPARE(parseIdentAnswer(QStringLiteral("$TIMEOUT")), IdentAnswer::Invalid);
}

void TestExchangeProtocol::fingerprint()
{
    // The spaces in " 01001" and "10 " check that the fingerprint trims its parts.
    const ExchangeFood butter{QStringLiteral("08:00"), QStringLiteral(" 01001"), QStringLiteral("10 "), QStringLiteral("Butter")};
    const ExchangeFood apple{QStringLiteral("12:00"), QStringLiteral("09003"), QStringLiteral("150"), QStringLiteral("Apfel")};
    // For each food in list order, the trimmed food number and amount are joined. "01001" + "10" +
    // "09003" + "150" gives "010011009003150"; the time and the name are not part of it.
    QCOMPARE(planFingerprint({butter, apple}), QStringLiteral("010011009003150"));
    ExchangeFood otherTime = butter;
    otherTime.zeit = QStringLiteral("09:00");
    QCOMPARE(planFingerprint({otherTime, apple}), planFingerprint({butter, apple}));
    // Order matters: the same foods in the other order give a different fingerprint.
    QVERIFY(planFingerprint({apple, butter}) != planFingerprint({butter, apple}));
}

void TestExchangeProtocol::clientAnswers()
{
    // Collects every message shown to the user; the test ends by checking that none appeared.
    RecordingMessages messages;
    TestHttpServer server;
    QVERIFY(server.start());
    ExchangeClient client(ExchangeConfig{server.base(), kWord, QStringLiteral("77")});
    const QString path = QStringLiteral("/php/kv_sync.php");

    // A trailing newline in the answer is tolerated: "3\n" gives 3.
    server.setText(path, "3\n");
    QCOMPARE(client.countIt().value, 3);
    // A CRLF between records is accepted, and umlauts come through in the names.
    server.setText(path, "1&Abend&Anna&|\r\n2&Früh&Ben&|");
    const auto list = client.list();
    QVERIFY(list.ok);
    QCOMPARE(list.value.plans.size(), 2);
    QCOMPARE(list.value.plans.at(1).name, QStringLiteral("Früh"));
    server.setText(path, "NONE");
    // NONE gives false and a number gives true.
    QCOMPARE(client.getIdent(QStringLiteral("0100110")).value, false);
    server.setText(path, "12");
    QCOMPARE(client.getIdent(QStringLiteral("0100110")).value, true);
    // The server still answers "12", so insertPlanName returns that answer as the new plan id.
    QCOMPARE(client.insertPlanName(QStringLiteral("0100110"), QStringLiteral("Abend"), QStringLiteral("Anna")).value,
             QStringLiteral("12"));

    // Answers that are not what the action needs are errors, never values.
    server.setText(path, "<html>Wartung</html>");
    // countIt fails on the maintenance page instead of returning a value.
    QVERIFY(!client.countIt().ok);
    // getIdent fails on the same page.
    QVERIFY(!client.getIdent(QStringLiteral("0100110")).ok);
    // insertPlanName fails on it too.
    QVERIFY(!client.insertPlanName(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B")).ok);
    // The requests of one user action share their sid; the next action draws a new one.
    const QByteArray firstSid = server.targets.first().mid(server.targets.first().indexOf("sid=") + 4, 8);
    QVERIFY(server.targets.last().contains("sid=" + firstSid));
    client.newUserAction();
    client.countIt();
    QVERIFY(!server.targets.last().contains("sid=" + firstSid));
    // None of the failed calls above showed a message to the user; the failures live only in the
    // results.
    QVERIFY(messages.all.isEmpty());
}

void TestExchangeProtocol::clientFailuresKeepTheAccessWord()
{
    RecordingMessages messages;
    TestHttpServer server;
    QVERIFY(server.start());
    const QString path = QStringLiteral("/php/kv_sync.php");
    // An empty customer number is used here.
    ExchangeClient client(ExchangeConfig{server.base(), kWord, QString()});
    g_log.clear();
    // The previous handler is kept so it can be put back before the checks below; otherwise their
    // own output would land in g_log.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    QStringList errors;

    // A 404 answer is a failure but not a time-out.
    server.setText(path, "Nicht gefunden", 404);
    auto notFound = client.list();
    QVERIFY(!notFound.ok);
    QVERIFY(!notFound.timedOut);
    errors << notFound.error;

    TestHttpServer::Answer shortAnswer;
    shortAnswer.body = "1&Abend&Anna&|";
    // The header announces 400 bytes but the body is shorter. The cut answer is an error, even
    // though the part that arrived would parse as a valid plan.
    shortAnswer.announced = 400;
    server.set(path, shortAnswer);
    auto incomplete = client.list();
    QVERIFY(!incomplete.ok);
    errors << incomplete.error;

    TestHttpServer::Answer silent;
    // The server never answers, so the 700 ms limit from initTestCase applies.
    silent.hang = true;
    server.set(path, silent);
    auto timedOut = client.countIt();
    QVERIFY(!timedOut.ok);
    QVERIFY(timedOut.timedOut);
    // Across all four failures, only the time-out shows the user a plain message, and it does so
    // once.
    QCOMPARE(messages.plains, QStringList{QStringLiteral("Timeout")});
    errors << timedOut.error;

    // Points a second client at port 1 on the loopback address, where this test starts no server,
    // to cover a failed connection.
    ExchangeClient refused(ExchangeConfig{QStringLiteral("http://127.0.0.1:1"), kWord, QString()});
    auto noServer = refused.deleteOwn();
    QVERIFY(!noServer.ok);
    errors << noServer.error;

    qInstallMessageHandler(previous);
    // Every failure must produce an error text, and none of those texts may contain the access
    // word.
    for (const QString& e : errors) {
        QVERIFY(!e.isEmpty());
        QVERIFY2(!e.contains(kWord), qPrintable(e));
    }
    // The same holds for every line logged while the capturing handler was installed.
    for (const QString& line : g_log) QVERIFY2(!line.contains(kWord), qPrintable(line));
    // Nothing of the answers is left in the scratch folder.
    QCOMPARE(QDir(tempDir()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestExchangeProtocol)
#include "tst_exchangeprotocol.moc"
