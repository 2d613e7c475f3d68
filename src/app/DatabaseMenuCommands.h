#pragma once
// The commands of the menus "Datei" > "Datenbank" (compaction, backup, restore of a backup,
// import of another database) and "Datei" > "Reset Kalvera" (all data, the plans of the
// current user): what is asked, which file work runs, what is shown afterwards and when the
// program ends. They reach the user through messages() and through the small host below,
// so that they run without a window in tests; the menu handlers only hand them a host.
//
// The commands that replace the database or reset data end the program: the pages and the
// current user hold data of the old state, and a new start is the one sound way to show
// the new one. They work on the file of the main connection; on another engine than SQLite
// the file commands do nothing but say so.
#include "db/Platform.h"

#include <QDateTime>
#include <QString>

// What the commands need from the window beside messages.
class IDatabaseCommandHost {
public:
    virtual ~IDatabaseCommandHost() = default;
    // Save dialog of a backup: the proposed full file name, filter "*.mdb". Empty: cancelled.
    virtual QString chooseBackupFile(const QString& proposedFile) = 0;
    // Open dialog of a database file in the folder, filter "*.mdb". Empty: cancelled.
    virtual QString chooseDatabaseFile(const QString& folder) = 0;
    // While an operation runs: hourglass and the main window's buttons disabled, and the
    // waiting box with the text when one is given.
    virtual void setBusy(bool busy, const QString& waitText = QString()) = 0;
    // The progress of long copies.
    virtual IProgress& progress() = 0;
    // Ends the program (the main window closes).
    virtual void endProgram() = 0;
};

// The folder of backups, ~/Kalvera_Sicherung/ unless set otherwise (tests); ends with "/".
QString backupFolder();
void setBackupFolder(const QString& folder);  // empty: the default again
// Creates the folder when missing (owner only). False when it does not exist afterwards.
bool ensureBackupFolder();

// "db_" + date "dd.mm.yyyy" + "_" + time "hh.mm.ss" + ".mdb".
QString backupFileName(const QDateTime& when);

// "Komprimieren": the database is compacted ("Erfolgreich beendet!" or the error's text).
// Returns true when it was compacted.
bool compactCommand(IDatabaseCommandHost& host);
// "Sicherung durchführen": a copy of the open database to a file the user chooses.
bool backupCommand(IDatabaseCommandHost& host);
// "Sicherung importieren": a backup the user chooses replaces the database; the program ends.
bool restoreCommand(IDatabaseCommandHost& host);
// "Kalvera Vantor importieren": another database file replaces this one; the program ends.
bool importCommand(IDatabaseCommandHost& host);
// "Reset Kalvera" > "Alles": after the question, the data of all users goes (one
// transaction), the user photos too, the database is compacted; the program ends.
bool resetAllCommand(IDatabaseCommandHost& host);
// "Reset Kalvera" > "Ernährungspläne": after the question, the plans of the current user go;
// the program ends. Without a loaded user nothing is deleted and the user is told so.
bool resetPlansCommand(IDatabaseCommandHost& host);
