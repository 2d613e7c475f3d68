// The day calculation: sums against hand-computed values, rounding, the atomic write of the
// sums, the figures of the sum display and the day's energy limit.
#include "DayFixture.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "food/Nutrients.h"

#include <QtTest>
#include <cmath>

// Qt Test runs each private slot between init and cleanup, so every test starts with a new
// DayFixture and a newly added user, and no sums or entries carry over between tests.
class TestDayCalculation : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    // The new user's id is kept as text because CalcLM, addEntry and the day routines take the
    // user as a string.
    QString uid;
    // Every entry in these tests falls on this date, given in day.month.year form.
    const QString day = QStringLiteral("14.03.2024");

    // Values are per 100 g and keyed by nutrient number; only the bread carries 401, so any 401
    // sum in these tests comes from bread alone.
    void addQuarkAndBread()
    {
        f->addFood(QStringLiteral("90001"), QStringLiteral("Testquark"),
                   {{"203", 20}, {"204", 1}, {"205", 4}, {"208", 100}, {"255", 70}});
        f->addFood(QStringLiteral("90002"), QStringLiteral("Testbrot"),
                   {{"203", 10}, {"204", 2}, {"205", 50}, {"208", 250}, {"255", 30}, {"401", 0.4}});
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        uid = QString::number(f->database.addUser(QStringLiteral("Anna")));
    }
    void cleanup() { f.reset(); }

    // With 150 g quark and 50 g bread, 204 is 1.5 + 1 = 2.5, 205 is 6 + 25 = 31, 208 is 150 + 125
    // = 275 and 401 is 0 + 0.2 = 0.2, over 200 g in total.
    void sumsOfTwoFoods()
    {
        addQuarkAndBread();
        f->addEntry(uid, day, QStringLiteral("90001"), 150);
        f->addEntry(uid, day, QStringLiteral("90002"), 50, QStringLiteral("12:30"));
        const CalcOutcome out = CalcLM(day, uid);
        QVERIFY(out.dayFound);
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.entryCount, 2);
        QCOMPARE(f->storedSum(out.dayId, "203"), 35.0);     // 150 x 20/100 + 50 x 10/100
        QCOMPARE(f->storedSum(out.dayId, "204"), 2.5);
        QCOMPARE(f->storedSum(out.dayId, "205"), 31.0);
        QCOMPARE(f->storedSum(out.dayId, "208"), 275.0);
        QCOMPARE(f->storedSum(out.dayId, "401"), 0.2);
        // Nutrients the foods lack get a row with 0; every active nutrient has a row.
        QCOMPARE(f->storedSum(out.dayId, "303"), 0.0);
        // The row count matching the active count shows no nutrient is skipped and none is written
        // twice.
        QCOMPARE(f->sumRows(out.dayId), f->activeCount());
        // The day row's Kcal equals the 208 sum of 275, and sum_menge is the plain total of the
        // entry amounts, 150 + 50.
        QCOMPARE(f->scalar("SELECT Kcal FROM DAY_ALL WHERE dayid=?", {out.dayId.toLongLong()}).toDouble(), 275.0);
        QCOMPARE(f->scalar("SELECT sum_menge FROM DAY_ALL WHERE dayid=?", {out.dayId.toLongLong()}).toDouble(), 200.0);
    }

    // Each row lists the 401 value per 100 g and the grams of each entry; the expected sum is
    // rounded to hundredths with ties going to the even digit, e.g. 0.35 x 50 / 100 = 0.175 gives
    // 0.18 while 0.25 x 50 / 100 = 0.125 gives 0.12.
    void rounding_data()
    {
        QTest::addColumn<QList<double>>("values");  // vitamin C per 100 g of each entry's food
        QTest::addColumn<QList<double>>("grams");
        QTest::addColumn<double>("expected");
        QTest::newRow("tie down to even") << QList<double>{0.25} << QList<double>{50} << 0.12;   // 0.125
        QTest::newRow("tie up to even") << QList<double>{0.35} << QList<double>{50} << 0.18;     // 0.175
        QTest::newRow("tie with binary noise") << QList<double>{0.29} << QList<double>{50} << 0.14;  // 0.145
        QTest::newRow("tie 1.005") << QList<double>{1.005} << QList<double>{100} << 1.0;
        QTest::newRow("below a tie") << QList<double>{0.2} << QList<double>{3} << 0.01;          // 0.006
        // 0.1 + 0.2 carries binary noise as a double; the stored sum must still compare equal to
        // 0.3.
        QTest::newRow("sum of noisy parts") << QList<double>{0.1, 0.2} << QList<double>{100, 100} << 0.3;
        QTest::newRow("three parts to a tie") << QList<double>{0.05, 0.05, 0.025} << QList<double>{100, 100, 100}
                                              << 0.12;  // 0.125
    }
    // Each value gets its own food and entry, so multi-part rows check that rounding is done on
    // the day's total.
    void rounding()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, grams);
        QFETCH(double, expected);
        for (int i = 0; i < values.size(); ++i) {
            // Numbers from 91000 up keep these foods apart from the 9000x foods of the other
            // tests.
            const QString no = QString::number(91000 + i);
            f->addFood(no, QStringLiteral("Vitaminfrucht %1").arg(i), {{"401", values.at(i)}, {"208", 10}});
            // Times 09:00, 09:01, ... keep the entries distinct; the pattern holds only while i is
            // a single digit, so at most ten entries.
            f->addEntry(uid, day, no, grams.at(i), QStringLiteral("09:0%1").arg(i));
        }
        const CalcOutcome out = CalcLM(day, uid);
        QVERIFY(out.ok);
        QCOMPARE(f->storedSum(out.dayId, "401"), expected);
    }

    // The day must keep its row after its last entry is removed while the sums are cleared.
    void dayWithoutEntriesHasNoSums()
    {
        addQuarkAndBread();
        const qint64 e = f->addEntry(uid, day, QStringLiteral("90001"), 100);
        QVERIFY(CalcLM(day, uid).ok);
        // The day keeps its row (body values), its last entry goes.
        DayHeadInput head;
        head.weight = 70;
        QVERIFY(!saveDayHead(uid, day, head, 80).isEmpty());
        DayTargets profile;
        profile.weight = 80;
        // removeDayEntries takes the ids of the entries to remove together with the profile
        // targets.
        QVERIFY(removeDayEntries(uid, day, {e}, profile).ok);
        const CalcOutcome out = CalcLM(day, uid);
        QVERIFY(out.dayFound);
        // A day with no entries has no DAY_SUM rows at all, not a row of zeros per nutrient.
        QCOMPARE(f->sumRows(out.dayId), 0);
        QCOMPARE(out.kcal, 0.0);
        // Without sums the display reports hasSums false, writes "0" for each active nutrient and
        // builds no pie slices.
        const SumDisplay d = sumDisplay(f->database.db(), SumSource::Day, out.dayId, nutrients().ActiveNutrients, false);
        QVERIFY(!d.hasSums);
        QCOMPARE(d.values, QStringList(QList<QString>(f->activeCount(), QStringLiteral("0"))));
        QVERIFY(d.slices.isEmpty());
        // A date without a day row is not calculated.
        QVERIFY(!CalcLM(QStringLiteral("15.03.2024"), uid).dayFound);
    }

    // The first calculation stores 203 as 150 x 20 / 100 = 30 and Kcal as 150; a failed second
    // calculation must leave all of these as they were.
    void failedWriteKeepsOldSums()
    {
        addQuarkAndBread();
        const qint64 e = f->addEntry(uid, day, QStringLiteral("90001"), 150);
        const CalcOutcome first = CalcLM(day, uid);
        QVERIFY(first.ok);
        QCOMPARE(f->storedSum(first.dayId, "203"), 30.0);
        // The next write fails in the middle of the batch.
        f->database.failWhen("INSERT", "DAY_SUM", "NEW.Nutr_No='303'", "Schreibfehler");
        // Raising the entry to 300 g would make 203 equal 60 if the write succeeded, so a stored
        // 30 proves the old sums survived.
        QVERIFY(changeDayEntry(e, QStringLiteral("300"), QStringLiteral("08:00")).ok);
        const CalcOutcome second = CalcLM(day, uid);
        QVERIFY(second.dayFound);
        QVERIFY(!second.ok);
        // The database's error text must reach CalcOutcome.error.
        QVERIFY(second.error.contains(QStringLiteral("Schreibfehler")));
        QCOMPARE(f->storedSum(first.dayId, "203"), 30.0);
        QCOMPARE(f->sumRows(first.dayId), f->activeCount());
        QCOMPARE(f->scalar("SELECT Kcal FROM DAY_ALL WHERE dayid=?", {first.dayId.toLongLong()}).toDouble(), 150.0);
    }

    // Values must be matched to captions by nutrient number, not by their order in the stored
    // rows.
    void displayMatchesSumsByNumber()
    {
        addQuarkAndBread();
        f->addEntry(uid, day, QStringLiteral("90001"), 150);
        f->addEntry(uid, day, QStringLiteral("90002"), 50);
        const CalcOutcome out = CalcLM(day, uid);
        // A missing row in the middle of the order must not shift the later values.
        f->database.exec("DELETE FROM DAY_SUM WHERE Nutr_No='205'");
        const NutrientList& active = nutrients().ActiveNutrients;
        SumDisplay d = sumDisplay(f->database.db(), SumSource::Day, out.dayId, active, false);
        QCOMPARE(d.captions.size(), active.size());
        // Values are written without trailing zeros: 35.0 shows as "35" and 0.2 as "0.2".
        QCOMPARE(d.values.at(active.indexOfNumber("203")), QStringLiteral("35"));
        QCOMPARE(d.values.at(active.indexOfNumber("205")), QStringLiteral("0"));
        QCOMPARE(d.values.at(active.indexOfNumber("208")), QStringLiteral("275"));
        QCOMPARE(d.values.at(active.indexOfNumber("401")), QStringLiteral("0.2"));
        QCOMPARE(d.captions.at(active.indexOfNumber("203")), QStringLiteral("Protein (g)"));
        // Shares and the weight pie (carbohydrates missing count as 0).
        QVERIFY(d.sharesShown);
        QCOMPARE(d.shares.protein, 52.18);  // 35 x 4.1 x 100 / 275
        // The carbohydrate share is 0 because the 205 row was deleted.
        QCOMPARE(d.shares.carbs, 0.0);
        // The pie title names the day's total weight, 150 + 50 = 200 g.
        QCOMPARE(d.pieTitle, QStringLiteral("Anteile auf 200 g"));
        // Without water there are three slices; fat comes first at 2.5 x 100 / 200 = 1.25, then
        // protein at 35 x 100 / 200 = 17.5.
        QCOMPARE(d.slices.size(), 3);
        QCOMPARE(d.slices.at(0).label, QStringLiteral("% Fett"));
        QCOMPARE(d.slices.at(0).value, 1.25);
        QCOMPARE(d.slices.at(1).value, 17.5);
        // The last argument adds a water slice as the fourth, built from the foods' 255 values.
        d = sumDisplay(f->database.db(), SumSource::Day, out.dayId, active, true);
        QCOMPARE(d.slices.size(), 4);
        QCOMPARE(d.slices.at(3).label, QStringLiteral("% Wasser"));
        QCOMPARE(d.slices.at(3).value, 60.0);  // (105 + 15) x 100 / 200
    }

    // Plans are summed the same way from their own entries; their total weight stays unrounded.
    void planSums()
    {
        addQuarkAndBread();
        // Plan 7 is set up directly in EP_ALL and EP_LM with amounts that have three decimals.
        f->database.exec("INSERT INTO EP_ALL (eplanindex, uid, Planname) VALUES (7, ?, 'Woche')", {uid.toLongLong()});
        f->database.exec("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge) VALUES (7, ?, '90001', 150.125),"
                         "(7, ?, '90002', 37.5)",
                         {uid.toLongLong(), uid.toLongLong()});
        // computeNutrientSums reads the plan's entries; its total weight is 150.125 + 37.5 =
        // 187.625 and is not rounded.
        const NutrientSums sums = computeNutrientSums(f->database.db(), SumSource::Plan, QStringLiteral("7"),
                                                      nutrients().ActiveNutrients.numbers);
        QCOMPARE(sums.entryCount, 2);
        QCOMPARE(sums.totalGrams, 187.625);
        QCOMPARE(sums.value("203"), 33.78);  // 30.025 + 3.75 = 33.775, a tie to the even hundredth
        // The plan display uses these stored EP_SUM rows, so the fat slice comes from the
        // hand-written 2.25.
        f->database.exec("INSERT INTO EP_SUM (eplanindex, uid, Nutr_No, Sum_Val) VALUES (7, ?, '208', 243.875),"
                         "(7, ?, '204', 2.25)",
                         {uid.toLongLong(), uid.toLongLong()});
        const SumDisplay d = sumDisplay(f->database.db(), SumSource::Plan, QStringLiteral("7"),
                                        nutrients().ActiveNutrients, false);
        QCOMPARE(d.totalGrams, 187.625);
        // The title keeps all three decimals of the plan's weight.
        QCOMPARE(d.pieTitle, QStringLiteral("Anteile auf 187.625 g"));
        QCOMPARE(d.slices.at(0).value, 1.2);  // 2.25 x 100 / 187.625 = 1.1992
    }

    // Each row fits 4.1 kcal per gram for protein and carbohydrates and 9.3 for fat: 60 x 9.3 x
    // 100 / 2000 = 27.9, and in the rounded row 33.3 x 4.1 x 100 / 1000 = 13.653 gives 13.65. With
    // no energy every share is 0.
    void shares_data()
    {
        QTest::addColumn<double>("kcal");
        QTest::addColumn<double>("protein");
        QTest::addColumn<double>("carbs");
        QTest::addColumn<double>("fat");
        QTest::addColumn<double>("pShare");
        QTest::addColumn<double>("cShare");
        QTest::addColumn<double>("fShare");
        QTest::newRow("typical day") << 2000.0 << 100.0 << 250.0 << 60.0 << 20.5 << 51.25 << 27.9;
        QTest::newRow("no energy") << 0.0 << 10.0 << 10.0 << 10.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("rounded") << 1000.0 << 33.3 << 0.0 << 11.1 << 13.65 << 0.0 << 10.32;
    }
    void shares()
    {
        QFETCH(double, kcal);
        QFETCH(double, protein);
        QFETCH(double, carbs);
        QFETCH(double, fat);
        const EnergyShares s = energyShares(kcal, protein, carbs, fat);
        QTEST(s.protein, "pShare");
        QTEST(s.carbs, "cShare");
        QTEST(s.fat, "fShare");
    }

    // A stored limit of 0 counts as no limit; the day is a training day only when it has a
    // training limit and no normal one.
    void limits_data()
    {
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("training");
        QTest::addColumn<bool>("isTraining");
        QTest::addColumn<double>("limit");
        QTest::newRow("no stored limit: profile, normal day") << 0.0 << 0.0 << false << 1600.0;
        QTest::newRow("stored normal limit") << 1800.0 << 0.0 << false << 1800.0;
        QTest::newRow("chosen training day") << 0.0 << 2200.0 << true << 2200.0;
        QTest::newRow("both stored: normal") << 1800.0 << 2200.0 << false << 1800.0;
    }
    // The profile gives 1600 for normal days and 1900 for training days, used when the day stores
    // no limit of that type.
    void limits()
    {
        QFETCH(double, normal);
        QFETCH(double, training);
        DayHead head;
        head.exists = true;
        head.maxKcal = normal;
        head.maxKcalTraining = training;
        DayTargets targets;
        targets.maxKcalNormal = 1600;
        targets.maxKcalTraining = 1900;
        // dayLimits picks the day's type and its limit from the day head, falling back to the
        // profile.
        const DayLimits l = dayLimits(head, targets);
        QTEST(l.training, "isTraining");
        QTEST(l.limit, "limit");
        // Switching the type takes the profile's limit when the day has none for it.
        if (training == 0) QCOMPARE(dayLimitFor(head, targets, true), 1900.0);
    }
};

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TestDayCalculation)
#include "tst_daycalculation.moc"
