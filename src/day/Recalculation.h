#pragma once
// Recalculation of many days (and plans) at once: after a food was changed, or on request for
// all days of a user or of all users. Each day is calculated for its own user; work that
// depends on the user's profile (the day's energy balance) gets that user's profile.
#include "db/Platform.h"

#include <QList>
#include <QString>
#include <functional>

class TKalveraUser;

struct RecalcDay {
    QString dayId;
    QString date;      // "dd.mm.yyyy"
    QString uid;
    QString userName;  // uname
};
struct RecalcPlan {
    QString planId;    // eplanindex
    QString name;      // Planname
    QString uid;
    QString rubrik;    // Rubrik
};

// Days with at least one entry, ordered by date: those with an entry of the food (ndbNo), or
// all when ndbNo is empty or "0"; only the user's days when uid is given.
QList<RecalcDay> daysToRecalculate(const QString& ndbNo = {}, const QString& uid = {});
// Plans with at least one entry (of the food when given), ordered by name.
QList<RecalcPlan> plansToRecalculate(const QString& ndbNo = {}, const QString& uid = {});

// Work that other subsystems attach to a recalculation.
// After a day's sums were stored: gets the day and the profile of the day's own user (the
// energy balance of that day is computed here).
using DayFollowUp = std::function<void(const RecalcDay& day, const TKalveraUser& owner)>;
// Calculates one plan; returns false with a message when it failed.
using PlanCalculator = std::function<bool(const RecalcPlan& plan, QString* error)>;
void setDayFollowUp(DayFollowUp followUp);
void setPlanCalculator(PlanCalculator calculator);
bool hasPlanCalculator();
// Runs the installed day follow-up (nothing when none is installed): used after the day
// page calculated one day of the current user.
void runDayFollowUp(const RecalcDay& day, const TKalveraUser& owner);

// Progress of a recalculation, reported per row.
struct RecalcObserver {
    std::function<void(int index)> dayStarted;
    std::function<void(int index, bool ok)> dayFinished;
    std::function<void(int index)> planStarted;
    std::function<void(int index, bool ok)> planFinished;
};

struct RecalcReport {
    int days = 0;         // days calculated
    int failedDays = 0;   // days whose write failed (their old sums stay)
    int plans = 0;
    int failedPlans = 0;
    QStringList errors;
};

// Calculates the days, each for its own user, with the active nutrients of the vocabulary.
// The progress bar moves per day ("<date>" as caption); a failed day keeps its old sums and
// is reported, the others go on.
RecalcReport recalculateDays(const QList<RecalcDay>& days, IProgress* progress = nullptr,
                             const RecalcObserver& observer = {});
// Calculates the plans through the installed plan calculation (none: nothing happens).
RecalcReport recalculatePlans(const QList<RecalcPlan>& plans, IProgress* progress = nullptr,
                              const RecalcObserver& observer = {});
// Every day of every user that has an entry of the food is calculated again.
RecalcReport recalculateDaysUsingFood(const QString& ndbNo, IProgress* progress = nullptr);
