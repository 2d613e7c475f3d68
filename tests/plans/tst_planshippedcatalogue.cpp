// A plan against the shipped catalogue: its sums compared with a computation of our own
// straight from the catalogue's values per 100 g, its energy shares, and the same plan
// copied into a day against the entries typed by hand.
#include "TestSupport.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "plans/PlanCalculation.h"
#include "plans/Plans.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

class TestPlanShippedCatalogue : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString uid;

private slots:
    void initTestCase()
    {
        if (!QFile::exists(shippedDatabasePath())) QSKIP("the shipped database was not built");
        const QString copy = dir.filePath(QStringLiteral("Daten.mdb"));
        QVERIFY(QFile::copy(shippedDatabasePath(), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        QVERIFY2(openMainDatabase(copy, &error), qPrintable(error));
        setNutrientVocabulary(readNutrientVocabulary(mainDatabase()));
        db_query(mainDatabase(), QStringLiteral("INSERT INTO US_ALL (uname) VALUES ('Planerin')"));
        uid = db_getcount(mainDatabase(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname='Planerin'"));
    }
    void cleanupTestCase()
    {
        setNutrientVocabulary(NutrientVocabulary{});
        closeMainDatabase();
    }

    // Creates an empty plan; planId is text but is bound as a number (toLongLong) in the SQL
    // below.
    void sumsAgainstTheCatalogue()
    {
        const PlanSaveResult made = createPlan(uid, {QStringLiteral("Katalog"), {}, QStringLiteral("Tagesplan"), {}});
        QVERIFY(made.ok);
        const QString plan = made.planId;
        // Apples and an egg, then 28 more foods of the catalogue with odd amounts.
        QList<PlanEntryInput> foods{{QStringLiteral("09003"), QStringLiteral("150")},
                                    {QStringLiteral("01123"), QStringLiteral("50")}};
        // Picks 28 more catalogue foods in a fixed way: only rows with uid=0, sorted by NDB_NO,
        // skipping the first 500.
        QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid=0 "
                                                              "ORDER BY NDB_NO LIMIT 28 OFFSET 500"));
        // Starts at 200 g, the two fixed entries (150 + 50).
        double grams = 200;
        for (int i = 0; q.next(); ++i) {
            // Amounts are 13.7, 27.4, 41.1 … up to 13.7 * 28 = 383.6 g, each with one decimal, so
            // the sums see fractional amounts; grams adds the parsed text, so it matches what is
            // stored.
            foods.append({q.value(0).toString(), QString::number(13.7 * (i + 1), 'f', 1)});
            grams += foods.last().amountText.toDouble();
        }
        q.finish();
        // Fails here if the catalogue has fewer than 28 such foods past the offset.
        QCOMPARE(foods.size(), 30);
        QVERIFY(addPlanEntries(plan, foods, QStringLiteral("08:00")).ok);
        const PlanCalcOutcome out = CalcEplan(plan);
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.entryCount, 30);

        // Our own sums: one aggregate over the entries and the catalogue values.
        QHash<QString, double> expected;
        // The expected sums come from SQL and not from the code under test: for each nutrient
        // number, the value per 100 g times the amount / 100, summed over all entries of this
        // plan. The keys are trimmed before they are matched with the vocabulary numbers.
        QSqlQuery e = db_query(mainDatabase(),
                               QStringLiteral("SELECT n.Nutr_No, SUM(n.Nutr_Val * l.menge / 100.0) FROM EP_LM l "
                                              "JOIN NUT_DATA n ON n.NDB_NO = l.NDB_NO WHERE l.eplanindex=? "
                                              "GROUP BY n.Nutr_No"),
                               {plan.toLongLong()});
        while (e.next()) expected.insert(e.value(0).toString().trimmed(), e.value(1).toDouble());
        e.finish();
        const QHash<QString, double> stored = loadStoredSums(mainDatabase(), SumSource::Plan, plan);
        const NutrientList& active = nutrients().ActiveNutrients;
        // Stored sums must hold exactly one value per active nutrient, no more and no fewer.
        QCOMPARE(stored.size(), active.size());
        for (const QString& n : active.numbers) {
            const double s = stored.value(n), x = expected.value(n);
            // A tolerance of 0.005 allows the stored sum to be rounded to two decimals; the extra
            // 1e-9 absorbs floating error right at that boundary.
            QVERIFY2(std::fabs(s - x) <= 0.005 + 1e-9, qPrintable(QStringLiteral("%1: %2 / %3").arg(n).arg(s).arg(x)));
            // Each stored sum has at most two decimals: 6.67 passes, 6.675 would fail.
            QVERIFY2(std::fabs(s * 100 - std::round(s * 100)) < 1e-6, qPrintable(n));
        }
        // EP_ALL.sum_menge holds the plan's total grams.
        QVERIFY(std::fabs(f(plan, "sum_menge") - grams) < 1e-9);

        // Energy shares from the stored sums.
        const SumDisplay d = sumDisplay(mainDatabase(), SumSource::Plan, plan, active, false);
        QVERIFY(d.sharesShown);
        const double kcal = stored.value("208");
        // A share is the percent of total energy: protein and carbohydrates at 4.1 kcal per g, fat
        // at 9.3, rounded to two decimals. For example, 10 g protein in 200 kcal gives 10 * 4.1 *
        // 100 / 200 = 20.5.
        QCOMPARE(d.shares.protein, round2(stored.value("203") * 4.1 * 100 / kcal));
        QCOMPARE(d.shares.carbs, round2(stored.value("205") * 4.1 * 100 / kcal));
        QCOMPARE(d.shares.fat, round2(stored.value("204") * 9.3 * 100 / kcal));
    }

    void appleAndEggByHand()
    {
        const PlanSaveResult made = createPlan(uid, {QStringLiteral("Apfel und Ei"), {}, QStringLiteral("Tagesplan"), {}});
        QVERIFY(addPlanEntries(made.planId, {{QStringLiteral("09003"), QStringLiteral("150")},
                                             {QStringLiteral("01123"), QStringLiteral("50")}},
                               QStringLiteral("08:00")).ok);
        // The plan must be calculated before loadStoredSums has anything to read.
        QVERIFY(CalcEplan(made.planId).ok);
        const QHash<QString, double> sums = loadStoredSums(mainDatabase(), SumSource::Plan, made.planId);
        QCOMPARE(sums.value("203"), 6.67);   // 0.39 + 6.28
        QCOMPARE(sums.value("208"), 149.5);  // 78 + 71.5
        QCOMPARE(sums.value("301"), 37.0);   // 9 + 28 mg calcium

        // Into a day: the same sums as the two entries typed into another day.
        const PlanToDayResult r = copyPlanIntoDay(made.planId, uid, QStringLiteral("02.05.2024"));
        QVERIFY2(r.ok && r.calculated, qPrintable(r.error));
        // The same two foods are typed into a different date, so the two days never share entries.
        QVERIFY(addDayEntry(uid, QStringLiteral("03.05.2024"), QStringLiteral("09003"), QStringLiteral("150"),
                            QStringLiteral("08:00")).ok);
        QVERIFY(addDayEntry(uid, QStringLiteral("03.05.2024"), QStringLiteral("01123"), QStringLiteral("50"),
                            QStringLiteral("08:00")).ok);
        const CalcOutcome typed = CalcLM(QStringLiteral("03.05.2024"), uid);
        QVERIFY(typed.ok);
        // The copied day and the typed day store identical sums for every nutrient, and both equal
        // the plan's own sums.
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Day, r.dayId),
                 loadStoredSums(mainDatabase(), SumSource::Day, typed.dayId));
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Day, r.dayId), sums);
        // The day head carries the energy of the copied entries, 78 + 71.5.
        QCOMPARE(loadDayHead(uid, QStringLiteral("02.05.2024")).kcal, 149.5);
    }

private:
    // Reads one column of the plan's EP_ALL row as a number; the column name goes into the SQL
    // text, so only fixed names may be passed.
    double f(const QString& plan, const char* column) const
    {
        return db_getcount(mainDatabase(), QStringLiteral("SELECT %1 FROM EP_ALL WHERE eplanindex=?").arg(QLatin1String(column)),
                           {plan.toLongLong()})
            .toDouble();
    }
};

QTEST_MAIN(TestPlanShippedCatalogue)
#include "tst_planshippedcatalogue.moc"
