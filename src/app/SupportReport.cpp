/*
 * Gathers the facts for a problem report from the connection, the folders, Qt and the operating
 * system, formats them as labelled lines, and builds a mailto: URL from an address, a subject and
 * a body. collectSupportFacts fills the struct; supportFactsText and supportReportText only format
 * it. supportMailUrl only builds the URL and sends nothing.
 */
#include "app/SupportReport.h"

#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "db/EngineInfo.h"
#include "users/KalveraUser.h"

#include <QDir>
#include <QNetworkInformation>
#include <QRegularExpression>
#include <QSysInfo>

namespace {
QString dbinfoRow(const QSqlDatabase& db, int id)
{
    // An invalid or closed connection gives empty text, which is later shown as "unbekannt".
    if (!db.isValid() || !db.isOpen()) return {};
    try {
        return db_getwert(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=?"), QStringLiteral("datversion"),
                          {id});
    } catch (const DbError&) {
        return {};
    }
}

QString onlineStateText()
{
    // Offline mode chosen by the user takes precedence over the network state.
    if (hasCurrentUser() && currentUser().Offline_Status) return QStringLiteral("offline (Offline-Modus gewählt)");
    // The state the system's network service reports; nothing is sent to find it out.
    if (!QNetworkInformation::instance()) QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return QStringLiteral("unbekannt");
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Online: return QStringLiteral("online");
    case QNetworkInformation::Reachability::Site:
    // Site and Local both mean that the network is reachable but the internet is not.
    case QNetworkInformation::Reachability::Local: return QStringLiteral("nur lokales Netz");
    case QNetworkInformation::Reachability::Disconnected: return QStringLiteral("offline (keine Netzverbindung)");
    case QNetworkInformation::Reachability::Unknown: break;
    }
    return QStringLiteral("unbekannt");
}

// A value made only of whitespace also counts as unknown.
QString orUnknown(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("unbekannt") : s; }
}  // namespace

SupportFacts collectSupportFacts(const QSqlDatabase& db)
{
    SupportFacts f;
    f.programVersion = QStringLiteral(KALVERA_VERSION);
    f.databaseVersion = dbinfoRow(db, 4);
    f.foodDataVersion = dbinfoRow(db, 1);
    f.programDir = QDir::toNativeSeparators(programDir());
    f.dataDir = QDir::toNativeSeparators(dataDir());
    f.qtVersion = QString::fromLatin1(qVersion());
    f.databaseEngine = databaseEngineVersion(db);
    f.operatingSystem = QStringLiteral("%1 (%2 %3, %4)")
                            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                                 QSysInfo::currentCpuArchitecture());
    f.onlineState = onlineStateText();
    return f;
}

QString supportFactsText(const SupportFacts& f)
{
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("Programmversion"), f.programVersion},
        {QStringLiteral("Datenbankversion"), f.databaseVersion},
        {QStringLiteral("Lebensmitteldaten"), f.foodDataVersion},
        {QStringLiteral("Programmordner"), f.programDir},
        {QStringLiteral("Datenordner"), f.dataDir},
        {QStringLiteral("Qt-Version"), f.qtVersion},
        {QStringLiteral("Datenbank"), f.databaseEngine},
        {QStringLiteral("Betriebssystem"), f.operatingSystem},
        {QStringLiteral("Online-Status"), f.onlineState},
    };
    QStringList out;
    // An empty databaseVersion, for example, gives the line "Datenbankversion: unbekannt".
    for (const auto& [label, value] : lines) out << label + QStringLiteral(": ") + orUnknown(value);
    return out.join(QLatin1Char('\n'));
}

QString supportSubject(const SupportFacts& f)
{
    return QStringLiteral("Kalvera Problembehebung (Version %1)").arg(f.programVersion);
}

QString supportReportText(const SupportFacts& f, const QString& problem)
{
    // Only the user's text is trimmed; the facts lines stay as formatted.
    return supportFactsText(f) + QStringLiteral("\n\nProblembeschreibung:\n") + problem.trimmed();
}

QUrl supportMailUrl(const QString& serviceAddress, const QString& subject, const QString& body)
{
    // One plain address: no second recipient, no header fields of its own.
    static const QRegularExpression plainAddress(QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}$)"));
    const QString address = serviceAddress.trimmed();
    if (!plainAddress.match(address).hasMatch()) return {};
    QString crlf = body;
    // Existing CR LF pairs are first folded to LF, so they do not become CR CR LF in the next
    // step.
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // In a mailto: URL the recipient is the path.
    url.setPath(address);
    // Every character that means something in an address is percent-encoded, '&', '=',
    // '+' and '#' of the texts included.
    const QString encoded = QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
                            + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(crlf));
    // The query is already fully percent-encoded, so strict parsing takes it unchanged.
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}
