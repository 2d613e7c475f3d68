#include "db/SearchKey.h"

#include "db/Scramble.h"

#include <QSqlError>
#include <QSqlQuery>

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

QChar scrambledBlank()
{
    static const QChar blank = scrambledAlphabet().at(plainAlphabet().indexOf(QLatin1Char(' ')));
    return blank;
}

// A form framed by blanks, scrambled.
QString storedForm(const QString& form) { return scrambledBlank() + scrambleBare(form) + scrambledBlank(); }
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
    return w.isEmpty() ? QString() : scrambleBare(w);
}

int searchBandOf(const QString& plainName, const QString& word)
{
    const QString w = foldForm(word, false);
    if (w.isEmpty()) return -1;
    int best = -1;
    for (const bool withE : {false, true}) {
        const QString framed = QLatin1Char(' ') + foldForm(plainName, withE) + QLatin1Char(' ');
        int band = -1;
        if (framed.startsWith(QLatin1Char(' ') + w)) band = 0;
        else if (framed.contains(QLatin1Char(' ') + w + QLatin1Char(' '))) band = 1;
        else if (framed.contains(w)) band = 2;
        if (band >= 0 && (best < 0 || band < best)) best = band;
    }
    return best;
}

QString searchSortKey(const QString& plainName) { return foldForm(plainName, false); }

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
