#pragma once
// kalvera-server as a child process of a test, on 127.0.0.1 with a free port (the server
// names its address on its first line). Ended when the object goes.
#include <QProcess>
#include <QString>
#include <QStringList>

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server on dataDir; false when it did not name its port within 10 s.
    bool start(const QString& dataDir, const QStringList& extra = {});
    // "http://127.0.0.1:<port>" (or with the given scheme).
    QString base(const QString& scheme = QStringLiteral("http")) const;
    quint16 port = 0;

private:
    QProcess m_process;
};

// The environment for programs a test starts: no display, no KALVERA_HOME.
QProcessEnvironment headlessEnvironment();
