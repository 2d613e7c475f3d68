#pragma once
// A shared PostgreSQL database as the program names it: host, port, database and user. The
// password is never part of it: libpq takes it from ~/.pgpass (or PGPASSFILE), or the
// program asks once per run through the password prompt (db/Platform.h) and keeps it in
// memory only.
#include <QString>

struct PgTarget {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // Schema searched first (search_path); empty: the server's default. Used by the tests,
    // which give every test database a schema of its own.
    QString schema;

    bool isComplete() const { return !host.isEmpty() && port > 0 && !database.isEmpty() && !user.isEmpty(); }
    // "postgresql://USER@HOST:PORT/DB" (schema not included).
    QString url() const;
    // "DB auf HOST:PORT (Benutzer USER)" for messages.
    QString description() const;
    bool operator==(const PgTarget&) const = default;
};

// Reads "postgresql://USER@HOST:PORT/DB" ("postgres://" too; the port may be left out).
// A password in the address is refused: it would end up in shell histories and process
// lists. False with a German message in *error.
bool parsePgUrl(const QString& url, PgTarget* target, QString* error = nullptr);
