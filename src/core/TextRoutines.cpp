/*
 * Stateless helpers that clean typed numbers and times, cut separated texts and escape HTML.
 */
#include "core/TextRoutines.h"

#include <QRegularExpression>
#include <QTime>

QString withoutControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Tab and line breaks are dropped as well; surrogate halves are kept, so characters beyond
    // U+FFFF survive.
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

QString normalizeTimeText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    // QTime rejects out-of-range parts, so "24:00" or "9:60" give empty, while "9:05" becomes
    // "09:05:00".
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString invalidTimeMessage()
{
    return QStringLiteral("Sie haben eine ungültige Zeit angegeben! Format: HH:MM:SS oder HH:MM");
}

void splitText(const QString& separator, const QString& text, QStringList& target)
{
    target.clear();
    // An empty separator would be found at index 0 forever, so it yields an empty list.
    if (separator.isEmpty()) return;
    QString rest = text;
    int i;
    // With ";" the text "a;b;c" gives "a" and "b".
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
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}
