// The daily requirement: verdicts at and around the doses, conversion to milligrams, the rows
// of a standard and their chart points.
#include "DayFixture.h"

#include "day/DailyRequirement.h"
#include "day/DayCalculation.h"
#include "db/Database.h"

#include <QtTest>

class TestRequirement : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the amount reached, checked against doses of 1000 to 1500 mg, together with
    // the verdict text and icon number it should get.
    void verdicts_data()
    {
        QTest::addColumn<double>("reached");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("icon");
        // Doses 1000 .. 1500 mg.
        QTest::newRow("inside") << 1200.0 << "erreicht" << 3;
        // Both bounds count as reached, because the range is closed at each end.
        QTest::newRow("at the minimum") << 1000.0 << "erreicht" << 3;
        QTest::newRow("at the maximum") << 1500.0 << "erreicht" << 3;
        // Any amount under the minimum, however close, is too low with icon 4, and so is zero; an
        // amount over the maximum is too high with icon 5.
        QTest::newRow("just below") << 999.99 << "Wert zu niedrig" << 4;
        QTest::newRow("one unit above") << 1501.0 << "Wert zu hoch" << 5;
        QTest::newRow("nothing") << 0.0 << "Wert zu niedrig" << 4;
    }
    void verdicts()
    {
        QFETCH(double, reached);
        const DoseVerdict v = judgeDose(reached, 1000, 1500);
        QTEST(verdictText(v), "verdict");
        QTEST(verdictIcon(v), "icon");
    }

    void milligrams_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("mg");
        // Grams are multiplied by 1000 and shown with two decimals, so 1.2 g gives 1200.00.
        QTest::newRow("grams") << 1.2 << "g" << "1200.00" << 1200.0;
        // Micrograms are divided by 1000 and shown with four decimals. The unit matches regardless
        // of case, so 1234.5 MCG gives 1.2345.
        QTest::newRow("micrograms") << 800.0 << "mcg" << "0.8000" << 0.8;
        QTest::newRow("micrograms in capitals") << 1234.5 << "MCG" << "1.2345" << 1.2345;
        // Milligrams pass through unchanged, and their text is not padded with zeros.
        QTest::newRow("milligrams") << 12.5 << "mg" << "12.5" << 12.5;
    }
    void milligrams()
    {
        QFETCH(double, value);
        QFETCH(QString, unit);
        const Milligrams m = toMilligrams(value, unit);
        QTEST(m.text, "text");
        QTEST(m.value, "mg");
    }

    void rowsOfAStandard()
    {
        // The fixture is local to this test function, so its database exists only while the
        // function runs.
        DayFixture f;
        const QString uid = QString::number(f.database.addUser(QStringLiteral("Anna")));
        const QString day = QStringLiteral("14.03.2024");
        // 1.2 g fibre, 800 mcg vitamin B12, 300 mg calcium, 15 mg vitamin C.
        f.addFood(QStringLiteral("90001"), QStringLiteral("Testspeise"),
                  {{"208", 100}, {"291", 1.2}, {"418", 800}, {"301", 300}, {"401", 15}});
        f.addEntry(uid, day, QStringLiteral("90001"), 100);
        // The day must be calculated first: dailyRequirement reads the day's stored sums, and with
        // none it returns no rows, as the last check shows.
        const CalcOutcome out = CalcLM(day, uid);
        QVERIFY(out.ok);
        // Reference doses in mg: international, DGE, DRI, RQ.
        f.database.exec(
            "INSERT INTO Tagesdosis (ID, Bezeichnung, Nutr_NO, MengeMin, MengeMax, MengeMin_DGE, MengeMax_DGE, "
            "MengeMin_DRI, MengeMax_DRI, MengeMin_RQ, MengeMax_RQ) VALUES "
            "(1, 'Ballaststoffe', '291', 1000, 1500, 1000, 1200, 0, 2000, 1, 1),"
            "(2, 'Vitamin B12', '418', 0.5, 0.8, 0.003, 0.005, 1, 2, 1, 1),"
            "(3, 'calcium', '301', 800, 2500, 1000, 2000, 1000, 2500, 1, 1),"
            "(4, 'Mineralstoffe', '0', 1, 2, 1, 2, 1, 2, 1, 1),"
            "(5, 'Vitamin C', '401', 100, 1000, 0, 0, 75, 2000, 1, 1),"
            "(6, 'Eisen', '303', 10, 15, 10, 15, 8, 45, 1, 1)");
        QList<RequirementRow> rows = dailyRequirement(f.database.db(), out.dayId, ReferenceStandard::International);
        QStringList labels;
        for (const RequirementRow& r : rows) labels << r.label;
        // The heading row (number 0) never takes part; labels ordered regardless of case.
        QCOMPARE(labels, (QStringList{"Ballaststoffe", "calcium", "Eisen", "Vitamin B12", "Vitamin C"}));
        // Fibre: 1.2 g becomes 1200 mg, which lies inside 1000 to 1500.
        QCOMPARE(rows.at(0).reachedText, QStringLiteral("1200.00"));
        QCOMPARE(verdictText(rows.at(0).verdict), QStringLiteral("erreicht"));
        // Vitamin B12: 800 mcg becomes 0.8 mg, shown with four decimals.
        QCOMPARE(rows.at(3).reachedText, QStringLiteral("0.8000"));
        QCOMPARE(verdictText(rows.at(3).verdict), QStringLiteral("erreicht"));  // exactly the maximum
        // Calcium's 300 mg is under its international minimum of 800.
        QCOMPARE(verdictText(rows.at(1).verdict), QStringLiteral("Wert zu niedrig"));
        // The iron row is still listed even though the day holds none of it.
        QCOMPARE(rows.at(2).reachedText, QStringLiteral("0"));  // iron: the food has none
        // Other standard: rows whose doses are 0 there disappear.
        rows = dailyRequirement(f.database.db(), out.dayId, ReferenceStandard::DGE);
        labels.clear();
        for (const RequirementRow& r : rows) labels << r.label;
        // Under DGE, vitamin C has doses of 0 and 0 and is dropped, while vitamin B12's 0.8 mg now
        // exceeds its DGE maximum of 0.005.
        QCOMPARE(labels, (QStringList{"Ballaststoffe", "calcium", "Eisen", "Vitamin B12"}));
        QCOMPARE(verdictText(rows.at(3).verdict), QStringLiteral("Wert zu hoch"));
        // Under DRI only fibre drops out, because its minimum there is 0 even though its maximum
        // is 2000; that leaves four rows.
        QCOMPARE(dailyRequirement(f.database.db(), out.dayId, ReferenceStandard::DRI).size(), 4);
        // A day without sums shows nothing.
        f.database.exec("DELETE FROM DAY_SUM");
        QVERIFY(dailyRequirement(f.database.db(), out.dayId, ReferenceStandard::International).isEmpty());
    }

    // A woman's day is compared with the women's doses where a standard has them; a man's day
    // and an empty women's column keep the men's doses.
    void womenDoses_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("standard");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("verdict");
        // The standards go through the data table as ints and are cast back in womenDoses.
        const int dge = int(ReferenceStandard::DGE), dri = int(ReferenceStandard::DRI);
        // The day holds 12 mg iron. DGE: men 11, women 16 (maximum 45 for both); DRI: men 8,
        // women empty.
        QTest::newRow("woman, DGE") << "w" << dge << 16.0 << 45.0 << "Wert zu niedrig";
        QTest::newRow("man, DGE") << "m" << dge << 11.0 << 45.0 << "erreicht";
        QTest::newRow("woman, no women's value") << "w" << dri << 8.0 << 45.0 << "erreicht";
    }
    void womenDoses()
    {
        QFETCH(QString, sex);
        QFETCH(int, standard);
        DayFixture f;
        const int user = f.database.addUser(QStringLiteral("Berta"));
        // The sex is stored as "w" or "m" in the profile of the user who owns the day.
        f.database.exec("UPDATE US_ALL SET geschlecht=? WHERE pindex=?", {sex, user});
        const QString uid = QString::number(user);
        f.addFood(QStringLiteral("90002"), QStringLiteral("Linsen"), {{"208", 100}, {"303", 12}});
        f.addEntry(uid, QStringLiteral("15.03.2024"), QStringLiteral("90002"), 100);
        const CalcOutcome out = CalcLM(QStringLiteral("15.03.2024"), uid);
        QVERIFY(out.ok);
        // Only the named columns are filled. MengeMin_DGE_W holds 16, and no DRI women's column is
        // given, so DRI falls back to the men's 8.
        f.database.exec("INSERT INTO Tagesdosis (ID, Bezeichnung, Nutr_NO, MengeMin_DGE, MengeMax_DGE, MengeMin_DGE_W, "
                        "MengeMin_DRI, MengeMax_DRI) VALUES (1, 'Eisen', '303', 11, 45, 16, 8, 45)");
        const QList<RequirementRow> rows =
            dailyRequirement(f.database.db(), out.dayId, static_cast<ReferenceStandard>(standard));
        QCOMPARE(rows.size(), 1);
        // The row's minimum and maximum are the doses chosen for the sex of the day's user.
        QTEST(rows.at(0).minimum, "minimum");
        QTEST(rows.at(0).maximum, "maximum");
        QTEST(verdictText(rows.at(0).verdict), "verdict");
    }

    void chartPoints()
    {
        // Chart values need no database. With the flag true, each value is divided by the maximum
        // and multiplied by 100; with it false, the value is shown as it is.
        RequirementRow r;
        r.minimum = 1000;
        r.maximum = 2000;
        r.reached = 500;
        // 1000 / 2000 x 100 = 50, and 500 / 2000 x 100 = 25.
        QCOMPARE(r.chartMinimum(true), 50.0);
        QCOMPARE(r.chartMaximum(true), 100.0);
        QCOMPARE(r.chartReached(true), 25.0);
        QCOMPARE(r.chartMinimum(false), 1000.0);
        QCOMPARE(r.chartReached(false), 500.0);
        // Shown values have two decimals ("65.2174" was shown).
        r.reached = 1304.348;
        // 1304.348 / 2000 x 100 = 65.2174, rounded to 65.22; the raw value rounds to 1304.35.
        QCOMPARE(r.chartReached(true), 65.22);
        QCOMPARE(r.chartReached(false), 1304.35);
        r.maximum = 3000;
        // With a maximum of 3000 the minimum becomes 1000 / 3000 x 100 = 33.333..., shown as
        // 33.33.
        QCOMPARE(r.chartMinimum(true), 33.33);

        r.label = QStringLiteral("Vitamin A (Retinoläquivalente)");
        // The text from the opening bracket onwards is dropped together with the space before it;
        // a label without brackets stays whole.
        QCOMPARE(r.shortLabel(), QStringLiteral("Vitamin A"));
        r.label = QStringLiteral("Niacin");
        QCOMPARE(r.shortLabel(), QStringLiteral("Niacin"));
    }
};

QTEST_MAIN(TestRequirement)
#include "tst_requirement.moc"
