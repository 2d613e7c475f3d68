#include "online/Versions.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// The program's version record. It lives in writable data with external linkage, so that
// every reader takes it from the program file's bytes: a program file whose record says
// another version shows that version, and the publishing tool finds it without running
// the program. Fixed size, so that the record of a file can be rewritten in place.
extern char kalveraVersionRecord[64];
char kalveraVersionRecord[64] = "KALVERA-PROGRAMMVERSION=" KALVERA_VERSION " / 01.02.2020";

namespace {
// The marker before the version text, put together at run time so that the only copy of
// the whole marker in a program file is the record itself.
QByteArray recordMarker()
{
    QByteArray m("KALVERA-PROGRAMM");
    m += "VERSION=";
    return m;
}

QStringList components(const QString& text)
{
    if (!isVersionText(text)) return {QStringLiteral("0")};
    QStringList parts = text.trimmed().split(QLatin1Char('.'));
    for (QString& p : parts) {
        int i = 0;
        while (i < p.size() - 1 && p.at(i) == QLatin1Char('0')) ++i;
        p = p.mid(i);
    }
    return parts;
}

// Whole numbers of any length as digit texts without leading zeros.
int compareNumberTexts(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}
}  // namespace

bool isVersionText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    const QString t = text.trimmed();
    return t.size() <= 64 && re.match(t).hasMatch();
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList x = components(a);
    const QStringList y = components(b);
    const qsizetype n = qMax(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString cx = i < x.size() ? x.at(i) : QStringLiteral("0");
        const QString cy = i < y.size() ? y.at(i) : QStringLiteral("0");
        const int c = compareNumberTexts(cx, cy);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

bool isNewerVersion(const QString& remote, const QString& local)
{
    return isVersionText(remote) && compareVersions(remote, local) > 0;
}

QString programVersionText()
{
    const QByteArray marker = recordMarker();
    const QByteArray record(kalveraVersionRecord, int(qstrnlen(kalveraVersionRecord, sizeof kalveraVersionRecord)));
    return QString::fromLatin1(record.mid(marker.size()));
}

QString versionPart(const QString& versionText)
{
    const QString t = versionText.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

QString programVersion() { return versionPart(programVersionText()); }

QString programVersionTextOfFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return {};
    uchar* mapped = f.map(0, f.size());
    if (!mapped) return {};
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), f.size());
    const QByteArray marker = recordMarker();
    const qsizetype room = qsizetype(sizeof kalveraVersionRecord) - marker.size();
    QString found;
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        const QByteArrayView rest = bytes.sliced(at + marker.size(), qMin(room, bytes.size() - at - marker.size()));
        const qsizetype end = rest.indexOf('\0');
        if (end <= 0) continue;
        const QString text = QString::fromLatin1(rest.first(end));
        if (isVersionText(versionPart(text))) {
            found = text;
            break;
        }
    }
    f.unmap(mapped);
    return found;
}
