/*
 * Finds the stored days and nutrition plans that contain a food, or all of them, and recalculates
 * them. daysToRecalculate and plansToRecalculate each build one filtered query; recalculateDays
 * reads every day's sums with SumReader and stores them with SumWriter in transactions of 100
 * days, then runs the registered day follow-up for each committed day together with its owner's
 * profile. Plans are recalculated only through a calculator installed with setPlanCalculator. Both
 * hooks are function-local statics shared by all callers and stay empty until set.
 */
#include "day/Recalculation.h"

#include "day/DayCalculationInternal.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "users/KalveraUser.h"

#include <QSqlQuery>
#include <map>
#include <memory>

namespace {

DayFollowUp& followUpHook()
{
    static DayFollowUp hook;
    return hook;
}

PlanCalculator& planHook()
{
    static PlanCalculator hook;
    return hook;
}

// An empty or "0" food number means no food filter.
bool allFoods(const QString& ndbNo) { return ndbNo.trimmed().isEmpty() || ndbNo.trimmed() == u"0"; }

}  // namespace

void setDayFollowUp(DayFollowUp followUp) { followUpHook() = std::move(followUp); }
void setPlanCalculator(PlanCalculator calculator) { planHook() = std::move(calculator); }
bool hasPlanCalculator() { return bool(planHook()); }

void runDayFollowUp(const RecalcDay& day, const TKalveraUser& owner)
{
    if (followUpHook()) followUpHook()(day, owner);
}

QList<RecalcDay> daysToRecalculate(const QString& ndbNo, const QString& uid)
{
    // WHERE 1=1 lets each optional filter be appended as " AND ..."; DISTINCT is needed because
    // the join with DAY_LM gives one row per entry, and the LEFT JOIN keeps days whose user row is
    // missing, with an empty name.
    QString sql = QStringLiteral("SELECT DISTINCT d.datum, u.uname, d.dayid, d.uid FROM DAY_ALL d "
                                 "JOIN DAY_LM l ON l.dayid = d.dayid LEFT JOIN US_ALL u ON u.pindex = d.uid WHERE 1=1");
    SqlParams params;
    if (!allFoods(ndbNo)) {
        sql += QStringLiteral(" AND l.NDB_NO=?");
        params << ndbNo.trimmed();
    }
    // An empty uid means all users; a uid that is not a number binds 0.
    if (!uid.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND d.uid=?");
        params << uid.trimmed().toLongLong();
    }
    sql += QStringLiteral(" ORDER BY d.datum, d.dayid");
    QList<RecalcDay> days;
    QSqlQuery q = db_query(mainDatabase(), sql, params);
    while (q.next())
        days.append({q.value(2).toString(), isoToDisplayDate(q.value(0).toString()), q.value(3).toString(),
                     q.value(1).toString()});
    return days;
}

QList<RecalcPlan> plansToRecalculate(const QString& ndbNo, const QString& uid)
{
    QString sql = QStringLiteral("SELECT DISTINCT e.Planname, e.eplanindex, e.uid, e.Rubrik FROM EP_ALL e "
                                 "JOIN EP_LM l ON l.eplanindex = e.eplanindex WHERE 1=1");
    SqlParams params;
    if (!allFoods(ndbNo)) {
        sql += QStringLiteral(" AND l.NDB_NO=?");
        params << ndbNo.trimmed();
    }
    if (!uid.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND e.uid=?");
        params << uid.trimmed().toLongLong();
    }
    sql += QStringLiteral(" ORDER BY kv_fold(e.Planname), e.eplanindex");
    QList<RecalcPlan> plans;
    QSqlQuery q = db_query(mainDatabase(), sql, params);
    while (q.next())
        plans.append({q.value(1).toString(), q.value(0).toString().trimmed(), q.value(2).toString(),
                      q.value(3).toString().trimmed()});
    return plans;
}

RecalcReport recalculateDays(const QList<RecalcDay>& days, IProgress* progress, const RecalcObserver& observer)
{
    RecalcReport report;
    const QSqlDatabase db = mainDatabase();
    NullProgress none;
    // NullProgress lets the loop report progress without checking for a null pointer.
    IProgress& bar = progress ? *progress : none;
    bar.start(QStringLiteral("Tage werden neu berechnet..."), int(days.size()));
    dayinternal::SumReader reader(db, SumSource::Day, nutrients().ActiveNutrients.numbers);
    dayinternal::SumWriter writer(db);
    // Profiles of the days' users, loaded once per user.
    std::map<QString, std::unique_ptr<TKalveraUser>> owners;
    // The hook is copied once, so the whole run uses the follow-up that was set when it started.
    const DayFollowUp followUp = followUpHook();

    // The sums are written in blocks of days, one transaction each; the follow-ups of a
    // block run after its commit, outside of it.
    constexpr int kBlock = 100;
    // Example: 250 days give blocks 0–99, 100–199 and 200–249.
    for (int start = 0; start < days.size(); start += kBlock) {
        const int end = std::min<int>(start + kBlock, int(days.size()));
        QList<int> written;
        QString error;
        // When a block's transaction cannot start, every day of the block counts as failed with
        // that message, and the next block is still tried.
        if (!writer.begin(&error)) {
            for (int i = start; i < end; ++i) {
                ++report.failedDays;
                report.errors << QStringLiteral("%1: %2").arg(days.at(i).date, error);
            }
            continue;
        }
        for (int i = start; i < end; ++i) {
            const RecalcDay& day = days.at(i);
            bar.setPosition(i);
            if (observer.dayStarted) observer.dayStarted(i);
            bool ok = false;
            try {
                // A DbError from reading or writing one day is caught, so only that day fails with
                // the error's text and the block goes on.
                ok = writer.write(day.dayId, day.uid, reader.read(day.dayId), &error);
            } catch (const DbError& e) {
                error = e.text();
            }
            if (ok)
                written << i;
            else {
                ++report.failedDays;
                report.errors << QStringLiteral("%1: %2").arg(day.date, error);
            }
            if (observer.dayFinished) observer.dayFinished(i, ok);
        }
        // A failed commit turns every day written in this block into a failure; days already
        // counted as failed are not counted twice, and no follow-up runs for the block.
        if (!writer.commit(&error)) {
            for (int i : written) report.errors << QStringLiteral("%1: %2").arg(days.at(i).date, error);
            report.failedDays += int(written.size());
            continue;
        }
        report.days += int(written.size());
        if (!followUp) continue;
        for (int i : written) {
            const RecalcDay& day = days.at(i);
            // Each uid's profile is loaded on first need and kept for the run; a day whose profile
            // does not load gets no follow-up, though its sums stay committed.
            auto& owner = owners[day.uid];
            if (!owner) {
                owner = std::make_unique<TKalveraUser>(day.uid, db);
                owner->LoadUserByUID(day.uid);
            }
            if (owner->isLoaded()) followUp(day, *owner);
        }
    }
    bar.setPosition(int(days.size()));
    bar.finish();
    return report;
}

RecalcReport recalculatePlans(const QList<RecalcPlan>& plans, IProgress* progress, const RecalcObserver& observer)
{
    RecalcReport report;
    const PlanCalculator calc = planHook();
    // No plans: the progress of the days stays shown.
    if (!calc || plans.isEmpty()) return report;
    NullProgress none;
    IProgress& bar = progress ? *progress : none;
    bar.start(QStringLiteral("Ernährungspläne werden neu berechnet..."), int(plans.size()));
    for (int i = 0; i < plans.size(); ++i) {
        bar.setPosition(i);
        if (observer.planStarted) observer.planStarted(i);
        QString error;
        const bool ok = calc(plans.at(i), &error);
        if (ok)
            ++report.plans;
        else {
            ++report.failedPlans;
            report.errors << QStringLiteral("%1: %2").arg(plans.at(i).name, error);
        }
        if (observer.planFinished) observer.planFinished(i, ok);
    }
    bar.setPosition(int(plans.size()));
    bar.finish();
    return report;
}

RecalcReport recalculateDaysUsingFood(const QString& ndbNo, IProgress* progress)
{
    // An empty or "0" food returns an empty report instead of recalculating every day.
    if (allFoods(ndbNo)) return {};
    return recalculateDays(daysToRecalculate(ndbNo), progress);
}
