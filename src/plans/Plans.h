#pragma once
// Nutrition plans of a user: the plan heads (EP_ALL) filed under a category (ERubriken),
// their entries (EP_LM: food, grams, time of day) and what is done with them as a whole:
// creating, changing, deleting and cloning plans, adding, removing and changing entries, and
// copying a plan's entries into a day of the day protocol. A plan is always addressed by its
// number (eplanindex), never by its name: one name may stand in several categories.
// Everything works on the main connection; every value is a bound parameter, and a write of
// several statements is all or nothing. The reading functions serve the plan page as well as
// the plan files, the plan exchange and the plan printout.
#include <QList>
#include <QString>
#include <QStringList>

// The longest plan name the management dialog takes.
inline constexpr int kPlanNameMaxLength = 49;

// One plan head.
struct PlanHead {
    QString planId;        // eplanindex
    QString uid;           // owner
    QString name;          // Planname
    QString description;   // Beschreibung
    QString rubrik;        // category
    QString bild;          // photo file name in "bilder", empty when none
    double sumMenge = 0;   // total grams, written by the plan calculation
};

// One entry of a plan.
struct PlanEntry {
    qint64 entryId = 0;    // EP_LM."index"
    QString ndbNo;
    QString name;          // food name in the chosen language (the number when the food is unknown)
    double amount = 0;     // grams
    QString time;          // "HH:mm:ss"
};

// ---- Reading ----

// The category names in stored order (SELECT Rubrik FROM ERubriken).
QStringList planCategories();
// The user's plans of a category, ordered by name (case and umlauts ignored).
QList<PlanHead> listPlans(const QString& uid, const QString& rubrik);
// All plans of the user, ordered by name.
QList<PlanHead> listPlans(const QString& uid);
// The plan head; planId empty when there is no such plan.
PlanHead loadPlan(const QString& planId);
// The entries of a plan in order of time; names German or English (German when the English
// one is empty).
QList<PlanEntry> planEntries(const QString& planId, bool germanNames = true);
// True when the user has a plan of that name in the category (planId excluded when given).
bool planNameTaken(const QString& uid, const QString& name, const QString& rubrik, const QString& exceptPlanId = {});

// ---- Plans as a whole ----

// What the management dialog hands over for a plan.
struct PlanInput {
    QString name;
    QString description;
    QString rubrik;
    QString photoPath;     // a picture file to store with the plan; empty keeps the photo
};

// Outcome of creating or changing a plan.
struct PlanSaveResult {
    bool ok = false;
    QString planId;
    QString cleanedName;   // the name as stored (cleaned)
    QString error;         // German message when refused or failed
    QString photoNotice;   // German message when the photo was not taken (the plan was saved)
};

// The name as stored: cleaned of the forbidden characters and words, at most 49 characters.
QString cleanPlanName(const QString& name);
// "Neu speichern": refuses an empty name and a name the user already has in the category.
PlanSaveResult createPlan(const QString& uid, const PlanInput& input);
// "Ändern": name, description, category and (when a photo path is given) the photo of the
// user's plan. Refuses an empty name and a name another plan of the user has in the category.
PlanSaveResult updatePlan(const QString& uid, const QString& planId, const PlanInput& input);

// Deletes the user's plans with their entries and sums, all in one transaction. False with
// the error when nothing was deleted.
bool deletePlans(const QString& uid, const QList<QString>& planIds, QString* error = nullptr);

// The free name of a copy: "<name> KOPIE", else "<name> KOPIE1", "<name> KOPIE2", ... the
// first the user has no plan of (in any category).
QString freeCopyName(const QString& uid, const QString& name);

struct PlanCloneResult {
    bool ok = false;
    QString planId;        // the copy
    QString name;
    QString error;
};
// Copies the plan (head, entries and sums, all at once) under a free copy name for the
// plan's owner; the copy needs no calculation.
PlanCloneResult clonePlan(const QString& planId);

// ---- Entries ----

// A time of day from the hour and minute fields: "HH:mm:00".
QString planTimeText(int hour, int minute);

// One food to add, with its amount as typed and, when it has one of its own, its time.
struct PlanEntryInput {
    QString ndbNo;
    QString amountText;
    QString timeText;   // empty: the time given for all
};
struct PlanEntryResult {
    bool ok = false;
    int added = 0;
    QString error;         // German message when refused or failed (then nothing was added)
};
// Adds the foods to the plan at the time ("H:MM" or "H:MM:SS") or their own; every amount must
// be a number above 0. Entries belong to the plan's owner. All or nothing.
PlanEntryResult addPlanEntries(const QString& planId, const QList<PlanEntryInput>& foods, const QString& timeText);
// Removes exactly the given entries of the plan. False with the error when nothing was removed.
bool removePlanEntries(const QString& planId, const QList<qint64>& entryIds, QString* error = nullptr);
// Sets the amount of one entry (a number above 0, a comma counts as a decimal point).
PlanEntryResult changePlanEntryAmount(qint64 entryId, const QString& amountText);
// The plan an entry belongs to; empty when there is no such entry.
QString planOfEntry(qint64 entryId);

// ---- Into the day protocol ----

struct PlanToDayResult {
    bool ok = false;
    QString dayId;
    bool dayCreated = false;   // the day had no row before
    int entries = 0;           // entries copied
    bool calculated = false;   // the day's sums were stored
    QString error;             // why nothing was copied, or (ok set) why the day was not calculated
};
// Copies the plan's entries (food, grams, time) into the user's day, creating the day when it
// has none, and calculates the day. Entries the day already has stay. The copy is all or
// nothing; a failed calculation leaves the copied entries and says so.
PlanToDayResult copyPlanIntoDay(const QString& planId, const QString& uid, const QString& date);
