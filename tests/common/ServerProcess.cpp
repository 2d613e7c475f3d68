/*
 * Starts kalvera-server as a headless child on port 0, reads the port the server prints on its
 * first line, and ends the child in the destructor.
 */
#include "ServerProcess.h"

#include <QRegularExpression>

QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Dropping KALVERA_HOME keeps a value set in the test's own environment from reaching the
    // child.
    env.remove(QStringLiteral("KALVERA_HOME"));
    return env;
}

bool ServerProcess::start(const QString& dataDir, const QStringList& extra)
{
    m_process.setProcessEnvironment(headlessEnvironment());
    m_process.start(QStringLiteral(KALVERA_PROGRAM_DIR "/../tools/kalvera-server"),
                    QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0")} + extra);
    if (!m_process.waitForReadyRead(10000)) return false;
    const QString line = QString::fromUtf8(m_process.readLine());
    // The port is taken from the digits between a colon and the following slash; for example, an
    // address ending in ":43127/" captures 43127.
    static const QRegularExpression re(QStringLiteral("://[^ ]*:(\\d+)/"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return false;
    port = quint16(m.captured(1).toUInt());
    return true;
}

ServerProcess::~ServerProcess()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    // A server that ignores the polite stop for 5 s is killed and then waited for without a limit.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString ServerProcess::base(const QString& scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port); }
