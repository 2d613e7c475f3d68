#pragma once
// The plan file "<user>_plaene.dat" that one installation writes and another reads: all plans
// of a user as text lines in Windows-1252, each line ended by CR LF. A plan is a header line
//   (Planname,Rubrik,Beschreibung,uid) VALUES ("<name>","<category>","<description>",$UID)
// one entry line per food
//   (eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,"$NDB_NO",<grams>,"<time>",$UID)!#!<food name>!#!<number>
// and a closing line "!". Files of the older program read the same way.
//
// The reader takes the lines apart as value lists and binds the values; the text of a line
// is never run. The plan belongs to the reading user and gets the number the database gives
// it: uid and plan number of the file are not read. Foods are found by their German name
// among the catalogue and the reading user's own foods; the number at the end of an entry
// line is not read.
//
// Texts keep their line breaks and separators through escapes the writer adds: a double
// quote in a quoted value is doubled, and in every text "\" is written "\\", CR "\r",
// LF "\n", and a "#" that touches a "!" or stands first or last "\#", so that no text holds
// the separator "!#!". Other backslashes are read as they stand.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// "<user name>_plaene.dat"
QString planFileProposedName(const QString& userName);

struct PlanFileExport {
    bool ok = false;
    int plans = 0;
    QByteArray bytes;   // the whole file
    QString error;      // German message when there is nothing to write
};
// The file of all plans of the user; "Sie haben noch keine Ernährungspläne erstellt." when
// the user has none.
PlanFileExport planFileOf(const QString& uid);
// Writes the file of the user's plans, readable by its owner only (the file is replaced
// only when complete).
bool exportPlanFile(const QString& uid, const QString& fileName, QString* error = nullptr);

struct PlanFileImportResult {
    QStringList imported;   // names the plans were stored under, in file order
    bool completed = false; // the file was read to its end
    QString error;          // German message when the import stopped
};
// Imports the plans of a file's bytes for the user. Each plan is stored whole or not at all,
// under its name or, when any plan has that name, the name followed by 1, 2, ...; a
// category the database does not have yet is added. The import stops at the first plan
// with an unknown food or an entry line that is not one (amount not above 0, no time);
// the plans read before stay.
PlanFileImportResult importPlanFileBytes(const QByteArray& bytes, const QString& uid);
// Reads the file and imports it as above; shows "Ernährungspläne erfolgreich importiert."
// or the error through messages().
PlanFileImportResult importPlanFile(const QString& fileName, const QString& uid);

// The escapes described above (for tests and for the writer of the fixture).
QString escapePlanFileText(const QString& text);
QString unescapePlanFileText(const QString& text);
