/*
 * Runs the database menu commands against the main connection. Each file command first asks
 * liveDatabaseFile for the SQLite file and stops after its notice when there is none. The host
 * supplies the dialogs, the busy state and the progress, and a BusyScope ends the busy state
 * before results are shown. Compaction closes the main connection and reopens it. Restore and
 * import share replaceCommand; import only adds a warning first. Commands that replaced or reset
 * data, or that left the main connection closed, end the program through the host.
 */
#include "app/DatabaseMenuCommands.h"

#include "core/Paths.h"
#include "db/DataReset.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "users/KalveraUser.h"
#include "users/UserManagement.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Empty means the default folder under the home directory; only setBackupFolder changes it.
QString g_backupFolder;

const QString kRestartNotice = QStringLiteral("Kalvera muss nun neugestartet werden.");

// The file of the main connection when it is an SQLite file; otherwise the user is told.
QString liveDatabaseFile()
{
    const QSqlDatabase db = mainDatabase();
    // Only an open SQLite connection has a file as its database name; for PostgreSQL the user is
    // told to use the server's own tools.
    if (db.isValid() && db.driverName() == QLatin1String("QSQLITE") && db.isOpen()) return db.databaseName();
    messages().info(QStringLiteral("Diese Funktion gilt nur für die Datenbankdatei dieses Arbeitsplatzes. "
                                   "Eine gemeinsame Datenbank sichern Sie mit den Mitteln ihres Servers (pg_dump)."));
    return {};
}

// Keeps the busy state for the length of a scope.
class BusyScope {
public:
    // The busy state starts on construction. Because end() clears m_active, calling it explicitly
    // and then running the destructor reports setBusy(false) only once.
    BusyScope(IDatabaseCommandHost& host, const QString& waitText = QString()) : m_host(host)
    {
        m_host.setBusy(true, waitText);
    }
    ~BusyScope() { end(); }
    void end()
    {
        if (m_active) m_host.setBusy(false);
        m_active = false;
    }

private:
    IDatabaseCommandHost& m_host;
    bool m_active = true;
};

// Closes the main connection, compacts the file and opens it again (in every case).
// Returns the error text, empty on success.
QString compactLiveFile(const QString& file, bool* reopened)
{
    QString failure;
    closeMainDatabase();
    // Both kinds of error become the failure text instead of leaving the function, so the reopen
    // below runs whatever the compaction did.
    try {
        compactDatabase(file);
    } catch (const DbError& e) {
        failure = e.providerText();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    QString error;
    *reopened = openMainDatabase(file, &error);
    if (!*reopened)
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n"))
                   + QStringLiteral("Die Datenbankverbindung konnte nicht wieder hergestellt werden: ") + error;
    return failure;
}

// Restore and import: the chosen file replaces the live one.
bool replaceCommand(IDatabaseCommandHost& host)
{
    const QString live = liveDatabaseFile();
    if (live.isEmpty()) return false;
    ensureBackupFolder();
    const QString chosen = host.chooseDatabaseFile(backupFolder());
    if (chosen.isEmpty()) return false;
    BusyScope busy(host);
    const ReplaceOutcome outcome = replaceLiveDatabase(chosen, live, &host.progress());
    busy.end();
    if (!outcome.replaced) {
        messages().error(outcome.message);
        // A failed replacement can leave the main connection closed; nothing could run without it,
        // so the program ends.
        if (!mainDatabase().isOpen()) host.endProgram();
        return false;
    }
    if (!outcome.message.isEmpty()) messages().error(outcome.message);  // replaced, but not reopened
    messages().info(QStringLiteral("Daten erfolgreich importiert."));
    if (outcome.upgraded)
        messages().info(QStringLiteral("Die Datenbank stammt von einer älteren Version (\"%1\") und wurde auf den "
                                       "Stand dieser Version gebracht.")
                            .arg(outcome.storedVersion));
    messages().info(kRestartNotice);
    // The program also ends after a successful replacement, because the pages and the current user
    // still hold the old data.
    host.endProgram();
    return true;
}
}  // namespace

QString backupFolder()
{
    // An empty setting gives the home directory plus "/Kalvera_Sicherung/"; a set folder only gets
    // a trailing slash.
    return withTrailingSlash(g_backupFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/Kalvera_Sicherung")
                                                        : g_backupFolder);
}

void setBackupFolder(const QString& folder) { g_backupFolder = folder; }

bool ensureBackupFolder()
{
    const QString folder = backupFolder();
    if (QFileInfo(folder).isDir()) return true;
    // The parent path is created first, because mkdir creates only the last level. The isDir check
    // afterwards also accepts a folder that came into existence by other means.
    QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    // The backups hold health data: only the owner may look into the folder.
    return QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           || QFileInfo(folder).isDir();
}

QString backupFileName(const QDateTime& when)
{
    // Dots replace the usual colons in the time, so the name stays valid on file systems that
    // forbid ':'.
    return QStringLiteral("db_") + when.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('_')
           + when.toString(QStringLiteral("HH.mm.ss")) + QStringLiteral(".mdb");
}

bool compactCommand(IDatabaseCommandHost& host)
{
    const QString live = liveDatabaseFile();
    if (live.isEmpty()) return false;
    BusyScope busy(host);
    bool reopened = false;
    const QString failure = compactLiveFile(live, &reopened);
    busy.end();
    if (failure.isEmpty())
        messages().plain(QStringLiteral("Erfolgreich beendet!"));
    else
        messages().error(failure);
    if (!reopened) host.endProgram();
    return failure.isEmpty();
}

bool backupCommand(IDatabaseCommandHost& host)
{
    const QString live = liveDatabaseFile();
    if (live.isEmpty()) return false;
    ensureBackupFolder();
    QString target = host.chooseBackupFile(backupFolder() + backupFileName(appClock().now()));
    if (target.isEmpty()) return false;
    // The suffix check ignores case: "x.MDB" is kept as it is, while "sicherung" becomes
    // "sicherung.mdb".
    if (QFileInfo(target).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) != 0)
        target += QStringLiteral(".mdb");
    // Canonical paths resolve links. A target that does not exist yet has an empty canonical path,
    // so it can never match the live file.
    const QString canonicalLive = QFileInfo(live).canonicalFilePath();
    if (!canonicalLive.isEmpty() && QFileInfo(target).canonicalFilePath() == canonicalLive) {
        messages().error(QStringLiteral("Die Sicherung kann nicht die geöffnete Datenbank selbst überschreiben. "
                                        "Wählen Sie bitte eine andere Datei."));
        return false;
    }
    BusyScope busy(host);
    QString error;
    // The copy is made through the open connection, not by copying the file.
    const bool ok = backupDatabase(mainDatabase(), target, &error, &host.progress());
    busy.end();
    if (!ok) {
        messages().error(QStringLiteral("Die Sicherung konnte nicht geschrieben werden.\n") + error);
        return false;
    }
    messages().info(QStringLiteral("Daten erfolgreich gesichert."));
    return true;
}

bool restoreCommand(IDatabaseCommandHost& host) { return replaceCommand(host); }

bool importCommand(IDatabaseCommandHost& host)
{
    if (liveDatabaseFile().isEmpty()) return false;
    messages().plain(QStringLiteral("ACHTUNG! Bestehende Daten werden überschrieben. Die aktuelle Datenbank wird ersetzt."));
    return replaceCommand(host);
}

bool resetAllCommand(IDatabaseCommandHost& host)
{
    if (!messages().confirm(QStringLiteral("Es werden ALLE Daten von ALLEN Benutzern gelöscht! Jetzt löschen?")))
        return false;
    BusyScope busy(host, QStringLiteral("Datenbank wird zurückgesetzt..."));
    QString error;
    if (!resetAllData(mainDatabase(), &error)) {
        busy.end();
        messages().error(error);
        return false;
    }
    removeFilesBelow(photoDir());
    // The freed space of the file goes back to the system (the file engine only).
    const bool fileEngine = mainDatabase().driverName() == QLatin1String("QSQLITE");
    // The file name is read before compactLiveFile closes the connection.
    const QString file = mainDatabase().databaseName();
    QString failure;
    if (fileEngine) {
        bool reopened = false;
        // Whether the file was reopened does not matter here, because the program ends below in
        // every case.
        failure = compactLiveFile(file, &reopened);
    }
    busy.end();  // the waiting box goes before the messages
    if (fileEngine) {
        if (failure.isEmpty())
            messages().plain(QStringLiteral("Erfolgreich beendet!"));
        else
            messages().error(failure);
    }
    // The program ends whether or not the compaction succeeded.
    messages().info(QStringLiteral("Kalvera wird nun beendet. Starten Sie es danach neu."));
    host.endProgram();
    return true;
}

bool resetPlansCommand(IDatabaseCommandHost& host)
{
    // Without a loaded user the id is 0.
    const qlonglong uid = hasCurrentUser() ? currentUser().UserId.toLongLong() : 0;
    QString error;
    // Without a user no question is asked: the text resetUserPlans writes into error is shown as a
    // notice, and the command returns false.
    if (uid < 1) {
        resetUserPlans(mainDatabase(), uid, &error);
        messages().info(error);
        return false;
    }
    if (!messages().confirm(QStringLiteral("Es werden ALLE Daten von Ihren Ernährungsplänen gelöscht! Jetzt löschen?")))
        return false;
    if (!resetUserPlans(mainDatabase(), uid, &error)) {
        messages().error(error);
        return false;
    }
    messages().info(QStringLiteral("Kalvera wird nun beendet. Starten Sie es dannach neu."));
    host.endProgram();
    return true;
}
