// The day summaries without windows: the overview of all days' sums against the stored
// sums, its worksheets (read back, and opened by LibreOffice when it is installed), the
// body check cells and chart series, and the averages over periods with missing days and
// a reversed period.
#include "DayFixture.h"

#include "core/Spreadsheet.h"
#include "day/BodyCheck.h"
#include "day/BodyCheckChart.h"
#include "day/DayCalculation.h"
#include "day/DayOverviewModel.h"
#include "day/DaySummaries.h"
#include "db/Values.h"
#include "food/Nutrients.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Each slot gets a new fixture with the users Anna and Ben through init, and cleanup drops it, so
// no rows carry over between slots or data rows.
class TestDaySummaries : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    QString anna, ben;

    // Reads a day id by uid and ISO date directly from DAY_ALL, with the uid bound as an integer.
    QString dayIdOf(const QString& uid, const QString& iso) const
    {
        return f->scalar(QStringLiteral("SELECT dayid FROM DAY_ALL WHERE uid=? AND datum=?"), {uid.toInt(), iso});
    }
    // A day with its own sums, written directly: energy and protein.
    void storedDay(const QString& uid, const QString& iso, double kcal, double protein) const
    {
        // Writes the day row and its energy ('208') and protein ('203') sums without entries or
        // CalcLM. This gives averages and periods exact round numbers to work with.
        f->database.exec(QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (?, ?)"), {uid.toInt(), iso});
        const QString day = dayIdOf(uid, iso);
        f->database.exec(QStringLiteral("INSERT INTO DAY_SUM (dayid, uid, Nutr_No, Sum_Val) VALUES (?, ?, '208', ?), "
                                        "(?, ?, '203', ?)"),
                         {day.toInt(), uid.toInt(), kcal, day.toInt(), uid.toInt(), protein});
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
    }
    void cleanup() { f.reset(); }

    void overviewAgainstStoredSums()
    {
        // Days entered out of order; one day without sums; another user's day.
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 150);
        f->addEntry(anna, QStringLiteral("02.01.2024"), QStringLiteral("01123"), 60);
        f->addEntry(anna, QStringLiteral("02.01.2024"), QStringLiteral("01001"), 10);
        f->addEntry(anna, QStringLiteral("20.02.2024"), QStringLiteral("09003"), 80);
        f->addEntry(ben, QStringLiteral("01.01.2024"), QStringLiteral("09003"), 100);
        // CalcLM on each of Anna's days writes their sums, which the overview is compared against
        // cell by cell.
        for (const char* d : {"14.03.2024", "02.01.2024", "20.02.2024"}) QVERIFY(CalcLM(QLatin1String(d), anna).ok);
        QVERIFY(CalcLM(QStringLiteral("01.01.2024"), ben).ok);
        // This day has a weight but no sums. It is missing from the overview's dates, so days
        // without sums are left out.
        f->database.exec("INSERT INTO DAY_ALL (uid, datum, kgewicht) VALUES (?, '2024-01-10', 70)", {anna.toInt()});
        // A missing sum gives an empty cell; a sum of a nutrient that is no column is not shown.
        const QString feb = dayIdOf(anna, QStringLiteral("2024-02-20"));
        // Removing one sum of the February day must leave that cell empty. The extra '999' sum has
        // no column and must not show.
        f->database.exec("DELETE FROM DAY_SUM WHERE dayid=? AND Nutr_No='401'", {feb.toInt()});
        f->database.exec("INSERT INTO DAY_SUM (dayid, uid, Nutr_No, Sum_Val) VALUES (?, ?, '999', 5)",
                         {feb.toInt(), anna.toInt()});

        const NutrientList& columns = nutrients().ActiveNutrients;
        const DayOverview o = loadDayOverview(f->database.db(), anna, columns);
        QCOMPARE(o.headers(), QStringList{QStringLiteral("Datum")} + columns.captions());
        // Dates come out ascending whatever order they were entered in. Ben's 01.01.2024 is
        // absent.
        QCOMPARE(o.dates, (QStringList{"02.01.2024", "20.02.2024", "14.03.2024"}));
        for (int r = 0; r < o.rowCount(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                // storedSum is NaN where no sum row exists; the cell must then be empty, and
                // otherwise equal numberText of the sum.
                const double stored = f->storedSum(o.dayIds.at(r), columns.numbers.at(c));
                const QString cell = o.cellText(r, c + 1);
                if (std::isnan(stored))
                    QVERIFY2(cell.isEmpty(), qPrintable(cell));
                else
                    QCOMPARE(cell, numberText(stored));
            }
        }
        // Row 1 is 20.02.2024, whose '401' sum was deleted.
        QCOMPARE(o.cellText(1, columns.indexOfNumber(QStringLiteral("401")) + 1), QString());
        // Row 2 is 14.03.2024: 150 g of apple gives 78 kcal.
        QCOMPARE(o.cellText(2, columns.indexOfNumber(QStringLiteral("208")) + 1), QStringLiteral("78"));

        // The model shows the same cells and headers.
        DayOverviewModel model;
        model.setOverview(o);
        QCOMPARE(model.rowCount(), 3);
        // Column 0 holds the date, so there is one column more than there are nutrients.
        QCOMPARE(model.columnCount(), columns.size() + 1);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), columns.caption(0));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("14.03.2024"));
        QCOMPARE(model.index(2, columns.indexOfNumber(QStringLiteral("208")) + 1).data().toString(), QStringLiteral("78"));

        // A user without days, and no user.
        QCOMPARE(loadDayOverview(f->database.db(), QString::number(ben.toInt() + 5), columns).rowCount(), 0);
        QCOMPARE(loadDayOverview(f->database.db(), QString(), columns).rowCount(), 0);
    }

    void overviewWorksheets()
    {
        f->addEntry(anna, QStringLiteral("02.01.2024"), QStringLiteral("01123"), 60);
        f->addEntry(anna, QStringLiteral("03.01.2024"), QStringLiteral("09003"), 100);
        for (const char* d : {"02.01.2024", "03.01.2024"}) QVERIFY(CalcLM(QLatin1String(d), anna).ok);
        const DayOverview o = loadDayOverview(f->database.db(), anna, nutrients().ActiveNutrients);

        // The list view export: one empty column and one empty row more; written and read back.
        const SheetRows sheet = overviewListViewSheet(o);
        // The sheet holds the header row, one row per day and one extra row. Row 1 is already the
        // first day, so the extra row comes after the data rows.
        QCOMPARE(sheet.size(), o.rowCount() + 2);
        QCOMPARE(sheet.first(), o.headers() + QStringList{QString()});
        QCOMPARE(sheet.at(1), overviewRows(o).first());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Ernährungsübersicht.xls"));
        QString error;
        QVERIFY2(writeWorksheet(file, sheet, SheetNumbers::WholeNumbers, &error), qPrintable(error));
        SheetRows back;
        QVERIFY2(readWorksheet(file, back, &error), qPrintable(error));
        // Only the first columnCount cells are compared, because the list view sheet adds an empty
        // column.
        QCOMPARE(back.at(0).mid(0, o.columnCount()), o.headers());
        QCOMPARE(back.at(2).mid(0, o.columnCount()), overviewRows(o).at(1));

        // The menu export: the list writer's signed sheet with numbers as numbers. The
        // spreadsheet program of the desktop must open it without complaint.
        const QString book = dir.filePath(QStringLiteral("Ernaehrungsbuch.xls"));
        // Unlike the list view export, this sheet is written with AnyNumber, so non-whole numbers
        // are written as numbers too.
        QVERIFY(writeWorksheet(book, signedListSheet(o.headers(), overviewRows(o), QStringLiteral("kalvera")),
                               SheetNumbers::AnyNumber, &error));
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // QSKIP marks the rest as skipped, not failed; the checks above have already run.
        if (soffice.isEmpty()) QSKIP("LibreOffice (soffice) is not installed: the Calc check is skipped.");
        for (const QString& workbook : {file, book}) {
            // A separate, temporary user profile for each conversion keeps soffice from using or
            // locking the desktop user's own profile.
            QTemporaryDir out, profile;
            QProcess p;
            p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                              QStringLiteral("--outdir"), out.path(), workbook});
            // The conversion gets up to 120 s; a timeout fails the test.
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 0);
            // --convert-to csv writes the workbook's base name with .csv into the output
            // directory.
            QFile csv(out.filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".csv")));
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
            // Read as Latin-1; only ASCII strings are searched.
            const QString text = QString::fromLatin1(csv.readAll());
            QVERIFY2(text.contains(QStringLiteral("02.01.2024")) && text.contains(QStringLiteral("Datum")), qPrintable(text));
        }
    }

    // Expected cells: lean weight = weight × (1 − fat/100), fat kg = weight × fat/100, water kg =
    // weight × water/100. For 80 kg: 64, 16 and 44. The BMI formula divides by 3.24, the square of
    // the 1.80 m height passed as 180.
    void bodyCheckCells_data()
    {
        QTest::addColumn<QVariant>("weight");
        QTest::addColumn<QVariant>("fat");
        QTest::addColumn<QVariant>("water");
        QTest::addColumn<QStringList>("cells");  // Gewicht, fettfreies Gewicht, Fett %, Fett kg, Wasser %, Wasser kg
        QTest::addColumn<double>("bmi");
        const QVariant none;
        QTest::newRow("80 kg, 20 % fat, 55 % water")
            << QVariant(80) << QVariant(20) << QVariant(55)
            << QStringList{"80 kg", "64 kg", "20 %", "16 kg", "55 %", "44 kg"} << round2((80 * 1.66 * 0.2 + 80 * 0.83 * 0.8) / 3.24);
        // 75.5 × 0.817 = 61.6835 → 61.68; 75.5 × 0.183 = 13.8165 → 13.82; 75.5 × 0.601 = 45.3755 →
        // 45.38.
        QTest::newRow("fractions rounded")
            << QVariant(75.5) << QVariant(18.3) << QVariant(60.1)
            << QStringList{"75.5 kg", "61.68 kg", "18.3 %", "13.82 kg", "60.1 %", "45.38 kg"}
            << round2((75.5 * 1.66 * 0.183 + 75.5 * 0.83 * 0.817) / 3.24);
        // Without shares, the percent cells are empty, the kg cells are 0 and the lean weight
        // equals the weight. BMI = 82 × 0.83 / 3.24.
        QTest::newRow("no shares") << QVariant(82) << none << none
                                   << QStringList{"82 kg", "82 kg", "", "0 kg", "", "0 kg"} << round2(82 * 0.83 / 3.24);
        // Without a weight, the weight cell is empty, every kg cell is 0 and the BMI is 0.
        QTest::newRow("no weight") << none << QVariant(20) << QVariant(50)
                                   << QStringList{"", "0 kg", "20 %", "0 kg", "50 %", "0 kg"} << 0.0;
    }
    void bodyCheckCells()
    {
        QFETCH(QVariant, weight);
        QFETCH(QVariant, fat);
        QFETCH(QVariant, water);
        QFETCH(QStringList, cells);
        QFETCH(double, bmi);
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 100);
        QVERIFY(CalcLM(QStringLiteral("14.03.2024"), anna).ok);
        // An empty QVariant is bound as NULL in the day row.
        f->database.exec("UPDATE DAY_ALL SET kgewicht=?, fettanteil=?, wasseranteil=? WHERE uid=?",
                         {weight, fat, water, anna.toInt()});
        const QList<BodyCheckRow> rows = loadBodyCheck(f->database.db(), anna, 180);
        QCOMPARE(rows.size(), 1);
        const QStringList shown = rows.first().cells();
        // Cell 1 is not compared. The BMI cell, at index 7, carries a trailing blank.
        QCOMPARE((QStringList{shown.at(0), shown.at(2), shown.at(3), shown.at(4), shown.at(5), shown.at(6)}), cells);
        QCOMPARE(shown.at(7), numberText(bmi) + QStringLiteral(" "));
        QCOMPARE(bodyCheckCellNumber(shown.at(2)), bodyCheckCellNumber(cells.at(1)));
    }

    void bodyCheckSeries()
    {
        f->addEntry(anna, QStringLiteral("01.03.2024"), QStringLiteral("09003"), 100);
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 100);
        for (const char* d : {"01.03.2024", "14.03.2024"}) QVERIFY(CalcLM(QLatin1String(d), anna).ok);
        f->database.exec("UPDATE DAY_ALL SET kgewicht=80, fettanteil=20, wasseranteil=55 WHERE datum='2024-03-14'");
        f->database.exec("UPDATE DAY_ALL SET kgewicht=82, fettanteil=NULL, wasseranteil=50 WHERE datum='2024-03-01'");
        // The rows come newest first; the chart must reverse them.
        const QList<BodyCheckRow> rows = loadBodyCheck(f->database.db(), anna, 180);  // newest first
        const BodyCheckChartData chart = bodyCheckChart(rows);
        // Chart dates run oldest first.
        QCOMPARE(chart.dates, (QStringList{"01.03.2024", "14.03.2024"}));
        QStringList titles;
        for (const BodyCheckSeries& s : chart.series) titles << s.title;
        QCOMPARE(titles, (QStringList{"Gewicht", "fettfreies Gewicht", "Fett kg", "Wasser kg", "BMI"}));
        QCOMPARE(chart.series.at(0).values, (QList<double>{82, 80}));
        // With fat missing on 01.03., the lean weight equals the full 82 kg. On 14.03.: 80 × 0.8 =
        // 64.
        QCOMPARE(chart.series.at(1).values, (QList<double>{82, 64}));
        // Missing fat gives 0 kg of fat; 80 × 0.2 = 16.
        QCOMPARE(chart.series.at(2).values, (QList<double>{0, 16}));
        // 82 × 0.50 = 41 and 80 × 0.55 = 44.
        QCOMPARE(chart.series.at(3).values, (QList<double>{41, 44}));
        QCOMPARE(chart.series.at(4).column, 8);
        QVERIFY(bodyCheckChart({}).dates.isEmpty());
        QCOMPARE(bodyCheckCellNumber(QStringLiteral("12.5 kg")), 12.5);
        QCOMPARE(bodyCheckCellNumber(QString()), 0.0);
        // A cell with no leading number reads as 0, just like an empty one.
        QCOMPARE(bodyCheckCellNumber(QStringLiteral("abc kg")), 0.0);
    }

    void averages_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("calendarDays");
        QTest::addColumn<int>("protocolledDays");
        QTest::addColumn<double>("kcalPerDay");
        QTest::addColumn<double>("kcalPerProtocolledDay");
        QTest::addColumn<double>("proteinPerDay");
        // Days of Anna: 02.01., 05.01., 09.01. with 2000 kcal and 100 g protein each; 07.01.
        // without sums; Ben has 3000 kcal on 05.01.
        QTest::newRow("ten days, three protocolled") << QDate(2024, 1, 1) << QDate(2024, 1, 10) << 10 << 3 << 600.0
                                                     << 2000.0 << 30.0;
        // Both ends count: 02.01. to 09.01. is 8 days, so 6000 / 8 = 750 and 300 / 8 = 37.5.
        QTest::newRow("ends included") << QDate(2024, 1, 2) << QDate(2024, 1, 9) << 8 << 3 << 750.0 << 2000.0 << 37.5;
        QTest::newRow("one protocolled day") << QDate(2024, 1, 5) << QDate(2024, 1, 5) << 1 << 1 << 2000.0 << 2000.0
                                             << 100.0;
        // Only 09.01. falls in these 3 days: 2000 / 3 = 666.67 and 100 / 3 = 33.33.
        QTest::newRow("thirds rounded") << QDate(2024, 1, 8) << QDate(2024, 1, 10) << 3 << 1 << 666.67 << 2000.0 << 33.33;
        // A day row without sums counts as a calendar day only; with no protocolled days, every
        // average is 0.
        QTest::newRow("only a day without sums") << QDate(2024, 1, 6) << QDate(2024, 1, 7) << 2 << 0 << 0.0 << 0.0 << 0.0;
        // February 2024 has 29 days.
        QTest::newRow("no days at all") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << 29 << 0 << 0.0 << 0.0 << 0.0;
    }
    void averages()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, calendarDays);
        QFETCH(int, protocolledDays);
        QFETCH(double, kcalPerDay);
        QFETCH(double, kcalPerProtocolledDay);
        QFETCH(double, proteinPerDay);
        for (const char* d : {"2024-01-02", "2024-01-05", "2024-01-09"}) storedDay(anna, QLatin1String(d), 2000, 100);
        f->database.exec("INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-01-07')", {anna.toInt()});
        // Ben's sums on the same date must not enter Anna's averages.
        storedDay(ben, QStringLiteral("2024-01-05"), 3000, 50);

        const NutrientList& list = nutrients().ActiveNutrients;
        const DayAverages a = computeDayAverages(f->database.db(), anna, start, end, list);
        QVERIFY(a.ok);
        QCOMPARE(a.calendarDays, calendarDays);
        QCOMPARE(a.protocolledDays, protocolledDays);
        // There is one row per active nutrient even when no sum exists, as with '401', which is 0.
        QCOMPARE(a.rows.size(), list.size());
        const DayAverageRow& kcal = a.rows.at(list.indexOfNumber(QStringLiteral("208")));
        QCOMPARE(kcal.name, QStringLiteral("Energie"));
        QCOMPARE(kcal.unit, QStringLiteral("kcal"));
        QCOMPARE(kcal.perDay, kcalPerDay);
        QCOMPARE(kcal.perProtocolledDay, kcalPerProtocolledDay);
        QCOMPARE(a.rows.at(list.indexOfNumber(QStringLiteral("203"))).perDay, proteinPerDay);
        QCOMPARE(a.rows.at(list.indexOfNumber(QStringLiteral("401"))).perDay, 0.0);
        QCOMPARE(a.periodText(), start.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") +
                                     end.toString(QStringLiteral("dd.MM.yyyy")));
    }

    void reversedPeriodIsRefused()
    {
        // A start after the end is refused with the reversed-period message and no rows. An
        // invalid start date is refused as well.
        storedDay(anna, QStringLiteral("2024-01-05"), 2000, 100);
        const DayAverages a = computeDayAverages(f->database.db(), anna, QDate(2024, 1, 10), QDate(2024, 1, 1),
                                                 nutrients().ActiveNutrients);
        QVERIFY(!a.ok);
        QCOMPARE(a.error, reversedPeriodMessage());
        QVERIFY(a.rows.isEmpty());
        QVERIFY(!computeDayAverages(f->database.db(), anna, QDate(), QDate(2024, 1, 1), nutrients().ActiveNutrients).ok);
    }

    void periodOfTheUsersDays()
    {
        // With no days, the period is invalid. Otherwise it runs from the user's earliest to
        // latest DAY_ALL date, and Ben's 2022 day is ignored.
        QVERIFY(!userDayPeriod(f->database.db(), anna).isValid());
        storedDay(anna, QStringLiteral("2024-03-01"), 1, 1);
        storedDay(anna, QStringLiteral("2023-12-24"), 1, 1);
        storedDay(ben, QStringLiteral("2022-01-01"), 1, 1);
        const DayPeriod p = userDayPeriod(f->database.db(), anna);
        QCOMPARE(p.first, QDate(2023, 12, 24));
        QCOMPARE(p.last, QDate(2024, 3, 1));
    }
};

// QTEST_MAIN builds main(); the moc include is needed for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestDaySummaries)
#include "tst_daysummaries.moc"
