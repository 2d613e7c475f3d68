// The nutrient overviews and analyses without windows: the grouped overview of a food (scaled
// to the amount), a dish (per 100 g or its whole recipe), a day and a plan (their stored
// sums), with zero values hidden or shown; its summary page; the highest content of the
// personal list with ties; and the ranking of foods by one nutrient with its pages.
#include "DayFixture.h"

#include "day/DayCalculation.h"
#include "db/Values.h"
#include "food/GroupedOverview.h"
#include "food/NutrientAnalyses.h"
#include "food/Nutrients.h"

#include <QtTest>

namespace {
// Lists the names of the values in the order given, to check how the overview arranges them.
QStringList namesOf(const QList<OverviewValue>& values)
{
    QStringList names;
    for (const OverviewValue& v : values) names << v.name;
    return names;
}
// Searches the basis values first and then each box, and returns the first match by nutrient
// number; -1 means the nutrient is not listed, for example because its zero value is hidden.
double valueOf(const GroupedOverview& o, const QString& number)
{
    for (const OverviewValue& v : o.basis)
        if (v.number == number) return v.value;
    for (const OverviewBox& b : o.boxes)
        for (const OverviewValue& v : b.values)
            if (v.number == number) return v.value;
    return -1;  // not listed
}
}  // namespace

// init and cleanup run around every test function, so each one gets a fresh DayFixture with the
// two users and Anna's two foods.
class TestNutrientAnalyses : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    int anna = 0, ben = 0;

    // Inserts straight into US_LM with no check for duplicates; highestContentWithTies relies on
    // this to put 01001 in the list twice.
    void addToList(int uid, const QStringList& numbers) const
    {
        for (const QString& n : numbers)
            f->database.exec(QStringLiteral("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, ?)"), {uid, n});
    }

private slots:
    // The dish 300020 is made of 200 g of apples and 50 g of egg, 250 g in all, which matches the
    // dishTotal of 250 used in groupedOverviewModes.
    void init()
    {
        f = std::make_unique<DayFixture>();
        anna = f->database.addUser(QStringLiteral("Anna"));
        ben = f->database.addUser(QStringLiteral("Ben"));
        // A food with 20 g protein; a dish of Anna (values per 100 g of the mixture).
        f->addFood(QStringLiteral("300010"), QStringLiteral("Quark <mager>"),
                   {{"203", 20}, {"205", 4}, {"204", 0.2}, {"208", 100}, {"401", 0}, {"301", 90}}, anna);
        f->addFood(QStringLiteral("300020"), QStringLiteral("Obstsalat"),
                   {{"203", 1}, {"205", 12}, {"204", 0.5}, {"208", 60}, {"401", 20}, {"418", 0}}, anna);
        // The recipe rows in US_MERGELM make 300020 a dish of Anna's.
        f->database.exec("INSERT INTO US_MERGELM (uid, NDB_NO, lmid, menge) VALUES (?, '300020', '09003', 200), "
                         "(?, '300020', '01123', 50)",
                         {anna, anna});
    }
    void cleanup() { f.reset(); }

    // The food is scaled by amount/100: 150 g gives 30 g of protein and 135 of calcium. An amount
    // of 0 counts as 100 g. A dish per 100 g ignores the 400 g amount, while its whole recipe
    // scales by 250/100, giving 2.5 g of protein and 50 of vitamin C.
    void groupedOverviewModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("dish");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("per100g");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("protein");
        QTest::addColumn<double>("vitaminC");
        QTest::addColumn<double>("calcium");
        QTest::newRow("food, 150 g") << 1 << "300010" << false << 150.0 << true << "Quark <mager> 150g" << 30.0 << -1.0
                                     << 135.0;
        QTest::newRow("food, no amount: 100 g") << 1 << "300010" << false << 0.0 << true << "Quark <mager> 100g" << 20.0
                                                << -1.0 << 90.0;
        QTest::newRow("dish per 100 g, amount not applied")
            << 1 << "300020" << true << 400.0 << true << "Quark <mager> 100g" << 1.0 << 20.0 << -1.0;
        QTest::newRow("dish, whole recipe of 250 g")
            << 1 << "300020" << true << 400.0 << false << "Quark <mager> 250g" << 2.5 << 50.0 << -1.0;
    }
    void groupedOverviewModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(bool, dish);
        QFETCH(double, amount);
        QFETCH(bool, per100g);
        QFETCH(QString, title);
        QFETCH(double, protein);
        QFETCH(double, vitaminC);
        QFETCH(double, calcium);
        // The title line is the request title plus the grams used, which is 250 g from dishTotal
        // for the whole recipe even though the amount is 400.
        GroupedOverviewRequest r;
        r.mode = OverviewMode(mode);
        r.key = key;
        r.title = QStringLiteral("Quark <mager>");
        r.dish = dish;
        r.amount = amount;
        r.per100g = per100g;
        r.dishTotal = 250;
        const GroupedOverview o = buildGroupedOverview(f->database.db(), r, nutrients());
        QCOMPARE(o.titleLine, title);
        QCOMPARE(valueOf(o, QStringLiteral("203")), protein);
        QCOMPARE(valueOf(o, QStringLiteral("401")), vitaminC);  // -1: hidden as zero (or missing)
        QCOMPARE(valueOf(o, QStringLiteral("301")), calcium);
    }

    // Uses the fixture's apples (09003) with the default request, in which zero values are hidden.
    void groupedOverviewLayout()
    {
        GroupedOverviewRequest r;
        r.key = QStringLiteral("09003");
        r.title = QStringLiteral("Äpfel");
        GroupedOverview o = buildGroupedOverview(f->database.db(), r, nutrients());
        // Basis values in the order protein, carbohydrates, fat, energy; always listed.
        QCOMPARE(namesOf(o.basis), (QStringList{"Protein", "Kohlenhydrate", "Fett", "Energie"}));
        // Each basis entry is shown as name, colon, two decimals and unit, and ends with '|'.
        QCOMPARE(o.basisInfo(), QStringLiteral("Protein: 0.26 g|Kohlenhydrate: 13.81 g|Fett: 0.17 g|Energie: 52.00 kcal|"));
        // Every category in its order, the basis nutrients left out, names ordered.
        QCOMPARE(o.boxes.size(), 3);
        QCOMPARE(o.boxes.at(0).header, QStringLiteral("Makronährstoffe"));
        QCOMPARE(namesOf(o.boxes.at(0).values), (QStringList{"Ballaststoffe", "Wasser"}));
        // Vitamin B12 is 0 in apples: hidden until zero values are shown.
        QCOMPARE(namesOf(o.boxes.at(1).values), QStringList{"Vitamin C"});
        QCOMPARE(o.boxes.at(2).captionInfo(), QStringLiteral("Calcium: 6.00 mg|Eisen: 0.12 mg|"));
        r.hideZeros = false;
        o = buildGroupedOverview(f->database.db(), r, nutrients());
        QCOMPARE(namesOf(o.boxes.at(1).values), (QStringList{"Vitamin B12", "Vitamin C"}));
        // Ten rows in all: 4 basis values, 2 macronutrients, 2 vitamins and 2 minerals, so row 6
        // is the first vitamin, B12.
        QCOMPARE(o.tableRows().size(), 10);
        QCOMPARE(o.tableRows().first(), (QStringList{"Protein", "0.26 g"}));
        QCOMPARE(o.tableRows().at(6), (QStringList{"Vitamin B12", "0.00 mcg"}));

        // A category without values stays as an empty box.
        r.key = QStringLiteral("99999");
        r.hideZeros = true;
        o = buildGroupedOverview(f->database.db(), r, nutrients());
        QCOMPARE(o.boxes.size(), 3);
        QVERIFY(o.boxes.at(1).values.isEmpty());
        QCOMPARE(o.basis.at(0).valueText(), QStringLiteral("0.00"));
    }

    // Two entries on one day, summed by CalcLM; the overview then has to show the sums stored for
    // that day, not values worked out from the amount.
    void dayAndPlanShowTheirStoredSums()
    {
        const QString uid = QString::number(anna);
        f->addEntry(uid, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 150);
        f->addEntry(uid, QStringLiteral("14.03.2024"), QStringLiteral("300010"), 250);
        QVERIFY(CalcLM(QStringLiteral("14.03.2024"), uid).ok);
        // The date is stored as ISO yyyy-mm-dd, whereas the day is passed to CalcLM as dd.mm.yyyy.
        const QString day =
            f->scalar(QStringLiteral("SELECT dayid FROM DAY_ALL WHERE uid=? AND datum='2024-03-14'"), {anna});
        GroupedOverviewRequest r;
        r.mode = OverviewMode::Day;
        r.key = day;
        r.title = QStringLiteral("14.03.2024");
        r.amount = 300;  // an amount left over from a food is not applied
        GroupedOverview o = buildGroupedOverview(f->database.db(), r, nutrients());
        QCOMPARE(o.titleLine, QStringLiteral("14.03.2024"));
        for (const QString& n : {QStringLiteral("203"), QStringLiteral("208"), QStringLiteral("301")})
            QCOMPARE(valueOf(o, n), f->storedSum(day, n));

        // A plan shows its EP_SUM rows directly: 87.5 g of protein is listed, while the stored 0
        // for 418 is hidden like any zero.
        f->database.exec("INSERT INTO EP_ALL (uid, Planname, Rubrik) VALUES (?, 'Aufbau', 'Sport')", {anna});
        const QString plan = f->scalar(QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE Planname='Aufbau'"));
        f->database.exec("INSERT INTO EP_SUM (eplanindex, uid, Nutr_No, Sum_Val) VALUES (?, ?, '203', 87.5), "
                         "(?, ?, '418', 0)",
                         {plan.toInt(), anna, plan.toInt(), anna});
        r.mode = OverviewMode::Plan;
        r.key = plan;
        r.title = QStringLiteral("Aufbau");
        o = buildGroupedOverview(f->database.db(), r, nutrients());
        QCOMPARE(o.titleLine, QStringLiteral("Aufbau"));
        QCOMPARE(valueOf(o, QStringLiteral("203")), 87.5);
        QCOMPARE(valueOf(o, QStringLiteral("418")), -1.0);
    }

    void summaryPage()
    {
        // Three pictures go in with a null one in the middle, which is skipped. The result is
        // 110×63: the 100×40 picture starts at x=10, and the 60×20 one starts at y=43, 3 pixels
        // below it.
        QImage a(100, 40, QImage::Format_RGB32), b(60, 20, QImage::Format_RGB32);
        a.fill(Qt::red);
        b.fill(Qt::blue);
        const QImage stacked = stackedPictures({a, QImage(), b}, Qt::white);
        QCOMPARE(stacked.size(), QSize(110, 63));
        QCOMPARE(stacked.pixelColor(10, 0), QColor(Qt::red));
        QCOMPARE(stacked.pixelColor(9, 0), QColor(Qt::white));
        QCOMPARE(stacked.pixelColor(10, 43), QColor(Qt::blue));
        QVERIFY(stackedPictures({}, Qt::white).isNull());

        // Checks that the entry text is HTML-escaped, that the picture path becomes a file URL,
        // and that the font and the printing date appear.
        GroupedSummaryPage page;
        page.basisPicture = QStringLiteral("/tmp/x/basis.bmp");
        page.entries.headers = {"Uhrzeit", "Bezeichnung", "Menge"};
        page.entries.rows = {{"08:00:00", "Quark <mager> & \"Frucht\"", "150"}};
        ReportFrame frame;
        frame.printedAt = QDateTime(QDate(2024, 3, 14), QTime(10, 15));
        const QString html = groupedSummaryHtml(page, frame);
        QVERIFY(html.contains(QStringLiteral("Quark &lt;mager&gt; &amp; &quot;Frucht&quot;")));
        QVERIFY(!html.contains(QStringLiteral("<mager>")));
        QVERIFY(html.contains(QStringLiteral("file:///tmp/x/basis.bmp")));
        QVERIFY(html.contains(QStringLiteral("Verdana")));
        QVERIFY(html.contains(QStringLiteral("gedruckt am 14.03.2024")));
        page.entries.rows.clear();
        // Without entry rows the table, header included, is left out.
        QVERIFY(!groupedSummaryHtml(page, frame).contains(QStringLiteral("Uhrzeit")));

        // The '/' in the food name becomes '_', and "_tp_grafik" goes before the suffix.
        QCOMPARE(proposedSummaryPictureName(QStringLiteral("Anna"), QStringLiteral("Milch 1/2 fett"), QStringLiteral(".bmp")),
                 QStringLiteral("Anna_Milch 1_2 fett_tp_grafik.bmp"));
    }

    // Four items in a fixed order: protein, carbohydrates, kcal, fat. For kcal, 717.00 kcal gives
    // a gauge of 72, while 20 g of protein gives 20.
    void highestContentWithTies()
    {
        // Two foods share the highest protein; the summary column of one is rounded
        // differently, which must not matter. A food outside the list and Ben's list do not count.
        f->addFood(QStringLiteral("300030"), QStringLiteral("Harzer"), {{"203", 20}, {"208", 120}, {"204", 0.5}}, anna);
        f->database.exec("UPDATE ABBREV SET protein=19.996 WHERE NDB_NO='300030'");
        f->addFood(QStringLiteral("300040"), QStringLiteral("Eiweißpulver"), {{"203", 80}, {"208", 380}}, ben);
        // 01001 is listed twice, but Butter is named only once in the kcal and fat lines.
        addToList(anna, {"300030", "300010", "09003", "01001", "01001"});
        addToList(ben, {"300040"});

        const HighestContentReport report = highestContents(f->database.db(), anna);
        QVERIFY(!report.emptyList);
        QCOMPARE(report.items.size(), 4);
        const HighestContent& protein = report.items.at(0);
        QCOMPARE(protein.foodNumbers, (QStringList{"300030", "300010"}));
        QCOMPARE(protein.line(), QStringLiteral("Höchster Protein-Wert : 20.00 Gramm Name : Harzer, Quark <mager>"));
        QCOMPARE(protein.gaugeValue(), 20);
        QCOMPARE(report.items.at(1).line(),
                 QStringLiteral("Höchster Kohlenhydrate-Wert : 13.81 Gramm Name : Äpfel, roh, mit Schale"));
        QCOMPARE(report.items.at(2).line(), QStringLiteral("Höchster Kcal-Wert : 717.00 Kcal Name : Butter, gesalzen"));
        QCOMPARE(report.items.at(2).gaugeValue(), 72);
        QCOMPARE(report.items.at(3).line(), QStringLiteral("Höchster Fett-Wert : 81.11 Gramm Name : Butter, gesalzen"));
        // Passing false gives the English names.
        QCOMPARE(highestContents(f->database.db(), anna, false).items.at(3).namesText(), QStringLiteral("Butter, salted"));

        // Many ties are named in short.
        HighestContent many;
        many.found = true;
        many.foodNames = {"A", "B", "C", "D", "E"};
        QCOMPARE(many.namesText(), QStringLiteral("A, B, C und 2 weitere"));
    }

    // With no personal list, no item is found; its texts are empty and its gauge is 0.
    void highestContentOfAnEmptyList()
    {
        const HighestContentReport report = highestContents(f->database.db(), anna);
        QVERIFY(report.emptyList);
        for (const HighestContent& item : report.items) {
            QVERIFY(!item.found);
            QVERIFY(item.valueText().isEmpty());
            QVERIFY(item.namesText().isEmpty());
            QCOMPARE(item.gaugeValue(), 0);
        }
        // The line keeps its fixed labels around the empty value and names, hence the two blanks.
        QCOMPARE(report.items.at(0).line(), QStringLiteral("Höchster Protein-Wert :  Gramm Name : "));
    }

    // The personal list is ranked in ascending order: apples (0.26 g), egg (12.56 g), quark (20
    // g).
    void ranking()
    {
        addToList(anna, {"01123", "300010", "09003"});
        QList<RankedFood> rows = nutrientRanking(f->database.db(), anna, QStringLiteral("203"), RankingSource::PersonalList);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).number, QStringLiteral("09003"));
        QCOMPARE(rows.at(2).value, 20.0);
        QCOMPARE(rows.at(2).name, QStringLiteral("Quark <mager>"));

        // The catalogue: at most 100, highest first, with the user's own foods but not Ben's.
        for (int i = 0; i < 110; ++i)
            f->addFood(QString::number(10000 + i), QStringLiteral("Lebensmittel %1").arg(i), {{"205", 1.0 + i}});
        f->addFood(QStringLiteral("300050"), QStringLiteral("Bens Zucker"), {{"205", 500}}, ben);
        rows = nutrientRanking(f->database.db(), anna, QStringLiteral("205"), RankingSource::Catalogue);
        QCOMPARE(rows.size(), kCatalogueRankingLimit);
        QCOMPARE(rows.first().name, QStringLiteral("Lebensmittel 109"));
        for (const RankedFood& r : rows) QVERIFY(r.number != QStringLiteral("300050"));
        for (int i = 1; i < rows.size(); ++i) QVERIFY(rows.at(i - 1).value >= rows.at(i).value);
        // Ben's own food, with 500, is left out for Anna but tops his own ranking.
        rows = nutrientRanking(f->database.db(), ben, QStringLiteral("205"), RankingSource::Catalogue);
        QCOMPARE(rows.first().number, QStringLiteral("300050"));
    }

    // Never fewer than 1 page: 101 rows at 50 per page make 3 pages, and a page past the end shows
    // the last one. A page size of 0 counts as 1, so 3 rows make 3 pages.
    void rankingPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("label");
        QTest::newRow("no rows") << 0 << 50 << 0 << 1 << 0 << "1 / 1";
        QTest::newRow("one full page") << 50 << 50 << 0 << 1 << 50 << "1 / 1";
        QTest::newRow("last short page") << 101 << 50 << 2 << 3 << 1 << "3 / 3";
        QTest::newRow("page past the end") << 101 << 50 << 7 << 3 << 1 << "3 / 3";
        QTest::newRow("no bars per page") << 3 << 0 << 1 << 3 << 1 << "2 / 3";
    }
    void rankingPages()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(int, shown);
        QFETCH(QString, label);
        QList<RankedFood> list;
        // Each value equals its index, so the first value of a slice shows where the page starts.
        for (int i = 0; i < rows; ++i) list.append({QString::number(i), QString::number(i), double(i)});
        QCOMPARE(rankingPageCount(rows, perPage), pages);
        const QList<RankedFood> slice = rankingPage(list, page, perPage);
        QCOMPARE(slice.size(), shown);
        // Clamped the way the rows expect rankingPage to clamp: page 7 of 3 gives index 2, with
        // its first value 2×50=100.
        const int clamped = qBound(0, page, pages - 1);
        if (shown > 0) QCOMPARE(slice.first().value, double(clamped * qMax(1, perPage)));
        // The label counts from 1, while the page index counts from 0.
        QCOMPARE(rankingPageLabel(clamped, pages), label);
    }
};

// Creates an application object, unlike the search test, since this test also draws QImage
// pictures.
QTEST_MAIN(TestNutrientAnalyses)
#include "tst_nutrientanalyses.moc"
