#include "db/SearchKey.h"

#include "db/Scramble.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace {
// One folded form of a name: lower case, umlauts as base letter or with "e", "ß" as "ss",
// accents removed, every run of other characters than letters and digits one blank, trimmed.
QString foldForm(const QString& name, bool umlautWithE)
{
    QString s = name.toLower();
    if (umlautWithE) {
        s.replace(QChar(0x00E4), QLatin1String("ae"));
        s.replace(QChar(0x00F6), QLatin1String("oe"));
        s.replace(QChar(0x00FC), QLatin1String("ue"));
    }
    s.replace(QChar(0x00DF), QLatin1String("ss"));
    s = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(s.size());
    bool gap = false;
    for (const QChar c : std::as_const(s)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c.isLetterOrNumber()) {
            if (gap && !out.isEmpty()) out += QLatin1Char(' ');
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    return out;
}

// The folded text is made unreadable by a substitution of its own: the 37 characters a
// folded name mostly consists of (blank, digits, a-z) are permuted among themselves. Unlike
// the two-byte alphabet of the stored names (db/Scramble.h) this keeps the key one byte per
// character, which makes the LIKE scan over all keys about as fast as over plain names.
const QString kKeyPlain = QStringLiteral(" 0123456789abcdefghijklmnopqrstuvwxyz");
struct KeyTables {
    std::array<char16_t, 128> forward{}, back{};
    KeyTables()
    {
        for (int i = 0; i < 128; ++i) forward[i] = back[i] = char16_t(i);
        const int n = int(kKeyPlain.size());
        for (int k = 0; k < n; ++k) {
            const char16_t from = kKeyPlain[k].unicode(), to = kKeyPlain[(k * 17 + 5) % n].unicode();
            forward[from] = to;
            back[to] = from;
        }
    }
};
const KeyTables& keyTables()
{
    static const KeyTables t;
    return t;
}

QString encode(const QString& text, const std::array<char16_t, 128>& table)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 128) c = QChar(table[c.unicode()]);
    return out;
}

// A form framed by blanks, encoded.
QString storedForm(const QString& form)
{
    return encode(QLatin1Char(' ') + form + QLatin1Char(' '), keyTables().forward);
}
}  // namespace

QString searchKeyOf(const QString& plainName)
{
    const QString plain = foldForm(plainName, false);
    if (plain.isEmpty()) return QString();
    const QString withE = foldForm(plainName, true);
    if (withE == plain) return storedForm(plain);
    return storedForm(plain) + QLatin1Char('|') + storedForm(withE);
}

QString englishSearchKeyOf(const QString& plainEnglish, const QString& plainGerman)
{
    return searchKeyOf(plainEnglish.trimmed().isEmpty() ? plainGerman : plainEnglish);
}

QString searchKeyWord(const QString& word)
{
    const QString w = foldForm(word, false);
    return w.isEmpty() ? QString() : encode(w, keyTables().forward);
}

int searchBandOfKey(const QString& key, const QString& keyWord)
{
    if (keyWord.isEmpty()) return -1;
    const QString blank = encode(QStringLiteral(" "), keyTables().forward);
    int best = -1;
    for (const QString& form : key.split(QLatin1Char('|'))) {
        int band = -1;
        if (form.startsWith(blank + keyWord)) band = 0;
        else if (form.contains(blank + keyWord + blank)) band = 1;
        else if (form.contains(keyWord)) band = 2;
        if (band >= 0 && (best < 0 || band < best)) best = band;
    }
    return best;
}

int searchBandOf(const QString& plainName, const QString& word)
{
    return searchBandOfKey(searchKeyOf(plainName), searchKeyWord(word));
}

QString searchSortKey(const QString& plainName) { return foldForm(plainName, false); }

QString searchSortKeyOfKey(const QString& key)
{
    const int bar = int(key.indexOf(QLatin1Char('|')));
    return encode(bar < 0 ? key : key.left(bar), keyTables().back).trimmed();
}

SqlStatement searchKeyUpdate(const QString& number, const QString& german, const QString& english)
{
    const QString ger = unscramble(german), eng = unscramble(english);
    return {QStringLiteral("UPDATE ABBREV SET Suchname=?, Suchname_ENG=? WHERE NDB_NO=?"),
            {searchKeyOf(ger), englishSearchKeyOf(eng, ger), number}};
}

int refreshSearchKeys(const QSqlDatabase& db, bool all)
{
    const QString select = QStringLiteral("SELECT NDB_NO, Bezeichnung, Bezeichnung_ENG FROM ABBREV") +
                           (all ? QString() : QStringLiteral(" WHERE Suchname IS NULL OR Suchname_ENG IS NULL"));
    const std::unique_ptr<DbTable> rows = db_getTable(db, select);
    if (rows->rowCount() == 0) return 0;
    QList<SqlStatement> batch;
    batch.reserve(rows->rowCount());
    for (int r = 0; r < rows->rowCount(); ++r)
        batch.append(searchKeyUpdate(rows->text(r, 0), rows->text(r, 1), rows->text(r, 2)));
    QString error;
    if (!db_sendAtomic(db, batch, &error)) {
        const int nl = int(error.indexOf(QLatin1Char('\n')));
        throw DbError(error.left(nl), error.mid(nl + 1));
    }
    return rows->rowCount();
}
