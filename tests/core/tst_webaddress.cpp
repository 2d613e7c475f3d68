// Opening web addresses: which addresses are allowed, and that they reach the opener.
#include "core/WebAddress.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Installs itself as the global web opener for its lifetime and removes itself when destroyed.
// Each test therefore creates one before calling openWebAddress. It records every URL it receives
// and returns answer.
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
}  // namespace

class TestWebAddress : public QObject {
    Q_OBJECT
private slots:
    void open_data();
    void open();
    void failingOpenerIsReported();
    void noProgramsNoHandler();
};

void TestWebAddress::open_data()
{
    QTest::addColumn<QString>("address");
    // An empty url column means openWebAddress must refuse the address without reaching the
    // opener.
    QTest::addColumn<QString>("url");  // empty: refused
    QTest::newRow("https") << "https://www.kalvera.de/hilfe?x=1&y=2" << "https://www.kalvera.de/hilfe?x=1&y=2";
    QTest::newRow("http with blanks around") << "  http://example.org/  " << "http://example.org/";
    // An address without a scheme gets http prepended.
    QTest::newRow("without scheme") << "www.kalvera.de" << "http://www.kalvera.de";
    QTest::newRow("mail") << "mailto:service@kalvera.de" << "mailto:service@kalvera.de";
    QTest::newRow("local file") << "/tmp/bericht.htm" << "file:///tmp/bericht.htm";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("other scheme") << "ftp://example.org/x" << "";
    QTest::newRow("shell-like text") << "calc.exe & rm -rf /" << "";
    // An http address needs a host; a bare path is refused.
    QTest::newRow("http without host") << "http:///etc/passwd" << "";
    QTest::newRow("empty") << "" << "";
}

void TestWebAddress::open()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    RecordingOpener opener;
    // True only when the address is accepted and the opener reports success.
    QCOMPARE(openWebAddress(address), !url.isEmpty());
    if (url.isEmpty()) {
        QVERIFY(opener.opened.isEmpty());
    } else {
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first().toString(), url);
    }
}

void TestWebAddress::failingOpenerIsReported()
{
    RecordingOpener opener;
    opener.answer = false;
    // A refusal by the opener turns into false, even though the URL was passed on once.
    QVERIFY(!openWebAddress(QStringLiteral("https://www.kalvera.de")));
    QCOMPARE(opener.opened.size(), 1);
}

// A system without any browser or mail program on the path and without a desktop setting
// has no handler: the desktop's opener is not asked (it would report success).
void TestWebAddress::noProgramsNoHandler()
{
    QTemporaryDir emptyPath;
    // PATH and BROWSER are restored before any QVERIFY. A failing check returns at once and would
    // otherwise leave the changed environment to later tests.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    // An empty folder as the only search path, so no program can be found.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    qunsetenv("BROWSER");
    const bool web = webHandlerAvailable(QStringLiteral("https"));
    const bool mail = webHandlerAvailable(QStringLiteral("mailto"));
    qputenv("BROWSER", "mein-browser");
    // A BROWSER setting alone is enough for https, even with nothing on the path.
    const bool withBrowser = webHandlerAvailable(QStringLiteral("https"));
    qputenv("PATH", path);
    if (browser.isNull()) qunsetenv("BROWSER");
    else qputenv("BROWSER", browser);
    QVERIFY(!web);
    QVERIFY(!mail);
    QVERIFY(withBrowser);
}

QTEST_APPLESS_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
