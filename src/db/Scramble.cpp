#include "db/Scramble.h"

#include <QStringList>

#include <array>

namespace {
// Plain alphabet: Latin letters, blank, digits, euro sign and twelve punctuation marks.
const QString kPlain = QStringLiteral(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 0123456789\u20AC\";(),:/.-?+!");

// Second alphabet: characters that never occur in plain names (Cyrillic and Greek
// letters), none of them a LIKE or GLOB wildcard nor a separator of the program's files.
// Its order pairs each plain character with a scattered partner.
QString makeScrambled()
{
    QString pool;
    for (char16_t c = 0x0410; c <= 0x044F; ++c) pool.append(QChar(c));  // 64 Cyrillic
    for (char16_t c = 0x03B1; c <= 0x03BC; ++c) pool.append(QChar(c));  // 12 Greek
    QString out(pool.size(), QChar());
    for (int k = 0; k < pool.size(); ++k) out[k] = pool[(k * 29 + 11) % pool.size()];
    return out;
}
const QString kScrambled = makeScrambled();

struct Tables {
    std::array<char16_t, 0x10000> forward{};
    std::array<char16_t, 0x10000> back{};
    Tables()
    {
        for (int i = 0; i < 0x10000; ++i) forward[i] = back[i] = char16_t(i);
        for (int k = 0; k < kPlain.size(); ++k) {
            forward[kPlain[k].unicode()] = kScrambled[k].unicode();
            back[kScrambled[k].unicode()] = kPlain[k].unicode();
        }
    }
};
const Tables& tables()
{
    static const Tables t;
    return t;
}

QString translate(const QString& text, const std::array<char16_t, 0x10000>& table)
{
    QString out = text;
    for (QChar& c : out) c = QChar(table[c.unicode()]);
    return out;
}
}  // namespace

const QString& plainAlphabet() { return kPlain; }
const QString& scrambledAlphabet() { return kScrambled; }
QString scrambleMarker() { return QString::fromUtf16(kScrambleMarker); }

bool isScrambled(const QString& text) { return text.startsWith(scrambleMarker()); }

QString scrambleBare(const QString& text) { return translate(text.trimmed(), tables().forward); }
QString scramble(const QString& text) { return scrambleMarker() + scrambleBare(text); }

QString decodierenorm(const QString& text) { return translate(text.trimmed(), tables().back); }

QString unscramble(const QString& text)
{
    const QString t = text.trimmed();
    if (!isScrambled(t)) return t;
    return decodierenorm(t.mid(6));
}

QString codiere(const QString& text) { return scramble(text); }
QString codierenorm(const QString& text) { return scrambleBare(text); }
QString codiereFree(const QString& text) { return scrambleBare(text); }

QString decodiere(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() <= 6) return QString();
    return decodierenorm(t.mid(6));
}

QString cleanName(const QString& text)
{
    static const QStringList patterns = {
        QStringLiteral("\""), QStringLiteral("%"), QStringLiteral("="), QStringLiteral("?"),
        QStringLiteral("&"), QStringLiteral("/"), QStringLiteral("_"), QStringLiteral("ABBREV"),
        QStringLiteral("_NUT_DATA"), QStringLiteral("\u00B0"), QStringLiteral("^"), QStringLiteral("\\"),
        QStringLiteral("|"), QStringLiteral(","), QStringLiteral("'")};
    QString out = text;
    for (const QString& p : patterns) out.remove(p, Qt::CaseInsensitive);
    return out.trimmed();
}
