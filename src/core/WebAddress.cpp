/*
 * openWebAddress turns a typed address into an allowed URL with webAddressUrl and hands it to the
 * installed IWebOpener. By default that is DesktopOpener, which on Linux-like systems first asks
 * webHandlerAvailable whether any program would take the scheme. The opener pointer is file-wide
 * state swapped by setWebOpener.
 */
#include "core/WebAddress.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
class DesktopOpener final : public IWebOpener {
public:
    bool open(const QUrl& url) override
    {
        // The desktop's opener starts its helper and reports success even when that helper
        // finds no program for the address; ask first whether there is one.
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("file") && !webHandlerAvailable(scheme)) return false;
        return QDesktopServices::openUrl(url);
    }
};
DesktopOpener g_desktop;
IWebOpener* g_opener = &g_desktop;
}  // namespace

bool webHandlerAvailable(const QString& scheme)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // A set BROWSER variable is enough for http and https, whatever it names.
    if (web && !qEnvironmentVariableIsEmpty("BROWSER")) return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
        // xdg-mime must finish within 3 seconds, exit with 0 and print a handler name; a hang or
        // an empty answer falls through to the browser search.
        if (query.waitForFinished(3000) && query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    // Without a desktop setting the generic openers fall back to the Debian alternatives and
    // the usual browsers.
    if (web)
        for (const char* program : {"x-www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
                                    "google-chrome", "epiphany", "konqueror"})
            if (!QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) return true;
    return false;
#else
    Q_UNUSED(scheme);
    // Other platforms are assumed to have a handler, so the result of openUrl decides there.
    return true;
#endif
}

IWebOpener& webOpener() { return *g_opener; }
// The pointer is stored, not copied, so an installed opener must outlive its use.
void setWebOpener(IWebOpener* opener) { g_opener = opener ? opener : &g_desktop; }

QUrl webAddressUrl(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return {};
    QUrl url;
    if (a.startsWith(u'/') || QFileInfo(a).isAbsolute())
        url = QUrl::fromLocalFile(QDir::cleanPath(a));
    else
        url = QUrl::fromUserInput(a);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    // An http or https URL without a host, such as "http:", is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("file")) return url;
    return {};
}

bool openWebAddress(const QString& address)
{
    const QUrl url = webAddressUrl(address);
    if (!url.isValid()) return false;
    return webOpener().open(url);
}
