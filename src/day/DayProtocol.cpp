/*
 * Manages a user's stored days. It parses typed amounts, finds or creates the DAY_ALL head row for
 * a display date, and saves its body values and energy limits. It adds, changes and removes DAY_LM
 * entries, deletes and clones whole days, and lists the years and days for the day tree. Dates
 * arrive in display form and are converted to ISO for the queries. A day is found again from uid
 * and date on each call rather than kept. Each entry stores its own energy, per100 × grams / 100.
 * In this file the day's nutrient sums are recomputed only after a clone; removing the last entry
 * clears them.
 */
#include "day/DayProtocol.h"

#include "core/Lookups.h"
#include "core/TextRoutines.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/Values.h"
#include "food/Nutrients.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <cmath>

namespace {

// Ids travel as text; toLongLong yields 0 for empty or non-numeric text.
qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

// NULL columns read as 0, which the fallbacks in dayLimitFor and shownBodyValues treat as "not
// stored, take the profile value".
double realOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Names are stored scrambled. The English name is used only when German is not wanted and the
// English name is not empty; otherwise the German name is shown.
QString foodName(const QString& german, const QString& english, bool germanNames)
{
    const QString g = unscramble(german);
    if (germanNames) return g;
    const QString e = unscramble(english);
    return e.isEmpty() ? g : e;
}

}  // namespace

// ---- Typed input ----

AmountInput parseAmount(const QString& text)
{
    AmountInput in;
    const QString t = normalizeNumberText(text);
    // Blank input is checked before the numeric test, so an empty field asks for an amount instead
    // of calling the text invalid.
    if (t.isEmpty()) {
        in.error = QStringLiteral("Bitte geben Sie eine Menge in Gramm ein.");
        return in;
    }
    if (!isNumeric(t)) {
        in.error = QStringLiteral("\"%1\" ist keine gültige Menge. Bitte geben Sie die Menge in Gramm als Zahl "
                                  "ein, zum Beispiel 150 oder 1,5.")
                       .arg(text.trimmed());
        return in;
    }
    bool converted = false;
    // The normalised text is read with the C locale, so a dot is the decimal separator. A result
    // that overflowed to infinity is refused.
    const double v = QLocale::c().toDouble(t, &converted);
    if (!converted || !std::isfinite(v)) {
        in.error = QStringLiteral("\"%1\" ist keine gültige Menge.").arg(text.trimmed());
        return in;
    }
    // Zero passes here; the caller decides what zero means, and checkEntryInput treats it as
    // nothing to do.
    if (v < 0) {
        in.error = QStringLiteral("Die Menge darf nicht negativ sein.");
        return in;
    }
    in.ok = true;
    // A typed "-0" passes the sign check because -0.0 < 0 is false. Since -0.0 == 0.0 is true, it
    // is stored as plain 0.0 instead of negative zero.
    in.value = v == 0.0 ? 0.0 : v;
    return in;
}

// ---- Days ----

QString findDayId(const QString& uid, const QString& date) { return dayIdOf(date, uid); }

// Returns the dayid of the user's day at the date and creates the head row when absent. An empty
// result with error set means an invalid date or a failed insert.
QString ensureDay(const QString& uid, const QString& date, QString* error)
{
    const QString iso = displayToIsoDate(date);
    if (iso.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(date);
        return {};
    }
    QString id = findDayId(uid, date);
    if (!id.isEmpty()) return id;
    QString e;
    // Another workstation may create the same day at the same moment: its row is taken.
    if (!db_sendAtomic(mainDatabase(),
                       {{QStringLiteral("INSERT INTO DAY_ALL (datum, uid) VALUES (?, ?) ON CONFLICT (uid, datum) DO NOTHING"),
                         {iso, idOf(uid)}}},
                       &e)) {
        if (error) *error = e;
        return {};
    }
    // Looked up again instead of using an inserted key, because with DO NOTHING the row may be one
    // that another workstation inserted.
    return findDayId(uid, date);
}

// For an invalid date, or a user without a row at that date, exists stays false and every value
// stays 0.
DayHead loadDayHead(const QString& uid, const QString& date)
{
    DayHead h;
    const QString iso = displayToIsoDate(date);
    if (iso.isEmpty()) return h;
    QSqlQuery q = db_query(mainDatabase(),
                           QStringLiteral("SELECT dayid, kgewicht, fettanteil, wasseranteil, maxtageskcal, maxttageskcal, "
                                          "Kcal, sum_menge FROM DAY_ALL WHERE uid=? AND datum=?"),
                           {idOf(uid), iso});
    if (!q.next()) return h;
    h.exists = true;
    h.dayId = q.value(0).toString();
    h.weight = realOf(q.value(1));
    h.fat = realOf(q.value(2));
    h.water = realOf(q.value(3));
    h.maxKcal = realOf(q.value(4));
    h.maxKcalTraining = realOf(q.value(5));
    h.kcal = realOf(q.value(6));
    h.sumMenge = realOf(q.value(7));
    return h;
}

DayLimits dayLimits(const DayHead& head, const DayTargets& targets)
{
    DayLimits l;
    // A day counts as training when its normal limit is 0 and a training limit is stored;
    // saveDayHead writes the chosen limit into one column and 0 into the other. For example,
    // maxtageskcal 0 and maxttageskcal 2100 give a training day with limit 2100. A day with
    // neither limit stored is normal.
    l.training = head.maxKcal == 0 && head.maxKcalTraining > 0;
    l.limit = dayLimitFor(head, targets, l.training);
    return l;
}

double dayLimitFor(const DayHead& head, const DayTargets& targets, bool training)
{
    // A stored limit above 0 wins; otherwise the profile target applies. For example, a normal day
    // with maxtageskcal 0 and default targets gets 1600.
    if (training) return head.maxKcalTraining > 0 ? head.maxKcalTraining : targets.maxKcalTraining;
    return head.maxKcal > 0 ? head.maxKcal : targets.maxKcalNormal;
}

DayBodyValues shownBodyValues(const DayHead& head, const DayTargets& targets)
{
    DayBodyValues v;
    // Here 0 means "not stored", so the profile's weight and fat fill in, rounded to 2 decimals.
    // Water has no profile value and is shown as stored.
    v.weight = head.weight != 0 ? head.weight : round2(targets.weight);
    v.fat = head.fat != 0 ? head.fat : round2(targets.fatPercent);
    v.water = head.water;
    return v;
}

QString saveDayHead(const QString& uid, const QString& date, const DayHeadInput& input, double profileWeight,
                    QString* error)
{
    const QString iso = displayToIsoDate(date);
    if (iso.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(date);
        return {};
    }
    // A weight of 0 is replaced by the profile weight, so the row holds the profile's weight
    // instead of 0.
    const double weight = input.weight == 0 ? profileWeight : input.weight;
    // Only the column of the chosen day kind gets the limit and the other gets 0; dayLimits reads
    // this pattern back to tell a training day.
    const double normal = input.training ? 0.0 : input.limit;
    const double training = input.training ? input.limit : 0.0;
    const QString id = findDayId(uid, date);
    SqlStatement s;
    if (!id.isEmpty())
        s = {QStringLiteral("UPDATE DAY_ALL SET wasseranteil=?, kgewicht=?, fettanteil=?, maxtageskcal=?, "
                            "maxttageskcal=? WHERE dayid=?"),
             {input.water, weight, input.fat, normal, training, idOf(id)}};
    else  // the day may have been created meanwhile, here or at another workstation
        s = {QStringLiteral("INSERT INTO DAY_ALL (uid, datum, kgewicht, fettanteil, maxtageskcal, maxttageskcal, "
                            "wasseranteil) VALUES (?,?,?,?,?,?,?) ON CONFLICT (uid, datum) DO UPDATE SET "
                            "kgewicht=excluded.kgewicht, fettanteil=excluded.fettanteil, "
                            "maxtageskcal=excluded.maxtageskcal, maxttageskcal=excluded.maxttageskcal, "
                            "wasseranteil=excluded.wasseranteil"),
             {idOf(uid), iso, weight, input.fat, normal, training, input.water}};
    QString e;
    if (!db_sendAtomic(mainDatabase(), {s}, &e)) {
        if (error) *error = e;
        return {};
    }
    // For a new row the id is looked up again, because the upsert may have updated a row created
    // elsewhere in the meantime.
    return id.isEmpty() ? findDayId(uid, date) : id;
}

// ---- Entries ----

QList<DayEntry> loadDayEntries(const QString& uid, const QString& date, bool germanNames)
{
    QList<DayEntry> list;
    const QString id = findDayId(uid, date);
    if (id.isEmpty()) return list;
    // The LEFT JOIN keeps entries whose food is missing from ABBREV in the list. They are ordered
    // by time, then entryid, as in dayEntryNames.
    QSqlQuery q = db_query(mainDatabase(),
                           QStringLiteral("SELECT l.entryid, l.Uhrzeit, a.Bezeichnung, a.Bezeichnung_ENG, l.menge, "
                                          "l.KCal, l.NDB_NO FROM DAY_LM l LEFT JOIN ABBREV a ON a.NDB_NO = l.NDB_NO "
                                          "WHERE l.dayid=? ORDER BY l.Uhrzeit, l.entryid"),
                           {idOf(id)});
    double total = 0;
    while (q.next()) {
        DayEntry e;
        e.entryId = q.value(0).toLongLong();
        e.time = q.value(1).toString().trimmed();
        e.name = foodName(q.value(2).toString(), q.value(3).toString(), germanNames);
        e.amount = realOf(q.value(4));
        e.kcal = realOf(q.value(5));
        e.ndbNo = q.value(6).toString().trimmed();
        total += e.kcal;
        list.append(e);
    }
    // Each entry's share of the day's energy in %, taken from the summed entry energies rather
    // than DAY_ALL.Kcal. For example, entries of 300 and 100 kcal get 75 and 25. A total of 0
    // gives every share 0 instead of dividing by zero.
    for (DayEntry& e : list) e.kcalShare = total != 0 ? round2(e.kcal * (100.0 / total)) : 0.0;
    return list;
}

namespace {

// The food's energy per 100 g; false when the food is unknown.
bool foodEnergy(const QString& ndbNo, double* kcal)
{
    // A NULL energy reads as 0, so a known food without an energy value still counts as found.
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT energ_kcal FROM ABBREV WHERE NDB_NO=?"), {ndbNo});
    if (!q.next()) return false;
    *kcal = realOf(q.value(0));
    return true;
}

}  // namespace

// Amount and time of an entry as typed; false (with r filled in) when there is nothing to write.
static bool checkEntryInput(const QString& amountText, const QString& timeText, EntryResult& r, AmountInput& amount,
                            QString& time)
{
    // The checks run in this order: amount errors, then a zero amount (nothing written, no error),
    // then the time. A zero amount with a bad time therefore reports nothingToDo, not a time
    // error.
    amount = parseAmount(amountText);
    if (!amount.ok) {
        r.error = amount.error;
        return false;
    }
    if (amount.value == 0) {
        r.nothingToDo = true;
        return false;
    }
    time = normalizeTimeText(timeText);
    if (time.isEmpty()) {
        r.error = invalidTimeMessage();
        return false;
    }
    return true;
}

EntryResult addDayEntry(const QString& uid, const QString& date, const QString& ndbNo, const QString& amountText,
                        const QString& timeText)
{
    EntryResult r;
    AmountInput amount;
    QString time;
    if (!checkEntryInput(amountText, timeText, r, amount, time)) return r;
    double per100 = 0;
    // The food is checked before ensureDay, so an unknown food does not leave a newly created
    // empty day behind.
    if (!foodEnergy(ndbNo.trimmed(), &per100)) {
        r.error = QStringLiteral("Das Lebensmittel \"%1\" wurde nicht gefunden.").arg(ndbNo.trimmed());
        return r;
    }
    const QString iso = displayToIsoDate(date);
    // ensureDay rejects an invalid date and fills r.error, so iso is only used once the day
    // exists.
    r.dayId = ensureDay(uid, date, &r.error);
    if (r.dayId.isEmpty()) return r;
    r.amount = amount.value;
    // The entry's energy is stored with it. For example, 52 kcal per 100 g and 150 g give 78,
    // rounded with roundedSum.
    r.kcal = roundedSum(per100 * amount.value / 100.0);
    try {
        r.entryId = db_insertReturningKey(mainDatabase(),
                                          QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit, "
                                                         "KCal) VALUES (?,?,?,?,?,?,?)"),
                                          {idOf(r.dayId), idOf(uid), ndbNo.trimmed(), r.amount, iso, time, r.kcal},
                                          QStringLiteral("entryid"));
    } catch (const DbError& e) {
        // The insert's DbError becomes the result's error. A day created by ensureDay just before
        // stays in place.
        r.error = e.text();
        return r;
    }
    r.ok = true;
    return r;
}

EntryResult changeDayEntry(qint64 entryId, const QString& amountText, const QString& timeText)
{
    EntryResult r;
    r.entryId = entryId;
    AmountInput amount;
    QString time;
    if (!checkEntryInput(amountText, timeText, r, amount, time)) return r;
    // The day and food are read from the entry itself; only amount, time and energy are changed.
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT dayid, NDB_NO FROM DAY_LM WHERE entryid=?"), {entryId});
    if (!q.next()) {
        r.error = QStringLiteral("Der Eintrag ist nicht mehr vorhanden.");
        return r;
    }
    r.dayId = q.value(0).toString();
    const QString ndbNo = q.value(1).toString();
    // finish ends the read, so this query is no longer active when the update runs on the same
    // database.
    q.finish();
    double per100 = 0;
    // The result is not checked: if the food is gone from ABBREV, per100 stays 0 and the entry's
    // energy becomes 0.
    foodEnergy(ndbNo, &per100);
    r.amount = amount.value;
    r.kcal = roundedSum(per100 * amount.value / 100.0);
    QString e;
    if (!db_sendAtomic(mainDatabase(),
                       {{QStringLiteral("UPDATE DAY_LM SET menge=?, Uhrzeit=?, KCal=? WHERE entryid=?"),
                         {r.amount, time, r.kcal, entryId}}},
                       &e)) {
        r.error = e;
        return r;
    }
    r.ok = true;
    return r;
}

bool holdsOwnBodyValues(const DayHead& head, const DayTargets& profile)
{
    auto own = [](double stored, double fromProfile) {
        // Weight and fat count as the day's own only when they differ from the profile value both
        // raw and rounded to 2 decimals, because saveDayHead may store either form. For example, a
        // stored 72.46 against a profile 72.456 is not its own.
        return stored != 0 && stored != fromProfile && stored != round2(fromProfile);
    };
    return head.water != 0 || own(head.weight, profile.weight) || own(head.fat, profile.fatPercent);
}

RemoveResult removeDayEntries(const QString& uid, const QString& date, const QList<qint64>& entryIds,
                              const DayTargets& profile)
{
    RemoveResult r;
    const QString id = findDayId(uid, date);
    // With no day or no ids there is nothing to delete, and the call still succeeds with removed
    // 0.
    if (id.isEmpty() || entryIds.isEmpty()) {
        r.ok = true;
        return r;
    }
    const qint64 day = idOf(id);
    // Counting before and after gives the number really removed, so ids that are gone or belong to
    // another day are not counted.
    const int before = db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM DAY_LM WHERE dayid=?"), {day}).toInt();
    QList<SqlStatement> list;
    for (qint64 e : entryIds)
        list.append({QStringLiteral("DELETE FROM DAY_LM WHERE dayid=? AND entryid=?"), {day, e}});
    const QString noEntries = QStringLiteral(" NOT EXISTS (SELECT 1 FROM DAY_LM WHERE dayid=?)");
    // The NOT EXISTS guards run after the entry deletes listed before them. They act only when the
    // day has no entries left: its sums go, and the head row goes unless it holds its own body
    // values.
    list.append({QStringLiteral("DELETE FROM DAY_SUM WHERE dayid=? AND") + noEntries, {day, day}});
    if (!holdsOwnBodyValues(loadDayHead(uid, date), profile))
        list.append({QStringLiteral("DELETE FROM DAY_ALL WHERE dayid=? AND") + noEntries, {day, day}});
    // A head row that was kept for its body values gets energy and grams 0. While entries remain,
    // all three guarded statements change nothing.
    list.append({QStringLiteral("UPDATE DAY_ALL SET Kcal=0, sum_menge=0 WHERE dayid=? AND") + noEntries, {day, day}});
    if (!db_sendAtomic(mainDatabase(), list, &r.error)) return r;
    const int after = db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM DAY_LM WHERE dayid=?"), {day}).toInt();
    r.ok = true;
    r.removed = before - after;
    r.dayEmpty = after == 0;
    // dayRemoved tells whether the head row is gone after the statements ran.
    r.dayRemoved =
        db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM DAY_ALL WHERE dayid=?"), {day}).toInt() == 0;
    return r;
}

bool deleteDay(const QString& uid, const QString& date, QString* error)
{
    const QString iso = displayToIsoDate(date);
    if (iso.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(date);
        return false;
    }
    const qint64 user = idOf(uid);
    QList<SqlStatement> list;
    const QString id = findDayId(uid, date);
    if (!id.isEmpty()) {
        const qint64 day = idOf(id);
        // Entries, sums and head row go together. Rows in VerbrauchPro and VerbrauchDif are
        // deleted by uid and ISO date, even when the user has no day at that date.
        list.append({QStringLiteral("DELETE FROM DAY_LM WHERE dayid=?"), {day}});
        list.append({QStringLiteral("DELETE FROM DAY_SUM WHERE dayid=?"), {day}});
        list.append({QStringLiteral("DELETE FROM DAY_ALL WHERE dayid=?"), {day}});
    }
    list.append({QStringLiteral("DELETE FROM VerbrauchPro WHERE uid=? AND datum=?"), {user, iso}});
    list.append({QStringLiteral("DELETE FROM VerbrauchDif WHERE uid=? AND Datum=?"), {user, iso}});
    return db_sendAtomic(mainDatabase(), list, error);
}

QString cloneExistsMessage(const QString& targetDate)
{
    return QStringLiteral("Der Tag \"%1\" existiert schon. Klonvorgang abgebrochen.").arg(targetDate);
}

QString clonedMessage(const QString& sourceDate, const QString& targetDate)
{
    return QStringLiteral("Der Tag \"%1\" wurde nach \"%2\" geklont.").arg(sourceDate, targetDate);
}

CloneResult cloneDay(const QString& uid, const QString& sourceDate, const QString& targetDate)
{
    CloneResult r;
    const QString targetIso = displayToIsoDate(targetDate);
    if (targetIso.isEmpty()) {
        r.error = QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(targetDate);
        return r;
    }
    // An existing target is reported before the source is looked up, so both missing gives
    // TargetExists.
    if (!findDayId(uid, targetDate).isEmpty()) {
        r.status = CloneStatus::TargetExists;
        return r;
    }
    const QString source = findDayId(uid, sourceDate);
    if (source.isEmpty()) {
        r.status = CloneStatus::NoSource;
        return r;
    }
    const qint64 user = idOf(uid);
    const qint64 src = idOf(source);
    // The head row is copied under the target date; wasseranteil is not among the copied columns.
    // The entries get the new dayid through a subquery on uid and target date and are inserted in
    // the source's entryid order.
    const QList<SqlStatement> list{
        {QStringLiteral("INSERT INTO DAY_ALL (uid, datum, sum_menge, maxttageskcal, maxtageskcal, kgewicht, "
                        "fettanteil, Kcal) SELECT uid, ?, sum_menge, maxttageskcal, maxtageskcal, kgewicht, "
                        "fettanteil, Kcal FROM DAY_ALL WHERE dayid=?"),
         {targetIso, src}},
        {QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit, KCal, datenkey) "
                        "SELECT (SELECT dayid FROM DAY_ALL WHERE uid=? AND datum=?), ?, NDB_NO, menge, ?, Uhrzeit, "
                        "KCal, datenkey FROM DAY_LM WHERE dayid=? ORDER BY entryid"),
         {user, targetIso, user, targetIso, src}},
    };
    DbFailure failure = DbFailure::None;
    if (!db_sendAtomic(mainDatabase(), list, &r.error, &failure)) {
        // Created at another workstation since the check above.
        if (failure == DbFailure::Duplicate) {
            r.error.clear();
            r.status = CloneStatus::TargetExists;
        }
        // Other failures return with status unchanged and r.error holding the database message.
        return r;
    }
    r.dayId = findDayId(uid, targetDate);
    r.entries = db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM DAY_LM WHERE dayid=?"), {idOf(r.dayId)})
                    .toInt();
    // The new day's sums are computed from its copied entries with the active nutrients. If that
    // fails, status is not Cloned, although the head row and entries are already written.
    const CalcOutcome calc = calculateDay(mainDatabase(), r.dayId, nutrients().ActiveNutrients.numbers);
    if (!calc.ok) {
        r.error = calc.error;
        return r;
    }
    r.status = CloneStatus::Cloned;
    return r;
}

// ---- Day tree ----

QStringList dayYears()
{
    // One index seek per user and year instead of a pass over every stored day, so that
    // the start of the program does not grow with the history. ISO dates sort as text.
    QSet<QString> found;
    // The users are read in full and their query finished before the per-user queries run.
    QList<qint64> users;
    QSqlQuery u = db_query(mainDatabase(), QStringLiteral("SELECT pindex FROM US_ALL"));
    while (u.next()) users << u.value(0).toLongLong();
    u.finish();
    for (const qint64 uid : users) {
        // "0" sorts as text before any ISO date, so the first seek finds the user's earliest day.
        QString from = QStringLiteral("0");  // before every date
        for (;;) {
            QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT MIN(datum) FROM DAY_ALL WHERE uid=? AND datum>=?"),
                                   {uid, from});
            const QString first = q.next() ? q.value(0).toString() : QString();
            bool ok = false;
            const int year = first.left(4).toInt(&ok);
            // The loop ends when no later day exists (MIN returns NULL, read as an empty string)
            // or the date does not start with a year.
            if (!ok || first.size() < 4) break;
            found.insert(first.left(4));
            // The next seek starts at January 1 of the following year, so each year costs one
            // seek. For example, a first date of 2019-05-03 continues from "2020-01-01".
            from = QStringLiteral("%1-01-01").arg(year + 1, 4, 10, QLatin1Char('0'));
        }
    }
    // The set merges years shared by several users; the result is sorted ascending.
    QStringList years(found.cbegin(), found.cend());
    years.sort();
    return years;
}

QList<DayTreeDay> dayTree(const QString& uid, const QString& year)
{
    QList<DayTreeDay> days;
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (!ok) return days;
    // The year is padded to four digits so the text range matches ISO dates, e.g. 987 gives
    // "0987-01-01" and "0987-12-31".
    const QString from = QStringLiteral("%1-01-01").arg(y, 4, 10, QLatin1Char('0'));
    const QString to = QStringLiteral("%1-12-31").arg(y, 4, 10, QLatin1Char('0'));
    // Newest day first; days with the same date are ordered by dayid.
    QSqlQuery q = db_query(mainDatabase(),
                           QStringLiteral("SELECT dayid, datum FROM DAY_ALL WHERE uid=? AND datum BETWEEN ? AND ? "
                                          "ORDER BY datum DESC, dayid"),
                           {idOf(uid), from, to});
    while (q.next()) days.append({isoToDisplayDate(q.value(1).toString()), q.value(0).toString()});
    return days;
}

QStringList dayEntryNames(const QString& dayId)
{
    QStringList names;
    // The order matches loadDayEntries, so the names line up with its entries; only the German
    // name is read.
    QSqlQuery q = db_query(mainDatabase(),
                           QStringLiteral("SELECT a.Bezeichnung FROM DAY_LM l LEFT JOIN ABBREV a ON a.NDB_NO = l.NDB_NO "
                                          "WHERE l.dayid=? ORDER BY l.Uhrzeit, l.entryid"),
                           {idOf(dayId)});
    while (q.next()) names << unscramble(q.value(0).toString());
    return names;
}
