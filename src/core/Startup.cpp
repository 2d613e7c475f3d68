/*
 * Runs the window-free part of program start: prepareProgramRun sets the program folder, checks
 * that it can be written, loads the settings and fixes the number locale, then leaves the choice
 * of PostgreSQL, shared folder or local Daten.mdb to openDatabase, which may ask the user and
 * rewrite the settings. InstanceGuard turns the program folder and the home path into one lock
 * file name in the temporary folder. The report style lines and the headless flag are file-wide
 * state, filled by their loader and setter.
 */
#include "core/Startup.h"

#include "core/Archive.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "db/Database.h"
#include "db/DatabaseFiles.h"
#include "db/Platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {
// Filled only by loadReportStyle; reportStyle returns an empty list until then.
QStringList g_reportStyle;
bool g_headless = false;


}  // namespace

InstanceGuard::InstanceGuard(const QString& programDir)
{
    // canonicalFilePath resolves links, so two spellings of one folder share a lock; it is empty
    // for a folder that does not exist, hence the cleaned absolute path as fallback.
    QString canonical = QFileInfo(programDir).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath());
    // One lock per program folder and user (users are told apart by their home folders).
    const QByteArray key = (canonical + QLatin1Char('\n') + QDir::homePath()).toUtf8();
    // Only the first 16 hex digits of the SHA-1 are kept, so the lock name has a fixed length
    // whatever the path holds.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    m_fileName = QDir::tempPath() + QStringLiteral("/kalvera-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::acquire()
{
    if (m_lock && m_lock->isLocked()) return true;
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // Only a lock of a process that no longer runs counts as stale.
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once; when it fails, only LockFailedError, a lock held by a live
    // process, makes acquire return false.
    if (m_lock->tryLock(0)) return true;
    // A lock that cannot even be written (no runtime folder) does not stop the program.
    return m_lock->error() != QLockFile::LockFailedError;
}

QString alreadyRunningMessage() { return QStringLiteral("Kalvera wurde bereits gestartet!"); }

QString notWritableMessage(const QString& dir)
{
    return QStringLiteral("Sie haben auf \"%1\" keine Schreibrechte. Kalvera Vital kann nicht gestartet werden.")
        .arg(dir);
}

QString databaseMissingMessage()
{
    return QStringLiteral("Kalvera wurde nicht vollständig installiert. Die Datei \"Daten.mdb\" fehlt.");
}

namespace {
QString connectionIntro()
{
    return QStringLiteral("Die Datenbankverbindung konnte nicht hergestellt werden. Es liegt ein Windows System "
                          "Fehler vor. \n"
                          "Überprüfen Sie, ob Sie die Windows MDAC und JET4 Schnittstelle installiert ist. Sind Sie "
                          "in Besitz einer Kalvera CD, so finden Sie den Treiber dort oder auf unserer Homepage.\n");
}
}  // namespace

QString connectionFailedMessage()
{
    return connectionIntro()
           + QStringLiteral("Die MDAC Schnittstelle ist Bestandteil von MS Windows und wird kostenlos von "
                            "Microsoft zur Verfügung gestellt.");
}

QString notConnectedMessage()
{
    return connectionIntro()
           + QStringLiteral("Die MDAC und JET4 Schnittstelle ist Bestandteil von MS Windows und wird kostenlos "
                            "von Microsoft zur Verfügung gestellt.");
}

bool writeTest(const QString& dir)
{
    const QString name = withTrailingSlash(dir) + QStringLiteral("test.tmp");
    bool written = false;
    {
        QFile f(name);
        // Success needs all 5 bytes written and a successful flush; an open that fails leaves
        // written false.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            written = f.write("test\n") == 5 && f.flush();
    }
    // The file was closed at the end of the block above, and it is removed even after a failed
    // write, so no half-written test file stays.
    if (QFile::exists(name)) QFile::remove(name);
    return written;
}

void fixNumberAndDateFormats()
{
    // The C locale fixes "." as decimal separator for every default-constructed QLocale; group
    // separators are left out on output, and RejectGroupSeparator makes parsing refuse texts such
    // as "1,234.5".
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(c);
}

QString sharedDatabaseProblem(const QString& folder)
{
    // Checks run from cheapest to most expensive and the first failing one gives the reason; an
    // empty result means the folder passed all of them.
    if (folder.trimmed().isEmpty()) return QStringLiteral("es ist kein Ordner angegeben");
    if (!QFileInfo(folder).isDir()) return QStringLiteral("der Ordner ist nicht erreichbar");
    const QString file = withTrailingSlash(folder) + QStringLiteral("Daten.mdb");
    if (!QFileInfo(file).isFile()) return QStringLiteral("die Datei \"Daten.mdb\" fehlt");
    const QString connection = QStringLiteral("kalvera_shared_check");
    QString problem;
    if (!openDatabaseConnection(file, connection, &problem)) return QStringLiteral("die Datei \"Daten.mdb\" ist keine lesbare Datenbank");
    {
        // The query lives in its own block so it is destroyed before the connection is closed;
        // database(connection, false) returns the handle without opening it again.
        QSqlQuery q(QSqlDatabase::database(connection, false));
        // Only whether the statement runs counts: an existing dbinfo table with no row of ID 4
        // still passes.
        if (!q.exec(QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=4")))
            problem = QStringLiteral("die Datei \"Daten.mdb\" ist keine Datenbank von Kalvera Vital");
        else
            problem.clear();
    }
    closeDatabaseConnection(connection);
    return problem;
}

QString sharedDatabaseRefusedMessage(const QString& folder, const QString& problem)
{
    return QStringLiteral("Im Ordner \"%1\" wurde keine Kalvera-Datenbank gefunden: %2.\n"
                          "Die Datenbank im Serverordner wird nicht verwendet.")
        .arg(QDir::toNativeSeparators(folder), problem);
}

QString sharedDatabaseStartQuestion(const QString& folder, const QString& problem)
{
    return QStringLiteral("Die gemeinsame Datenbank im Ordner \"%1\" kann nicht geöffnet werden: %2.\n"
                          "Möchten Sie Kalvera Vital mit der lokalen Datenbank im Programmordner starten? "
                          "Der Serverordner wird dann ausgeschaltet; Sie können ihn unter \"Optionen\" > "
                          "\"Einstellungen\" wieder einschalten.")
        .arg(QDir::toNativeSeparators(folder), problem);
}

bool openDatabase(QString* message)
{
    KalveraSettings& s = appSettings();
    // The PostgreSQL setting wins over isclient, so the shared folder is not checked at all then.
    if (usesPostgres(s)) {
        // Pictures and templates stay in the program folder.
        setDataDir(programDir());
        QString error;
        if (openMainPostgres(settingsPgTarget(s), &error)) return true;
        if (message) *message = error;
        return false;
    }
    if (s.isclient) {
        const QString problem = sharedDatabaseProblem(s.serverpath);
        if (!problem.isEmpty()) {
            // Declining leaves the settings untouched and returns false with an empty message, so
            // the caller has no error text to show.
            if (!messages().confirm(sharedDatabaseStartQuestion(s.serverpath, problem))) {
                if (message) message->clear();
                return false;
            }
            // Accepting clears isclient and saves it, so the steps below and later starts use the
            // program folder.
            s.isclient = false;
            saveSettings();
        }
    }
    if (s.isclient)
        setDataDir(s.serverpath);
    else
        setDataDir(programDir());
    const QString file = dataDir() + QStringLiteral("Daten.mdb");
    QString error;
    // The error text of openMainDatabase is not shown; the user gets one of two fixed messages:
    // the open call failing, or a call that succeeds but leaves the connection closed.
    if (!openMainDatabase(file, &error)) {
        if (message) *message = connectionFailedMessage();
        return false;
    }
    if (!mainDatabase().isOpen()) {
        if (message) *message = notConnectedMessage();
        return false;
    }
    // Health data: the local database is readable by its owner only. A shared one belongs
    // to the practice and keeps the rights its folder gives it.
    if (!s.isclient) restrictToOwner(file);
    return true;
}

bool prepareProgramRun(const QString& dir, QString* fatalMessage)
{
    // The program folder is set first, because every later step builds its paths from
    // programDir().
    setProgramDir(dir);
    QDir::setCurrent(programDir());
    if (!writeTest(programDir())) {
        if (fatalMessage) *fatalMessage = notWritableMessage(programDir());
        return false;
    }
    loadSettings();
    QDir().mkpath(programDir() + QStringLiteral("templates"));
    fixNumberAndDateFormats();
    // When PostgreSQL is on and opens, the start ends here without looking for Daten.mdb in the
    // program folder.
    if (usesPostgres(appSettings())) {
        QString error;
        if (openDatabase(&error)) return true;
        if (!messages().confirm(error + QStringLiteral("\n\nMöchten Sie stattdessen die lokale Datenbank dieses "
                                                       "Arbeitsplatzes verwenden? Die gemeinsame PostgreSQL-Datenbank "
                                                       "wird dann in den Einstellungen ausgeschaltet."))) {
            if (fatalMessage) *fatalMessage = error;
            return false;
        }
        // Accepting switches pgUse off and saves it; the run then goes on as a local start,
        // including the Daten.mdb check, and openDatabase reads the changed setting.
        appSettings().pgUse = false;
        saveSettings();
    }
    if (!QFileInfo(programDir() + QStringLiteral("Daten.mdb")).isFile()) {
        if (fatalMessage) *fatalMessage = databaseMissingMessage();
        return false;
    }
    return openDatabase(fatalMessage);
}

void clearTempDir()
{
    const QString dir = tempDir();
    // An empty TempDir setting means no scratch folder: nothing is created or deleted.
    if (dir.isEmpty()) return;
    QDir d(dir);
    if (!d.exists()) QDir().mkpath(dir);
    // Only files, hidden and system ones included, are listed; subfolders and their contents stay,
    // and a file that cannot be removed is skipped.
    const QStringList files = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files) QFile::remove(d.filePath(f));
}

bool unpackTemplatePackage(QString* error)
{
    const QString package = programDir() + QStringLiteral("kv_templates.cpr");
    if (!QFileInfo(package).isFile()) return true;
    QString reason;
    if (!unpackArchive(package, programDir(), &reason)) {
        if (error)
            *error = QStringLiteral("Das Vorlagenpaket \"kv_templates.cpr\" konnte nicht entpackt werden. %1")
                         .arg(reason)
                         .trimmed();
        return false;
    }
    // The package is deleted only after a successful unpack, so a failed one is tried again on the
    // next start.
    QFile::remove(package);
    return true;
}

QStringList readTextLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The whole file is decoded as UTF-8 first; a single invalid byte sequence makes the whole
    // file be read as Latin-1 instead, so no line mixes the two.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break gives no empty last line: a, newline, b, newline yields two lines, and an
    // empty file yields none.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

const QStringList& reportStyle() { return g_reportStyle; }

void loadReportStyle() { g_reportStyle = readTextLines(programDir() + QStringLiteral("style.dll")); }

const QList<QRgb>& chartPalette()
{
    // The lambda runs once on the first call; the function-local static is initialised
    // thread-safely and then shared by all callers.
    static const QList<QRgb> palette = [] {
        QList<QRgb> p;
        for (const char* hex : {"818181", "FFFC0C", "B93E2F", "B87701", "BBAB00", "0100B0", "0081E9", "39B92F"})
            p << parseHexColor(QLatin1String(hex));
        return p;
    }();
    return palette;
}

bool isHeadless() { return g_headless; }
void setHeadless(bool headless) { g_headless = headless; }
