/*
 * Checks the published versions and installs a downloaded program update. checkVersions fetches
 * two answers from the version server and compares them with the program's and the database's own
 * versions. runUpdateDownload keeps a fixed order: it fetches every file of updateDownloadList
 * into the temp folder, has verifyUpdateFolder check the signed manifest and each file against it,
 * and only then unpacks the packages of updateUnpackList through unpackStaged into the program
 * folder. startUpdater is a separate last call that goes through programStarter, which
 * setProgramStarter can redirect.
 */
#include "online/UpdateDownload.h"

#include "core/Archive.h"
#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "online/Versions.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

namespace {
// Replacement starter set by setProgramStarter; while null, the built-in detached starter is used.
IProgramStarter* g_starter = nullptr;

class DetachedStarter final : public IProgramStarter {
public:
    bool start(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        // The started program outlives us: it must not write into our output channels,
        // which close when we end.
        QProcess p;
        p.setProgram(program);
        p.setArguments(arguments);
        p.setWorkingDirectory(workingDir);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        // Reports whether the process could be launched, not how it ends; the QProcess object may
        // go out of scope because the process runs detached.
        return p.startDetached();
    }
};

QString serverBase(const QString& server)
{
    QString s = server.trimmed();
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
}

QString unreachableMessage() { return QStringLiteral("Server nicht erreichbar. Firewall?"); }
}  // namespace

// ---- version check ---------------------------------------------------------------------

QUrl versionUrl(const QString& versionServer, const QString& vari)
{
    QUrl url(serverBase(versionServer) + QStringLiteral("/getversion.php"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("vari"), vari);
    url.setQuery(q);
    return url;
}

QString localDataVersion(const QSqlDatabase& db)
{
    // An invalid or closed connection and a read that throws DbError both give an empty version.
    if (!db.isValid() || !db.isOpen()) return {};
    try {
        return db_getwert(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=1"), QStringLiteral("datversion"))
            .trimmed();
    } catch (const DbError&) {
        return {};
    }
}

VersionCheck checkVersions(const QString& versionServer, const QSqlDatabase& db)
{
    VersionCheck c;
    c.remoteData = getUrlText(versionUrl(versionServer, QStringLiteral("kalvera_vital_db")));
    c.remoteProgram = getUrlText(versionUrl(versionServer, QStringLiteral("kalvera_vital")));
    c.localProgram = programVersion();
    c.localData = localDataVersion(db);
    // A failed fetch never counts as newer; only an answer that arrived is compared with the local
    // version.
    c.newerData = c.remoteData.ok && isNewerVersion(c.remoteData.text, c.localData);
    c.newerProgram = c.remoteProgram.ok && isNewerVersion(c.remoteProgram.text, c.localProgram);
    return c;
}

QStringList versionMessages(const VersionCheck& check)
{
    QStringList out;
    if (check.newerData) out << QStringLiteral("Es gibt eine neue Datenbank-Version!");
    if (check.newerProgram) out << QStringLiteral("Es gibt eine neue Kalvera-Version!");
    return out;
}

// ---- update download -------------------------------------------------------------------

QList<DownloadItem> updateDownloadList()
{
    QList<DownloadItem> list;
    // The manifest and its signature come first, followed by the three update files.
    for (const char* name : {kManifestFile, kSignatureFile, "kvupvt.upd", "delta.cpr", "files.upd"})
        list << DownloadItem{QStringLiteral("/kvv_download/") + QLatin1String(name), QLatin1String(name)};
    return list;
}

QStringList updateFileNames()
{
    return {QStringLiteral("kvupvt.upd"), QStringLiteral("delta.cpr"), QStringLiteral("files.upd")};
}

QStringList updateUnpackList(const QString& programDir, const QString& tempDir)
{
    return {withTrailingSlash(tempDir) + QStringLiteral("files.upd"),
            withTrailingSlash(programDir) + QStringLiteral("kv_templates.cpr")};
}

IProgramStarter& programStarter()
{
    // Created once on first use and kept for the rest of the run.
    static DetachedStarter starter;
    return g_starter ? *g_starter : starter;
}

void setProgramStarter(IProgramStarter* starter) { g_starter = starter; }

void responsivePause(int ms)
{
    // Zero or a negative time returns at once without entering an event loop.
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool unpackStaged(const QString& archive, const QString& targetDir, const QString& stagingDir, QString* error)
{
    const QString target = withTrailingSlash(targetDir);
    const QString staging = withTrailingSlash(stagingDir);
    // Cleared first so files left from an earlier run cannot be installed along with this archive.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        if (error) *error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(staging));
        return false;
    }
    QString why;
    // An update carries the whole program (a build with debug information is well above the
    // general limit of unpacked data); its size was checked against the signed manifest.
    constexpr qint64 kMaxUpdateBytes = qint64(512) * 1024 * 1024;
    if (!unpackArchive(archive, staging, &why, kMaxUpdateBytes)) {
        QDir(staging).removeRecursively();
        if (error) *error = why;
        return false;
    }

    QStringList files;
    QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(staging).relativeFilePath(it.next());
    // Sorted so files are moved in a fixed order, which putBack undoes from the end.
    files.sort();

    struct Moved {
        QString target;
        QString kept;  // the file it replaced, empty when there was none
    };
    QList<Moved> moved;
    // Undoes the finished moves newest first: removes each installed file and renames its saved
    // original back; files that were new are only removed.
    auto putBack = [&moved] {
        for (qsizetype i = moved.size() - 1; i >= 0; --i) {
            QFile::remove(moved.at(i).target);
            if (!moved.at(i).kept.isEmpty()) QFile::rename(moved.at(i).kept, moved.at(i).target);
        }
    };
    for (const QString& rel : files) {
        const QString to = target + rel;
        QDir().mkpath(QFileInfo(to).absolutePath());
        Moved m{to, QString()};
        if (QFileInfo::exists(to)) {
            // The existing file is renamed aside to its name plus ".kvalt" so a later failure can
            // restore it; a stale file of that name is removed before.
            m.kept = to + QStringLiteral(".kvalt");
            QFile::remove(m.kept);
            if (!QFile::rename(to, m.kept)) {
                putBack();
                QDir(staging).removeRecursively();
                if (error) *error = QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden. Es wurde nichts verändert.")
                                        .arg(QDir::toNativeSeparators(to));
                return false;
            }
        }
        if (!QFile::rename(staging + rel, to)) {
            // This entry is not in moved yet, so its own saved original is restored here before
            // putBack handles the earlier ones.
            if (!m.kept.isEmpty()) QFile::rename(m.kept, to);
            putBack();
            QDir(staging).removeRecursively();
            if (error) *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden. Es wurde nichts verändert.")
                                    .arg(QDir::toNativeSeparators(to));
            return false;
        }
        moved << m;
    }
    // The saved originals are deleted only once every file is in place.
    for (const Moved& m : moved)
        if (!m.kept.isEmpty()) QFile::remove(m.kept);
    QDir(staging).removeRecursively();
    return true;
}

UpdateRunResult runUpdateDownload(const UpdateRunConfig& config, const std::function<void(bool)>& downloadStepDone)
{
    UpdateRunResult r;
    const QString temp = withTrailingSlash(config.tempDir);
    QDir().mkpath(temp);
    // Each report waits the configured pause first; the callback is optional.
    auto stepDone = [&](bool ok) {
        responsivePause(config.stepPauseMs);
        if (downloadStepDone) downloadStepDone(ok);
    };
    auto removeDownloads = [&] {
        for (const DownloadItem& item : updateDownloadList()) QFile::remove(temp + item.localName);
    };

    // Without the maker's key nothing could be accepted: no need to fetch anything.
    if (config.publicKey.trimmed().isEmpty()) {
        QString why;
        // Called only for its error text: with an empty key verifyUpdateFolder fails before it
        // opens any file.
        verifyUpdateFolder(temp, config.publicKey, {}, nullptr, &why);
        stepDone(false);
        r.failedStep = UpdateStep::Verify;
        r.message = QStringLiteral("Das Update wurde nicht angenommen: %1\nEs wurde nichts verändert.").arg(why);
        return r;
    }

    // 1. Every file complete, or the update stops here.
    FetchOptions options;
    options.idleTimeoutMs = config.fetchIdleTimeoutMs;
    for (const DownloadItem& item : updateDownloadList()) {
        const QString local = temp + item.localName;
        // A file from an earlier run is removed first, so only a file fetched now passes the
        // existence check.
        QFile::remove(local);
        const FetchResult fetched =
            network().fetchToFile(QUrl(serverBase(config.downloadServer) + item.remotePath), local, options);
        // Any single failed fetch ends the update with the same unreachable message; files fetched
        // before it stay in the temp folder.
        if (!fetched.ok() || !QFileInfo(local).isFile()) {
            stepDone(false);
            r.failedStep = UpdateStep::Download;
            r.message = unreachableMessage();
            return r;
        }
    }

    // 2. Nothing is used before the signed manifest vouches for it.
    QString why;
    // Checks the manifest signature, then size and SHA-256 of the three update files; on failure
    // every downloaded file is removed.
    if (!verifyUpdateFolder(temp, config.publicKey, updateFileNames(), nullptr, &why)) {
        removeDownloads();
        stepDone(false);
        r.failedStep = UpdateStep::Verify;
        r.message = QStringLiteral("Das Update wurde nicht angenommen: %1\nEs wurde nichts verändert.").arg(why);
        return r;
    }

    // 3. Unpacking, through a staging folder.
    responsivePause(config.unpackPauseMs);
    for (const QString& package : updateUnpackList(config.programDir, temp)) {
        // An absent package, such as a program folder without kv_templates.cpr, is skipped.
        if (!QFileInfo(package).isFile()) continue;
        // Both packages go into the program folder through the same staging folder, which
        // unpackStaged clears before and after use.
        if (!unpackStaged(package, config.programDir, temp + QStringLiteral("staging/"), &why)) {
            stepDone(false);
            r.failedStep = UpdateStep::Unpack;
            r.message = QStringLiteral("Das Update konnte nicht entpackt werden: %1").arg(why);
            return r;
        }
    }

    // Failures after the download also report false through this same callback, which tracks the
    // one "Download" step.
    stepDone(true);
    r.ok = true;
    // On success failedStep names the step left to the caller; startUpdater is not called here.
    r.failedStep = UpdateStep::StartUpdater;
    r.message = QStringLiteral("Download war erfolgreich. Update wird nun durchgeführt.");
    return r;
}

bool startUpdater(const QString& programDir, QString* error)
{
    const QString dir = withTrailingSlash(programDir);
    const QString updater = dir + QStringLiteral("update");
    const QFileInfo info(updater);
    // Checks that the updater is a file with execute permission before any start is tried.
    if (!info.isFile() || !info.isExecutable()) {
        if (error) *error = QStringLiteral("Das Update-Programm „update“ fehlt im Programmordner.");
        return false;
    }
    if (!programStarter().start(updater, {QStringLiteral("extract")}, dir)) {
        if (error) *error = QStringLiteral("Das Update-Programm konnte nicht gestartet werden.");
        return false;
    }
    return true;
}
