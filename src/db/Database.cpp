/*
 * Opens and closes the program's database connections. An SQLite file is checked with a probe
 * query, and the scalar functions unscramble and kv_fold are registered on its raw sqlite3 handle.
 * A PostgreSQL target gets session settings and a password retry, and typed passwords are
 * remembered for the rest of the run. Opening a connection name that is already in use closes the
 * old connection first. Closing the main connection first runs every handler added through
 * addMainDatabaseCloseHandler.
 */
#include "db/Database.h"

#include "db/DataRoutines.h"
#include "db/Platform.h"
#include "db/Scramble.h"
#include "db/SqlDialect.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {
void textResult(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // sqlite3_value_bytes is called after sqlite3_value_text, so it gives the UTF-8 length; a null
    // pointer gives a null QString.
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void sqlUnscramble(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A SQL NULL argument gives a NULL result instead of text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    textResult(ctx, unscramble(argText(argv[0])));
}

void sqlFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // The value is unscrambled before case folding, so comparisons through kv_fold ignore case on
    // the readable text.
    textResult(ctx, unscramble(argText(argv[0])).toCaseFolded());
}
}  // namespace

QString mainConnectionName() { return QStringLiteral("kalvera"); }

namespace {
QList<std::function<void()>>& closeHandlers()
{
    static QList<std::function<void()>> handlers;
    return handlers;
}
}  // namespace

void addMainDatabaseCloseHandler(std::function<void()> handler) { closeHandlers().append(std::move(handler)); }

// Passing false means the connection is not opened here; an unknown name gives an invalid
// QSqlDatabase.
QSqlDatabase mainDatabase() { return QSqlDatabase::database(mainConnectionName(), false); }

void registerSqlFunctions(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    // Only a handle of type "sqlite3*" is used; other drivers return here without registering
    // anything.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle) return;
    // SQLITE_DETERMINISTIC tells SQLite that equal arguments give equal results, so the functions
    // may be used in index expressions.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "unscramble", 1, flags, nullptr, sqlUnscramble, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "kv_fold", 1, flags, nullptr, sqlFold, nullptr, nullptr, nullptr);
}

bool openDatabaseConnection(const QString& fileName, const QString& connectionName, QString* error, bool create)
{
    // Without create the file must already exist, because opening a missing path in SQLite would
    // create an empty database.
    if (!create && !QFileInfo(fileName).isFile()) {
        if (error) *error = QStringLiteral("Die Datenbank \"%1\" wurde nicht gefunden.").arg(fileName);
        return false;
    }
    // If connectionName is the main connection, its close handlers run here as well.
    if (QSqlDatabase::contains(connectionName)) closeDatabaseConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(fileName);
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        // The handle is released before removeDatabase so that no copy still refers to the
        // connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    // A file that is not an SQLite database opens fine and fails at the first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        if (error) *error = QStringLiteral("Die Datei \"%1\" ist keine gültige Datenbank: %2")
                                .arg(fileName, probe.lastError().text());
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    probe.finish();
    // The functions are registered only after the probe has succeeded.
    registerSqlFunctions(db);
    return true;
}

void closeDatabaseConnection(const QString& connectionName)
{
    // The handlers run while the connection is still open.
    if (connectionName == mainConnectionName())
        for (const auto& h : closeHandlers()) h();
    {
        // The inner scope destroys db before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool openMainDatabase(const QString& fileName, QString* error)
{
    return openDatabaseConnection(fileName, mainConnectionName(), error, false);
}

void closeMainDatabase() { closeDatabaseConnection(mainConnectionName()); }

namespace {
// Passwords typed this run, by database address; in memory only.
QHash<QString, QString>& typedPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

bool needsPassword(const QString& error)
{
    // A missing password is recognised only from the error text, in English or German.
    return error.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("Passwort"), Qt::CaseInsensitive);
}

QString quotedIdentifier(const QString& name)
{
    QString n = name;
    // Embedded double quotes are doubled, e.g. my"s becomes "my""s".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool tryOpen(const PgTarget& t, const QString& name, const QString* password, QString* why)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(t.host);
    db.setPort(t.port);
    db.setDatabaseName(t.database);
    db.setUserName(t.user);
    if (password) db.setPassword(*password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=kalvera"));
    // numeric results (AVG, ROUND, SUM of integers) as numbers, as SQLite gives them
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (db.open()) {
        QSqlQuery q(db);
        QStringList session{QStringLiteral("SET standard_conforming_strings = on"),
                            // notices (an index created implicitly, ...) are not for the user
                            QStringLiteral("SET client_min_messages = warning"),
                            // a row locked by a workstation that hangs must not freeze the others
                            QStringLiteral("SET lock_timeout = '20s'")};
        if (!t.schema.isEmpty()) session << QStringLiteral("SET search_path TO ") + quotedIdentifier(t.schema);
        for (const QString& s : session) {
            // If any session setting fails, the connection is closed and removed, so the open
            // fails as a whole.
            if (!q.exec(s)) {
                *why = q.lastError().text();
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                return false;
            }
        }
        return true;
    }
    *why = db.lastError().text();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return false;
}
}  // namespace

bool openPostgresConnection(const PgTarget& target, const QString& connectionName, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Die Verbindung zur PostgreSQL-Datenbank %1 konnte nicht hergestellt werden: %2")
                         .arg(target.description(), why.trimmed());
        return false;
    };
    if (!target.isComplete()) return fail(QStringLiteral("Rechner, Port, Datenbank und Benutzer müssen angegeben sein."));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QStringLiteral("Der PostgreSQL-Treiber von Qt fehlt (Paket libqt6sql6-psql)."));
    if (QSqlDatabase::contains(connectionName)) closeDatabaseConnection(connectionName);
    const QString key = target.url();
    QString why;
    // A remembered password is tried first. If it fails it is forgotten, and when the error asks
    // for a password the user is prompted again.
    if (const auto it = typedPasswords().constFind(key); it != typedPasswords().constEnd()) {
        const QString typed = it.value();
        if (tryOpen(target, connectionName, &typed, &why)) return true;
        typedPasswords().remove(key);
        if (!needsPassword(why)) return fail(why);
    } else if (tryOpen(target, connectionName, nullptr, &why)) {
        return true;
    } else if (!needsPassword(why)) {
        return fail(why);
    }
    QString password;
    if (!passwordPrompt().askPassword(
            QStringLiteral("Passwort für die PostgreSQL-Datenbank %1:").arg(target.description()), &password))
        return fail(why + QStringLiteral("\nHinterlegen Sie das Passwort in ~/.pgpass oder geben Sie es beim Start ein."));
    // The typed password is stored only after it has opened the connection, keyed by target.url().
    if (!tryOpen(target, connectionName, &password, &why)) return fail(why);
    typedPasswords().insert(key, password);
    return true;
}

bool hasProgramSchema(const QSqlDatabase& db)
{
    try {
        // Both tables must exist; a query error counts as no schema.
        return db_hasTable(db, QStringLiteral("dbinfo")) && db_hasTable(db, QStringLiteral("ABBREV"));
    } catch (const DbError&) {
        return false;
    }
}

bool openMainPostgres(const PgTarget& target, QString* error)
{
    if (!openPostgresConnection(target, mainConnectionName(), error)) return false;
    if (hasProgramSchema(mainDatabase())) return true;
    // The connection is closed so that the main connection name is free again.
    closeMainDatabase();
    if (error)
        *error = QStringLiteral("Die PostgreSQL-Datenbank %1 enthält keine Tabellen von Kalvera. Richten Sie sie "
                                "einmal ein mit:\n  kalvera --init-database %2")
                     .arg(target.description(), target.url());
    return false;
}

void forgetPostgresPasswords() { typedPasswords().clear(); }
