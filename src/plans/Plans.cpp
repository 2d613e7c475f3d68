#include "plans/Plans.h"

#include "core/TextRoutines.h"
#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "plans/PlanCalculation.h"
#include "plans/PlanPhotos.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>

namespace {

QSqlDatabase db() { return mainDatabase(); }

qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

bool isKey(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok && v > 0;
}

double realOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

const QString kChoosePlan = QStringLiteral("Bitte wählen Sie erst einen Plan aus!");
const QString kChooseUser = QStringLiteral("Bitte wählen Sie erst einen Benutzer aus.");
const QString kFillAll = QStringLiteral("Bitte füllen Sie alle Felder aus!");
const QString kNameMissing = QStringLiteral("Bitte geben Sie Ihrem Plan einen \"Namen\" !");
const QString kPlanExists = QStringLiteral("Dieser Plan ist schon vorhanden. Klicken Sie auf ändern oder wählen Sie "
                                           "einen anderen Namen.");
const QString kNameTaken = QStringLiteral("In dieser Rubrik gibt es schon einen anderen Plan mit diesem Namen. Bitte "
                                          "wählen Sie einen anderen Namen.");

const QString kHeadColumns = QStringLiteral("eplanindex, uid, Planname, Beschreibung, Rubrik, bild, sum_menge");

PlanHead headOf(const QSqlQuery& q)
{
    PlanHead h;
    h.planId = q.value(0).toString();
    h.uid = q.value(1).toString();
    h.name = q.value(2).toString().trimmed();
    h.description = q.value(3).toString();
    h.rubrik = q.value(4).toString().trimmed();
    h.bild = q.value(5).toString().trimmed();
    h.sumMenge = realOf(q.value(6));
    return h;
}

QList<PlanHead> readHeads(const QString& sql, const SqlParams& params)
{
    QList<PlanHead> heads;
    QSqlQuery q = db_query(db(), sql, params);
    while (q.next()) heads.append(headOf(q));
    // By name as a reader expects it: case and umlauts ignored, then by number.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(heads.begin(), heads.end(), [&](const PlanHead& a, const PlanHead& b) {
        const int c = collator.compare(a.name, b.name);
        return c != 0 ? c < 0 : idOf(a.planId) < idOf(b.planId);
    });
    return heads;
}

QString foodName(const QVariant& german, const QVariant& english, const QString& ndbNo, bool germanNames)
{
    const QString g = unscramble(german.toString()).trimmed();
    const QString e = unscramble(english.toString()).trimmed();
    const QString name = germanNames || e.isEmpty() ? g : e;
    return name.isEmpty() ? ndbNo : name;
}

// An amount typed for an entry: a number above 0.
bool readAmount(const QString& text, double* value, QString* error)
{
    const AmountInput in = parseAmount(text);
    if (!in.ok) {
        *error = in.error;
        return false;
    }
    if (!(in.value > 0)) {
        *error = QStringLiteral("Die Menge muss größer als 0 sein.");
        return false;
    }
    *value = in.value;
    return true;
}

// The photo the plan gets for the given path: stored name, or the notice why there is none.
QString photoFor(const QString& path, QString* notice)
{
    if (path.trimmed().isEmpty()) return {};
    QString error;
    const QString name = storePlanPhoto(path, &error);
    if (name.isEmpty() && notice)
        *notice = error + QStringLiteral("\nDer Plan wurde ohne neues Foto gespeichert.");
    return name;
}

}  // namespace

// ---- Reading ----

QStringList planCategories()
{
    QStringList out;
    QSqlQuery q = db_query(db(), QStringLiteral("SELECT Rubrik FROM ERubriken"));
    while (q.next()) {
        const QString r = q.value(0).toString().trimmed();
        if (!r.isEmpty() && !out.contains(r)) out << r;
    }
    return out;
}

QList<PlanHead> listPlans(const QString& uid, const QString& rubrik)
{
    return readHeads(QStringLiteral("SELECT %1 FROM EP_ALL WHERE uid=? AND Rubrik=?").arg(kHeadColumns),
                     {idOf(uid), rubrik});
}

QList<PlanHead> listPlans(const QString& uid)
{
    return readHeads(QStringLiteral("SELECT %1 FROM EP_ALL WHERE uid=?").arg(kHeadColumns), {idOf(uid)});
}

PlanHead loadPlan(const QString& planId)
{
    if (!isKey(planId)) return {};
    QSqlQuery q = db_query(db(), QStringLiteral("SELECT %1 FROM EP_ALL WHERE eplanindex=?").arg(kHeadColumns),
                           {idOf(planId)});
    return q.next() ? headOf(q) : PlanHead{};
}

QList<PlanEntry> planEntries(const QString& planId, bool germanNames)
{
    QList<PlanEntry> list;
    if (!isKey(planId)) return list;
    QSqlQuery q = db_query(db(),
                           QStringLiteral("SELECT l.\"index\", l.NDB_NO, l.menge, l.zeit, a.Bezeichnung, a.Bezeichnung_ENG "
                                          "FROM EP_LM l LEFT JOIN ABBREV a ON a.NDB_NO = l.NDB_NO "
                                          "WHERE l.eplanindex=? ORDER BY l.zeit, l.\"index\""),
                           {idOf(planId)});
    while (q.next()) {
        PlanEntry e;
        e.entryId = q.value(0).toLongLong();
        e.ndbNo = q.value(1).toString().trimmed();
        e.amount = realOf(q.value(2));
        e.time = q.value(3).toString().trimmed();
        e.name = foodName(q.value(4), q.value(5), e.ndbNo, germanNames);
        list.append(e);
    }
    return list;
}

bool planNameTaken(const QString& uid, const QString& name, const QString& rubrik, const QString& exceptPlanId)
{
    const QString n = db_getcount(db(),
                                  QStringLiteral("SELECT COUNT(*) FROM EP_ALL WHERE uid=? AND Planname=? AND Rubrik=? "
                                                 "AND eplanindex<>?"),
                                  {idOf(uid), name, rubrik, isKey(exceptPlanId) ? idOf(exceptPlanId) : qint64(0)});
    return n.toInt() > 0;
}

// ---- Plans as a whole ----

QString cleanPlanName(const QString& name) { return cleanName(name).left(kPlanNameMaxLength).trimmed(); }

PlanSaveResult createPlan(const QString& uid, const PlanInput& input)
{
    PlanSaveResult r;
    if (!isKey(uid)) {
        r.error = kChooseUser;
        return r;
    }
    r.cleanedName = cleanPlanName(input.name);
    if (r.cleanedName.isEmpty()) {
        r.error = kFillAll;
        return r;
    }
    const QString rubrik = input.rubrik.trimmed();
    if (planNameTaken(uid, r.cleanedName, rubrik)) {
        r.error = kPlanExists;
        return r;
    }
    const QString bild = photoFor(input.photoPath, &r.photoNotice);
    QString error;
    DbFailure failure = DbFailure::None;
    if (!db_sendAtomic(db(),
                       {{QStringLiteral("INSERT INTO EP_ALL (uid, Planname, Beschreibung, Rubrik, bild, sum_menge) "
                                        "VALUES (?,?,?,?,?,?)"),
                         {idOf(uid), r.cleanedName, input.description, rubrik, bild, 0.0}}},
                       &error, &failure)) {
        if (!bild.isEmpty()) releasePlanPhoto(bild);
        // Saved at another workstation since the check above.
        r.error = failure == DbFailure::Duplicate ? kPlanExists : error;
        return r;
    }
    r.planId = db_getcount(db(),
                           QStringLiteral("SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=? AND Rubrik=?"),
                           {idOf(uid), r.cleanedName, rubrik});
    r.ok = true;
    return r;
}

PlanSaveResult updatePlan(const QString& uid, const QString& planId, const PlanInput& input)
{
    PlanSaveResult r;
    r.cleanedName = cleanPlanName(input.name);
    const PlanHead plan = loadPlan(planId);
    if (plan.planId.isEmpty() || idOf(plan.uid) != idOf(uid)) {
        r.error = kChoosePlan;
        return r;
    }
    if (r.cleanedName.isEmpty()) {
        r.error = kNameMissing;
        return r;
    }
    const QString rubrik = input.rubrik.trimmed();
    if (planNameTaken(uid, r.cleanedName, rubrik, planId)) {
        r.error = kNameTaken;
        return r;
    }
    // An empty photo field keeps the photo the plan has.
    QString bild = plan.bild;
    if (!input.photoPath.trimmed().isEmpty()) {
        const QString stored = photoFor(input.photoPath, &r.photoNotice);
        if (!stored.isEmpty()) bild = stored;
    }
    QString error;
    DbFailure failure = DbFailure::None;
    if (!db_sendAtomic(db(),
                       {{QStringLiteral("UPDATE EP_ALL SET Planname=?, Beschreibung=?, Rubrik=?, bild=? "
                                        "WHERE eplanindex=? AND uid=?"),
                         {r.cleanedName, input.description, rubrik, bild, idOf(planId), idOf(uid)}}},
                       &error, &failure)) {
        if (bild != plan.bild) releasePlanPhoto(bild);
        r.error = failure == DbFailure::Duplicate ? kNameTaken : error;
        return r;
    }
    if (bild != plan.bild) releasePlanPhoto(plan.bild);
    r.planId = plan.planId;
    r.ok = true;
    return r;
}

bool deletePlans(const QString& uid, const QList<QString>& planIds, QString* error)
{
    const qint64 user = idOf(uid);
    QList<SqlStatement> list;
    // Entries and sums only of plans that belong to the user, then the heads.
    const QString ownPlan = QStringLiteral(" WHERE eplanindex IN (SELECT eplanindex FROM EP_ALL WHERE eplanindex=? AND uid=?)");
    for (const QString& id : planIds) {
        if (!isKey(id)) continue;
        const qint64 plan = idOf(id);
        list.append({QStringLiteral("DELETE FROM EP_LM") + ownPlan, {plan, user}});
        list.append({QStringLiteral("DELETE FROM EP_SUM") + ownPlan, {plan, user}});
        list.append({QStringLiteral("DELETE FROM EP_ALL WHERE eplanindex=? AND uid=?"), {plan, user}});
    }
    if (list.isEmpty()) return true;
    return db_sendAtomic(db(), list, error);
}

QString freeCopyName(const QString& uid, const QString& name)
{
    QSet<QString> taken;
    QSqlQuery q = db_query(db(), QStringLiteral("SELECT Planname FROM EP_ALL WHERE uid=?"), {idOf(uid)});
    while (q.next()) taken.insert(q.value(0).toString().trimmed());
    const QString base = name.trimmed() + QStringLiteral(" KOPIE");
    if (!taken.contains(base)) return base;
    for (int i = 1;; ++i) {
        const QString candidate = base + QString::number(i);
        if (!taken.contains(candidate)) return candidate;
    }
}

PlanCloneResult clonePlan(const QString& planId)
{
    PlanCloneResult r;
    const PlanHead plan = loadPlan(planId);
    if (plan.planId.isEmpty()) {
        r.error = kChoosePlan;
        return r;
    }
    const qint64 source = idOf(plan.planId);
    const qint64 owner = idOf(plan.uid);
    // Entries and sums join the copy, found by its name: the free name is the owner's only
    // plan of that name. Bound values stand where their type is known (values, conditions).
    const QString copyJoin = QStringLiteral("JOIN EP_ALL c ON c.eplanindex = "
                                            "(SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=?)");
    // A copy name that another workstation takes at the same moment: the next free one.
    DbFailure failure = DbFailure::Duplicate;
    for (int attempt = 0; attempt < 5 && failure == DbFailure::Duplicate; ++attempt) {
        r.name = freeCopyName(plan.uid, plan.name);
        const QList<SqlStatement> list{
            // The source plan first: a calculation of it at another workstation waits, so that
            // the copy's entries and sums belong together.
            {QStringLiteral("UPDATE EP_ALL SET sum_menge=sum_menge WHERE eplanindex=?"), {source}},
            {QStringLiteral("INSERT INTO EP_ALL (uid, Planname, Beschreibung, Rubrik, bild, sum_menge) "
                            "SELECT uid, ?, Beschreibung, Rubrik, bild, sum_menge FROM EP_ALL WHERE eplanindex=?"),
             {r.name, source}},
            {QStringLiteral("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge, zeit) "
                            "SELECT c.eplanindex, c.uid, l.NDB_NO, l.menge, l.zeit FROM EP_LM l %1 "
                            "WHERE l.eplanindex=? ORDER BY l.\"index\"")
                 .arg(copyJoin),
             {owner, r.name, source}},
            {QStringLiteral("INSERT INTO EP_SUM (eplanindex, uid, Nutr_No, Sum_Val) "
                            "SELECT c.eplanindex, c.uid, s.Nutr_No, s.Sum_Val FROM EP_SUM s %1 WHERE s.eplanindex=?")
                 .arg(copyJoin),
             {owner, r.name, source}},
        };
        r.error.clear();
        failure = DbFailure::None;
        if (db_sendAtomic(db(), list, &r.error, &failure)) break;
        if (failure != DbFailure::Duplicate) return r;
    }
    if (failure == DbFailure::Duplicate) {
        r.error = duplicateRowMessage();
        return r;
    }
    r.planId = db_getcount(db(), QStringLiteral("SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=?"),
                           {owner, r.name});
    r.ok = !r.planId.isEmpty();
    // The copied sums are those of the source's last calculation; an entry that another
    // workstation added to the source but has not yet calculated would leave the copy's sums
    // short for good, so the copy is calculated from its own entries.
    if (r.ok && !nutrients().ActiveNutrients.numbers.isEmpty()) CalcEplan(r.planId);
    return r;
}

// ---- Entries ----

QString planTimeText(int hour, int minute)
{
    const QTime t(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
    return t.toString(QStringLiteral("HH:mm:00"));
}

PlanEntryResult addPlanEntries(const QString& planId, const QList<PlanEntryInput>& foods, const QString& timeText)
{
    PlanEntryResult r;
    const PlanHead plan = loadPlan(planId);
    if (plan.planId.isEmpty()) {
        r.error = QStringLiteral("Bitte erst einen Plan anlegen oder auswählen.");
        return r;
    }
    QList<SqlStatement> list;
    for (const PlanEntryInput& food : foods) {
        const QString ndbNo = food.ndbNo.trimmed();
        double grams = 0;
        if (!readAmount(food.amountText, &grams, &r.error)) return r;
        const QString time = normalizeTimeText(food.timeText.trimmed().isEmpty() ? timeText : food.timeText);
        if (time.isEmpty()) {
            r.error = invalidTimeMessage();
            return r;
        }
        if (db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE NDB_NO=?"), {ndbNo}).toInt() == 0) {
            r.error = QStringLiteral("Das Lebensmittel \"%1\" wurde nicht gefunden.").arg(ndbNo);
            return r;
        }
        list.append({QStringLiteral("INSERT INTO EP_LM (uid, eplanindex, menge, NDB_NO, zeit) VALUES (?,?,?,?,?)"),
                     {idOf(plan.uid), idOf(plan.planId), grams, ndbNo, time}});
    }
    if (list.isEmpty()) {
        r.ok = true;
        return r;
    }
    if (!db_sendAtomic(db(), list, &r.error)) return r;
    r.added = int(list.size());
    r.ok = true;
    return r;
}

bool removePlanEntries(const QString& planId, const QList<qint64>& entryIds, QString* error)
{
    QList<SqlStatement> list;
    for (qint64 id : entryIds)
        list.append({QStringLiteral("DELETE FROM EP_LM WHERE eplanindex=? AND \"index\"=?"), {idOf(planId), id}});
    if (list.isEmpty()) return true;
    return db_sendAtomic(db(), list, error);
}

QString planOfEntry(qint64 entryId)
{
    return db_getcount(db(), QStringLiteral("SELECT eplanindex FROM EP_LM WHERE \"index\"=?"), {entryId});
}

PlanEntryResult changePlanEntryAmount(qint64 entryId, const QString& amountText)
{
    PlanEntryResult r;
    double grams = 0;
    if (!readAmount(amountText, &grams, &r.error)) return r;
    if (planOfEntry(entryId).isEmpty()) {
        r.error = QStringLiteral("Der Eintrag ist nicht mehr vorhanden.");
        return r;
    }
    if (!db_sendAtomic(db(), {{QStringLiteral("UPDATE EP_LM SET menge=? WHERE \"index\"=?"), {grams, entryId}}},
                       &r.error))
        return r;
    r.ok = true;
    return r;
}

// ---- Into the day protocol ----

PlanToDayResult copyPlanIntoDay(const QString& planId, const QString& uid, const QString& date)
{
    PlanToDayResult r;
    if (!isKey(uid)) {
        r.error = kChooseUser;
        return r;
    }
    const QString iso = displayToIsoDate(date);
    if (iso.isEmpty()) {
        r.error = QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(date);
        return r;
    }
    if (loadPlan(planId).planId.isEmpty()) {
        r.error = kChoosePlan;
        return r;
    }
    const qint64 user = idOf(uid);
    QList<SqlStatement> list;
    r.dayCreated = findDayId(uid, date).isEmpty();
    // A day that another workstation creates at the same moment is taken as it is.
    if (r.dayCreated)
        list.append({QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (?, ?) ON CONFLICT (uid, datum) DO NOTHING"),
                     {user, iso}});
    // Each entry as the day page stores a typed one: its energy computed from the food's
    // energy per 100 g, the time in the stored form.
    QSqlQuery q = db_query(db(),
                           QStringLiteral("SELECT l.NDB_NO, l.menge, l.zeit, a.energ_kcal FROM EP_LM l "
                                          "LEFT JOIN ABBREV a ON a.NDB_NO = l.NDB_NO "
                                          "WHERE l.eplanindex=? ORDER BY l.zeit, l.\"index\""),
                           {idOf(planId)});
    while (q.next()) {
        const double grams = realOf(q.value(1));
        QString time = normalizeTimeText(q.value(2).toString());
        if (time.isEmpty()) time = QStringLiteral("00:00:00");
        const double kcal = roundedSum(realOf(q.value(3)) * grams / 100.0);
        list.append({QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit, KCal) "
                                    "VALUES ((SELECT dayid FROM DAY_ALL WHERE uid=? AND datum=?),?,?,?,?,?,?)"),
                     {user, iso, user, q.value(0).toString().trimmed(), grams, iso, time, kcal}});
        ++r.entries;
    }
    q.finish();
    if (r.entries == 0) {
        r.error = QStringLiteral("Der Plan enthält noch keine Lebensmittel.");
        r.dayCreated = false;
        return r;
    }
    if (!db_sendAtomic(db(), list, &r.error)) {
        r.dayCreated = false;
        r.entries = 0;
        return r;
    }
    r.dayId = findDayId(uid, date);
    const CalcOutcome calc = calculateDay(db(), r.dayId, nutrients().ActiveNutrients.numbers);
    if (!calc.ok) {
        r.error = QStringLiteral("Die Einträge wurden übernommen, der Tag konnte aber nicht berechnet werden:\n") +
                  calc.error;
        r.ok = true;
        return r;
    }
    r.calculated = true;
    r.ok = true;
    return r;
}
