#pragma once
// The version check and the update download of the main program.
//
// Version check: the version script "/getversion.php" of the version server answers the
// published food-data version (vari=kalvera_vital_db) and program version
// (vari=kalvera_vital); each is newer when it compares greater component by component
// than the local one. An answer that is not a version (an error, "$TIMEOUT") is newer
// than nothing.
//
// Update: the files of the download list are fetched from "/kvv_download/" of the download
// server into TempDir, each complete or not at all. Nothing of them is used before the
// signed manifest vouches for each file's size and digest. Then "files.upd" is unpacked
// into a staging folder in TempDir (entries leaving their folder are refused) and its
// files are moved into the program folder, the files they replace put back if a move
// fails; a template package "kv_templates.cpr" in the program folder is unpacked after it.
// Last the updater is started with "extract" and the main program ends.
#include "online/Network.h"
#include "online/UpdateManifest.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// ---- version check ---------------------------------------------------------------------

QUrl versionUrl(const QString& versionServer, const QString& vari);

struct VersionCheck {
    UrlText remoteData;      // answer to vari=kalvera_vital_db
    UrlText remoteProgram;   // answer to vari=kalvera_vital
    QString localData;       // dbinfo row 1
    QString localProgram;    // the program's version
    bool newerData = false;
    bool newerProgram = false;
};
// The local food-data version: dbinfo row 1, trimmed (empty when it cannot be read).
QString localDataVersion(const QSqlDatabase& db);
// Fetches both answers (data version first) and compares.
VersionCheck checkVersions(const QString& versionServer, const QSqlDatabase& db);
// The messages of a check, in order: "Es gibt eine neue Datenbank-Version!",
// "Es gibt eine neue Kalvera-Version!".
QStringList versionMessages(const VersionCheck& check);

// ---- update download -------------------------------------------------------------------

struct DownloadItem {
    QString remotePath;   // on the download server
    QString localName;    // in TempDir
};
// manifest.txt and manifest.sig, then kvupvt.upd, delta.cpr, files.upd.
QList<DownloadItem> updateDownloadList();
// The update files the manifest must vouch for: kvupvt.upd, delta.cpr, files.upd.
QStringList updateFileNames();
// TempDir + "files.upd", then ProgramDir + "kv_templates.cpr".
QStringList updateUnpackList(const QString& programDir, const QString& tempDir);

// Starting the updater; tests replace it.
class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    // Starts the program detached with the arguments in the working folder.
    virtual bool start(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
};
IProgramStarter& programStarter();
void setProgramStarter(IProgramStarter* starter);

enum class UpdateStep { Download, Verify, Unpack, StartUpdater };

struct UpdateRunConfig {
    QString downloadServer;
    QString programDir;   // ends with "/"
    QString tempDir;      // ends with "/"
    QString publicKey;    // hex; empty: nothing is accepted
    int unpackPauseMs = 3000;   // pause before unpacking
    int stepPauseMs = 1000;     // pause before each change of the step image
    int fetchIdleTimeoutMs = 30000;  // a download that sends nothing for this long fails
};

struct UpdateRunResult {
    bool ok = false;
    UpdateStep failedStep = UpdateStep::Download;
    QString message;   // German, for the user
};

// "Update starten" without a window: download, verification, unpacking and the start of the
// updater. The step callback reports the "Download" step's state (true: done, false: failed)
// after the pause. Nothing is unpacked or started unless every file checked out.
UpdateRunResult runUpdateDownload(const UpdateRunConfig& config, const std::function<void(bool)>& downloadStepDone = {});

// Starts ProgramDir + "update" with the single argument "extract" in the program folder.
// False with a German text when it is missing, not executable or does not start.
bool startUpdater(const QString& programDir, QString* error);

// Unpacks the archive into a staging folder, then moves each file into the target folder;
// when a move fails, the files moved so far are put back. False with a German error text.
bool unpackStaged(const QString& archive, const QString& targetDir, const QString& stagingDir, QString* error);

// A pause during which the event loop keeps running.
void responsivePause(int ms);
