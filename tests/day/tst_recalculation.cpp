// Recalculation of many days: the days chosen, each day calculated for its own user with
// that user's profile, progress, and failures that leave a day's old sums.
#include "DayFixture.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "day/Recalculation.h"
#include "users/KalveraUser.h"

#include <QtTest>

namespace {
// Progress double that keeps the maximum passed to start, the last position set and how many times
// finish ran, so a test can check that a run reports one step per day and ends once.
struct CountingProgress final : IProgress {
    int maximum = -1, last = -1, finished = 0;
    void start(const QString&, int m) override { maximum = m; }
    void setPosition(int p) override { last = p; }
    void finish() override { ++finished; }
};
}  // namespace

class TestRecalculation : public QObject {
    Q_OBJECT

private:
    // Built again in init for every test function and dropped in cleanup, so each test starts from
    // the same two users, two foods and four calculated days.
    std::unique_ptr<DayFixture> f;
    QString anna, ben;
    const QString quark = QStringLiteral("90001");
    const QString bread = QStringLiteral("90002");

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
        // The users get different weights so that the follow-up's record shows whose profile each
        // day was calculated with.
        f->database.exec("UPDATE US_ALL SET gewicht=61 WHERE pindex=?", {anna.toLongLong()});
        f->database.exec("UPDATE US_ALL SET gewicht=94 WHERE pindex=?", {ben.toLongLong()});
        f->addFood(quark, QStringLiteral("Testquark"), {{"203", 20}, {"208", 100}});
        f->addFood(bread, QStringLiteral("Testbrot"), {{"203", 10}, {"208", 250}});
        // Quark is on Anna's first day and on both of Ben's days, and bread is on Anna's second
        // day and Ben's first. That gives three quark days, two bread days and four days in all.
        f->addEntry(anna, QStringLiteral("01.03.2024"), quark, 200);
        f->addEntry(anna, QStringLiteral("02.03.2024"), bread, 100);
        f->addEntry(ben, QStringLiteral("01.03.2024"), quark, 100);
        f->addEntry(ben, QStringLiteral("01.03.2024"), bread, 100);
        f->addEntry(ben, QStringLiteral("05.03.2024"), quark, 50);
        const QList<std::pair<QString, QString>> days{
            {anna, "01.03.2024"}, {anna, "02.03.2024"}, {ben, "01.03.2024"}, {ben, "05.03.2024"}};
        // Every day needs stored sums before a test runs, because recalculation either replaces
        // them or, when it fails, keeps them.
        for (const auto& [u, d] : days) QVERIFY(CalcLM(d, u).ok);
    }
    void cleanup()
    {
        // The hooks are global and the tests' lambdas capture locals, so clearing them stops one
        // test's lambdas from running in the next test.
        setDayFollowUp({});
        setPlanCalculator({});
        f.reset();
    }

    void daysChosen()
    {
        // The three quark days come ordered by date, with Ben's later day last.
        QList<RecalcDay> days = daysToRecalculate(quark);
        QCOMPARE(days.size(), 3);
        QCOMPARE(days.at(0).date, QStringLiteral("01.03.2024"));
        QCOMPARE(days.at(2).date, QStringLiteral("05.03.2024"));
        QCOMPARE(days.at(2).userName, QStringLiteral("Ben"));
        QCOMPARE(daysToRecalculate().size(), 4);
        // Food number "0" matches every food, so with Anna as the user both of her days are
        // chosen.
        QCOMPARE(daysToRecalculate(QStringLiteral("0"), anna).size(), 2);
        QCOMPARE(daysToRecalculate(bread, ben).size(), 1);
        // Plans with an entry of the food.
        f->database.exec("INSERT INTO EP_ALL (eplanindex, uid, Planname) VALUES (1, ?, 'Woche'), (2, ?, 'Aufbau')",
                         {anna.toLongLong(), ben.toLongLong()});
        f->database.exec("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge) VALUES (1, ?, '90001', 100),"
                         "(1, ?, '90002', 50), (2, ?, '90002', 80)",
                         {anna.toLongLong(), anna.toLongLong(), ben.toLongLong()});
        // Bread is in both plans, which come sorted by name with Aufbau before Woche; quark is
        // only in Woche.
        const QList<RecalcPlan> plans = plansToRecalculate(bread);
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans.at(0).name, QStringLiteral("Aufbau"));
        QCOMPARE(plansToRecalculate(quark).size(), 1);
        QStringList calculated;
        // The injected calculator replaces the real plan calculation and only records the order in
        // which the plans reach it.
        setPlanCalculator([&](const RecalcPlan& p, QString*) {
            calculated << p.name;
            return true;
        });
        QCOMPARE(recalculatePlans(plans).plans, 2);
        QCOMPARE(calculated, (QStringList{"Aufbau", "Woche"}));
    }

    void changedFoodAcrossTwoUsers()
    {
        // The food's protein changes from 20 to 30 g per 100 g.
        f->database.exec("UPDATE NUT_DATA SET Nutr_Val=30 WHERE NDB_NO='90001' AND Nutr_No='203'");
        // Each day's follow-up sees the profile of the day's own user.
        QStringList seen;
        // Records each day's date with the owner's name and weight; the list is sorted below
        // before it is compared.
        setDayFollowUp([&](const RecalcDay& d, const TKalveraUser& owner) {
            seen << QStringLiteral("%1 %2 %3").arg(d.date, owner.Username).arg(owner.Gewicht);
        });
        CountingProgress progress;
        QList<int> started, finished;
        RecalcObserver observer;
        // The indices are positions in the list passed to recalculateDays, and dayFinished records
        // a day only when it succeeded.
        observer.dayStarted = [&](int i) { started << i; };
        observer.dayFinished = [&](int i, bool ok) { if (ok) finished << i; };
        const RecalcReport r = recalculateDays(daysToRecalculate(quark), &progress, observer);
        QCOMPARE(r.days, 3);
        QCOMPARE(r.failedDays, 0);
        QCOMPARE(started, (QList<int>{0, 1, 2}));
        QCOMPARE(finished, (QList<int>{0, 1, 2}));
        // Progress runs over the three days: it is started with 3, left at position 3 and finished
        // once.
        QCOMPARE(progress.maximum, 3);
        QCOMPARE(progress.last, 3);
        QCOMPARE(progress.finished, 1);
        QCOMPARE(f->storedSum(findDayId(anna, "01.03.2024"), "203"), 60.0);   // 200 g x 30/100
        QCOMPARE(f->storedSum(findDayId(ben, "01.03.2024"), "203"), 40.0);    // 30 + 10
        QCOMPARE(f->storedSum(findDayId(ben, "05.03.2024"), "203"), 15.0);
        QCOMPARE(f->storedSum(findDayId(anna, "02.03.2024"), "203"), 10.0);   // bread only: untouched
        seen.sort();
        QCOMPARE(seen, (QStringList{"01.03.2024 Anna 61", "01.03.2024 Ben 94", "05.03.2024 Ben 94"}));
        // The shortcut for the food pages.
        f->database.exec("UPDATE NUT_DATA SET Nutr_Val=40 WHERE NDB_NO='90001' AND Nutr_No='203'");
        // At 40 g per 100 g, Ben's later day with 50 g of quark gives 50 x 40 / 100 = 20.
        QCOMPARE(recalculateDaysUsingFood(quark).days, 3);
        QCOMPARE(f->storedSum(findDayId(ben, "05.03.2024"), "203"), 20.0);
        // Unlike daysToRecalculate, the shortcut given food "0" recalculates no day.
        QCOMPARE(recalculateDaysUsingFood(QStringLiteral("0")).days, 0);
    }

    void failedDayKeepsItsSums()
    {
        f->database.exec("UPDATE NUT_DATA SET Nutr_Val=30 WHERE NDB_NO='90001' AND Nutr_No='203'");
        const QString benDay = findDayId(ben, "05.03.2024");
        // Writing the sums of Ben's later day fails inside the database, while the other two quark
        // days still succeed.
        f->database.failWhen("INSERT", "DAY_SUM", QStringLiteral("NEW.dayid=%1").arg(benDay), "Schreibfehler");
        const RecalcReport r = recalculateDays(daysToRecalculate(quark));
        QCOMPARE(r.days, 2);
        QCOMPARE(r.failedDays, 1);
        QCOMPARE(r.errors.size(), 1);
        // Each error text begins with the date of the day that failed.
        QVERIFY(r.errors.at(0).startsWith(QStringLiteral("05.03.2024")));
        QCOMPARE(f->storedSum(benDay, "203"), 10.0);  // old sum kept
        // The failed write leaves the day with a full set of sum rows, as many as there are active
        // nutrients.
        QCOMPARE(f->sumRows(benDay), f->activeCount());
        QCOMPARE(f->storedSum(findDayId(anna, "01.03.2024"), "203"), 60.0);
    }
};

QTEST_MAIN(TestRecalculation)
#include "tst_recalculation.moc"
