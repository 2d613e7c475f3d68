#pragma once
// The decisions of the program start that need no window: the single-instance guard, the
// program folder checks, the settings, the database connection, the scratch folder and the
// texts of the fatal start-up errors.
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// One running program per program folder and user. The lock lives in the temporary folder
// (not in the program folder, which may be read-only); a lock left by a process that no
// longer runs does not count.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& programDir);
    ~InstanceGuard();
    // False when another running program holds the lock.
    bool acquire();
    QString lockFileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

QString alreadyRunningMessage();                    // "Kalvera wurde bereits gestartet!"
QString notWritableMessage(const QString& dir);     // program folder not writable
QString databaseMissingMessage();                   // Daten.mdb missing in the program folder
QString connectionFailedMessage();                  // opening the connection failed
QString notConnectedMessage();                      // connection opened but is not usable

// Writes "test.tmp" with the line "test" into the folder and deletes it again.
bool writeTest(const QString& dir);

// Numbers are converted with "." as decimal separator whatever the system says.
void fixNumberAndDateFormats();

// Whether the folder holds a database of this program: a "Daten.mdb" that opens and has
// the version table. Empty when it does, else the German reason.
QString sharedDatabaseProblem(const QString& folder);
// "Im Ordner … wurde keine Kalvera-Datenbank gefunden: <reason>." and what follows from it.
QString sharedDatabaseRefusedMessage(const QString& folder, const QString& problem);
QString sharedDatabaseStartQuestion(const QString& folder, const QString& problem);

// Opens the main connection the settings name: the shared PostgreSQL database when it is on;
// else chooses DataDir from the settings (shared database folder when isclient is on, else
// the program folder) and (re)opens the main connection on DataDir + "Daten.mdb". A shared
// folder that holds no database is named in a question that offers the local database:
// Yes switches the shared folder off (also in the settings file) and opens the local
// one; No gives false with an empty message. The local database is kept readable by its
// owner only. On failure returns false with the fatal message in *message.
bool openDatabase(QString* message);

// Steps of the start that run before the main window is built: program folder (made the
// current directory), write test, settings, "templates" folder, number formats, presence
// of Daten.mdb and the connection. Stops at the first fatal error and returns its text.
// When the shared PostgreSQL database cannot be reached, the user may go on with the local
// database instead (the setting is then switched off).
bool prepareProgramRun(const QString& programDir, QString* fatalMessage);

// Creates TempDir when missing and deletes every file in it; failures are ignored.
void clearTempDir();

// A delivered template package ProgramDir + "kv_templates.cpr" is unpacked into the program
// folder and then deleted. True when there was none or it was unpacked; a package that
// cannot be unpacked stays in place and gives false with the German error text.
bool unpackTemplatePackage(QString* error);

// Lines of a text file; an empty list when it does not exist or cannot be read.
QStringList readTextLines(const QString& fileName);

// The stylesheet text of the reports (lines of ProgramDir + "style.dll"), read at start-up.
const QStringList& reportStyle();
void loadReportStyle();

// Series colours of the charts, in this order: 818181, FFFC0C, B93E2F, B87701, BBAB00,
// 0100B0, 0081E9, 39B92F.
const QList<QRgb>& chartPalette();

// Colours of the program's display parts.
namespace KalveraColors {
inline constexpr QRgb Grey = 0xFF879096;          // RGB(135,144,150)
inline constexpr QRgb Orange = 0xFFFD7D0B;        // RGB(253,125,11)
inline constexpr QRgb DayLabel = 0xFF099136;      // RGB(9,145,54): font of the day label
inline constexpr QRgb PositiveStatus = 0xFFF6FF65;  // RGB(246,255,101)
inline constexpr QRgb Blue = 0xFF095B95;          // RGB(9,91,149)
inline constexpr QRgb WaitBox = 0xFFFAB000;       // RGB(250,176,0): waiting popup
inline constexpr QRgb StatusBox = 0xFFB5BED6;     // RGB(181,190,214): default popup colour
}

// A run without a display (start-up check, tests): messages go to standard error and no
// modal dialog may be opened.
bool isHeadless();
void setHeadless(bool headless);
