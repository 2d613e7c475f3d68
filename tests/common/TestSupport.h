#pragma once
// Test doubles and fixtures shared by the tests.
#include "db/PgTarget.h"
#include "db/Platform.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// Records every message instead of showing a box; confirmations answer from a queue
// (default: the value of defaultAnswer).
class RecordingMessages final : public IMessages {
public:
    RecordingMessages() { setMessages(this); }
    ~RecordingMessages() override { setMessages(nullptr); }
    void error(const QString& t) override { errors << t; all << t; }
    void info(const QString& t) override { infos << t; all << t; }
    void plain(const QString& t) override { plains << t; all << t; }
    bool confirm(const QString& t) override
    {
        questions << t;
        all << t;
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    void clear() { errors.clear(); infos.clear(); plains.clear(); questions.clear(); all.clear(); }
    QStringList errors, infos, plains, questions, all;
    QList<bool> answers;
    bool defaultAnswer = true;
};

class FixedClock final : public IClock {
public:
    explicit FixedClock(const QDateTime& t) : time(t) { setClock(this); }
    ~FixedClock() override { setClock(nullptr); }
    QDateTime now() const override { return time; }
    QDateTime time;
};

// The engine of this test run: SQLite, or PostgreSQL when KALVERA_TEST_ENGINE is
// "postgresql" (the ctest variants "<test>_pg" set it).
bool testingPostgres();
// The PostgreSQL server of the test set-up: KALVERA_TEST_PG_URL, else the address the ctest
// fixture wrote to $KALVERA_TEST_PG_STATE/url (whose pgpass file becomes PGPASSFILE). A run
// that wants PostgreSQL and finds none ends with a message: it fails, it does not skip.
PgTarget testPgTarget();

// A fresh database with the whole schema and no rows, opened as the main connection (so
// that routines using mainDatabase() work), closed and removed on destruction. On SQLite a
// file in a temporary folder; on PostgreSQL a schema of its own in the test server's database.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    QSqlDatabase db() const;
    bool isPostgres() const { return !m_schema.isEmpty(); }
    // The SQLite file (empty on PostgreSQL).
    QString fileName() const { return m_file; }
    // The PostgreSQL database with this test's schema (incomplete on SQLite).
    PgTarget pgTarget() const { return m_target; }
    // Opens the main connection on this database again (after a test closed it).
    void reopen() const;
    // A temporary folder for files of the test (on both engines).
    QString dir() const { return m_dir.path(); }
    // Runs a statement and fails the test (QFAIL-like abort via qFatal) when it fails.
    void exec(const QString& sql, const QVariantList& params = {}) const;
    // A tiny catalogue: nutrients 203/204/205/208/255/291 plus a few vitamins and minerals,
    // a food group and three foods with values (see TestSupport.cpp).
    void addMiniCatalogue() const;
    // From now on the statements of that kind ("INSERT", "UPDATE" or "DELETE") on the table
    // fail with the message for every row for which the condition holds (a trigger on either
    // engine; the condition names the row as NEW.column, or OLD.column for DELETE). Returns the
    // trigger's name for stopFailing.
    QString failWhen(const QString& event, const QString& table, const QString& condition, const QString& message) const;
    void stopFailing(const QString& table, const QString& name) const;
    // Adds a user and returns its pindex.
    int addUser(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_schema;
    PgTarget m_target;
};

// The first row of a query, its values as the data routines show them (numbers in their
// shortest form) joined with "/"; the same text on every engine.
QString rowText(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

// Path of the shipped database built by the build (may not exist in partial builds).
QString shippedDatabasePath();

// The shipped database (catalogue and reference data), opened as the main connection: on
// SQLite a copy of the file, on PostgreSQL a schema of its own filled from the file by the
// copy that "kalvera --init-database" uses. available() is false (with the reason) when
// the build made no shipped database; a failing copy ends the test run.
class ShippedDatabase {
public:
    explicit ShippedDatabase(bool postgres = testingPostgres());
    ~ShippedDatabase();
    bool available() const { return m_available; }
    QString reason() const { return m_reason; }
    // Opens the main connection on this database again.
    void reopen() const;
    PgTarget pgTarget() const { return m_target; }

private:
    QTemporaryDir m_dir;
    bool m_available = false;
    QString m_reason, m_file, m_schema;
    PgTarget m_target;
};

// True when the file exists and neither its group nor others may read or write it.
bool isOwnerOnly(const QString& fileName);
