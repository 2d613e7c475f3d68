// A day recorded against the shipped catalogue: sums and requirement verdicts compared with
// values computed by hand from the catalogue's values per 100 g.
#include "TestSupport.h"

#include "day/DailyRequirement.h"
#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "day/Portions.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseFiles.h"
#include "food/Nutrients.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestShippedCatalogue : public QObject {
    Q_OBJECT

private:
    // Holds the copy of the shipped database, and is removed together with it when the test object
    // is destroyed.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // The suite is skipped, not failed, when the shipped database does not exist.
        if (!QFile::exists(shippedDatabasePath())) QSKIP("the shipped database was not built");
        // Working on a copy keeps the shipped file unchanged by the inserts below.
        const QString copy = dir.filePath(QStringLiteral("Daten.mdb"));
        QString error;
        QVERIFY2(copyDatabaseFile(shippedDatabasePath(), copy, &error), qPrintable(error));
        QVERIFY2(openMainDatabase(copy, &error), qPrintable(error));
        // The nutrient numbers, and which of them are active, are read from the copied database;
        // cleanupTestCase resets them before closing it.
        setNutrientVocabulary(readNutrientVocabulary(mainDatabase()));
    }
    void cleanupTestCase()
    {
        setNutrientVocabulary(NutrientVocabulary{});
        closeMainDatabase();
    }

    void appleAndEgg()
    {
        db_query(mainDatabase(), QStringLiteral("INSERT INTO US_ALL (uname) VALUES ('Prüfer')"));
        // The new user's key is found again by selecting on the name that was just inserted.
        const QString uid = db_getcount(mainDatabase(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname='Prüfer'"));
        const QString day = QStringLiteral("02.05.2024");
        // Apples with skin: 0.26 g protein, 52 kcal, 6 mg calcium, 4.6 mg vitamin C, 3 mcg vitamin A
        // per 100 g; a whole raw egg: 12.56 g, 143 kcal, 56 mg, 0 mg, 160 mcg.
        const EntryResult apple = addDayEntry(uid, day, QStringLiteral("09003"), QStringLiteral("150"),
                                              QStringLiteral("08:00"));
        QVERIFY2(apple.ok, qPrintable(apple.error));
        // 150 g of apple at 52 kcal per 100 g gives 150 x 52 / 100 = 78.
        QCOMPARE(apple.kcal, 78.0);
        QVERIFY(addDayEntry(uid, day, QStringLiteral("01123"), QStringLiteral("50"), QStringLiteral("08:00")).ok);
        const CalcOutcome out = CalcLM(day, uid);
        QVERIFY2(out.ok, qPrintable(out.error));
        const QHash<QString, double> sums = loadStoredSums(mainDatabase(), SumSource::Day, out.dayId);
        // There is one stored sum per active nutrient, including nutrients that both foods lack.
        QCOMPARE(sums.size(), nutrients().ActiveNutrients.size());
        QCOMPARE(sums.value("203"), 6.67);   // 0.39 + 6.28
        QCOMPARE(sums.value("208"), 149.5);  // 78 + 71.5
        QCOMPARE(sums.value("301"), 37.0);   // 9 + 28
        // 4.6 x 150 / 100 from the apple; the egg adds nothing.
        QCOMPARE(sums.value("401"), 6.9);
        QCOMPARE(out.kcal, 149.5);
        QCOMPARE(out.sumMenge, 200.0);

        const QList<RequirementRow> rows = dailyRequirement(mainDatabase(), out.dayId, ReferenceStandard::DGE);
        QVERIFY(!rows.isEmpty());
        auto row = [&](const QString& number) {
            for (const RequirementRow& r : rows)
                if (r.nutrientNo == number) return r;
            return RequirementRow{};
        };
        // Calcium's 37 mg is shown as 37, and the verdict says it is under the DGE minimum.
        QCOMPARE(row("301").reachedText, QStringLiteral("37"));
        QCOMPARE(verdictText(row("301").verdict), QStringLiteral("Wert zu niedrig"));
        // This is checked only when the vocabulary has nutrient 320 and there is a row for it: 150
        // x 3 / 100 + 50 x 160 / 100 = 84.5 mcg, shown as 0.0845 mg.
        if (nutrients().ActiveNutrients.indexOfNumber("320") >= 0 && !row("320").label.isEmpty())
            QCOMPARE(row("320").reachedText, QStringLiteral("0.0845"));  // 84.5 mcg

        // The apple's household measures come with the catalogue.
        const PortionChoices portions = loadPortionChoices(uid, QStringLiteral("09003"));
        // The first portion text offered must convert to a positive number of grams.
        QVERIFY(!portions.isEmpty());
        QVERIFY(gramsOfPortionChoice(portions.texts.first()) > 0);
    }
};

QTEST_MAIN(TestShippedCatalogue)
#include "tst_shippedcatalogue.moc"
