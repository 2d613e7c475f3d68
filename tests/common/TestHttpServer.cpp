/*
 * Answers HTTP requests on the loopback address with fixed replies. Each accepted socket is
 * parented to the server object and passed to serve on every readyRead. serve buffers until the
 * end of the header, records the target, looks up the answer by the decoded path and closes the
 * connection after one reply.
 */
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

TestHttpServer::TestHttpServer() : m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            // A socket that disconnects deletes itself; any other socket goes away with the
            // server, its parent.
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

TestHttpServer::~TestHttpServer() = default;

bool TestHttpServer::start() { return m_server->listen(QHostAddress::LocalHost, 0); }
quint16 TestHttpServer::port() const { return m_server->serverPort(); }
QString TestHttpServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void TestHttpServer::set(const QString& path, const Answer& answer) { m_answers.insert(path, answer); }

void TestHttpServer::setText(const QString& path, const QByteArray& body, int status)
{
    Answer a;
    a.status = status;
    a.body = body;
    set(path, a);
}

void TestHttpServer::clear()
{
    m_answers.clear();
    targets.clear();
}

void TestHttpServer::serve(QTcpSocket* socket)
{
    // A partial header is kept in a dynamic property of the socket between readyRead calls; a
    // request body is never read.
    QByteArray buffer = socket->property("kvBuffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("kvBuffer", buffer);
        return;
    }
    socket->setProperty("kvBuffer", QByteArray());
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray target = parts.value(1);
    targets << target;
    // The query is cut off before decoding; for example, the target "/a%20b?x=1" is recorded as it
    // is and answered for the path "/a b".
    const QString path = QUrl::fromPercentEncoding(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));

    Answer a;
    if (m_answers.contains(path)) {
        a = m_answers.value(path);
    } else {
        a.status = 404;
        a.body = "Not Found";
    }
    // A hanging answer writes nothing and leaves the socket open, so the client waits until its
    // own time-out.
    if (a.hang) return;
    // A set announced value lets Content-Length differ from the body actually sent.
    const qint64 length = a.announced >= 0 ? a.announced : a.body.size();
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
    reply += "Content-Type: " + a.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(length) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += a.body;
    socket->write(reply);
    socket->flush();
    socket->disconnectFromHost();
}
