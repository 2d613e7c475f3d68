#pragma once
// The day protocol of a user: the days (DAY_ALL) with their body values and energy limits,
// and the entries of a day (DAY_LM). Dates are "dd.mm.yyyy" on this interface and ISO text
// in the tables; user and day numbers are passed as text, as everywhere in the program.
// All routines work on the main connection; every value is a bound parameter.
#include "core/TextRoutines.h"
#include "day/DayCalculation.h"

#include <QList>
#include <QString>
#include <QStringList>

// ---- Typed input ----

// An amount typed by the user: blanks around are ignored and a comma is a decimal point
// ("1,5" is 1.5). Empty, non-numeric and negative amounts are refused with a German message.
struct AmountInput {
    bool ok = false;
    double value = 0;
    QString error;
};
AmountInput parseAmount(const QString& text);

// ---- Days ----

// Day number of the user's day, empty when the day has no row.
QString findDayId(const QString& uid, const QString& date);
// Day number of the user's day, creating its row when it is missing; empty on failure.
QString ensureDay(const QString& uid, const QString& date, QString* error = nullptr);

// The stored head values of a day.
struct DayHead {
    bool exists = false;
    QString dayId;
    double weight = 0;          // kgewicht
    double fat = 0;             // fettanteil
    double water = 0;           // wasseranteil
    double maxKcal = 0;         // maxtageskcal: limit of a normal day, 0 on a training day
    double maxKcalTraining = 0; // maxttageskcal: limit of a training day, 0 on a normal day
    double kcal = 0;            // Kcal
    double sumMenge = 0;        // sum_menge
};
// True when the day holds body values of its own: a water share, or a weight or fat share
// other than 0 and other than the profile's (which the day takes over when nothing was typed).
bool holdsOwnBodyValues(const DayHead& head, const DayTargets& profile);
DayHead loadDayHead(const QString& uid, const QString& date);

// Day type and energy limit of a day. A day is a training day only when its training limit
// is stored and its normal limit is not (the user chose it); a limit that is not stored
// comes from the profile.
struct DayLimits {
    bool training = false;
    double limit = 0;
};
DayLimits dayLimits(const DayHead& head, const DayTargets& targets);
// The limit the day has for the given type (stored for that type, else the profile's).
double dayLimitFor(const DayHead& head, const DayTargets& targets, bool training);

// The body values shown in the day fields: a weight or fat share that is not stored shows
// the profile's (rounded to 2 decimals), a water share that is not stored shows 0.
struct DayBodyValues {
    double weight = 0;
    double fat = 0;
    double water = 0;
};
DayBodyValues shownBodyValues(const DayHead& head, const DayTargets& targets);

// Head values to store for a day.
struct DayHeadInput {
    double weight = 0;   // 0 takes the profile weight
    double fat = 0;
    double water = 0;
    bool training = false;
    double limit = 0;    // energy limit of the chosen day type
};
// Stores the head values (updating the row or creating it). Returns the day number, empty on
// failure (error set).
QString saveDayHead(const QString& uid, const QString& date, const DayHeadInput& input, double profileWeight,
                    QString* error = nullptr);

// ---- Entries ----

struct DayEntry {
    qint64 entryId = 0;
    QString time;         // Uhrzeit
    QString name;         // food name in the chosen language
    double amount = 0;    // grams
    double kcal = 0;      // energy of the entry
    QString ndbNo;
    double kcalShare = 0; // % of the day's entry energy, rounded
};
// The entries of the user's day in order of time; names German or English (German when the
// English one is empty).
QList<DayEntry> loadDayEntries(const QString& uid, const QString& date, bool germanNames = true);

struct EntryResult {
    bool ok = false;
    bool nothingToDo = false;  // the amount was 0: nothing stored, no message
    QString error;             // German message when refused or failed
    qint64 entryId = 0;
    QString dayId;
    double amount = 0;
    double kcal = 0;
};
// Adds one entry: the food's energy per 100 g (ABBREV.energ_kcal) x grams / 100, rounded,
// is stored with it; the day row is created when missing.
EntryResult addDayEntry(const QString& uid, const QString& date, const QString& ndbNo, const QString& amountText,
                        const QString& timeText);
// Changes the amount and time of one entry (energy recomputed).
EntryResult changeDayEntry(qint64 entryId, const QString& amountText, const QString& timeText);

struct RemoveResult {
    bool ok = false;
    QString error;
    int removed = 0;
    bool dayEmpty = false;    // no entries are left
    bool dayRemoved = false;  // the day row went with its last entry (it held no body values)
};
// Removes exactly the given entries of the user's day. When the last entry goes, the day's
// sums go too, and the day row unless it holds body values of its own (then its energy and
// grams are 0).
RemoveResult removeDayEntries(const QString& uid, const QString& date, const QList<qint64>& entryIds,
                              const DayTargets& profile);

// Deletes the user's day: entries, sums and row, and the user's energy expenditure rows of
// that date. Nothing is changed when a statement fails.
bool deleteDay(const QString& uid, const QString& date, QString* error = nullptr);

enum class CloneStatus { Cloned, TargetExists, NoSource, Failed };
struct CloneResult {
    CloneStatus status = CloneStatus::Failed;
    QString dayId;   // the new day
    QString error;
    int entries = 0;
};
// Copies the user's day to another date (row without the water share, all entries with
// datenkey) and calculates the copy. A target date that already has a day is refused.
CloneResult cloneDay(const QString& uid, const QString& sourceDate, const QString& targetDate);
QString cloneExistsMessage(const QString& targetDate);
QString clonedMessage(const QString& sourceDate, const QString& targetDate);

// ---- Day tree ----

// The distinct years of the stored days of all users, ascending ("2024", ...). Found with
// one index seek per user and year, not by reading every day.
QStringList dayYears();

struct DayTreeDay {
    QString date;           // "dd.mm.yyyy"
    QString dayId;
};
// The user's days of a year, newest first.
QList<DayTreeDay> dayTree(const QString& uid, const QString& year);
// The German food names of a day's entries in order of time (read when its node opens).
QStringList dayEntryNames(const QString& dayId);
