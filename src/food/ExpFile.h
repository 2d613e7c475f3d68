#pragma once
// The own-food export file ".exp": a ZIP archive with one member, an INI text named like
// the file with the extension ".$$$". Section "<i>_ABBREV" holds the names as stored and
// the six summary values, section "<i>_NUT_DATA" the nutrient values above 0 by nutrient
// number ("%8.2f"). Messages go through messages().
#include "db/Platform.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A small INI document that keeps sections and keys in file order. Keys compare without
// regard to case; values are trimmed when read.
class ExpIniDocument {
public:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
        bool contains(const QString& key) const;
        QString value(const QString& key, const QString& defaultValue = QString()) const;
        void add(const QString& key, const QString& value) { entries.append({key, value}); }
    };

    Section& addSection(const QString& name);
    const Section* section(const QString& name) const;  // nullptr when absent
    const QList<Section>& sections() const { return m_sections; }

    // UTF-8 text, "\r\n" line ends.
    QByteArray toBytes() const;
    // Reads "[name]" lines and "key=value" lines; other lines are ignored. UTF-8 is expected;
    // text that is not valid UTF-8 is read as Windows-1252.
    static ExpIniDocument fromBytes(const QByteArray& bytes);

private:
    QList<Section> m_sections;
};

// Name of the INI member for an export file: its base name with the extension ".$$$".
QString expMemberName(const QString& exportFileName);
// Proposed file name of the export: "lm_export_" + user name + ".exp".
QString expProposedFileName(const QString& userName);

// The INI document of all own foods of the user (numbered from 0 in reading order).
ExpIniDocument ownFoodsExpDocument(int uid, IProgress& progress);

// Writes the export file (the archive replaces an existing file only when complete).
// Returns the number of foods written, -1 on failure (error set, German).
int exportOwnFoodsFile(int uid, const QString& fileName, IProgress& progress, QString* error = nullptr);

struct ExpImportResult {
    bool readable = false;        // the file was an export file and was read
    int imported = 0;             // foods stored
    QStringList alreadyPresent;   // names skipped because a food of that name exists
    QStringList failed;           // names whose values were invalid or whose write failed
    QString error;                // why the file could not be read (German)
};

// Imports the foods of an INI document for the user: each food not yet present by name gets
// a new own-food number, group "6010", its summary values and one NUT_DATA row per active
// nutrient, in one transaction per food. Shows "Lebensmittel: <name> schon vorhanden." for
// each food present already.
ExpImportResult importOwnFoods(const ExpIniDocument& doc, int uid, IProgress& progress);

// Reads the INI member of an export file into memory. A file that is not a ZIP archive, one
// holding other entries than the single ".$$$" member, or a member that is too large is
// refused with a German error text.
bool readExpMember(const QString& fileName, QByteArray* member, QString* error);

// The whole import of a file: reads the member, imports the foods and shows the closing
// message "Import abgeschlossen. Es wurden <n> Lebensmittel importiert." (or the error).
ExpImportResult importOwnFoodsFile(const QString& fileName, int uid, IProgress& progress);
