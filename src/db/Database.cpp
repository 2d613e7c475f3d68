#include "db/Database.h"

#include "db/Scramble.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {
void textResult(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void sqlUnscramble(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    textResult(ctx, unscramble(argText(argv[0])));
}

void sqlFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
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

QSqlDatabase mainDatabase() { return QSqlDatabase::database(mainConnectionName(), false); }

void registerSqlFunctions(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle) return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "unscramble", 1, flags, nullptr, sqlUnscramble, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "kv_fold", 1, flags, nullptr, sqlFold, nullptr, nullptr, nullptr);
}

bool openDatabaseConnection(const QString& fileName, const QString& connectionName, QString* error, bool create)
{
    if (!create && !QFileInfo(fileName).isFile()) {
        if (error) *error = QStringLiteral("Die Datenbank \"%1\" wurde nicht gefunden.").arg(fileName);
        return false;
    }
    if (QSqlDatabase::contains(connectionName)) closeDatabaseConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(fileName);
    if (!db.open()) {
        if (error) *error = db.lastError().text();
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
    registerSqlFunctions(db);
    return true;
}

void closeDatabaseConnection(const QString& connectionName)
{
    if (connectionName == mainConnectionName())
        for (const auto& h : closeHandlers()) h();
    {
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
