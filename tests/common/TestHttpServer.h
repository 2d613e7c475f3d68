#pragma once
// A small HTTP server inside a test, on 127.0.0.1 with a free port. Each path answers as
// set: a status and body, a body shorter than the length it announces, or no answer at
// all (for time-outs). Every request target is recorded as it arrived.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

class TestHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        bool hang = false;          // never answers
        qint64 announced = -1;      // Content-Length sent; -1: the body's size
    };

    TestHttpServer();
    ~TestHttpServer() override;
    // Listens on 127.0.0.1 with a free port.
    bool start();
    quint16 port() const;
    QString base() const;   // "http://127.0.0.1:<port>"

    // The answer for a path (without query); paths not set answer 404.
    void set(const QString& path, const Answer& answer);
    void setText(const QString& path, const QByteArray& body, int status = 200);
    void clear();

    QList<QByteArray> targets;   // path and query of each request, as received

private:
    void serve(QTcpSocket* socket);
    QTcpServer* m_server;
    QHash<QString, Answer> m_answers;
};
