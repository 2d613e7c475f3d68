#pragma once
// Deleting data wholesale: the data of every user (the menu "Reset Kalvera" > "Alles") and
// the plans of one user ("Reset Kalvera" > "Ernährungspläne"). Each runs in one transaction:
// either everything listed goes or nothing does. The statements run on every engine.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The statements of the reset of all data, in the order they run: every user's days,
// entries and sums, expenditure, plans, own foods, dishes and food groups (uid > 0), blood
// values and the other per-user tables, and every user except "Standard Benutzer". The
// catalogue (uid 0), the reference tables and "Standard Benutzer" stay.
QStringList resetAllDataStatements();

// Runs them in one transaction. False with the German reason; nothing is deleted then.
bool resetAllData(const QSqlDatabase& db, QString* error = nullptr);

// Deletes the user's rows of EP_ALL, EP_LM and EP_SUM in one transaction. A uid below 1
// (no user loaded) deletes nothing and gives false with the German reason.
bool resetUserPlans(const QSqlDatabase& db, qlonglong uid, QString* error = nullptr);

// Deletes every file in the folder and its sub-folders (the folders stay); files that
// cannot be deleted are skipped. Returns the number of files deleted.
int removeFilesBelow(const QString& dir);
