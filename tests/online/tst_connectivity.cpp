// The connectivity decision over replaceable probes, the detector's timer and shown state,
// and the TCP probe that stands in for the ICMP echo.
#include "TestSupport.h"
#include "online/Connectivity.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {
class FakeProbes final : public IConnectivityProbes {
public:
    QString mac, type;
    QStringList addresses;
    bool serverAnswers = false;
    int asked = 0, macReads = 0, lookups = 0;
    QString askedHost;
    QString adapterAddress() override
    {
        ++macReads;
        return mac;
    }
    QString connectionType() override { return type; }
    QStringList ownAddresses() override { return addresses; }
    QString hostNameOf(const QString& a) override
    {
        ++lookups;
        return a == QLatin1String("10.0.0.5") ? QStringLiteral("praxis-pc") : QString();
    }
    bool reachable(const QString& host) override
    {
        ++asked;
        askedHost = host;
        return serverAnswers;
    }
};
}  // namespace

class TestConnectivity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decision_data();
    void decision();
    void shownState();
    void timerStopsWhenOfflineUntilActivated();
    void macAndHostNameFoundOnce();
    void hostAndPort_data();
    void hostAndPort();
    void tcpProbe();
};

// No connection type means offline whatever else holds. With LAN, a MAC and exactly one address,
// the server is asked, and no answer is read as a firewall. Two addresses, or no MAC but an
// address, mean online without asking. No address means offline. "Modem" with a MAC and one
// address is taken as a firewall without asking, even though the server would answer. "Modem Busy"
// is plain offline.
void TestConnectivity::decision_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("serverAnswers");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("firewall");
    QTest::addColumn<bool>("asked");
    const QString mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    const QStringList one{QStringLiteral("10.0.0.5")};
    const QStringList two{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.7")};
    QTest::newRow("no connection") << mac << "" << two << true << false << false << false;
    QTest::newRow("LAN, MAC, one address, server answers") << mac << "LAN" << one << true << true << false << true;
    QTest::newRow("LAN, MAC, one address, no answer: firewall") << mac << "LAN" << one << false << false << true << true;
    QTest::newRow("MAC and two addresses: online without asking") << mac << "LAN" << two << false << true << false << false;
    QTest::newRow("no MAC, one address") << "" << "LAN" << one << false << true << false << false;
    QTest::newRow("no MAC, no address") << "" << "LAN" << QStringList{} << true << false << false << false;
    QTest::newRow("modem, MAC, one address: firewall") << mac << "Modem" << one << true << false << true << false;
    QTest::newRow("modem busy: plain offline") << mac << "Modem Busy" << one << true << false << false << false;
    QTest::newRow("MAC without address") << mac << "LAN" << QStringList{} << true << false << false << false;
}

void TestConnectivity::decision()
{
    QFETCH(QString, mac);
    QFETCH(QString, type);
    QFETCH(QStringList, addresses);
    QFETCH(bool, serverAnswers);
    QFETCH(bool, online);
    QFETCH(bool, firewall);
    QFETCH(bool, asked);
    FakeProbes probes;
    probes.mac = mac;
    probes.type = type;
    probes.addresses = addresses;
    probes.serverAnswers = serverAnswers;
    TOnline detector(&probes);
    // The host includes a port, and the probe must receive the text unchanged.
    detector.PingHost = QStringLiteral("kalvera.example:8443");
    QCOMPARE(detector.isOnline(), online);
    // isOnline also stores its result in Online.
    QCOMPARE(detector.Online, online);
    QCOMPARE(detector.firewallSuspected(), firewall);
    QCOMPARE(probes.asked > 0, asked);
    if (asked) QCOMPARE(probes.askedHost, QStringLiteral("kalvera.example:8443"));
}

void TestConnectivity::shownState()
{
    FakeProbes probes;
    probes.mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    probes.type = QStringLiteral("LAN");
    probes.addresses = {QStringLiteral("10.0.0.5")};
    TOnline detector(&probes);
    // Before any check the state shown is offline.
    QCOMPARE(detector.status().labelText, QStringLiteral("Offline"));
    QVERIFY(detector.status().offlineImageVisible);

    QSignalSpy changed(&detector, &TOnline::statusChanged);
    detector.getSelfInfo();
    // The server does not answer, so the first check shows a firewall in red.
    QCOMPARE(detector.status().labelText, QStringLiteral("Offline (blocked by Firewall)"));
    QCOMPARE(detector.status().labelColor, QColor(204, 0, 0));
    QVERIFY(!detector.status().onlineImageVisible);
    QVERIFY(detector.memoLines(QStringLiteral("12:00")).contains(QStringLiteral("Software is maybe offline, because of a firewall!")));
    QCOMPARE(detector.Host, QStringLiteral("praxis-pc"));
    QCOMPARE(detector.OwnIP, QStringLiteral("10.0.0.5"));
    // The own address is the first entry, and its host name comes from the lookup.
    QCOMPARE(detector.ipString, QStringLiteral("- 10.0.0.5 - "));

    probes.serverAnswers = true;
    detector.getSelfInfo();
    QCOMPARE(detector.status().labelText, QStringLiteral("Online"));
    QCOMPARE(detector.status().labelColor, QColor(0, 128, 0));
    QVERIFY(detector.status().onlineImageVisible);
    QVERIFY(!detector.status().offlineImageVisible);
    // Two checks gave two signals, one per getSelfInfo call.
    QCOMPARE(changed.count(), 2);

    // Switched off: the images say offline, the label keeps its text.
    detector.deActivateTimer();
    QCOMPARE(detector.status().labelText, QStringLiteral("Online"));
    QVERIFY(!detector.status().onlineImageVisible);
    QVERIFY(detector.status().offlineImageVisible);
    QCOMPARE(detector.memoLines(QStringLiteral("12:00")).at(1), QStringLiteral("Status Internet: Online"));
}

void TestConnectivity::timerStopsWhenOfflineUntilActivated()
{
    FakeProbes probes;
    probes.type = QStringLiteral("LAN");
    probes.addresses = {QStringLiteral("10.0.0.5")};
    TOnline detector(&probes);
    // The interval is in milliseconds, so 60000 is one minute.
    detector.Interval = 60000;

    detector.activateTimer();
    QVERIFY(detector.Online);
    QVERIFY(detector.ListenerActive);
    QVERIFY(detector.Listner->isActive());
    QCOMPARE(detector.Listner->interval(), 60000);

    probes.type.clear();
    // A timer tick that finds no connection both goes offline and stops the timer.
    detector.OTimerEvent();
    QVERIFY(!detector.Online);
    QVERIFY(!detector.Listner->isActive());
    QVERIFY(!detector.ListenerActive);

    // The connection returns; without a new activation nothing checks again.
    probes.type = QStringLiteral("LAN");
    // Waiting gives the event loop time to run; nothing rechecks because the timer is stopped.
    QTest::qWait(50);
    QVERIFY(!detector.Online);
    detector.activateTimer();
    QVERIFY(detector.Online);
    QVERIFY(detector.Listner->isActive());

    // Activated while offline: no timer.
    probes.type.clear();
    detector.activateTimer();
    QVERIFY(!detector.Listner->isActive());
    QVERIFY(!detector.ListenerActive);

    // Interval 0 counts as 1000 ms.
    probes.type = QStringLiteral("LAN");
    detector.Interval = 0;
    detector.activateTimer();
    // Interval 0 is replaced by 1000 ms.
    QCOMPARE(detector.Listner->interval(), 1000);
}

void TestConnectivity::macAndHostNameFoundOnce()
{
    FakeProbes probes;
    probes.mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    probes.type = QStringLiteral("LAN");
    probes.addresses = {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")};
    TOnline detector(&probes);
    detector.isOnline();
    detector.isOnline();
    // Two isOnline calls read the MAC once, so it is kept after the first read.
    QCOMPARE(probes.macReads, 1);
    QCOMPARE(detector.MAC, probes.mac);

    // A host name the name service does not know is asked for once per address.
    probes.addresses = {QStringLiteral("10.0.0.9"), QStringLiteral("10.0.0.6")};
    detector.getSelfInfo();
    detector.getSelfInfo();
    // Two calls with two addresses each gave a single lookup. Only the first address is looked up,
    // and its empty answer is not asked for again.
    QCOMPARE(probes.lookups, 1);
    QVERIFY(detector.Host.isEmpty());
    probes.addresses = {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")};
    // A new first address triggers a new lookup, which finds "praxis-pc".
    detector.getSelfInfo();
    QCOMPARE(detector.Host, QStringLiteral("praxis-pc"));
}

void TestConnectivity::hostAndPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // A missing port means 443. Brackets separate an IPv6 address from its port, while a bare IPv6
    // address is not split at its colons. A port above 65535 is dropped for 443, and the host is
    // kept.
    QTest::newRow("host") << "www.kalvera.de" << "www.kalvera.de" << 443;
    QTest::newRow("host and port") << "127.0.0.1:8080" << "127.0.0.1" << 8080;
    QTest::newRow("IPv6 with port") << "[::1]:81" << "::1" << 81;
    QTest::newRow("bare IPv6") << "::1" << "::1" << 443;
    QTest::newRow("bad port") << "host:99999" << "host" << 443;
}

void TestConnectivity::hostAndPort()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const HostAndPort hp = parseHostAndPort(text);
    QCOMPARE(hp.host, host);
    QCOMPARE(int(hp.port), port);
}

void TestConnectivity::tcpProbe()
{
    QTcpServer listening;
    // Port 0 lets the system choose a free port, which serverPort() reports.
    QVERIFY(listening.listen(QHostAddress::LocalHost, 0));
    SystemConnectivityProbes probes;
    QVERIFY(probes.reachable(QStringLiteral("127.0.0.1:%1").arg(listening.serverPort())));
    // A name that resolves to the listening address counts as reachable, as well as a numeric
    // address.
    QVERIFY(probes.reachable(QStringLiteral("localhost:%1").arg(listening.serverPort())));

    quint16 closedPort = 0;
    {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    QVERIFY(!probes.reachable(QStringLiteral("127.0.0.1:%1").arg(closedPort)));
    // A name under the reserved .invalid domain never resolves, and an empty host is never
    // reachable.
    QVERIFY(!probes.reachable(QStringLiteral("name.invalid:443")));
    QVERIFY(!probes.reachable(QString()));
}

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
