/*
 * Probes the network interfaces, looks up host names with time-outs and tests TCP reachability.
 * decideOnline turns the probe results into an online, offline or firewall verdict. TOnline runs
 * these steps through an IConnectivityProbes, which is either injected or a
 * SystemConnectivityProbes it owns. It caches MAC, addresses and host name, polls on a timer while
 * online, and publishes each result as an OnlineStatusView followed by statusChanged. The lookups
 * spin a local event loop, so callers block until an answer arrives or the time-out expires.
 */
#include "online/Connectivity.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

#include <exception>

namespace {
// Counts only interfaces that are up and running and are not loopback.
bool isRunning(const QNetworkInterface& i)
{
    const auto f = i.flags();
    return f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning)
           && !f.testFlag(QNetworkInterface::IsLoopBack);
}

// The addresses of a name (or the address itself), looked up while the event loop runs;
// empty after the time-out or a failed lookup.
QList<QHostAddress> lookupAddresses(const QString& name, int timeoutMs)
{
    QHostAddress literal;
    // An address literal is returned as is, without a lookup.
    if (literal.setAddress(name)) return {literal};
    QEventLoop loop;
    QList<QHostAddress> found;
    bool done = false;
    // The callback captures locals by reference. The loop is its context object, and an unfinished
    // lookup is aborted before the function returns.
    const int id = QHostInfo::lookupHost(name, &loop, [&](const QHostInfo& info) {
        if (info.error() == QHostInfo::NoError) found = info.addresses();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The check covers a callback that already ran before exec could start.
    if (!done) loop.exec();
    if (!done) QHostInfo::abortHostLookup(id);
    return found;
}

QString reverseLookup(const QString& address, int timeoutMs)
{
    QHostAddress a;
    if (!a.setAddress(address)) return {};
    QEventLoop loop;
    QString name;
    bool done = false;
    const int id = QHostInfo::lookupHost(address, &loop, [&](const QHostInfo& info) {
        // A name equal to the address itself counts as no answer, so an empty result means not
        // resolved.
        if (info.error() == QHostInfo::NoError && info.hostName() != address) name = info.hostName();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    if (!done) QHostInfo::abortHostLookup(id);
    return name;
}

const QColor kGreen(0, 128, 0);
const QColor kRed(204, 0, 0);
}  // namespace

// ---- probes of this system --------------------------------------------------------------

QString SystemConnectivityProbes::adapterAddress()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        const QString hw = i.hardwareAddress();
        // A six-byte address written as "XX:XX:XX:XX:XX:XX" has 17 characters; any other length is
        // skipped.
        if (hw.size() != 17) continue;  // six bytes only
        QString mac = hw.toUpper();
        mac.replace(QLatin1Char(':'), QLatin1Char('-'));
        if (mac != QLatin1String("00-00-00-00-00-00")) return mac;
    }
    return {};
}

QString SystemConnectivityProbes::connectionType()
{
    bool modem = false, lan = false;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!isRunning(i)) continue;
        if (i.type() == QNetworkInterface::Ppp || i.type() == QNetworkInterface::Slip)
            modem = true;
        else
            lan = true;
    }
    // LAN wins when both kinds of interface are running.
    if (lan) return QStringLiteral("LAN");
    if (modem) return QStringLiteral("Modem");
    return {};
}

QStringList SystemConnectivityProbes::ownAddresses()
{
    QStringList out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!isRunning(i)) continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
            const QString text = a.toString();
            // Only IPv4 addresses are kept; loopback and duplicates are dropped, and the interface
            // order is preserved.
            if (text != QLatin1String("127.0.0.1") && !out.contains(text)) out << text;
        }
    }
    return out;
}

QString SystemConnectivityProbes::hostNameOf(const QString& address) { return reverseLookup(address, lookupTimeoutMs); }

bool SystemConnectivityProbes::reachable(const QString& host)
{
    const HostAndPort hp = parseHostAndPort(host);
    return tcpReachable(hp.host, hp.port, lookupTimeoutMs, connectTimeoutMs);
}

// Examples: "[::1]:8080" gives host "::1" and port 8080, and "host:80" gives "host" and 80.
// "fe80::1" has several colons, so the whole text becomes the host. "host:abc" gives "host" with
// the default port of HostAndPort.
HostAndPort parseHostAndPort(const QString& text)
{
    HostAndPort hp;
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        // A bracket that is never closed yields the whole text as the host, with port 443.
        if (close < 0) return {t, 443};
        hp.host = t.mid(1, close - 1);
        t = t.mid(close + 1);
        if (t.startsWith(QLatin1Char(':'))) {
            bool ok = false;
            const uint port = t.mid(1).toUInt(&ok);
            // A port that is out of range or not a number leaves the default in place.
            if (ok && port > 0 && port < 65536) hp.port = quint16(port);
        }
        return hp;
    }
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon >= 0 && colon == t.lastIndexOf(QLatin1Char(':'))) {
        bool ok = false;
        const uint port = t.mid(colon + 1).toUInt(&ok);
        if (ok && port > 0 && port < 65536) hp.port = quint16(port);
        hp.host = t.left(colon);
    } else {
        hp.host = t;
    }
    return hp;
}

bool tcpReachable(const QString& host, quint16 port, int lookupTimeoutMs, int connectTimeoutMs)
{
    if (host.isEmpty()) return false;
    const QList<QHostAddress> addresses = lookupAddresses(host, lookupTimeoutMs);
    if (addresses.isEmpty()) return false;  // "Error getting IP from HostName": no answer
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(connectTimeoutMs, &loop, &QEventLoop::quit);
    // Only the first looked-up address is tried.
    socket.connectToHost(addresses.first(), port);
    // The loop runs only while the connect attempt is still pending; it ends on connect, on error
    // or at the time-out.
    if (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return connected;
}

// An empty type means offline. An empty MAC with any address, or a MAC with two or more addresses,
// means online without asking the server. Otherwise, any addresses with a type other than "Modem
// Busy" raise the firewall suspicion, and only "LAN" asks the server, whose yes clears the
// suspicion. For example, a MAC, one address and "Modem" give offline with a suspected firewall.
OnlineDecision decideOnline(const QString& mac, const QString& connectionType, const QStringList& addresses,
                            const std::function<bool()>& askServer)
{
    OnlineDecision d;
    if (connectionType.isEmpty()) return d;
    if ((mac.isEmpty() && !addresses.isEmpty()) || (!mac.isEmpty() && addresses.size() >= 2)) {
        d.online = true;
        return d;
    }
    if (connectionType != QLatin1String("Modem Busy") && !addresses.isEmpty()) {
        d.firewallSuspected = true;
        if (connectionType != QLatin1String("LAN")) return d;
        d.askedServer = true;
        if (askServer && askServer()) {
            d.online = true;
            d.firewallSuspected = false;
        }
    }
    return d;
}

// ---- TOnline ----------------------------------------------------------------------------

TOnline::TOnline(IConnectivityProbes* probes, QObject* parent) : QObject(parent), m_probes(probes)
{
    // Without injected probes, the object creates system probes and keeps them alive in
    // m_ownProbes.
    if (!m_probes) {
        m_ownProbes = std::make_unique<SystemConnectivityProbes>();
        m_probes = m_ownProbes.get();
    }
    Listner = new QTimer(this);
    Listner->setObjectName(QStringLiteral("Listner"));
    Listner->setInterval(Interval);
    connect(Listner, &QTimer::timeout, this, &TOnline::OTimerEvent);
    m_view.labelText = QStringLiteral("Offline");
    m_view.labelColor = kRed;
}

TOnline::~TOnline() = default;

void TOnline::readMAC()
{
    // The MAC is read only once and then cached.
    if (!MAC.isEmpty()) return;
    MAC = m_probes->adapterAddress();
}

void TOnline::readConnectionType() { OnlineType = m_probes->connectionType(); }

void TOnline::readLocalIPs()
{
    ips = m_probes->ownAddresses();
    ips.removeAll(QStringLiteral("127.0.0.1"));
    ipString = QStringLiteral("- ");
    for (const QString& ip : ips) ipString += ip + QStringLiteral(" - ");
    OwnIP = ips.value(0);
}

bool TOnline::Ping(const QString& host) { return m_probes->reachable(host); }

bool TOnline::isOnline()
{
    // m_checking guards against re-entry: a nested call returns the previous result. An exception
    // resets the result to offline, and the guard is still cleared.
    if (m_checking) return Online;
    m_checking = true;
    Online = false;
    m_firewall = false;
    try {
        readMAC();
        readConnectionType();
        if (!OnlineType.isEmpty()) {
            readLocalIPs();
            const OnlineDecision d = decideOnline(MAC, OnlineType, ips, [this] { return Ping(PingHost); });
            Online = d.online;
            m_firewall = d.firewallSuspected;
        }
    } catch (const std::exception&) {
        Online = false;
    }
    m_checking = false;
    return Online;
}

void TOnline::getSelfInfo()
{
    // Does nothing while a check is running.
    if (m_checking) return;
    Online = isOnline();
    // Looked up once per address: a name service without an answer is not asked every minute.
    if (Host.isEmpty() && !OwnIP.isEmpty() && OwnIP != m_hostLookedUpFor) {
        m_hostLookedUpFor = OwnIP;
        Host = m_probes->hostNameOf(OwnIP);
    }
    OnlineStatusView v;
    if (Online) {
        v.labelText = QStringLiteral("Online");
        v.labelColor = kGreen;
        v.onlineImageVisible = true;
        v.offlineImageVisible = false;
    } else {
        v.labelText = m_firewall ? QStringLiteral("Offline (blocked by Firewall)") : QStringLiteral("Offline");
        v.labelColor = kRed;
    }
    show(v);
}

// The status line uses the text of the last view that was shown.
QStringList TOnline::memoLines(const QString& timeText) const
{
    QStringList lines = {QStringLiteral("Zeit: ") + timeText,
                         QStringLiteral("Status Internet: ") + m_view.labelText,
                         QStringLiteral("MAC: ") + MAC,
                         QStringLiteral("IPs: ") + ipString,
                         QStringLiteral("Hostname: ") + Host,
                         QStringLiteral("Connectiontype: ") + OnlineType};
    if (m_firewall) lines << QStringLiteral("Software is maybe offline, because of a firewall!");
    return lines;
}

void TOnline::activateTimer()
{
    getSelfInfo();
    // An interval of zero or less is replaced by one second.
    Listner->setInterval(Interval > 0 ? Interval : 1000);
    if (!Online) {
        deActivateTimer();
        return;
    }
    Listner->start();
    ListenerActive = true;
}

void TOnline::deActivateTimer()
{
    Listner->stop();
    ListenerActive = false;
    // The current view is copied, so text and color are kept and only the images switch.
    OnlineStatusView v = m_view;
    v.onlineImageVisible = false;
    v.offlineImageVisible = true;
    show(v);
}

void TOnline::OTimerEvent()
{
    getSelfInfo();
    if (!Online) {
        // The timer stops itself once offline, so polling resumes only when activateTimer is
        // called again.
        Listner->stop();
        ListenerActive = false;
    }
}

void TOnline::show(const OnlineStatusView& view)
{
    // m_view is stored before the signal, so slots already see the new view.
    m_view = view;
    Q_EMIT statusChanged();
}
