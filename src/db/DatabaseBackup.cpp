/*
 * Checks, copies and replaces the program's SQLite database file. All copies go through SQLite's
 * online backup on the native sqlite3 handle behind a Qt connection (sqliteHandle, copyPages),
 * which reads the source page by page under SQLite's own locking. checkDatabaseFile opens a
 * candidate read-only through ScopedConnection and grades it by header, integrity check, required
 * tables and the version in dbinfo row 4. upgradeDatabaseSchema compares a file with a reference
 * schema built in an in-memory database and adds whatever is missing. replaceLiveDatabase chains
 * these steps in a fixed order: check, copy beside the live file, upgrade the copy, close the main
 * connection, rename, reopen.
 */
#include "db/DatabaseBackup.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseFiles.h"
#include "db/Migrations.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace {

// Pages copied per step of the online backup: small enough for the progress bar and the
// window to stay alive, large enough not to cost time.
constexpr int kPagesPerStep = 4096;
// How long a copy waits for a lock held by someone else before it gives up.
constexpr int kBusyRetries = 250;
// Together with kBusyRetries this gives 250 waits of 20 ms, about five seconds of sleeping in all,
// not counting the time the steps themselves take.
constexpr int kBusySleepMs = 20;

// The tables every database of the program has held; the others are added by the upgrade.
const QStringList& requiredTables()
{
    // Compared case-insensitively against the lower-cased names from sqlite_master, so the
    // spelling here matters only for the message that lists missing tables.
    static const QStringList tables = {
        QStringLiteral("dbinfo"),  QStringLiteral("ABBREV"),  QStringLiteral("FOOD_DES"), QStringLiteral("FD_GROUP"),
        QStringLiteral("NUT_DATA"), QStringLiteral("NUTR_DEF"), QStringLiteral("US_ALL"),  QStringLiteral("DAY_ALL"),
        QStringLiteral("DAY_LM"),  QStringLiteral("DAY_SUM")};
    return tables;
}

// The probe table of the very old databases (see migrateOldTables).
const QString kOldTablesProbe = QStringLiteral("TB_UBereich");

// Returns null when the connection is closed or its driver handle is not a sqlite3* (a PostgreSQL
// connection, for example); backupDatabase turns that into its "no local database file" error.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    // The QVariant holds the sqlite3* value itself, and data() points at that pointer, hence the
    // cast to a pointer to a pointer and the dereference.
    return *static_cast<sqlite3* const*>(h.data());
}

// The folder named as the program folder is named everywhere: with its closing "/".
QString notWritableMessage(const QString& fileName)
{
    // Used for every failure to remove, create or rename a file beside the live database.
    return QStringLiteral("Keine schreibrechte auf Verzeichnis: ") + QFileInfo(fileName).absolutePath()
           + QLatin1Char('/');
}

// A named connection that is removed again when it goes out of scope.
class ScopedConnection {
public:
    // A fresh UUID in the name keeps this connection apart from the main connection and from any
    // other ScopedConnection. The constructor never throws: a failed open shows only through
    // isOpen() and the error text.
    ScopedConnection(const QString& fileName, bool readOnly, QString* error)
        : m_name(QStringLiteral("kalvera_file_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(fileName);
        // Read-only, so that checking a chosen file or copying from it cannot change that file.
        if (readOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            registerSqlFunctions(db);
        else if (error)
            *error = db.lastError().text();
    }
    // The inner block destroys the local QSqlDatabase handle before removeDatabase is called; Qt
    // warns and leaves the connection in use while any handle on it is still alive.
    ~ScopedConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false for open means a connection whose open failed is not retried here.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isOpen() const { return db().isOpen(); }

private:
    QString m_name;
};

// Collects column 0 of every row as text. On failure it returns an empty list and sets error, so a
// caller that passes null cannot tell a failed query from an empty result.
QStringList firstColumn(const QSqlDatabase& db, const QString& sql, QString* error)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        if (error) *error = q.lastError().text();
        return out;
    }
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Lower-cased so lookups ignore the case in which a table was created, just as SQLite does for
// table names.
QSet<QString> tableNames(const QSqlDatabase& db)
{
    QSet<QString> names;
    for (const QString& n : firstColumn(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"), nullptr))
        names.insert(n.toLower());
    return names;
}

// Compares the first 16 bytes with the fixed header that starts every SQLite 3 database file.
// Files of other kinds are rejected before any connection is opened on them; a file shorter than
// 16 bytes reads fewer bytes and fails the comparison.
bool hasSqliteHeader(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return f.read(16) == header;
}

// Copies every page of source into the (empty) file destFile with the online backup.
bool copyPages(sqlite3* source, const QString& destFile, IProgress* progress, QString* error)
{
    // Opened without SQLITE_OPEN_CREATE, so the destination must already exist. The callers create
    // it empty and owner-only first, and the backup fills it.
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(destFile).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a connection object that holds the message; otherwise
        // only the generic text for the code is available. sqlite3_close accepts null.
        if (error) *error = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
        sqlite3_close(dest);
        return false;
    }
    // Copies the "main" database of source into "main" of dest; when init fails, the reason is
    // recorded on dest.
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(dest);
        return false;
    }
    bool started = false;
    int busyTries = 0;
    do {
        // Each step copies up to 4096 pages. SQLITE_OK means more pages remain, SQLITE_DONE ends
        // the loop, and BUSY or LOCKED mean another connection holds a lock, so the step is
        // repeated after a sleep. Any other code also ends the loop.
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress) {
            // Page counts are known only after the first step, so progress starts inside the loop.
            // For example, with 10000 pages the position goes 4096, 8192, 10000.
            const int total = sqlite3_backup_pagecount(backup);
            if (!started) progress->start(QStringLiteral("Datenbank wird kopiert"), total);
            started = true;
            progress->setPosition(total - sqlite3_backup_remaining(backup));
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // busyTries is never reset, so it counts every busy result of the whole copy. After
            // 250 of them the loop breaks with rc still BUSY or LOCKED, which selects the "locked
            // by another program" message below.
            if (++busyTries > kBusyRetries) break;
            sqlite3_sleep(kBusySleepMs);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    // Success needs both a finished backup and no error left on dest. Any other code that ended
    // the loop, such as an I/O error, counts as failure.
    const bool ok = rc == SQLITE_DONE && sqlite3_errcode(dest) == SQLITE_OK;
    if (!ok && error) {
        *error = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                     ? QStringLiteral("Die Datenbank ist von einem anderen Programm gesperrt.")
                     : QString::fromUtf8(sqlite3_errmsg(dest));
    }
    // A close that fails after a good copy still turns the result into a failure, with its own
    // message.
    if (sqlite3_close(dest) != SQLITE_OK && ok) {
        if (error) *error = QStringLiteral("Die Kopie konnte nicht abgeschlossen werden.");
        return false;
    }
    if (progress && started) progress->finish();
    return ok;
}

// Native separators (backslashes on Windows) inside double quotes, for the German messages.
QString quoted(const QString& fileName) { return QLatin1Char('"') + QDir::toNativeSeparators(fileName) + QLatin1Char('"'); }

}  // namespace

// For example, Daten.mdb gives Daten.tmp in the same folder. completeBaseName keeps everything
// before the last dot, so a.b.mdb gives a.b.tmp.
QString incomingCopyName(const QString& liveFile)
{
    const QFileInfo fi(liveFile);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".tmp");
}

// The checks run cheapest first and stop at the first failure, each leaving usable false with a
// German message: existence, readability, the SQLite header, a read-only open, integrity_check,
// the required tables, and finally the version.
DatabaseFileCheck checkDatabaseFile(const QString& fileName)
{
    DatabaseFileCheck check;
    const QFileInfo fi(fileName);
    if (!fi.isFile()) {
        check.message = QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(quoted(fileName));
        return check;
    }
    if (!fi.isReadable()) {
        check.message = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(quoted(fileName));
        return check;
    }
    const QString notOurs = QStringLiteral("Die Datei %1 ist keine Kalvera-Datenbank").arg(quoted(fileName));
    if (!hasSqliteHeader(fileName)) {
        check.message = notOurs + QStringLiteral(".");
        return check;
    }
    QString error;
    ScopedConnection conn(fileName, true, &error);
    if (!conn.isOpen()) {
        check.message = QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2").arg(quoted(fileName), error);
        return check;
    }
    const QSqlDatabase db = conn.db();

    // integrity_check returns the single row "ok" for a sound file and otherwise one row per
    // problem. At most three of those rows go into the message, or the query's error when no row
    // came back.
    const QStringList integrity = firstColumn(db, QStringLiteral("PRAGMA integrity_check"), &error);
    if (integrity != QStringList{QStringLiteral("ok")}) {
        const QString detail = integrity.isEmpty() ? error : integrity.mid(0, 3).join(QStringLiteral("; "));
        check.message = QStringLiteral("Die Datei %1 ist beschädigt und wird nicht übernommen (Prüfung: %2).")
                            .arg(quoted(fileName), detail);
        return check;
    }

    const QSet<QString> tables = tableNames(db);
    QStringList missing;
    for (const QString& t : requiredTables())
        if (!tables.contains(t.toLower())) missing << t;
    if (!missing.isEmpty()) {
        check.message = notOurs + QStringLiteral(": es fehlen die Tabellen %1.").arg(missing.join(QStringLiteral(", ")));
        return check;
    }

    error.clear();
    // If several rows have ID 4, the last one is taken; with no row the version stays empty, which
    // is handled below like a missing version.
    const QStringList version = firstColumn(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=4"), &error);
    if (!error.isEmpty()) {
        check.message = notOurs + QStringLiteral(": die Versionsangabe fehlt (%1).").arg(error);
        return check;
    }
    check.storedVersion = version.isEmpty() ? QString() : version.last().trimmed();
    // A result of 0 is treated as "no usable version".
    const int stored = versionNumber(check.storedVersion);
    const int program = versionNumber(QString::fromLatin1(kSchemaVersion));
    if (stored == 0) {
        // Only the very old databases have no version; they still hold their old tables.
        if (!check.storedVersion.isEmpty() || !tables.contains(kOldTablesProbe.toLower())) {
            check.message = notOurs + QStringLiteral(": sie enthält keine gültige Versionsangabe.");
            return check;
        }
        // Very old databases are graded Older, so replaceLiveDatabase sends them through the
        // upgrade, which starts with migrateOldTables.
        check.age = SchemaAge::Older;
    } else if (stored > program) {
        check.age = SchemaAge::Newer;
        check.message =
            QStringLiteral("Die Datei %1 stammt von einer neueren Kalvera-Version (Datenbankversion \"%2\") und kann "
                           "mit dieser Version (%3) nicht verwendet werden. Aktualisieren Sie bitte zuerst Kalvera "
                           "(Menü \"?\" > \"Update\") und importieren Sie die Datei danach erneut.")
                .arg(quoted(fileName), check.storedVersion, QString::fromLatin1(kSchemaVersion));
        return check;
    } else {
        // A file of an older version stays usable, because replaceLiveDatabase upgrades it on the
        // copy.
        check.age = stored < program ? SchemaAge::Older : SchemaAge::Current;
    }
    check.usable = true;
    return check;
}

// Only an open SQLite connection qualifies; sqliteHandle returns null for anything else.
bool backupDatabase(const QSqlDatabase& db, const QString& target, QString* error, IProgress* progress)
{
    sqlite3* source = sqliteHandle(db);
    if (!source) {
        if (error) *error = QStringLiteral("Es ist keine lokale Datenbankdatei geöffnet.");
        return false;
    }
    const QFileInfo fi(target);
    // A hidden temporary file in the target's own folder: a dot, the target name, 12 hex digits of
    // a UUID and ".part". For example, backup.mdb gives .backup.mdb.1a2b3c4d5e6f.part.
    const QString temp = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.')
                         + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
    QString reason;
    // createOwnerOnlyFile reports its own error. The empty file it leaves is what copyPages needs,
    // because copyPages does not create files.
    if (!createOwnerOnlyFile(temp, error)) return false;
    if (!copyPages(source, temp, progress, &reason)) {
        QFile::remove(temp);
        if (error) *error = QStringLiteral("Die Datenbank konnte nicht kopiert werden: %1").arg(reason);
        return false;
    }
    if (!replaceFile(temp, fi.absoluteFilePath(), error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

namespace {
struct ReferenceColumn {
    QString name, type, defaultValue;
    bool notNull = false;
    bool primaryKey = false;
};
struct ReferenceTable {
    QString name, sql;
    QList<ReferenceColumn> columns;
};
// Tables and indexes are listed in the order of sqlite_master's rowid, which is the order
// createSchema made them in.
struct ReferenceSchema {
    QList<ReferenceTable> tables;
    QList<QPair<QString, QString>> indexes;  // name, CREATE statement
};

// The current schema as SQLite describes it, built in memory by the same code that builds
// the shipped database.
ReferenceSchema currentSchema()
{
    // The fixed connection name allows only one reference build at a time. The inner block drops
    // the local handle before removeDatabase, as in ScopedConnection.
    ReferenceSchema schema;
    const QString name = QStringLiteral("kalvera_reference_schema");
    {
        QSqlDatabase mem = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        mem.setDatabaseName(QStringLiteral(":memory:"));
        try {
            if (!mem.open()) throw DbError(mem.lastError().text(), QStringLiteral(":memory:"));
            createSchema(mem);
            // "sql IS NOT NULL" leaves out the automatic indexes of UNIQUE and PRIMARY KEY
            // constraints, which have no CREATE text. The name filter leaves out SQLite's internal
            // tables.
            const auto master = db_getTable(mem, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                                "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                                                                "ORDER BY rowid"));
            for (int r = 0; r < master->rowCount(); ++r) {
                const QString type = master->text(r, 0), object = master->text(r, 1), sql = master->text(r, 2);
                if (type == u"index") {
                    schema.indexes.append({object, sql});
                    continue;
                }
                if (type != u"table") continue;
                ReferenceTable t{object, sql, {}};
                // The name is quoted so that table names which are keywords or mixed case still
                // work.
                const auto info = db_getTable(mem, QStringLiteral("PRAGMA table_info(\"%1\")").arg(object));
                for (int c = 0; c < info->rowCount(); ++c)
                    t.columns.append({info->text(c, QStringLiteral("name")), info->text(c, QStringLiteral("type")),
                                      info->text(c, QStringLiteral("dflt_value")),
                                      info->value(c, QStringLiteral("notnull")).toInt() != 0,
                                      info->value(c, QStringLiteral("pk")).toInt() != 0});
                schema.tables.append(t);
            }
        } catch (const DbError&) {
            // An empty table list is how a failure reaches upgradeSchema, which checks
            // schema.tables.isEmpty().
            schema = {};  // reported by the caller as a schema that could not be formed
        }
        mem.close();
    }
    QSqlDatabase::removeDatabase(name);
    return schema;
}

QSet<QString> lowerNames(const QSqlDatabase& db, const QString& sql)
{
    QSet<QString> out;
    for (const QString& n : firstColumn(db, sql, nullptr)) out.insert(n.toLower());
    return out;
}
}  // namespace

namespace {
// Collects a CREATE statement for each missing table or index and an ALTER TABLE for each missing
// column, then sends them together with the version rewrite through db_sendAtomic. Tables, columns
// and indexes that the reference lacks are left alone, and existing columns are never changed.
bool upgradeSchema(const QSqlDatabase& db, QString* error)
{
    // The very old databases: the program's start-up migration writes their version and
    // drops their old tables.
    const QString stored = db_getwert(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=4"),
                                      QStringLiteral("datversion"));
    // migrateOldTables runs before the comparison, so the table list read below already reflects
    // what it changed.
    if (stored.isEmpty() && tableNames(db).contains(kOldTablesProbe.toLower())) migrateOldTables(db);

    const ReferenceSchema schema = currentSchema();
    if (schema.tables.isEmpty()) {
        if (error) *error = QStringLiteral("Das Schema dieser Version konnte nicht gebildet werden.");
        return false;
    }
    const QSet<QString> tables = tableNames(db);
    const QSet<QString> indexes = lowerNames(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'"));
    QList<SqlStatement> statements;
    for (const ReferenceTable& t : schema.tables) {
        if (!tables.contains(t.name.toLower())) {
            statements.append({t.sql, {}});
            continue;
        }
        const QSet<QString> present =
            lowerNames(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t.name));
        for (const ReferenceColumn& c : t.columns) {
            if (present.contains(c.name.toLower())) continue;
            // SQLite cannot add a PRIMARY KEY column with ALTER TABLE, so a missing key column
            // stops the upgrade before anything is sent.
            if (c.primaryKey) {
                if (error)
                    *error = QStringLiteral("Der Tabelle %1 fehlt ihr Schlüssel %2; er kann nicht ergänzt werden.")
                                 .arg(t.name, c.name);
                return false;
            }
            // Example: a NOT NULL TEXT column "note" with default '' gives ALTER TABLE "T" ADD
            // COLUMN "note" TEXT DEFAULT '' NOT NULL. Without a default, NOT NULL is left off,
            // because SQLite refuses to add a NOT NULL column whose default is NULL.
            QString add = QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(t.name, c.name, c.type);
            // SQLite adds a NOT NULL column only together with a default for the rows present.
            if (!c.defaultValue.isEmpty()) {
                add += QStringLiteral(" DEFAULT ") + c.defaultValue;
                if (c.notNull) add += QStringLiteral(" NOT NULL");
            }
            statements.append({add, {}});
        }
    }
    for (const auto& [name, sql] : schema.indexes)
        if (!indexes.contains(name.toLower())) statements.append({sql, {}});
    // Delete and then insert, rather than update, so that row 4 exists afterwards even when the
    // file had none.
    statements.append({QStringLiteral("DELETE FROM dbinfo WHERE ID=4"), {}});
    statements.append({QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (4, ?)"),
                       {QString::fromLatin1(kSchemaVersion)}});
    QString failure;
    if (!db_sendAtomic(db, statements, &failure)) {
        if (error) *error = failure;
        return false;
    }
    return true;
}
}  // namespace

// Turns a DbError thrown by the db_ helpers into the false-with-reason contract.
bool upgradeDatabaseSchema(const QSqlDatabase& db, QString* error)
{
    try {
        return upgradeSchema(db, error);
    } catch (const DbError& e) {
        if (error) *error = e.text();
        return false;
    }
}

ReplaceOutcome replaceLiveDatabase(const QString& chosenFile, const QString& liveFile, IProgress* progress)
{
    ReplaceOutcome out;
    // storedVersion is passed on even when the file is refused, so the caller can name the version
    // of a file that is too new.
    const DatabaseFileCheck check = checkDatabaseFile(chosenFile);
    out.storedVersion = check.storedVersion;
    if (!check.usable) {
        out.message = check.message;
        return out;
    }
    const QString live = QFileInfo(liveFile).absoluteFilePath();
    const QString incoming = incomingCopyName(live);
    // A copy left by an interrupted run never went live; it is worthless.
    if (QFileInfo::exists(incoming) && !QFile::remove(incoming)) {
        out.message = notWritableMessage(live);
        return out;
    }
    if (!createOwnerOnlyFile(incoming)) {
        out.message = notWritableMessage(live);
        return out;
    }
    // fail removes the copy before returning, so a copy stays beside the live file only while it
    // is being made.
    auto fail = [&](const QString& message) {
        QFile::remove(incoming);
        out.message = message;
        return out;
    };

    // 1. The copy, from a read-only connection on the chosen file.
    {
        QString error;
        // Leaving this block removes the read-only connection on the chosen file before the copy
        // is upgraded or renamed.
        ScopedConnection source(chosenFile, true, &error);
        // The handle is null when the open failed; error then holds the message from the open.
        sqlite3* handle = sqliteHandle(source.db());
        if (!handle || !copyPages(handle, incoming, progress, &error))
            return fail(QStringLiteral("Die Datei %1 konnte nicht kopiert werden: %2").arg(quoted(chosenFile), error));
    }

    // 2. An older schema is brought up to date on the copy, before it goes live.
    if (check.age == SchemaAge::Older) {
        QString error;
        bool upgraded = false;
        {
            ScopedConnection copy(incoming, false, &error);
            // The writable connection is closed when this block ends, before checkDatabaseFile
            // reopens the copy read-only.
            upgraded = copy.isOpen() && upgradeDatabaseSchema(copy.db(), &error);
        }
        const DatabaseFileCheck after = upgraded ? checkDatabaseFile(incoming) : DatabaseFileCheck{};
        // The upgraded copy must now check as Current; any other grade rejects it. The message
        // carries the check's reason, or the upgrade's own error when the upgrade failed.
        if (!upgraded || after.age != SchemaAge::Current)
            return fail(QStringLiteral("Die Datei %1 (Datenbankversion \"%2\") konnte nicht auf den Stand dieser "
                                       "Version gebracht werden: %3")
                            .arg(quoted(chosenFile), check.storedVersion, upgraded ? after.message : error));
        out.upgraded = true;
    }

    // 3. The finished copy takes the live file's place in one step.
    closeMainDatabase();
    QString message;
    // A -journal or -wal file still beside the live database after the main connection closed is
    // taken as a sign that another program is using it, and nothing is replaced.
    for (const char* suffix : {"-journal", "-wal"}) {
        if (QFileInfo::exists(live + QLatin1String(suffix))) {
            message = QStringLiteral("Die Datenbank wird noch von einem anderen Programm verwendet (Datei %1); "
                                     "sie wurde nicht ersetzt.")
                          .arg(quoted(live + QLatin1String(suffix)));
            break;
        }
    }
    // If the rename fails, the copy is removed and the live file keeps its name.
    if (message.isEmpty() && !replaceFile(incoming, live)) message = notWritableMessage(live);
    if (message.isEmpty()) out.replaced = true;
    else QFile::remove(incoming);

    // 4. The connection is open again in every case.
    QString error;
    // The connection reopens on whatever file now has the live name: the new one after a rename,
    // the old one otherwise. A reopen error is appended, so even a successful replacement can come
    // back with a message.
    if (!openMainDatabase(live, &error)) {
        message += (message.isEmpty() ? QString() : QStringLiteral("\n"))
                   + QStringLiteral("Die Datenbankverbindung konnte nicht wieder hergestellt werden: ") + error;
    }
    out.message = message;
    return out;
}
