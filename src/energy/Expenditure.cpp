/*
 * Keeps the activity types, the activities of a user's day and the day's energy balance, all
 * through the main database connection with bound values. Shown dates are converted to ISO text
 * first, and an unconvertible date is refused with notADateMessage before any query. dayBalance
 * reads the intake from DAY_ALL and the activity sum from VerbrauchPro. writeBalance stores the
 * result in VerbrauchDif for calculateBalance and for the follow-up that runs after a day
 * calculation. The list and chart routines then read those stored rows back per user.
 */
#include "energy/Expenditure.h"

#include "core/TextRoutines.h"
#include "day/Recalculation.h"
#include "db/Database.h"
#include "db/Values.h"
#include "users/KalveraUser.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// Text that is not an integer gives 0, which then matches no user's rows.
qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

// NULL columns count as 0, including a SUM over no rows.
double realOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The ISO form of a shown date; raises nothing, gives an empty text for a non-date.
QString isoOf(const QString& date) { return displayToIsoDate(date.trimmed()); }

QString notADateMessage(const QString& date)
{
    return QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(date.trimmed());
}

}  // namespace

// ---- Duration ----

QString hoursText(int minutes) { return numberText(minutes / 60.0).left(4); }

// Uses the exact minutes: 70 kg at 7 kcal per kg and hour for 100 minutes gives 70 × 7 × 100 / 60
// = 816.666…, stored as 816.67.
double activityKcal(double weightKg, double kcalPerKgHour, int minutes)
{
    return round2(weightKg * kcalPerKgHour * minutes / 60.0);
}

// ---- Activity types ----

QList<ActivityType> activityTypes()
{
    QList<ActivityType> out;
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT \"index\", Bezeichnung, kcal FROM Verbrauch ORDER BY Bezeichnung"));
    while (q.next()) out.append({q.value(0).toLongLong(), q.value(1).toString().trimmed(), realOf(q.value(2))});
    return out;
}

std::optional<ActivityType> activityTypeByName(const QString& name)
{
    // The name is trimmed before the lookup; a stored Bezeichnung is trimmed only when read back.
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT \"index\", Bezeichnung, kcal FROM Verbrauch WHERE Bezeichnung=?"),
                           {name.trimmed()});
    if (!q.next()) return std::nullopt;
    return ActivityType{q.value(0).toLongLong(), q.value(1).toString().trimmed(), realOf(q.value(2))};
}

QString addActivityType(const QString& name, const QString& kcalText)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return QStringLiteral("Bitte tragen Sie noch die Bewegungsart ein.");
    const QString t = normalizeNumberText(kcalText);
    bool ok = false;
    // ok stays false when the normalized text is not numeric, so "abc" and "" are refused. "3,5"
    // passes as 3.5; infinite and NaN values and values of 0 or less are refused next.
    const double kcal = isNumeric(t) ? QLocale::c().toDouble(t, &ok) : 0.0;
    if (!ok || !std::isfinite(kcal) || kcal <= 0)
        return QStringLiteral("Die KCal Anzahl ist ungültig. Bitte geben Sie die KCal pro KG und Stunde als Zahl über 0 "
                              "ein, zum Beispiel 7 oder 3,5.");
    // The name is checked for being taken before the insert, so a duplicate never reaches the
    // table through this routine.
    if (activityTypeByName(n))
        return QStringLiteral("Diese Bewegungsart wurde schon eingetragen. Bitte ändern Sie den Namen.");
    QString error;
    if (!db_sendAtomic(mainDatabase(), {{QStringLiteral("INSERT INTO Verbrauch (Bezeichnung, kcal) VALUES (?, ?)"), {n, kcal}}},
                       &error))
        return QStringLiteral("Die Bewegungsart konnte nicht gespeichert werden:\n") + error;
    return {};
}

TypeDeletion deleteActivityType(const QString& name, QString* error)
{
    const std::optional<ActivityType> type = activityTypeByName(name);
    if (!type) return TypeDeletion::NotFound;
    // The count covers the activities of every user, not only the current one.
    const int uses =
        db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM VerbrauchPro WHERE vindex=?"), {type->index}).toInt();
    if (uses > 0) return TypeDeletion::InUse;
    // The check is repeated in the statement, so that an activity added meanwhile keeps its type.
    if (!db_sendAtomic(mainDatabase(),
                       {{QStringLiteral("DELETE FROM Verbrauch WHERE \"index\"=? AND NOT EXISTS "
                                        "(SELECT 1 FROM VerbrauchPro WHERE vindex=?)"),
                         {type->index, type->index}}},
                       error))
        return TypeDeletion::Failed;
    // If the type is still there after the guarded DELETE, the NOT EXISTS condition held it back,
    // so the result is InUse rather than Deleted.
    return activityTypeByName(name) ? TypeDeletion::InUse : TypeDeletion::Deleted;
}

QString typeDeletionQuestion(const QString& name)
{
    return QStringLiteral("Bewegungsart ") + name + QStringLiteral(" wird gelöscht. Sind Sie sicher?");
}

QString typeInUseMessage()
{
    return QStringLiteral("Diese Bewegungsart darf nicht gelöscht werden, da Sie in den Protokollen verwendet wird.");
}

// ---- Activities of a day ----

QList<DayActivity> dayActivities(const QString& uid, const QString& date)
{
    QList<DayActivity> out;
    // An unconvertible date gives an empty list without querying.
    const QString iso = isoOf(date);
    if (iso.isEmpty()) return out;
    QSqlQuery q = db_query(mainDatabase(),
                           QStringLiteral("SELECT p.vindex, v.Bezeichnung, p.dauer, p.verbrauch FROM VerbrauchPro p "
                                          "JOIN Verbrauch v ON v.\"index\" = p.vindex WHERE p.uid=? AND p.datum=? "
                                          "ORDER BY v.Bezeichnung"),
                           {idOf(uid), iso});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString().trimmed(), dbValueText(q.value(2)), realOf(q.value(3))});
    return out;
}

bool addActivity(const QString& uid, const QString& date, const QString& typeName, int minutes, double weightKg,
                 QString* error)
{
    // Writes the reason only when the caller passed an error pointer; always yields false.
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString iso = isoOf(date);
    if (iso.isEmpty()) return fail(notADateMessage(date));
    // Written as a negation so that a NaN weight is refused as well.
    if (!(weightKg > 0)) return fail(noWeightMessage());
    if (minutes < kMinActivityMinutes || minutes > kMaxActivityMinutes)
        return fail(QStringLiteral("Die Dauer muss zwischen %1 und %2 Minuten liegen.")
                        .arg(kMinActivityMinutes)
                        .arg(kMaxActivityMinutes));
    const std::optional<ActivityType> type = activityTypeByName(typeName);
    if (!type) return fail(QStringLiteral("Die Bewegungsart \"%1\" gibt es nicht mehr.").arg(typeName.trimmed()));
    const qint64 user = idOf(uid);
    // The hours column gets the cut-off text value (1.66 for 100 minutes), while the energy below
    // uses the exact minutes.
    const double hours = hoursText(minutes).toDouble();
    const double kcal = activityKcal(weightKg, type->kcalPerKgHour, minutes);
    // Delete and insert run as one atomic batch: an earlier activity of the same type on that date
    // is replaced, and on failure neither statement takes effect.
    return db_sendAtomic(mainDatabase(),
                         {{QStringLiteral("DELETE FROM VerbrauchPro WHERE uid=? AND datum=? AND vindex=?"), {user, iso, type->index}},
                          {QStringLiteral("INSERT INTO VerbrauchPro (uid, vindex, dauer, datum, verbrauch) VALUES (?,?,?,?,?)"),
                           {user, type->index, hours, iso, kcal}}},
                         error);
}

bool removeActivities(const QString& uid, const QString& date, const QList<qint64>& typeIndexes, QString* error)
{
    const QString iso = isoOf(date);
    if (iso.isEmpty()) {
        if (error) *error = notADateMessage(date);
        return false;
    }
    QList<SqlStatement> list;
    for (qint64 type : typeIndexes)
        list.append({QStringLiteral("DELETE FROM VerbrauchPro WHERE uid=? AND datum=? AND vindex=?"), {idOf(uid), iso, type}});
    // An empty list of types succeeds without touching the database.
    return list.isEmpty() || db_sendAtomic(mainDatabase(), list, error);
}

bool clearActivityDay(const QString& uid, const QString& date, QString* error)
{
    const QString iso = isoOf(date);
    if (iso.isEmpty()) {
        if (error) *error = notADateMessage(date);
        return false;
    }
    const qint64 user = idOf(uid);
    // The balance row goes with the activities, so a cleared day has no stored balance until it is
    // calculated again.
    return db_sendAtomic(mainDatabase(),
                         {{QStringLiteral("DELETE FROM VerbrauchPro WHERE uid=? AND datum=?"), {user, iso}},
                          {QStringLiteral("DELETE FROM VerbrauchDif WHERE uid=? AND Datum=?"), {user, iso}}},
                         error);
}

// ---- Balance ----

DayBalance dayBalance(const TKalveraUser& owner, const QString& date)
{
    DayBalance b;
    // The basal rate is always filled; intake and extra stay 0 for an invalid date, a day without
    // a DAY_ALL row or a day without activities.
    b.basal = round2(owner.GewaehlterGrundumsatz());
    const QString iso = isoOf(date);
    if (!iso.isEmpty()) {
        const qint64 user = idOf(owner.UserId);
        QSqlQuery in = db_query(mainDatabase(), QStringLiteral("SELECT Kcal FROM DAY_ALL WHERE uid=? AND datum=?"), {user, iso});
        if (in.next()) b.intake = round2(realOf(in.value(0)));
        QSqlQuery ex = db_query(mainDatabase(), QStringLiteral("SELECT SUM(verbrauch) FROM VerbrauchPro WHERE uid=? AND datum=?"),
                                {user, iso});
        if (ex.next()) b.extra = round2(realOf(ex.value(0)));
    }
    // Basal 1800, extra 816.67 and intake 2500 give total 2616.67 and difference −116.67, which
    // differenceColour shows in orange.
    b.total = round2(b.basal + b.extra);
    b.difference = round2(b.intake - b.total);
    return b;
}

QColor differenceColour(double difference)
{
    return difference >= 0 ? QColor(9, 91, 149) : QColor(253, 125, 11);
}

namespace {

// Counts the rows of user and date, then either updates them or inserts one row; count and write
// are two separate calls.
bool writeBalance(const QString& uid, const QString& iso, const DayBalance& b, QString* error)
{
    const qint64 user = idOf(uid);
    const int rows =
        db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM VerbrauchDif WHERE uid=? AND Datum=?"), {user, iso})
            .toInt();
    if (rows > 0)
        return db_sendAtomic(mainDatabase(),
                             {{QStringLiteral("UPDATE VerbrauchDif SET Gesamtverbrauch=?, Verbrauch=?, Differenz=?, Grundumsatz=?, "
                                              "Einnahme=? WHERE uid=? AND Datum=?"),
                               {b.total, b.extra, b.difference, b.basal, b.intake, user, iso}}},
                             error);
    return db_sendAtomic(mainDatabase(),
                         {{QStringLiteral("INSERT INTO VerbrauchDif (uid, Verbrauch, Differenz, Grundumsatz, Datum, Einnahme, "
                                          "Gesamtverbrauch) VALUES (?,?,?,?,?,?,?)"),
                           {user, b.extra, b.difference, b.basal, iso, b.intake, b.total}}},
                         error);
}

}  // namespace

BalanceResult calculateBalance(const TKalveraUser& owner, const QString& date)
{
    BalanceResult r;
    const QString iso = isoOf(date);
    if (iso.isEmpty()) {
        r.error = notADateMessage(date);
        return r;
    }
    // Computed before the weight check, so a NoWeight result still carries the figures for
    // display.
    r.balance = dayBalance(owner, date);
    if (!(owner.Gewicht > 0)) {
        r.status = BalanceStatus::NoWeight;
        return r;
    }
    r.status = writeBalance(owner.UserId, iso, r.balance, &r.error) ? BalanceStatus::Stored : BalanceStatus::Failed;
    return r;
}

QString noWeightMessage()
{
    return QStringLiteral("Bitte geben Sie erst unter \"Profil\" Ihr jetziges Körpergewicht ein.");
}

void refreshBalanceOfCalculatedDay(const RecalcDay& day, const TKalveraUser& owner)
{
    const QString iso = isoOf(day.date);
    // Does nothing for an invalid date, for a day of another user than the profile (ids compared
    // trimmed), or for a profile without weight.
    if (iso.isEmpty() || owner.UserId.trimmed() != day.uid.trimmed() || !(owner.Gewicht > 0)) return;
    const int rows = db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM VerbrauchDif WHERE uid=? AND Datum=?"),
                                 {idOf(day.uid), iso})
                         .toInt();
    // Days without a balance row are left alone, so calculating a day never creates one.
    if (rows == 0) return;
    // No error pointer: a failed write is ignored here.
    writeBalance(day.uid, iso, dayBalance(owner, day.date), nullptr);
}

void installBalanceFollowUp() { setDayFollowUp(&refreshBalanceOfCalculatedDay); }

// ---- Lists ----

QStringList protocolDates(const QString& uid)
{
    QStringList out;
    // Sorting ISO text in descending order puts the newest date first; stored values that do not
    // convert to a shown date are skipped.
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT DISTINCT datum FROM DAY_ALL WHERE uid=? ORDER BY datum DESC"),
                           {idOf(uid)});
    while (q.next()) {
        const QString d = isoToDisplayDate(q.value(0).toString());
        if (!d.isEmpty()) out << d;
    }
    return out;
}

std::unique_ptr<DbTable> balanceOverview(const QString& uid)
{
    // Dates are returned as stored, without conversion to the shown form.
    return db_getTable(mainDatabase(),
                       QStringLiteral("SELECT Datum, Grundumsatz, Verbrauch, Gesamtverbrauch, Einnahme, Differenz FROM VerbrauchDif "
                                      "WHERE uid=? ORDER BY Datum"),
                       {idOf(uid)});
}

BalanceChartData balanceChartData(const QString& uid)
{
    BalanceChartData d;
    // Each series has its value first and the date second, matching the rows appended below.
    d.total.columns = {QStringLiteral("Gesamtverbrauch"), QStringLiteral("Datum")};
    d.intake.columns = {QStringLiteral("Einnahme"), QStringLiteral("Datum")};
    d.difference.columns = {QStringLiteral("Differenz"), QStringLiteral("Datum")};
    QSqlQuery q = db_query(mainDatabase(),
                           QStringLiteral("SELECT Datum, Gesamtverbrauch, Einnahme, Differenz FROM VerbrauchDif WHERE uid=? "
                                          "ORDER BY Datum"),
                           {idOf(uid)});
    while (q.next()) {
        // The shown date once per row, not once per series.
        const QVariant date = isoToDisplayDate(q.value(0).toString());
        d.total.rows.append({realOf(q.value(1)), date});
        d.intake.rows.append({realOf(q.value(2)), date});
        d.difference.rows.append({realOf(q.value(3)), date});
    }
    return d;
}
