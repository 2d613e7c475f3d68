#pragma once
// Whether the computer is online: the connectivity detector TOnline of the main window.
//
// The decision reads four facts through replaceable probes: the adapter address (MAC), the
// connection type, the computer's own IPv4 addresses and, when those leave it open, whether
// the configured server host answers. On this system the facts come from QNetworkInterface,
// the name service (QHostInfo) and a TCP connect with a time-out to the host named in the
// setting "pinghost" (host, or host:port, port 443 by default): an ordinary user cannot
// send ICMP echo requests here, and a connect answers the same question.
//
//  1. Offline unless a connection type is known.
//  2. Online with no MAC and at least one address, or with a MAC and at least two.
//  3. Otherwise, with an address and a type other than "Modem Busy", a firewall is
//     suspected: "LAN" asks the server host, any other type is offline.
//
// TOnline runs the check, keeps the facts, and tells the window what to show (label text
// and colour, which of the two images) through statusChanged(). Its timer checks again at
// every interval while online; once offline it stops until it is activated anew.
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

// Facts of the machine; tests replace them.
class IConnectivityProbes {
public:
    virtual ~IConnectivityProbes() = default;
    // First non-zero adapter address, six bytes as upper-case hex pairs joined by "-"; empty when none.
    virtual QString adapterAddress() = 0;
    // "Modem", "LAN", "Proxy", "Modem Busy", or empty when there is no connection. This
    // system knows "LAN" (a running network interface) and "Modem" (a running point-to-point
    // link, LAN winning when both run); it has no counterpart of "Proxy" or "Modem Busy".
    virtual QString connectionType() = 0;
    // Own IPv4 addresses without 127.0.0.1, in the order the system gives them.
    virtual QStringList ownAddresses() = 0;
    // Host name of an address; empty when the lookup fails.
    virtual QString hostNameOf(const QString& address) = 0;
    // Whether the host (host or host:port) accepts a connection within the time-out.
    virtual bool reachable(const QString& host) = 0;
};

// The probes of this system (see above).
class SystemConnectivityProbes final : public IConnectivityProbes {
public:
    QString adapterAddress() override;
    QString connectionType() override;
    QStringList ownAddresses() override;
    QString hostNameOf(const QString& address) override;
    bool reachable(const QString& host) override;

    int lookupTimeoutMs = 2000;   // name lookup of the server host
    int connectTimeoutMs = 600;   // the connect itself
};

// Host and port of a "pinghost" value: "host", "host:port", "[v6]:port"; port 443 by default.
struct HostAndPort {
    QString host;
    quint16 port = 443;
};
HostAndPort parseHostAndPort(const QString& text);

// The connect of SystemConnectivityProbes::reachable: name lookup and connect, each bounded,
// while the event loop keeps running.
bool tcpReachable(const QString& host, quint16 port, int lookupTimeoutMs, int connectTimeoutMs);

struct OnlineDecision {
    bool online = false;
    bool firewallSuspected = false;
    bool askedServer = false;   // the server host was asked
};
// The decision of rules 1 to 3; askServer is called only where rule 3 needs it.
OnlineDecision decideOnline(const QString& mac, const QString& connectionType, const QStringList& addresses,
                            const std::function<bool()>& askServer);

// What the window shows for a state.
struct OnlineStatusView {
    QString labelText;          // "Online", "Offline" or "Offline (blocked by Firewall)"
    QColor labelColor;          // green or red
    bool onlineImageVisible = false;
    bool offlineImageVisible = true;
};

class TOnline : public QObject {
    Q_OBJECT
public:
    // Without probes the system's are used.
    explicit TOnline(IConnectivityProbes* probes = nullptr, QObject* parent = nullptr);
    ~TOnline() override;

    bool Online = false;
    bool ListenerActive = false;
    QString Host;         // host name of OwnIP (looked up once)
    QString OwnIP;        // first own address
    QString Error;
    QString MAC;          // found once and kept
    QString OnlineType;
    QStringList ips;
    int Interval = 1000;  // ms
    QString ipString;     // "- " followed by each address and " - "
    QString PingHost;     // the server host asked under rule 3 (setting "pinghost")
    QTimer* Listner = nullptr;

    bool firewallSuspected() const { return m_firewall; }
    OnlineStatusView status() const { return m_view; }
    // The lines of the status memo at the given time.
    QStringList memoLines(const QString& timeText) const;

    bool Ping(const QString& host);
    // The check; sets Online. While a check runs, a further call returns the last result.
    bool isOnline();
    // Runs the check and updates what the window shows.
    void getSelfInfo();
    void activateTimer();
    void deActivateTimer();
    void OTimerEvent();

Q_SIGNALS:
    // Label text, colour or images changed.
    void statusChanged();

private:
    void readMAC();
    void readConnectionType();
    void readLocalIPs();
    void show(const OnlineStatusView& view);

    IConnectivityProbes* m_probes;
    std::unique_ptr<IConnectivityProbes> m_ownProbes;
    bool m_firewall = false;
    bool m_checking = false;
    QString m_hostLookedUpFor;
    OnlineStatusView m_view;
};
