/*
 * Keeps an INI file as its raw list of lines, so writing it back reproduces every line that was
 * not changed. load and fromText fill the list, toText and save write it out. Every lookup rescans
 * the lines through findSection, sectionEnd and findKey, so no line index stays valid across
 * edits. Only the first section with a matching name and the first matching key in it count, so
 * later duplicates are ignored by both value and setValue.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// A line counts as a section header when it starts with "[" and has a "]" anywhere, so "[a]b" is
// section "a".
bool isSectionLine(const QString& trimmed) { return trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']')); }

// Takes the text between "[" and the first "]", trimmed: "[ Main ] ; x" gives "Main".
QString sectionName(const QString& trimmed) { return trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed(); }

bool isComment(const QString& trimmed) { return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')); }
}  // namespace

bool IniFile::load(const QString& fileName)
{
    m_lines.clear();
    QFile f(fileName);
    // The old lines are already cleared at this point, so a failed load leaves an empty file.
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A decode error means the bytes are not valid UTF-8; Latin-1 maps every byte to a character,
    // so the second read cannot fail.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    fromText(text);
    return true;
}

void IniFile::fromText(const QString& text)
{
    QString t = text;
    // The byte order mark is removed so that a first line like "[Section]" is still recognised as
    // a header.
    if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
    // "\r\n" is replaced before lone "\r", so a Windows line end gives one break, not two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trailing blank lines are dropped because toText ends every line with "\n". Without this,
    // "a\n" would split into "a" and "", be written back as "a\n\n", and gain one blank line per
    // save.
    m_lines = t.split(QLatin1Char('\n'));
    while (!m_lines.isEmpty() && m_lines.last().trimmed().isEmpty()) m_lines.removeLast();
}

QString IniFile::toText() const
{
    QString out;
    for (const QString& l : m_lines) out += l + QLatin1Char('\n');
    return out;
}

bool IniFile::save(const QString& fileName, QString* error, bool ownerOnly) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const auto ownerPerms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Owner-only permissions are set on the temporary file before any data is written, and again
    // on the final file after commit.
    if (ownerOnly) f.setPermissions(ownerPerms);
    f.write(toText().toUtf8());
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    if (ownerOnly) QFile::setPermissions(fileName, ownerPerms);
    return true;
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString t = m_lines.at(i).trimmed();
        if (isSectionLine(t) && sectionName(t).compare(section, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    // When the section is the last one, the end is the number of lines.
    int i = sectionLine + 1;
    while (i < m_lines.size() && !isSectionLine(m_lines.at(i).trimmed())) ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QString t = m_lines.at(i).trimmed();
        // Comment lines are skipped, so ";key=1" never matches "key".
        if (isComment(t)) continue;
        const int eq = t.indexOf(QLatin1Char('='));
        // eq > 0 requires some text before "=", so a line like "=x" never matches a key.
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = findSection(section);
    if (s < 0) return defaultValue;
    const int k = findKey(s, key);
    if (k < 0) return defaultValue;
    const QString& line = m_lines.at(k);
    // The value starts after the first "=", so "a=b=c" gives "b=c" for key "a".
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // Only a matching pair of quotes is removed: 'x' gives x, while "x' stays as it is.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Line breaks would split the entry; they cannot be stored in this layout.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Blanks at the ends and a value enclosed in quotes survive reading only inside quotes.
    const bool quoted = v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
                        && v.back() == v.front();
    // For example, " a" is stored as "\" a\"", which value() reads back as " a"; "\"x\"" is stored
    // as "\"\"x\"\"" and reads back as "\"x\"".
    if (quoted || v != v.trimmed()) v = QLatin1Char('"') + v + QLatin1Char('"');
    const QString line = key + QLatin1Char('=') + v;
    int s = findSection(section);
    if (s < 0) {
        // A blank line is added before a new section unless the file already ends with one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        m_lines[k] = line;
        return;
    }
    // After the last non-empty line of the section.
    int at = sectionEnd(s);
    while (at > s + 1 && m_lines.at(at - 1).trimmed().isEmpty()) --at;
    m_lines.insert(at, line);
}
