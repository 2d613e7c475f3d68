#include "plans/PlanSharing.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "plans/Plans.h"



namespace {

QSqlDatabase db() { return mainDatabase(); }

qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

bool userHasPlanNamed(qint64 uid, const QString& name)
{
    return db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM EP_ALL WHERE uid=? AND Planname=?"), {uid, name}).toInt() > 0;
}

}  // namespace

// ---- Between users of the database ----

PlanCopyResult copyPlansToUser(const QString& sourceUid, const QList<QString>& planIds, const QString& targetUid)
{
    PlanCopyResult r;
    const qint64 target = idOf(targetUid);
    if (target <= 0) {
        r.error = QStringLiteral("Bitte wählen Sie erst einen Benutzer aus.");
        return r;
    }
    const QString newPlan = QStringLiteral("(SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=?)");
    for (const QString& id : planIds) {
        const PlanHead plan = loadPlan(id);
        if (plan.planId.isEmpty() || idOf(plan.uid) != idOf(sourceUid)) continue;
        if (userHasPlanNamed(target, plan.name)) {
            r.skipped << plan.name;
            continue;
        }
        const qint64 source = idOf(plan.planId);
        const QList<SqlStatement> list{
            {QStringLiteral("INSERT INTO EP_ALL (uid, Planname, Beschreibung, Rubrik, bild, sum_menge) VALUES (?,?,?,?,?,?)"),
             {target, plan.name, plan.description, plan.rubrik, plan.bild, plan.sumMenge}},
            {QStringLiteral("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge, zeit) "
                            "SELECT %1, ?, l.NDB_NO, l.menge, l.zeit FROM EP_LM l WHERE l.eplanindex=? ORDER BY l.\"index\"")
                 .arg(newPlan),
             {target, plan.name, target, source}},
            {QStringLiteral("INSERT INTO EP_SUM (eplanindex, uid, Nutr_No, Sum_Val) "
                            "SELECT %1, ?, s.Nutr_No, s.Sum_Val FROM EP_SUM s WHERE s.eplanindex=?")
                 .arg(newPlan),
             {target, plan.name, target, source}},
        };
        QString error;
        if (!db_sendAtomic(db(), list, &error)) {
            r.error = QStringLiteral("Der Plan \"%1\" konnte nicht übernommen werden: %2").arg(plan.name, error);
            return r;
        }
        r.copied << plan.name;
    }
    return r;
}
