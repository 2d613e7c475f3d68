/*
 * Turns tab-separated UTF-8 text into a TsvFile. readTsvFile checks that the file exists, opens
 * and decodes it, and hands the text to parseTsvText. That function takes the first line that is
 * neither blank nor starts with "#" as the trimmed column names. Each later line is padded,
 * trimmed and unescaped into a row, and its 1-based source line is kept alongside for messages.
 * Every failure is raised as a BuildError with a German message naming the file.
 */
#include "db/catalogue/TsvFile.h"

#include "db/catalogue/BuildError.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// Returns the field itself when it holds no backslash. Otherwise it copies it character by
// character and decodes only "\n", "\t" and "\\"; any other backslash, or one at the very end, is
// kept as written, so "a\x" stays "a\x".
QString unescape(const QString& field)
{
    if (!field.contains(QLatin1Char('\\'))) return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(i + 1);
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}
}  // namespace

int TsvFile::requireColumn(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw BuildError(QStringLiteral("Die Datei \"%1\" hat keine Spalte \"%2\".").arg(fileName, name));
    return i;
}

QString TsvFile::where(int row) const
{
    // lineNumbers.value gives 0 for a row index outside the list instead of failing.
    return QStringLiteral("\"%1\", Zeile %2").arg(fileName).arg(lineNumbers.value(row));
}

TsvFile parseTsvText(const QString& text, const QString& fileName)
{
    TsvFile t;
    t.fileName = fileName;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // Drops the carriage return of Windows line ends, so the last field of a CRLF line carries
        // no "\r".
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Lines of only spaces or tabs count as blank; "#" is only recognised in the very first
        // position.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (t.columns.isEmpty()) {
            for (QString& f : fields) f = f.trimmed();
            t.columns = fields;
            continue;
        }
        // Compared before padding; a line with fewer fields is accepted and filled with empty
        // fields below.
        if (fields.size() > t.columns.size())
            throw BuildError(QStringLiteral("Die Datei \"%1\", Zeile %2, hat %3 Felder, erwartet sind höchstens %4.")
                                 .arg(fileName)
                                 .arg(n + 1)
                                 .arg(fields.size())
                                 .arg(t.columns.size()));
        while (fields.size() < t.columns.size()) fields << QString();
        // Trimming happens before unescaping, so an escaped tab or line break at a field's edge
        // survives: the text "x\t" becomes "x" followed by a tab.
        for (QString& f : fields) f = unescape(f.trimmed());
        t.rows << fields;
        t.lineNumbers << n + 1;
    }
    // A file holding only comments and blank lines ends here.
    if (t.columns.isEmpty())
        throw BuildError(QStringLiteral("Die Datei \"%1\" enthält keine Spaltenzeile.").arg(fileName));
    return t;
}

TsvFile readTsvFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.exists()) throw BuildError(QStringLiteral("Die Datei \"%1\" fehlt.").arg(fileName));
    if (!f.open(QIODevice::ReadOnly))
        throw BuildError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Invalid byte sequences are refused as a whole rather than parsed with replacement
    // characters.
    if (utf8.hasError())
        throw BuildError(QStringLiteral("Die Datei \"%1\" ist kein gültiger UTF-8-Text.").arg(fileName));
    return parseTsvText(text, fileName);
}
