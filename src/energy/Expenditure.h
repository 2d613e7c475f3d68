#pragma once
// Energy expenditure of a user's day: the activity types (Verbrauch) with their energy use per
// kg body weight and hour, shared by all users; the activities of a day (VerbrauchPro) with
// the energy they used; and the day's balance (VerbrauchDif) of the energy eaten (DAY_ALL.Kcal)
// against the basal rate plus the activities, kept per user and day for the history chart.
// Dates are "dd.mm.yyyy" on this interface and ISO text in the tables. Every routine works on
// the main connection and binds every value.
#include "db/DataRoutines.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TKalveraUser;
struct RecalcDay;

// ---- Duration of an activity (the hours dialog) ----

inline constexpr int kMinActivityMinutes = 1;
inline constexpr int kMaxActivityMinutes = 600;
// The hours as the dialog shows and stores them: the first four characters of the decimal
// form of minutes / 60, not rounded (100 -> "1.66", 1 -> "0.01", 90 -> "1.5", 600 -> "10").
QString hoursText(int minutes);
// Energy of an activity in kcal: weight x energy per kg and hour x the exact minutes / 60,
// rounded to two decimals (100 minutes count as 1.666... hours, not as the shown "1.66").
double activityKcal(double weightKg, double kcalPerKgHour, int minutes);

// ---- Activity types ----

struct ActivityType {
    qint64 index = 0;          // Verbrauch."index"
    QString name;              // Bezeichnung
    double kcalPerKgHour = 0;  // kcal
};
// All types ordered by name.
QList<ActivityType> activityTypes();
std::optional<ActivityType> activityTypeByName(const QString& name);

// Adds a type ("Speichern" of "Bewegungsarten hinzufügen"). The name is trimmed and must not
// be empty or taken; the energy (a comma counts as a point) must be a number above 0.
// Returns the German message when refused or failed, else empty.
QString addActivityType(const QString& name, const QString& kcalText);

enum class TypeDeletion { Deleted, InUse, NotFound, Failed };
// Deletes a type that no activity of any user refers to.
TypeDeletion deleteActivityType(const QString& name, QString* error = nullptr);
QString typeDeletionQuestion(const QString& name);  // "Bewegungsart <name> wird gelöscht. Sind Sie sicher?"
QString typeInUseMessage();

// ---- Activities of a day ----

struct DayActivity {
    qint64 typeIndex = 0;  // vindex: the row's key in the list
    QString name;          // Bezeichnung of the type
    QString hours;         // dauer as text ("1.66")
    double kcal = 0;       // verbrauch
};
// The user's activities of the date ordered by name.
QList<DayActivity> dayActivities(const QString& uid, const QString& date);

// Adds the activity of the type to the user's date, replacing an earlier one of the same type
// (one transaction). The user's weight must be above 0. False with the reason when refused or
// failed; nothing is changed then.
bool addActivity(const QString& uid, const QString& date, const QString& typeName, int minutes, double weightKg,
                 QString* error = nullptr);
// Removes the user's activities of these types from the date.
bool removeActivities(const QString& uid, const QString& date, const QList<qint64>& typeIndexes,
                      QString* error = nullptr);
// Removes all activities and the balance row of the user's date ("löschen").
bool clearActivityDay(const QString& uid, const QString& date, QString* error = nullptr);

// ---- The day's balance ----

struct DayBalance {
    double basal = 0;       // Grundumsatz: the profile's chosen basal rate, rounded
    double extra = 0;       // Verbrauch: sum of the day's activities, rounded
    double total = 0;       // Gesamtverbrauch: basal + extra
    double intake = 0;      // Einnahme: the day's energy (DAY_ALL.Kcal), rounded; 0 without a day
    double difference = 0;  // Differenz: intake - total, rounded
};
// The balance of the date for the profile's user (owner.UserId), read from the tables.
DayBalance dayBalance(const TKalveraUser& owner, const QString& date);
// Blue RGB(9,91,149) for a difference of 0 or more, orange RGB(253,125,11) below 0.
QColor differenceColour(double difference);

enum class BalanceStatus {
    Stored,    // computed and written
    NoWeight,  // the profile has no body weight: computed, nothing written
    Failed,    // the write failed (error set)
};
struct BalanceResult {
    BalanceStatus status = BalanceStatus::Failed;
    DayBalance balance;
    QString error;
};
// Computes the balance of the date for the owner and writes it: the row of user and date is
// updated, or inserted when there is none. A profile without weight writes nothing.
BalanceResult calculateBalance(const TKalveraUser& owner, const QString& date);
// The warning for a profile without body weight.
QString noWeightMessage();

// After a day calculation: the balance row of that day is brought up to date with the profile
// of the day's own user, when the day has one (a day without a row gets none).
void refreshBalanceOfCalculatedDay(const RecalcDay& day, const TKalveraUser& owner);
// Makes refreshBalanceOfCalculatedDay the follow-up of every day calculation.
void installBalanceFollowUp();

// ---- Lists ----

// The user's protocol dates, newest first.
QStringList protocolDates(const QString& uid);
// All balance rows of the user ordered by date: Datum, Grundumsatz, Verbrauch, Gesamtverbrauch,
// Einnahme, Differenz (the overview table).
std::unique_ptr<DbTable> balanceOverview(const QString& uid);

// The three series of the balance chart, each a table of value and date ordered by date, as
// the chart filler takes them.
struct BalanceChartData {
    DbTable total;       // Gesamtverbrauch
    DbTable intake;      // Einnahme
    DbTable difference;  // Differenz
};
BalanceChartData balanceChartData(const QString& uid);
