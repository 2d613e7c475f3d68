#pragma once
// Plans passed on to another user of the same database (dialog TForm9); the exchange with
// other practices is in online/PlanPublishing.
//
// A copy takes the whole plan: head, entries with their amounts and times, and sums.
#include <QList>
#include <QString>
#include <QStringList>

// ---- Between users of the database ----

struct PlanCopyResult {
    QStringList copied;    // names of the new plans of the target user
    QStringList skipped;   // names the target user had already
    QString error;         // German message when a copy failed (the copies before stay)
};
// Copies the source user's plans to the target user. A plan whose name the target user has
// already is skipped.
PlanCopyResult copyPlansToUser(const QString& sourceUid, const QList<QString>& planIds, const QString& targetUid);
