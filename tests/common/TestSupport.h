#pragma once
// Test doubles and fixtures shared by the tests.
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

// A fresh database in a temporary folder with the whole schema and no rows, opened as the
// main connection (so that routines using mainDatabase() work). Closed on destruction.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    QSqlDatabase db() const;
    QString fileName() const { return m_file; }
    QString dir() const { return m_dir.path(); }
    // Runs a statement and fails the test (QFAIL-like abort via qFatal) when it fails.
    void exec(const QString& sql, const QVariantList& params = {}) const;
    // A tiny catalogue: nutrients 203/204/205/208/255/291 plus a few vitamins and minerals,
    // a food group and three foods with values (see TestSupport.cpp).
    void addMiniCatalogue() const;
    // Adds a user and returns its pindex.
    int addUser(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_file;
};

// Path of the shipped database built by the build (may not exist in partial builds).
QString shippedDatabasePath();

// True when the file exists and neither its group nor others may read or write it.
bool isOwnerOnly(const QString& fileName);
