/*
 * Turns a typed address into a URL and opens it through a replaceable opener, which by default
 * hands it to the desktop. Only http and https addresses with a host, mailto URLs and file URLs
 * pass; anything else gives an empty URL, and then opening returns false.
 */
#include "app/WebAddress.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
class DesktopOpener final : public IWebOpener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};
DesktopOpener g_desktop;
IWebOpener* g_opener = &g_desktop;
}  // namespace

IWebOpener& webOpener() { return *g_opener; }
// Passing nullptr puts the desktop opener back. The pointer is only stored, so the caller must
// keep its opener alive while it is set.
void setWebOpener(IWebOpener* opener) { g_opener = opener ? opener : &g_desktop; }

QUrl webAddressUrl(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return {};
    QUrl url;
    // A leading slash or an absolute path becomes a file URL with the path cleaned first. Other
    // input goes through QUrl::fromUserInput.
    if (a.startsWith(u'/') || QFileInfo(a).isAbsolute())
        url = QUrl::fromLocalFile(QDir::cleanPath(a));
    else
        url = QUrl::fromUserInput(a);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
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
