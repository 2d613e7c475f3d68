// kalvera-server: the version script, the update downloads and the plan exchange for Kalvera
// (request handling in server/ExchangeServer.h). This file is the HTTP layer: it parses the
// command line, listens, guards each connection and hands every request to the handlers.
#include "server/ExchangeServer.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {
// Printed as is on --help or -h.
const char kHelp[] = R"(kalvera-server – Versionsabfrage, Update-Downloads und Plantausch für Kalvera

Aufruf:
  kalvera-server --data ORDNER [--port N] [--listen ADRESSE]
                 [--cert DATEI --key DATEI] [--rate N] [--burst N] [--trust-proxy]

  --data ORDNER      Datenordner. ORDNER/kvv_download enthält das mit kalvera-release
                     veröffentlichte Update, ORDNER/kalvera-server.sqlite die geteilten
                     Ernährungspläne, ORDNER/kalvera-server.ini die Einstellungen:
                       [Server]
                       tauschzugang=Zugangswort des Plantauschs
                     (ohne Angabe gilt das Zugangswort der Programme ab Werk; setzen Sie
                     ein eigenes und tragen Sie es an den Arbeitsplätzen in kalvera.ini
                     als tauschzugang ein).
  --port N           Port, Vorgabe 8080. Mit 0 wird ein freier Port gewählt und genannt.
  --listen ADRESSE   Adresse, Vorgabe 127.0.0.1. Ohne TLS ist nur eine Loopback-Adresse
                     erlaubt, denn das Zugangswort ginge sonst unverschlüsselt übers Netz.
  --cert DATEI       TLS-Zertifikat (PEM, gern mit Zwischenzertifikaten) für HTTPS,
  --key DATEI        mit seinem privaten Schlüssel (PEM).
  --rate N           Anfragen je Sekunde und Client auf Dauer, Vorgabe 50 (0: keine Grenze).
  --burst N          Anfragen je Client auf einmal, Vorgabe 200.
  --trust-proxy      Der Client einer Anfrage über 127.0.0.1 ist der letzte Eintrag von
                     X-Forwarded-For (nur hinter einem eigenen Reverse-Proxy verwenden).
  --help             Diese Hilfe.

Dienste:
  /getversion.php?vari=kalvera_vital       veröffentlichte Programmversion
  /getversion.php?vari=kalvera_vital_db    veröffentlichte Lebensmitteldaten-Version
  /kvv_download/DATEI                      veröffentlichte Update-Dateien
  /php/kv_sync.php                         Plantausch (nur mit Zugangswort)

Betrieb hinter einem Reverse-Proxy (empfohlen im Internet): der Proxy nimmt HTTPS an und
leitet an den Server auf 127.0.0.1 weiter, zum Beispiel mit nginx:
    server {
        listen 443 ssl;
        server_name kalvera.example.org;
        ssl_certificate     /etc/ssl/kalvera.crt;
        ssl_certificate_key /etc/ssl/kalvera.key;
        location / {
            proxy_pass http://127.0.0.1:8080;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
        }
    }
  und  kalvera-server --data /srv/kalvera --port 8080 --trust-proxy

Direkt mit TLS:
  kalvera-server --data /srv/kalvera --listen 0.0.0.0 --port 443 --cert kalvera.crt --key kalvera.key

An den Arbeitsplätzen (kalvera.ini, Abschnitt Einstellungen):
  versionserver, downloadserver, tauschserver = https://kalvera.example.org
  updateschluessel = öffentlicher Schlüssel, den kalvera-release --new-key genannt hat
  pinghost = kalvera.example.org:443
)";

// Counted per readyRead from the unread bytes and reset by requestHandled.
constexpr qint64 kMaxPendingBytes = 64 * 1024;  // unparsed bytes of one connection
// Restarted after each handled request, so each request must arrive complete within this time.
constexpr int kIdleMs = 30000;                  // time for a complete request

// Ends a connection that sends too much or takes too long for its request.
class ConnectionGuard final : public QObject {
public:
    // The guard is the socket's child and is destroyed with it; the QPointer turns into null once
    // the socket is gone.
    explicit ConnectionGuard(QTcpSocket* socket) : QObject(socket), m_socket(socket)
    {
        // handled() finds the guard by this name.
        setObjectName(QStringLiteral("kvGuard"));
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            // abort drops the connection at once without sending what is still queued.
            if (m_socket) m_socket->abort();
        });
        m_idle.start(kIdleMs);
        // Connected before the HTTP layer's own handler, so it sees the bytes first.
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            if (!m_socket) return;
            m_pending += m_socket->bytesAvailable();
            // Above 64 KiB unparsed since the last handled request the connection is dropped.
            if (m_pending > kMaxPendingBytes) m_socket->abort();
        });
    }
    // A kept-alive connection gets a fresh byte count and full time for its next request.
    void requestHandled()
    {
        m_pending = 0;
        m_idle.start(kIdleMs);
    }
    static void attach(QTcpSocket* socket) { new ConnectionGuard(socket); }
    static void handled(QTcpSocket* socket)
    {
        // Looks only at direct children; a socket without a guard is left alone.
        if (auto* g = socket->findChild<ConnectionGuard*>(QStringLiteral("kvGuard"), Qt::FindDirectChildrenOnly))
            g->requestHandled();
    }

private:
    QPointer<QTcpSocket> m_socket;
    QTimer m_idle;
    qint64 m_pending = 0;
};

class GuardedTcpServer final : public QTcpServer {
protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The guard is attached before the socket is queued, so its readyRead connection comes
        // before that of the HTTP layer.
        auto* socket = new QTcpSocket(this);
        // A descriptor that cannot be taken over is dropped.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ConnectionGuard::attach(socket);
        addPendingConnection(socket);
    }
};

// Any other method becomes "OTHER", which handle refuses with 405 like every method but GET.
QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    default: return "OTHER";
    }
}

class HttpFront final : public QAbstractHttpServer {
public:
    // Started once; elapsed() gives the monotonic milliseconds the rate limiter needs.
    HttpFront(KalveraServer& server, bool trustProxy) : m_server(server), m_trustProxy(trustProxy) { m_clock.start(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        ConnectionGuard::handled(socket);
        const QUrl url = request.url();
        ServerRequest r;
        r.method = QString::fromLatin1(methodName(request.method()));
        r.path = url.path();
        // The query stays percent-encoded so KalveraServer decodes it once and can spot repeated
        // keys.
        r.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
        r.client = clientOf(request);
        r.bodySize = request.body().size();
        // Sizes are taken from the encoded form, so "/a%20b" counts as 6 bytes.
        r.targetSize = url.path(QUrl::FullyEncoded).toLatin1().size() + r.rawQuery.size();
        ServerReply reply = m_server.handle(r, m_clock.elapsed());

        QHttpServerResponder responder = makeResponder(request, socket);
        if (!reply.file.isEmpty()) {
            auto* file = new QFile(reply.file);
            // When the file cannot be opened it is deleted here and a 404 text reply is sent
            // instead.
            if (file->open(QIODevice::ReadOnly)) {
                // File replies carry these fixed headers; reply.headers is not sent for them.
                responder.write(file, {{"Content-Type", "application/octet-stream"}, {"X-Content-Type-Options", "nosniff"}},
                                QHttpServerResponder::StatusCode::Ok);
                return true;
            }
            delete file;
            reply.status = 404;
            reply.body = "NICHT GEFUNDEN";
        }
        // Status line, type and length first, then the handler's own headers, then the body.
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader("Content-Type", reply.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        for (const auto& [key, value] : reply.headers) responder.writeHeader(key, value);
        responder.writeBody(reply.body);
        return true;
    }
    // handleRequest answers every request, so nothing reaches this handler.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    // Only with --trust-proxy and a loopback peer is the last X-Forwarded-For entry used: "a, b"
    // gives "b". Otherwise, or when the header is empty, the peer's address is the client.
    QString clientOf(const QHttpServerRequest& request) const
    {
        const QHostAddress peer = request.remoteAddress();
        if (m_trustProxy && peer.isLoopback()) {
            const QByteArray forwarded = request.value("X-Forwarded-For");
            if (!forwarded.isEmpty()) return QString::fromLatin1(forwarded.split(',').last().trimmed());
        }
        return peer.toString();
    }

    KalveraServer& m_server;
    bool m_trustProxy;
    QElapsedTimer m_clock;
};

// Exit code 2 for wrong usage; failures while running return 1.
int usageError(const QString& text)
{
    std::fprintf(stderr, "kalvera-server: %s\nHilfe: kalvera-server --help\n", qPrintable(text));
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString dataDir, listen = QStringLiteral("127.0.0.1"), cert, key;
    int port = 8080;
    bool trustProxy = false;
    ServerLimits limits;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Takes the following argument; false when none is left.
        auto next = [&](QString& target) {
            if (i + 1 >= args.size()) return false;
            target = args.at(++i);
            return true;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == QLatin1String("--data")) {
            ok = next(dataDir);
        } else if (a == QLatin1String("--listen")) {
            ok = next(listen);
        } else if (a == QLatin1String("--cert")) {
            ok = next(cert);
        } else if (a == QLatin1String("--key")) {
            ok = next(key);
        } else if (a == QLatin1String("--trust-proxy")) {
            trustProxy = true;
        } else if (a == QLatin1String("--port")) {
            ok = next(v);
            // toInt overwrites ok, so a missing value, left empty, also fails.
            port = v.toInt(&ok);
            // Port 0 lets the system choose; the port printed at start is the one actually bound.
            ok = ok && port >= 0 && port < 65536;
        } else if (a == QLatin1String("--rate")) {
            ok = next(v);
            limits.requestsPerSecond = v.toDouble(&ok);
            ok = ok && limits.requestsPerSecond >= 0;
        } else if (a == QLatin1String("--burst")) {
            ok = next(v);
            limits.burst = v.toInt(&ok);
            // burst must be at least 1, while a rate of 0 switches the limit off.
            ok = ok && limits.burst > 0;
        } else {
            return usageError(QStringLiteral("unbekannte Angabe „%1“").arg(a));
        }
        if (!ok) return usageError(QStringLiteral("„%1“ braucht einen gültigen Wert").arg(a));
    }
    if (dataDir.isEmpty()) return usageError(QStringLiteral("--data ORDNER fehlt"));
    // Either both files or neither.
    if (cert.isEmpty() != key.isEmpty()) return usageError(QStringLiteral("--cert und --key gehören zusammen"));
    QHostAddress address;
    if (!address.setAddress(listen)) return usageError(QStringLiteral("„%1“ ist keine Adresse").arg(listen));
    const bool tls = !cert.isEmpty();
    // Without TLS only a loopback address is allowed, because the access word would otherwise
    // cross the network unencrypted.
    if (!tls && !address.isLoopback())
        return usageError(QStringLiteral("ohne TLS (--cert, --key) nur auf einer Loopback-Adresse wie 127.0.0.1"));

    ServerConfig config;
    config.dataDir = dataDir;
    // The access word comes from the settings file in the data folder before the database is
    // opened.
    config.accessWord = serverAccessWord(dataDir);
    config.limits = limits;
    KalveraServer server;
    QString error;
    if (!server.open(config, &error)) {
        std::fprintf(stderr, "kalvera-server: %s\n", qPrintable(error));
        return 1;
    }

    HttpFront front(server, trustProxy);
    QTcpServer* listener = nullptr;
    if (tls) {
        QFile certFile(cert), keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return usageError(QStringLiteral("Zertifikat oder Schlüssel kann nicht gelesen werden"));
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
        const QByteArray keyData = keyFile.readAll();
        // The key is tried as RSA first, then as EC.
        QSslKey privateKey(keyData, QSsl::Rsa, QSsl::Pem);
        if (privateKey.isNull()) privateKey = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty() || privateKey.isNull())
            return usageError(QStringLiteral("Zertifikat oder Schlüssel ist kein gültiges PEM"));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(privateKey);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        auto* sslServer = new QSslServer;
        sslServer->setSslConfiguration(ssl);
        // A handshake not finished within 10 seconds ends the connection.
        sslServer->setHandshakeTimeout(10000);
        // TLS sockets get their guard when the handshake starts, instead of in incomingConnection.
        QObject::connect(sslServer, &QSslServer::startedEncryptionHandshake, sslServer,
                         [](QSslSocket* socket) { ConnectionGuard::attach(socket); });
        listener = sslServer;
    } else {
        listener = new GuardedTcpServer;
    }
    // On failure the listener is deleted and the program exits with 1.
    if (!listener->listen(address, quint16(port))) {
        std::fprintf(stderr, "kalvera-server: Port %d auf %s ist nicht frei: %s\n", port, qPrintable(listen),
                     qPrintable(listener->errorString()));
        delete listener;
        return 1;
    }
    // From here the HTTP layer serves every connection the listener accepts.
    front.bind(listener);
    // An IPv6 address is put in brackets so the printed URL stays valid.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + listen + QLatin1Char(']') : listen;
    std::fprintf(stdout, "kalvera-server: %s://%s:%d/ (Daten: %s)\n", tls ? "https" : "http", qPrintable(host),
                 int(listener->serverPort()), qPrintable(dataDir));
    // Flushed at once because stdout may be buffered when it is not a terminal.
    std::fflush(stdout);
    return app.exec();
}
