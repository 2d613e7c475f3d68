#pragma once
// A settings file in the classic INI layout ("[Section]", "key=value" lines). Section and
// key names compare without regard to case; lines the program does not know (comments,
// other sections, unknown keys) are kept when the file is written again.
#include <QString>
#include <QStringList>

class IniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty one. UTF-8 is expected,
    // a file that is not valid UTF-8 is read as Latin-1 (files written on other systems).
    bool load(const QString& fileName);
    // Writes all lines through a temporary file that replaces the old one. With ownerOnly the
    // file is readable and writable by its owner only (it holds secrets).
    bool save(const QString& fileName, QString* error = nullptr, bool ownerOnly = false) const;

    bool contains(const QString& section, const QString& key) const;
    // The value with blanks around it removed; a value enclosed in a matching pair of
    // quotes loses them. The default when the key is missing.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    QString toText() const;
    void fromText(const QString& text);

private:
    int findSection(const QString& section) const;            // line index of "[section]", -1
    int findKey(int sectionLine, const QString& key) const;    // line index of the key, -1
    int sectionEnd(int sectionLine) const;                     // first line after the section
    QStringList m_lines;
};
