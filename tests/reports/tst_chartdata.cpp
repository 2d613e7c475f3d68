// What the history charts read and how saved pictures and report files are named and laid
// out: date ranges of months and years, the arrows' bounds, the chart statements on a small
// day fixture, file names and extensions, the templates folder, the picture layout.
#include "DayFixture.h"

#include "day/BodyCheck.h"
#include "day/DayCalculation.h"
#include "db/Values.h"
#include "reports/ChartData.h"
#include "reports/ChartImages.h"
#include "reports/ReportFiles.h"

#include <QImageReader>
#include <QtTest>

// Each test works on a fresh DayFixture with the two users Anna and Ben.
class TestChartData : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    QString anna, ben;

    // Collects the plain text of one column over all rows, top to bottom, so comparisons also
    // check the order of the query.
    static QStringList column(const DbTable& t, int c)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) out << t.plainText(r, c);
        return out;
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
    }
    void cleanup() { f.reset(); }

    void monthRanges_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("to");
        QTest::newRow("January") << 1 << 2024 << QStringLiteral("31.01.2024");
        QTest::newRow("February of a leap year") << 2 << 2024 << QStringLiteral("29.02.2024");
        QTest::newRow("February of a common year") << 2 << 2023 << QStringLiteral("28.02.2023");
        // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is divisible by
        // 400, so it is one.
        QTest::newRow("February 1900 (no leap year)") << 2 << 1900 << QStringLiteral("28.02.1900");
        QTest::newRow("February 2000 (leap year)") << 2 << 2000 << QStringLiteral("29.02.2000");
        QTest::newRow("April") << 4 << 2024 << QStringLiteral("30.04.2024");
        QTest::newRow("December") << 12 << 2003 << QStringLiteral("31.12.2003");
    }
    void monthRanges()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QString, to);
        // monthRange spans the first to the last day of the month; yearRange spans the whole year.
        const ChartRange r = monthRange(month, year);
        // monthText pads the month to two digits, e.g. 3 gives 03.
        QCOMPARE(r.from, QStringLiteral("01.%1.%2").arg(monthText(month)).arg(year));
        QCOMPARE(r.to, to);
        QCOMPARE(yearRange(year).from, QStringLiteral("01.01.%1").arg(year));
        QCOMPARE(yearRange(year).to, QStringLiteral("31.12.%1").arg(year));
    }

    void arrows()
    {
        // monthUp stops at 12 and monthDown at 1; neither wraps into another year.
        QCOMPARE(monthUp(11), 12);
        QCOMPARE(monthUp(12), 12);
        QCOMPARE(monthDown(2), 1);
        QCOMPARE(monthDown(1), 1);
        QCOMPARE(monthText(3), QStringLiteral("03"));
        QCOMPARE(monthText(12), QStringLiteral("12"));
        // weightYearDown does not go below 2003.
        QCOMPARE(weightYearDown(2004), 2003);
        QCOMPARE(weightYearDown(2003), 2003);
        // monthOfText trims its text; an out-of-range value such as 13 or a non-number falls back
        // to the given default.
        QCOMPARE(monthOfText(QStringLiteral(" 07"), 1), 7);
        QCOMPARE(monthOfText(QStringLiteral("13"), 4), 4);
        QCOMPARE(monthOfText(QStringLiteral("x"), 4), 4);
        QCOMPARE(yearOfText(QStringLiteral("1999"), 2024), 1999);
        // Empty year text gives the default year.
        QCOMPARE(yearOfText(QString(), 2024), 2024);
    }

    void nutrientHistoryOfMonthAndYear()
    {
        // Two days in March (far apart), one in April, one of another user.
        f->addEntry(anna, QStringLiteral("02.03.2024"), QStringLiteral("09003"), 100);
        f->addEntry(anna, QStringLiteral("29.03.2024"), QStringLiteral("09003"), 200);
        f->addEntry(anna, QStringLiteral("01.04.2024"), QStringLiteral("09003"), 300);
        // Ben's day in March must not appear in Anna's history.
        f->addEntry(ben, QStringLiteral("10.03.2024"), QStringLiteral("09003"), 400);
        // Each day is calculated first, so its stored sums exist for the history to read.
        for (const char* d : {"02.03.2024", "29.03.2024", "01.04.2024"}) QVERIFY(CalcLM(QLatin1String(d), anna).ok);
        QVERIFY(CalcLM(QStringLiteral("10.03.2024"), ben).ok);

        const DbTable march = nutrientHistory(f->database.db(), anna, QStringLiteral("208"), monthRange(3, 2024));
        // Energy per day in date order: 100 g gives 52 and 200 g gives 104, so the value scales
        // with the grams.
        QCOMPARE(column(march, 0), (QStringList{"52", "104"}));
        QCOMPARE(column(march, 1), (QStringList{"02.03.2024", "29.03.2024"}));
        const DbTable year = nutrientHistory(f->database.db(), anna, QStringLiteral("208"), yearRange(2024));
        QCOMPARE(column(year, 1), (QStringList{"02.03.2024", "29.03.2024", "01.04.2024"}));
        // A month without days gives no rows.
        QCOMPARE(nutrientHistory(f->database.db(), anna, QStringLiteral("208"), monthRange(5, 2024)).rowCount(), 0);
        // Without a range, the water history covers all of Anna's days: 85.56 for 100 g of the
        // same food, then twice and three times that.
        QCOMPARE(column(waterHistory(f->database.db(), anna), 0), (QStringList{"85.56", "171.12", "256.68"}));
    }

    void weightAndTimeOfDay()
    {
        // DAY_ALL stores dates as ISO text; the histories return them as dd.MM.yyyy.
        f->database.exec("INSERT INTO DAY_ALL (uid, datum, kgewicht, fettanteil) VALUES (?, '2024-03-02', 81, 21),"
                         "(?, '2024-02-28', 82, 22), (?, '2023-12-31', 84, 24), (?, '2024-03-05', 99, 30)",
                         {anna.toInt(), anna.toInt(), anna.toInt(), ben.toInt()});
        const ChartRange march = monthRange(3, 2024);
        // With a range, only Anna's day in March is returned.
        QCOMPARE(column(weightHistory(f->database.db(), anna, &march), 0), (QStringList{"81"}));
        // Without a range, all of Anna's days come in ascending date order, and Ben's row is left
        // out.
        QCOMPARE(column(weightHistory(f->database.db(), anna), 1), (QStringList{"31.12.2023", "28.02.2024", "02.03.2024"}));
        QCOMPARE(column(fatHistory(f->database.db(), anna), 0), (QStringList{"24", "22", "21"}));

        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 150, QStringLiteral("12:30:00"));
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("01123"), 60, QStringLiteral("07:15:00"));
        const DbTable amounts = timeOfDayAmounts(f->database.db(), anna, QStringLiteral("14.03.2024"));
        // Rows are ordered by time and not by insertion: the 60 g entry at 07:15 comes before the
        // 150 g one at 12:30; column 2 holds the food name.
        QCOMPARE(column(amounts, 0), (QStringList{"60", "150"}));
        QCOMPARE(column(amounts, 1), (QStringList{"07:15:00", "12:30:00"}));
        QCOMPARE(column(amounts, 2), (QStringList{"Ei, ganz, roh", "Äpfel, roh, mit Schale"}));
        // Energy per entry in the same order: 60 g gives 85.8 and 150 g gives 78 (52 per 100 g).
        QCOMPARE(column(timeOfDayEnergy(f->database.db(), anna, QStringLiteral("14.03.2024")), 0),
                 (QStringList{"85.8", "78"}));
    }

    void bodyCheckList()
    {
        // 80 kg with 20 % fat and 55 % water; a day without sums is left out; newest first.
        f->addEntry(anna, QStringLiteral("01.03.2024"), QStringLiteral("09003"), 100);
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 300);
        // These updates select rows by date alone; only Anna has days in this test.
        f->database.exec("UPDATE DAY_ALL SET kgewicht=80, fettanteil=20, wasseranteil=55 WHERE datum='2024-03-14'");
        f->database.exec("UPDATE DAY_ALL SET kgewicht=82, fettanteil=NULL, wasseranteil=NULL WHERE datum='2024-03-01'");
        // A day with a weight but no entries has no calculated sums, so loadBodyCheck leaves it
        // out.
        f->database.exec("INSERT INTO DAY_ALL (uid, datum, kgewicht) VALUES (?, '2024-03-20', 79)", {anna.toInt()});
        for (const char* d : {"01.03.2024", "14.03.2024"}) QVERIFY(CalcLM(QLatin1String(d), anna).ok);
        // The height is passed in cm; 180 matches the 1.8 m in the expected value.
        const QList<BodyCheckRow> rows = loadBodyCheck(f->database.db(), anna, 180);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).date, QStringLiteral("14.03.2024"));
        // For 80 kg: 300 g of food gives 156 kcal, 20 % fat gives 16 kg fat and 64 kg for the
        // rest, and 55 % water gives 44 kg. The last cell is (80 * 1.66 * 0.2 + 80 * 0.83 * 0.8) /
        // 1.8² = 79.68 / 3.24, rounded to 24.59, followed by a space.
        QCOMPARE(rows.at(0).cells(), (QStringList{"80 kg", "156 KCAL", "64 kg", "20 %", "16 kg", "55 %", "44 kg",
                                                  numberText(round2((80 * 1.66 * 0.2 + 80 * 0.83 * 0.8) / (1.8 * 1.8))) + " "}));
        // Missing shares: empty cells, counted as 0.
        QCOMPARE(rows.at(1).cells().mid(2, 5), (QStringList{"82 kg", "", "0 kg", "", "0 kg"}));
        // Ben has no days, so his list is empty.
        QVERIFY(loadBodyCheck(f->database.db(), ben, 180).isEmpty());
    }

    void fileNames()
    {
        // Preview names encode date and time as ddMMyyyy_HHmmss.
        QCOMPARE(previewFileName(QDateTime(QDate(2024, 12, 14), QTime(9, 30, 15))), QStringLiteral("prn_14122024_093015.htm"));
        QCOMPARE(proposedImageName(QStringLiteral("Anna"), QStringLiteral("14.03.2024"), QStringLiteral("gbl")),
                 QStringLiteral("Anna_14.03.2024_gbl_grafik.jpg"));
        QCOMPARE(proposedPlanName(QStringLiteral("Anna")), QStringLiteral("Anna_plan.html"));
        // The PDF name keeps only the base name of the preview and drops its folder and extension.
        QCOMPARE(proposedPdfName(QStringLiteral("/tmp/x/prn_14122024_093015.htm")), QStringLiteral("prn_14122024_093015.pdf"));
        QCOMPARE(bodyCheckFileName(QStringLiteral("7")), QStringLiteral("kv_7.htm"));
        QCOMPARE(templatePreviewFileName(QStringLiteral("7")), QStringLiteral("test_7.htm"));
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("file");
        // withExtension replaces a different extension and adds one when there is none. It keeps
        // an upper-case match, keeps .jpeg for .jpg and turns .htm into .html; a dot in a folder
        // name does not count as an extension.
        QTest::newRow("png becomes jpg") << "/home/a/bild.png" << ".jpg" << "/home/a/bild.jpg";
        QTest::newRow("none added") << "/home/a/bild" << ".jpg" << "/home/a/bild.jpg";
        QTest::newRow("upper case kept") << "/home/a/bild.JPG" << ".jpg" << "/home/a/bild.JPG";
        QTest::newRow("jpeg kept") << "/home/a/bild.jpeg" << ".jpg" << "/home/a/bild.jpeg";
        QTest::newRow("dot in folder") << "/home/a.b/plan" << ".html" << "/home/a.b/plan.html";
        QTest::newRow("htm becomes html") << "/home/a/plan.htm" << ".html" << "/home/a/plan.html";
        QTest::newRow("pdf") << "/home/a/bericht.txt" << ".pdf" << "/home/a/bericht.pdf";
    }
    void extensions()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, file);
        QCOMPARE(withExtension(chosen, extension), file);
    }

    void templatesFolderOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        // Only names inside the templates folder resolve; parent steps, absolute paths,
        // backslashes, files in the program folder itself and empty names are refused.
        QTest::newRow("shipped template") << "templates/tmpl_kv.tpl" << true;
        QTest::newRow("sub-folder") << "templates/eigene/a.tpl" << true;
        QTest::newRow("parent folder") << "../tmpl_kv.tpl" << false;
        QTest::newRow("out and back in") << "templates/../kalvera.ini" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslashes") << "templates\\..\\kalvera.ini" << false;
        QTest::newRow("program folder") << "tmpl_kv.tpl" << false;
        QTest::newRow("empty") << "" << false;
    }
    void templatesFolderOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QTemporaryDir program;
        QString error;
        const QString path = templateFilePath(program.path(), name, &error);
        // An allowed name yields a path and no error; a refused one yields an empty path and an
        // error text.
        QCOMPARE(!path.isEmpty(), allowed);
        QCOMPARE(error.isEmpty(), allowed);
        // Accepted paths lie below the templates folder of the given program folder.
        if (allowed) QVERIFY(path.startsWith(program.path() + QStringLiteral("/templates/")));
    }

    void templateFiles()
    {
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath(QStringLiteral("templates")));
        QString text, error;
        // Reading a file that does not exist yet fails.
        QVERIFY(!readTemplateFile(program.path(), QStringLiteral("templates/a.tpl"), &text, &error));
        QVERIFY(writeTemplateFile(program.path(), QStringLiteral("templates/a.tpl"), QStringLiteral("<b>Ä</b>"), &error));
        QVERIFY(readTemplateFile(program.path(), QStringLiteral("templates/a.tpl"), &text, &error));
        QCOMPARE(text, QStringLiteral("<b>Ä</b>"));
        // A link inside the folder that leads out of it is refused too.
        QVERIFY(QFile::link(program.filePath(QStringLiteral("secret.txt")), program.filePath(QStringLiteral("templates/link.tpl"))));
        QFile secret(program.filePath(QStringLiteral("secret.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();
        QVERIFY(!readTemplateFile(program.path(), QStringLiteral("templates/link.tpl"), &text, &error));
        // The error text for the link names the templates folder.
        QVERIFY(error.contains(QStringLiteral("templates")));

        // Report pages replace a file of the same name (two previews in one second).
        const QString first = writeReportPage(program.filePath(QStringLiteral("temp")), QStringLiteral("p.htm"), "1", &error);
        const QString second = writeReportPage(program.filePath(QStringLiteral("temp")), QStringLiteral("p.htm"), "2", &error);
        // Both writes return the same path, and the file then holds the second content.
        QCOMPARE(first, second);
        QFile page(second);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), QByteArray("2"));
    }

    void statusBarPictureLayout()
    {
        // With 260x44 bars the picture is 290x264, and every bar sits at x=10 with 3 px between
        // them: 13 + 44 + 3 = 60, 60 + 44 + 3 = 107, 107 + 44 + 3 = 154 for the energy caption,
        // and the energy bar at 167.
        const StatusBarLayout day = statusBarLayout(QSize(260, 44), true);
        QCOMPARE(day.size, QSize(290, 264));
        QCOMPARE(day.caption, QPoint(1, 1));
        QCOMPARE(day.carbs, QRect(10, 13, 260, 44));
        QCOMPARE(day.protein, QRect(10, 60, 260, 44));
        QCOMPARE(day.fat, QRect(10, 107, 260, 44));
        QCOMPARE(day.energyCaption, QPoint(10, 154));
        QCOMPARE(day.energy, QRect(10, 167, 260, 44));
        // Without the energy bar the picture keeps the same size.
        const StatusBarLayout plan = statusBarLayout(QSize(260, 44), false);
        QVERIFY(!plan.withEnergy);
        QCOMPARE(plan.size, QSize(290, 264));
        // Flat bars still leave room for the energy bar.
        QVERIFY(statusBarLayout(QSize(200, 10), true).size.height() >= statusBarLayout(QSize(200, 10), true).energy.bottom());

        // The second picture goes below the first with a 3 px gap: 264 + 3 = 267, at its own full
        // size.
        const QList<QRect> stacked = stackedLayout(QSize(290, 264), QSize(360, 240));
        QCOMPARE(stacked.at(1), QRect(0, 267, 360, 240));
        QImage top(290, 264, QImage::Format_RGB32), bottom(360, 240, QImage::Format_RGB32);
        top.fill(Qt::red);
        bottom.fill(Qt::green);
        const QImage both = stackedImage(top, bottom, Qt::blue);
        // The combined picture is as wide as the wider one, 360; areas that neither picture covers
        // take the given fill colour.
        QCOMPARE(both.size(), QSize(360, 514));
        QCOMPARE(both.pixelColor(300, 10), QColor(Qt::blue));  // beside the narrower picture
        QCOMPARE(both.pixelColor(0, 265), QColor(Qt::blue));   // the gap
        QCOMPARE(both.pixelColor(359, 300), QColor(Qt::green));

        StatusBarParts parts;
        parts.carbs = parts.protein = parts.fat = QImage(260, 44, QImage::Format_RGB32);
        parts.background = QColor(250, 176, 0);
        // Built from parts, the picture follows the layout for 260x44 bars, and the background
        // colour reaches the bottom right corner.
        QCOMPARE(statusBarImage(parts).size(), QSize(290, 264));
        QCOMPARE(statusBarImage(parts).pixelColor(289, 263), QColor(250, 176, 0));
    }

    void jpegWithStamp()
    {
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        // stampedImage marks somewhere in the lower right area (x from 150, y from 170) and leaves
        // the top left corner white.
        const QImage stamped = stampedImage(white);
        bool marked = false;
        for (int x = 150; x < 300 && !marked; ++x)
            for (int y = 170; y < 200 && !marked; ++y) marked = stamped.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(marked);
        QCOMPARE(stamped.pixelColor(5, 5), QColor(Qt::white));

        QTemporaryDir dir;
        const QString file = withExtension(dir.filePath(QStringLiteral("bild.png")), QStringLiteral(".jpg"));
        QString error;
        QVERIFY(saveJpeg(stamped, file, &error));
        // The format is read from the content, so this checks that JPEG data was written to the
        // name that withExtension gave.
        QCOMPARE(QImageReader(file).format(), QByteArray("jpeg"));
        // Saving into a folder that does not exist fails and sets an error text.
        QVERIFY(!saveJpeg(stamped, dir.filePath(QStringLiteral("fehlt/bild.jpg")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestChartData)
#include "tst_chartdata.moc"
