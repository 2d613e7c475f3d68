#pragma once
// The facts of a problem report ("Problembehebung"): the versions of the program, of the
// database schema and of the food data, the program and data folders, the Qt and database
// engine versions, the operating system and the online state, and the report the user
// writes. The report leaves the machine only as a new mail that the user's mail program
// opens (a mailto: address) or as text the user copies; nothing is sent from here.
#include <QSqlDatabase>
#include <QString>
#include <QUrl>

struct SupportFacts {
    QString programVersion;   // this program
    QString databaseVersion;  // dbinfo row 4
    QString foodDataVersion;  // dbinfo row 1
    QString programDir;
    QString dataDir;
    QString qtVersion;
    QString databaseEngine;   // "SQLite 3.40.1" or "PostgreSQL 15.6"
    QString operatingSystem;
    QString onlineState;      // German text
};

// The facts of this machine and program run, read from the connection (empty versions when
// it is not open).
SupportFacts collectSupportFacts(const QSqlDatabase& db);

// One line per fact: "Programmversion: 3.0.0.9" and so on.
QString supportFactsText(const SupportFacts& facts);
// Subject of the mail: "Kalvera Problembehebung (Version 3.0.0.9)".
QString supportSubject(const SupportFacts& facts);
// The facts, an empty line and "Problembeschreibung:" with the user's text.
QString supportReportText(const SupportFacts& facts, const QString& problem);

// mailto: address to the service address with subject and body filled; line breaks of the
// body become CR LF. An invalid URL when the address is not a plain mail address (so that
// a configured value cannot add recipients or other header fields).
QUrl supportMailUrl(const QString& serviceAddress, const QString& subject, const QString& body);
