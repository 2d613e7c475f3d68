#pragma once
// The data helper object used by the user profile and the user management: the same
// reading and command routines as the free db_ routines, on one connection.
#include "db/DataRoutines.h"

#include <QSqlDatabase>
#include <QStringList>

class TAdoKalvera {
public:
    explicit TAdoKalvera(const QSqlDatabase& connection) : ADOConnection(connection) {}

    QSqlDatabase ADOConnection;

    // Last row, unscrambled when marked, not trimmed; warns when more than one row.
    QString ado_getwert(const QString& sql, const QString& column, const SqlParams& params = {}) const;
    QString ado_getcount(const QString& sql, const SqlParams& params = {}) const;
    QStringList ado_getlist(const QString& sql, const QString& column, const SqlParams& params = {}) const;
    QStringList ado_getSatz(const QString& sql, const QStringList& columns, const SqlParams& params = {}) const;
    std::unique_ptr<DbTable> ado_getTable(const QString& sql, const SqlParams& params = {}) const;
    // Executes directly (no own transaction); a failure is shown (error text, line break, statement).
    // Returns false on failure so that callers that must know can tell.
    bool ado_sendcommand(const QString& sql, const SqlParams& params = {}) const;

    QString getColumnsNames() const;
    QString getColumnsNamesClear() const;

    // Delimited-text split: quoted parts stay whole.
    static void Split(QChar delimiter, const QString& text, QStringList& target);

    static QString codiere(const QString& text);
    static QString codierenorm(const QString& text);
    static QString codiereFree(const QString& text);
    static QString decodiere(const QString& text);
    static QString decodierenorm(const QString& text);

    static int Compact_and_Repair(const QString& fileName);
};
