/*
 * Moves meal plans between the local database and the exchange server. uploadPlans reads each plan
 * of a user from EP_ALL and its entries from EP_LM joined with the food catalogue ABBREV. It
 * refuses plans holding foods with a nonzero owner, and asks the server by fingerprint before
 * sending a plan's name and then its foods one request at a time. downloadPlan checks every
 * downloaded record against the catalogue first, then writes category, plan head and entries as
 * one batch; both report through result structs.
 */
#include "online/PlanPublishing.h"

#include "core/TextRoutines.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "plans/Plans.h"

#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>

namespace {

QSqlDatabase db() { return mainDatabase(); }

// Surrounding blanks are dropped; text that is not a number yields 0, which downloadPlan treats as
// no user selected.
qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

bool userHasPlanNamed(qint64 uid, const QString& name)
{
    return db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM EP_ALL WHERE uid=? AND Planname=?"), {uid, name}).toInt() > 0;
}

// Lets the interface breathe between the requests of an upload, as the server expects.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Up to 15 significant digits without trailing zeros, so 12.5 becomes "12.5" and 100.0 becomes
// "100".
QString amountText(double grams) { return QString::number(grams, 'g', 15); }

// A failed request of the upload, with the plan it was for.
QString uploadFailure(const QString& plan, const QString& error)
{
    // An empty plan name leaves the server's error text unwrapped.
    if (plan.isEmpty()) return error;
    return QStringLiteral("Der Plan \"%1\" konnte nicht ins Internet gestellt werden: %2\nDer Upload wurde abgebrochen.")
        .arg(plan, error);
}

}  // namespace

// ---- The exchange ----

QString exchangeAuthor(const QString& firstName, const QString& lastName)
{
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    // Examples: ("Anna", "Berg") gives "Anna B.", ("", "Berg") gives "B.", ("Anna", "") gives
    // "Anna", and two empty names give an empty author.
    if (last.isEmpty()) return first;
    const QString initial = last.left(1) + QLatin1Char('.');
    return first.isEmpty() ? initial : first + QLatin1Char(' ') + initial;
}

PlanUploadResult uploadPlans(ExchangeClient& client, const QString& uid, const QString& author, IProgress& progress)
{
    PlanUploadResult r;
    const qint64 user = idOf(uid);
    const QStringList plans =
        db_getlist(db(), QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE uid=? ORDER BY eplanindex"),
                   QStringLiteral("eplanindex"), {user});
    // The user's earlier uploads are deleted on the server first, so this upload replaces them; if
    // that fails nothing is sent and progress is never started.
    client.newUserAction();
    const ExchangeResult<bool> dropped = client.deleteOwn();
    if (!dropped.ok) {
        r.error = dropped.error;
        return r;
    }
    progress.start(QStringLiteral("Upload"), int(plans.size()));
    for (int index = 0; index < plans.size(); ++index) {
        const qint64 planId = plans.at(index).toLongLong();
        const QString name =
            db_getcount(db(), QStringLiteral("SELECT Planname FROM EP_ALL WHERE eplanindex=?"), {planId}).trimmed();
        QList<ExchangeFood> foods;
        bool ownFood = false;
        QSqlQuery q = db_query(db(),
                               QStringLiteral("SELECT a.Bezeichnung, e.menge, a.NDB_NO, e.zeit, a.uid "
                                              "FROM EP_LM e JOIN ABBREV a ON a.NDB_NO = e.NDB_NO "
                                              "WHERE e.eplanindex=? ORDER BY e.\"index\""),
                               {planId});
        while (q.next()) {
            // Each entry is built from time, food number, amount text and the unscrambled food
            // name, in that order; a nonzero owner uid in ABBREV marks a food the user entered.
            foods.append({q.value(3).toString().trimmed(), q.value(2).toString().trimmed(),
                          amountText(q.value(1).toDouble()), unscramble(q.value(0).toString()).trimmed()});
            if (q.value(4).toLongLong() != 0) ownFood = true;
        }
        q.finish();
        // A refused plan is listed and reported but neither ends the loop nor makes the upload
        // fail.
        if (ownFood) {
            r.refused << name;
            messages().error(QStringLiteral("Plan \"%1\" kann nicht ins Internet gestellt werden, da er selbst "
                                            "eingegebene Lebensmittel enthält")
                                 .arg(name));
            continue;
        }
        // A plan without entries has nothing to offer.
        if (foods.isEmpty()) continue;
        // When the server already knows this fingerprint, the plan only counts as known and
        // nothing of it is sent.
        const QString ident = planFingerprint(foods);
        const ExchangeResult<bool> known = client.getIdent(ident);
        // On a failed request the counts reached so far stay in the result, ok stays false, and
        // progress is closed before returning.
        if (!known.ok) {
            r.error = uploadFailure(name, known.error);
            progress.finish();
            return r;
        }
        if (known.value) {
            ++r.known;
            continue;
        }
        const ExchangeResult<QString> pid = client.insertPlanName(ident, name, author);
        if (!pid.ok) {
            r.error = uploadFailure(name, pid.error);
            progress.finish();
            return r;
        }
        progress.setPosition(index + 1);
        for (const ExchangeFood& food : foods) {
            const ExchangeResult<bool> sent = client.insertFoods(food, pid.value, ident);
            if (!sent.ok) {
                r.error = uploadFailure(name, sent.error);
                progress.finish();
                return r;
            }
            pause(100);
        }
        ++r.sent;
    }
    progress.finish();
    r.ok = true;
    return r;
}

PlanDownloadResult downloadPlan(ExchangeClient& client, const QString& uid, const OfferedPlan& plan)
{
    PlanDownloadResult r;
    const qint64 user = idOf(uid);
    // Covers both a missing and a non-numeric uid, which idOf turns into 0.
    if (user <= 0) {
        r.error = QStringLiteral("Bitte wählen Sie erst einen Benutzer aus.");
        return r;
    }
    QString offered = cleanPlanName(plan.name);
    // A name that cleans to empty falls back to "Plan " plus the pid, e.g. "Plan 42".
    if (offered.isEmpty()) offered = QStringLiteral("Plan ") + plan.pid.trimmed();

    const ExchangeResult<PlanContentAnswer> content = client.download(plan.pid);
    if (!content.ok) {
        r.error = QStringLiteral("Der Plan \"%1\" konnte nicht geladen werden: %2").arg(offered, content.error);
        return r;
    }
    // One malformed record rejects the whole plan rather than storing the well-formed rest.
    if (content.value.malformed > 0) {
        r.error = QStringLiteral("Der Plan \"%1\" enthält ungültige Einträge und wurde nicht übernommen.").arg(offered);
        return r;
    }
    if (content.value.records.isEmpty()) {
        r.error = QStringLiteral("Der Plan \"%1\" ist auf dem Tauschserver leer oder nicht mehr vorhanden.").arg(offered);
        return r;
    }
    // Every record is checked before anything is stored.
    for (const PlanContentRecord& rec : content.value.records) {
        // A food is accepted when it belongs to the shared catalogue (uid 0) or to this user.
        const int found =
            db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE NDB_NO=? AND (uid=0 OR uid=?)"),
                        {rec.ndbNo, user})
                .toInt();
        if (found == 0) {
            r.error = QStringLiteral("Der Plan \"%1\" enthält ein Lebensmittel (Nr. %2), das nicht in Ihrer Datenbank ist. "
                                     "Der Plan wurde nicht übernommen.")
                          .arg(offered, rec.ndbNo);
            return r;
        }
    }

    r.name = offered;
    // Counts up to a free name: if "Frühstück" exists the next tries are "Frühstück1",
    // "Frühstück2", and so on.
    for (int i = 1; userHasPlanNamed(user, r.name); ++i) r.name = offered + QString::number(i);
    const QString rubrik = QString::fromLatin1(kInternetImport);
    QList<SqlStatement> list;
    if (db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM ERubriken WHERE Rubrik=?"), {rubrik}).toInt() == 0)
        list.append({QStringLiteral("INSERT INTO ERubriken (Rubrik) VALUES (?)"), {rubrik}});
    list.append({QStringLiteral("INSERT INTO EP_ALL (uid, Planname, Beschreibung, Rubrik, bild, sum_menge) VALUES (?,?,?,?,?,?)"),
                 {user, r.name, QString(), rubrik, QString(), 0.0}});
    for (const PlanContentRecord& rec : content.value.records) {
        QString time = normalizeTimeText(rec.zeit);
        if (time.isEmpty()) time = QStringLiteral("00:00:00");
        // The new head's eplanindex is unknown before the batch runs, so each entry looks it up by
        // user, name and category; the unique name chosen above makes that maximum the new head.
        list.append({QStringLiteral("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge, zeit) VALUES ("
                                    "(SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=? AND Rubrik=?),?,?,?,?)"),
                     {user, r.name, rubrik, user, rec.ndbNo, rec.menge, time}});
    }
    QString error;
    // On failure no statement of the batch is kept, and the name is cleared so callers see no
    // plan.
    if (!db_sendAtomic(db(), list, &error)) {
        r.error = QStringLiteral("Der Plan \"%1\" konnte nicht gespeichert werden: %2").arg(offered, error);
        r.name.clear();
        return r;
    }
    // Read with the same lookup the entries used, once the batch is stored.
    r.planId = db_getcount(db(), QStringLiteral("SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=? AND Rubrik=?"),
                           {user, r.name, rubrik});
    r.ok = true;
    return r;
}
