/*
 * Stateless text helpers for the windows: removing forbidden pieces from names, dropping control
 * characters, turning decimal commas into points, splitting by a separator and escaping for HTML.
 */
#include "app/TextRoutines.h"

QString cleanName(const QString& text)
{
    static const QStringList patterns = {
        QStringLiteral("\""), QStringLiteral("%"), QStringLiteral("="), QStringLiteral("?"),
        QStringLiteral("&"), QStringLiteral("/"), QStringLiteral("_"), QStringLiteral("ABBREV"),
        QStringLiteral("_NUT_DATA"), QStringLiteral("\u00B0"), QStringLiteral("^"), QStringLiteral("\\"),
        QStringLiteral("|"), QStringLiteral(","), QStringLiteral("'")};
    QString out = text;
    // Matching ignores case; for example, "Apfel, roh" becomes "Apfel roh".
    for (const QString& p : patterns) out.remove(p, Qt::CaseInsensitive);
    return out.trimmed();
}

QString withoutControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F)) out += c;
    return out;
}

QString normalizeNumberText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.trimmed();
}

void splitText(const QString& separator, const QString& text, QStringList& target)
{
    target.clear();
    // An empty separator would be found at index 0 forever, so it gives an empty list.
    if (separator.isEmpty()) return;
    QString rest = text;
    int i;
    // Separator ";" with "a;b;c" gives ["a", "b"].
    while ((i = rest.indexOf(separator)) >= 0) {
        target << rest.left(i);
        rest.remove(0, i + separator.size());
    }
}

QStringList splitText(const QString& separator, const QString& text)
{
    QStringList out;
    splitText(separator, text, out);
    return out;
}

QString htmlEscape(const QString& text)
{
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped covers &, <, > and the double quote; the single quote is added here.
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}
