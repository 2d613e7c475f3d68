#pragma once
// The work of the update program "update", without its window.
//
// Started by the main program with the single argument "extract" after a verified download,
// it checks the downloaded files once more against the signed manifest, takes the change
// script "delta.upd" out of "temp/delta.cpr" (nothing else of that package is written),
// runs it against the database in one transaction, replaces the main program and starts it.
//
// Change script: one item per line; an empty line is skipped, a line beginning with "!"
// ends the script, one beginning with "#" is a comment, every other line is a statement run
// as it stands (the script is trusted because it is signed). A failing statement is undone
// alone (a savepoint around each statement, so that the others still count on engines that
// abort a transaction at the first error), written with the earlier failures to "elog.txt"
// and skipped; the rest is committed together. "Update fertig." names the failures.
//
// Program swap: the new program is written beside the old one ("kalvera.new"), checked
// against the manifest and made executable; the old one is kept as "kalvera.old" (a second
// name of the same file, so that "kalvera" never goes missing); then "kalvera.new" is
// renamed over "kalvera" in one step and checked again. A failed check after the rename
// puts the old program back. At every moment "kalvera" is a whole program, old or new.
// A program that is missing or failed its check is never started.
#include "online/UpdateManifest.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

enum class ScriptLineKind { Empty, End, Comment, Statement };
ScriptLineKind classifyScriptLine(const QString& line);

// The lines of a script file: the encoding its byte order mark names (UTF-8, UTF-16), else
// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (scripts of the old program).
QStringList scriptLines(const QByteArray& data);

struct ScriptRun {
    int lineCount = 0;
    int statements = 0;        // statements run, failed ones included
    QStringList failedLines;   // as written to elog.txt
    bool committed = false;
    QString error;             // the transaction could not be begun or committed
};
// Runs the lines in one transaction (see above). progress(k, lineCount) runs after every
// 100 counted lines. An existing elog file is replaced by this run's failures (or removed).
ScriptRun runChangeScript(const QSqlDatabase& db, const QStringList& lines, const QString& elogFile,
                          const std::function<void(int, int)>& progress = {});
// "Datensatz <k> von <n> aktualisiert: <p>%".
QString scriptProgressText(int k, int lineCount);
// "Update fertig." and, with failures, how many and where they are listed.
QString updateDoneText(const ScriptRun& run);

enum class SwapStep { Copying, NewWritten, NewChecked, OldKept, Renamed, Checked };
struct SwapResult {
    bool swapped = false;      // "kalvera" is the new, checked program
    bool rolledBack = false;   // the old program was put back
    QString error;             // German
};
// Replaces ProgramDir + "kalvera" by the file newProgram when it matches the manifest entry.
// afterStep runs after each step (tests stop the process there).
SwapResult swapProgram(const QString& programDir, const QString& newProgram, const ManifestFile& expected,
                       const std::function<void(SwapStep)>& afterStep = {});

// What the window shows.
class IUpdaterView {
public:
    virtual ~IUpdaterView() = default;
    virtual void status(const QString& text) = 0;
    virtual void progress(int value, int maximum) = 0;
};

struct UpdaterRun {
    QString programDir;          // ends with "/"
    QString publicKey;           // setting "updateschluessel"
    QSqlDatabase database;       // open connection to the database to change
    std::function<void()> beforeStart;   // runs before the program is started (lets go of the lock)
};

struct UpdaterOutcome {
    bool ran = false;            // the argument was "extract"
    bool verified = false;
    ScriptRun script;
    SwapResult swap;
    bool programStarted = false;
    QString error;               // shown to the user
};

// The whole run for the command line; errors are shown through messages().
UpdaterOutcome runUpdater(const QStringList& arguments, const UpdaterRun& run, IUpdaterView& view);
