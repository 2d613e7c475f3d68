// The plan calculation: sums per nutrient from a plan's entries, rounding, the total weight,
// the owner of the stored sums (also in the bulk recalculation), failures that keep the old
// sums, and the figures of the control display.
#include "DayFixture.h"

#include "day/DayCalculation.h"
#include "day/Recalculation.h"
#include "db/Database.h"
#include "plans/PlanCalculation.h"
#include "plans/Plans.h"
#include "users/KalveraUser.h"

#include <QtTest>
#include <cmath>

// Each slot gets a fresh DayFixture with the users Anna and Ben and two test foods; plan() and
// sum() wrap plan creation and the lookup of stored sums.
class TestPlanCalculation : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    QString anna, ben;
    const QString quark = QStringLiteral("90001");
    const QString bread = QStringLiteral("90002");

    // Creates the plan in category Tagesplan and adds each entry at 08:00, one at a time. Any
    // refusal ends the whole run through qFatal, because the checks that follow would be
    // meaningless.
    QString plan(const QString& uid, const QString& name, const QList<std::pair<QString, QString>>& entries) const
    {
        const PlanSaveResult r = createPlan(uid, {name, {}, QStringLiteral("Tagesplan"), {}});
        if (!r.ok) qFatal("plan refused: %s", qPrintable(r.error));
        for (const auto& [food, grams] : entries)
            if (!addPlanEntries(r.planId, {{food, grams}}, QStringLiteral("08:00")).ok) qFatal("entry refused");
        return r.planId;
    }
    // A missing EP_SUM row gives NaN, which matches none of the expected numbers. So a test
    // expecting 0 fails when no row was written, not only when the value is wrong.
    double sum(const QString& planId, const QString& nutrient) const
    {
        const QString v = f->scalar("SELECT Sum_Val FROM EP_SUM WHERE eplanindex=? AND Nutr_No=?",
                                    {planId.toLongLong(), nutrient});
        return v.isEmpty() ? std::nan("") : v.toDouble();
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
        // Quark: 20 g protein, 0.29 g fat, 100 kcal per 100 g; bread: 10 g protein, 0.31 g fat,
        // 40 g carbohydrates, 250 kcal; neither has a value for calcium (301).
        f->addFood(quark, QStringLiteral("Testquark"), {{"203", 20}, {"204", 0.29}, {"208", 100}, {"255", 70}});
        // Quark also carries 70 of nutrient 255 per 100 g, so 150 g give the 105 g that the
        // control display counts as water.
        f->addFood(bread, QStringLiteral("Testbrot"), {{"203", 10}, {"204", 0.31}, {"205", 40}, {"208", 250}});
    }
    void cleanup()
    {
        // The plan calculator is a global hook set by installPlanRecalculation; clearing it keeps
        // one test's hook out of the next.
        setPlanCalculator({});
        f.reset();
    }

    void sumsOfAPlan()
    {
        const QString p = plan(anna, QStringLiteral("Woche"),
                               {{quark, QStringLiteral("150")}, {bread, QStringLiteral("37.5")}});
        // 150 g quark and 37.5 g bread: energy 150 + 93.75 = 243.75 kcal, weight 187.5 g.
        const PlanCalcOutcome out = CalcEplan(p);
        QVERIFY2(out.ok && out.planFound, qPrintable(out.error));
        QCOMPARE(out.entryCount, 2);
        QCOMPARE(sum(p, "203"), 33.75);  // 30 + 3.75
        QCOMPARE(sum(p, "208"), 243.75);
        QCOMPARE(sum(p, "301"), 0.0);    // no value: a row of 0
        // There is one EP_SUM row per active nutrient, whether or not the foods carry a value for
        // it.
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM EP_SUM WHERE eplanindex=?", {p.toLongLong()}).toInt(),
                 f->activeCount());
        // The total weight is stored as summed.
        QCOMPARE(f->scalar("SELECT sum_menge FROM EP_ALL WHERE eplanindex=?", {p.toLongLong()}), QStringLiteral("187.5"));
        // 150 g with 20 g and 50 g with 10 g protein per 100 g give 35.
        const QString q = plan(anna, QStringLiteral("Klein"), {{quark, QStringLiteral("150")}, {bread, QStringLiteral("50")}});
        QVERIFY(CalcEplan(q).ok);
        QCOMPARE(sum(q, "203"), 35.0);

        // Recalculation replaces the sums as a whole; without entries none are left.
        QVERIFY(removePlanEntries(q, {planEntries(q).first().entryId}));
        // The first entry removed is quark, so only 50 g bread remain: 50 × 10 / 100 = 5 g
        // protein.
        QVERIFY(CalcEplan(q).ok);
        QCOMPARE(sum(q, "203"), 5.0);
        QVERIFY(removePlanEntries(q, {planEntries(q).first().entryId}));
        QVERIFY(CalcEplan(q).ok);
        // With no entries left, the sum rows are deleted rather than zeroed, the weight becomes 0
        // and planHasSums turns false.
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM EP_SUM WHERE eplanindex=?", {q.toLongLong()}).toInt(), 0);
        QCOMPARE(f->scalar("SELECT sum_menge FROM EP_ALL WHERE eplanindex=?", {q.toLongLong()}).toDouble(), 0.0);
        QVERIFY(!planHasSums(q));
        // An unknown plan number is reported through planFound, not as an empty set of sums.
        QVERIFY(!CalcEplan(QStringLiteral("4711")).planFound);
    }

    void halvesToTheEvenHundredth_data()
    {
        QTest::addColumn<QString>("food");
        QTest::addColumn<QString>("grams");
        QTest::addColumn<double>("fat");
        // Fat is rounded to hundredths with halves going to the even digit: 50 g quark gives 0.145
        // → 0.14, 50 g bread gives 0.155 → 0.16, and 75 g quark gives 0.2175, which rounds up in
        // the ordinary way.
        QTest::newRow("0.145 down to the even 0.14") << quark << "50" << 0.14;
        QTest::newRow("0.155 up to the even 0.16") << bread << "50" << 0.16;
        QTest::newRow("0.2175 is no tie") << quark << "75" << 0.22;
    }
    void halvesToTheEvenHundredth()
    {
        QFETCH(QString, food);
        QFETCH(QString, grams);
        QFETCH(double, fat);
        const QString p = plan(anna, QStringLiteral("Rund"), {{food, grams}});
        QVERIFY(CalcEplan(p).ok);
        QCOMPARE(sum(p, "204"), fat);
    }

    void sumsBelongToTheOwner()
    {
        const QString p = plan(anna, QStringLiteral("Woche"), {{quark, QStringLiteral("100")}});
        // Calculated while another user is the current one.
        QVERIFY(switchCurrentUser(ben));
        QVERIFY(CalcEplan(p).ok);
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM EP_SUM WHERE eplanindex=? AND uid<>?",
                           {p.toLongLong(), anna.toLongLong()}).toInt(), 0);

        // The bulk recalculation: every plan that uses the food, each for its owner.
        const QString q = plan(ben, QStringLiteral("Aufbau"), {{quark, QStringLiteral("50")}, {bread, QStringLiteral("50")}});
        // hasPlanCalculator confirms that the hook is set before the bulk run starts.
        installPlanRecalculation();
        QVERIFY(hasPlanCalculator());
        // Quark's protein rises from 20 to 30 per 100 g. Anna's 100 g plan then gives 30, and
        // Ben's 50 g quark plus 50 g bread gives 15 + 5 = 20.
        f->database.exec("UPDATE NUT_DATA SET Nutr_Val=30 WHERE NDB_NO='90001' AND Nutr_No='203'");
        const RecalcReport report = recalculatePlans(plansToRecalculate(quark));
        QCOMPARE(report.plans, 2);
        QCOMPARE(report.failedPlans, 0);
        QCOMPARE(sum(p, "203"), 30.0);
        QCOMPARE(sum(q, "203"), 20.0);
        // Ben's plan, recalculated in the same run as Anna's, holds rows with Ben's uid only.
        QCOMPARE(f->scalar("SELECT COUNT(DISTINCT uid) FROM EP_SUM WHERE eplanindex=?", {q.toLongLong()}),
                 QStringLiteral("1"));
        QCOMPARE(f->scalar("SELECT MAX(uid) FROM EP_SUM WHERE eplanindex=?", {q.toLongLong()}), ben);
        switchCurrentUser(QString());
    }

    void failedWriteKeepsOldSums()
    {
        const QString p = plan(anna, QStringLiteral("Woche"), {{quark, QStringLiteral("100")}});
        QVERIFY(CalcEplan(p).ok);
        QVERIFY(addPlanEntries(p, {{bread, QStringLiteral("100")}}, QStringLiteral("09:00")).ok);
        // The trigger fails the write only at nutrient 303. The old protein of 20 (not the new 30)
        // and the old weight of 100 must survive, so the whole write has to be undone, not just
        // the failing row.
        f->database.exec("CREATE TRIGGER broken BEFORE INSERT ON EP_SUM WHEN NEW.Nutr_No='303' "
                         "BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        const PlanCalcOutcome out = CalcEplan(p);
        QVERIFY(!out.ok);
        QVERIFY(out.error.contains(QStringLiteral("kaputt")));
        QCOMPARE(sum(p, "203"), 20.0);
        QCOMPARE(f->scalar("SELECT sum_menge FROM EP_ALL WHERE eplanindex=?", {p.toLongLong()}).toDouble(), 100.0);
        // The recalculation dialog's run reports it and goes on.
        installPlanRecalculation();
        const QString q = plan(anna, QStringLiteral("Aufbau"), {{bread, QStringLiteral("100")}});
        f->database.exec("DROP TRIGGER broken");
        // The replacement trigger refuses every row of plan p only, so q, which also uses bread,
        // can still be written.
        f->database.exec(QStringLiteral("CREATE TRIGGER broken BEFORE INSERT ON EP_SUM WHEN NEW.eplanindex=%1 "
                                        "BEGIN SELECT RAISE(ABORT, 'kaputt'); END").arg(p));
        // Both of Anna's plans use bread. The report counts q as calculated and p as failed, and q
        // still receives its 10 g of protein.
        const RecalcReport report = recalculatePlans(plansToRecalculate(bread, anna));
        QCOMPARE(report.plans, 1);
        QCOMPARE(report.failedPlans, 1);
        QCOMPARE(sum(q, "203"), 10.0);
    }

    void controlDisplay()
    {
        const QString p = plan(anna, QStringLiteral("Woche"),
                               {{quark, QStringLiteral("150")}, {bread, QStringLiteral("37.5")}});
        QVERIFY(CalcEplan(p).ok);
        const SumDisplay d = sumDisplay(mainDatabase(), SumSource::Plan, p, nutrients().ActiveNutrients, true);
        QVERIFY(d.hasSums);
        QCOMPARE(d.values.at(nutrients().ActiveNutrients.indexOfNumber("203")), QStringLiteral("33.75"));
        // Energy shares: 33.75 x 4.1 x 100 / 243.75, 15 x 4.1 x 100 / 243.75, 0.55 x 9.3 x 100 / 243.75.
        QVERIFY(d.sharesShown);
        // The shares are rounded to hundredths: 56.769… becomes 56.77 and 2.098… becomes 2.1.
        QCOMPARE(d.shares.protein, 56.77);
        QCOMPARE(d.shares.carbs, 25.23);
        QCOMPARE(d.shares.fat, 2.1);
        QCOMPARE(d.pieTitle, QStringLiteral("Anteile auf 187.5 g"));
        // The slice values are percentages of the total weight; for water, 105 / 187.5 gives
        // exactly 56.
        QCOMPARE(d.slices.size(), 4);
        QCOMPARE(d.slices.at(3).value, 56.0);  // 105 g water of 187.5 g
        // A plan without entries: zeros, no pie.
        const QString empty = plan(anna, QStringLiteral("Leer"), {});
        QVERIFY(CalcEplan(empty).ok);
        const SumDisplay e = sumDisplay(mainDatabase(), SumSource::Plan, empty, nutrients().ActiveNutrients, true);
        QVERIFY(!e.hasSums);
        QVERIFY(e.slices.isEmpty());
        // A plan without sum rows still shows every value, each as the string 0.
        QCOMPARE(e.values.count(QStringLiteral("0")), e.values.size());
    }
};

QTEST_MAIN(TestPlanCalculation)
#include "tst_plancalculation.moc"
