// Blood values without windows: the checked column names, the set read from Blutwert, saving,
// overwriting and loading tests, the rating at and around the bounds, per-cent points, women's
// ranges, the year lists and the rows of the analysis report.
#include "TestSupport.h"

#include "blood/BloodAnalysis.h"
#include "blood/BloodValues.h"
#include "db/DataRoutines.h"
#include "reports/ReportBuilders.h"

#include <QtTest>

namespace {
// Shorthand for an empty optional, which stands for "no value" in both results and bounds.
std::optional<double> none() { return std::nullopt; }
}  // namespace

class TestBloodValues : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    // Loaded fresh in each init, after the Blutwert rows are in place.
    BloodValueSet set;
    QString anna, ben;

    int testRows(const QString& uid) const
    {
        return db_getcount(db->db(), "SELECT COUNT(*) FROM Blutprotokoll WHERE uid=?", {uid.toLongLong()}).toInt();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // Rows in a different order than their short names; three that are no blood value.
        db->exec("INSERT INTO Blutwert (ID, Bezeichnung, Einheit, von, bis, Ziffer, Kurzbezeichnung, von_W, bis_W) VALUES "
                 "(1, 'Leukozyten', 'Tsd/µl', 4, 10, 1, 'LEU', NULL, NULL),"
                 "(2, 'Hämoglobin', 'g/dl', 13.5, 17.5, 2, ' hb ', 11.6, 15.5),"
                 "(3, 'HDL-Cholesterin', 'mg/dl', 40, NULL, 3, 'HDL', 50, NULL),"
                 "(4, 'Cholesterin gesamt', 'mg/dl', 0, 200, 4, 'CHOL', NULL, NULL),"
                 "(5, 'Böse', 'x', 0, 1, 5, 'HB\" OR 1', NULL, NULL),"
                 "(6, 'Benutzer', 'x', 0, 1, 6, 'uid', NULL, NULL),"
                 "(7, 'Ohne Spalte', 'x', 0, 1, 7, 'NOPE', NULL, NULL)");
        // Of the seven rows the set keeps four, with ' hb ' trimmed. 'HB" OR 1' is no identifier,
        // uid is the test table's own user column, and NOPE has no column; these three end up in
        // skipped.
        set = BloodValueSet::load(db->db());
        anna = QString::number(db->addUser(QStringLiteral("Anna")));
        ben = QString::number(db->addUser(QStringLiteral("Ben")));
    }
    void cleanup() { db.reset(); }

    // The rows show the rule: up to 31 ASCII letters, digits and underscores, with no leading
    // digit. Quotes, spaces, semicolons and umlauts are refused.
    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("short name") << "LEU" << true;
        QTest::newRow("digits and underscore") << "hb_2" << true;
        QTest::newRow("31 characters") << QString(31, QLatin1Char('A')) << true;
        QTest::newRow("32 characters") << QString(32, QLatin1Char('A')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "1HB" << false;
        QTest::newRow("quote") << "HB\"" << false;
        QTest::newRow("statement") << "HB; DROP TABLE US_ALL" << false;
        QTest::newRow("umlaut") << QString::fromUtf8("HÄ") << false;
    }
    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isBloodIdentifier(name), valid);
        // Valid names come back in double quotes; any other name throws DbError instead of being
        // quoted.
        if (valid)
            QCOMPARE(quotedBloodColumn(name), QLatin1Char('"') + name + QLatin1Char('"'));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, quotedBloodColumn(name));
    }

    void setHoldsTheValuesThatAreColumns()
    {
        QStringList names;
        for (const BloodValue& v : set.values()) names << v.shortName;
        // Sorted by the stored text: ' hb ' starts with a space, which sorts before every letter,
        // so the trimmed "hb" comes first.
        QCOMPARE(names, (QStringList{"hb", "CHOL", "HDL", "LEU"}));  // in the order of the stored short names
        QCOMPARE(set.skipped.size(), 3);
        // Lookup ignores case and surrounding spaces, while the column keeps the table's spelling.
        const BloodValue* hb = set.find(QStringLiteral(" HB"));
        QVERIFY(hb);
        QCOMPARE(hb->column, QStringLiteral("HB"));  // spelled as the table spells it
        QCOMPARE(hb->caption(), QString::fromUtf8("Hämoglobin (g/dl)"));
        // uid is a column but no blood value, so find returns null.
        QVERIFY(!set.find(QStringLiteral("uid")));
        // byName sorts by the long name, which puts Cholesterin gesamt first.
        QCOMPARE(set.byName().first().name, QStringLiteral("Cholesterin gesamt"));
    }

    void saveLoadAndOverwrite()
    {
        // Spaces and a decimal comma are accepted, so " 5,5 " becomes 5.5. An empty text is stored
        // as missing, and "0" as a real zero.
        BloodSaveResult r = saveBloodTest(set, anna, "14.03.2024", {{"LEU", " 5,5 "}, {"hb", "14"}, {"HDL", ""}, {"CHOL", "0"}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(hasBloodTest(anna, "14.03.2024"));
        QVERIFY(!hasBloodTest(ben, "14.03.2024"));
        std::optional<BloodTest> t = loadBloodTestOfDate(set, anna, "14.03.2024");
        QVERIFY(t);
        QCOMPARE(t->date, QStringLiteral("14.03.2024"));
        QCOMPARE(t->value("LEU"), std::optional<double>(5.5));
        QCOMPARE(t->value("hb"), std::optional<double>(14));
        QCOMPARE(t->value("HDL"), none());  // left empty: missing, not 0
        QCOMPARE(t->value("CHOL"), std::optional<double>(0));
        // Month and year are stored apart from the date: 14.03.2024 gives "3" and "2024", the
        // month without a leading zero.
        QCOMPARE(db_getSatz(db->db(), "SELECT monat, jahr FROM Blutprotokoll WHERE uid=?", {"monat", "jahr"},
                            {anna.toLongLong()}),
                 (QStringList{"3", "2024"}));

        // Saving the date again replaces the test.
        r = saveBloodTest(set, anna, "14.03.2024", {{"LEU", "6"}});
        QVERIFY(r.ok);
        QCOMPARE(testRows(anna), 1);
        // Loading by the row id taken from the date list gives the same test as loading by date.
        t = loadBloodTest(set, bloodTestDates(anna).first().id);
        QCOMPARE(t->value("LEU"), std::optional<double>(6));
        // The second save named only LEU, and hb is now empty: a replaced test is not merged with
        // the old one.
        QCOMPARE(t->value("hb"), none());

        QVERIFY(deleteBloodTest(anna, "14.03.2024"));
        QCOMPARE(testRows(anna), 0);
    }

    void refusedTestsChangeNothing_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("text");
        QTest::newRow("not a number") << "14.03.2024" << "HDL" << "4x";
        QTest::newRow("two points") << "14.03.2024" << "HDL" << "4.5.1";
        QTest::newRow("negative") << "14.03.2024" << "HDL" << "-1";
        QTest::newRow("unknown value") << "14.03.2024" << "NOPE" << "1";
        QTest::newRow("own column") << "14.03.2024" << "uid" << "1";
        QTest::newRow("no date") << "" << "HDL" << "1";
        QTest::newRow("not a date") << "31.02.2024" << "HDL" << "1";
    }
    // Each data row pairs a valid LEU 7 with one bad entry. The whole save is refused and the
    // earlier LEU 5 stays, so nothing is written in part.
    void refusedTestsChangeNothing()
    {
        QFETCH(QString, date);
        QFETCH(QString, shortName);
        QFETCH(QString, text);
        QVERIFY(saveBloodTest(set, anna, "14.03.2024", {{"LEU", "5"}}).ok);
        const BloodSaveResult r = saveBloodTest(set, anna, date, {{"LEU", "7"}, {shortName, text}});
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(testRows(anna), 1);
        QCOMPARE(loadBloodTestOfDate(set, anna, "14.03.2024")->value("LEU"), std::optional<double>(5));
    }

    void rating_data()
    {
        QTest::addColumn<std::optional<double>>("result");
        QTest::addColumn<std::optional<double>>("lower");
        QTest::addColumn<std::optional<double>>("upper");
        QTest::addColumn<int>("rating");
        using R = BloodRating;
        // Bounds of 4 to 10 for most cases below. A result equal to either bound counts as inside.
        const std::optional<double> four = 4, ten = 10;
        QTest::newRow("inside") << std::optional<double>(4.5) << four << ten << int(R::InRange);
        QTest::newRow("at the lower bound") << std::optional<double>(4) << four << ten << int(R::InRange);
        QTest::newRow("at the upper bound") << std::optional<double>(10) << four << ten << int(R::InRange);
        QTest::newRow("just below") << std::optional<double>(3.99) << four << ten << int(R::TooLow);
        QTest::newRow("just above") << std::optional<double>(10.01) << four << ten << int(R::TooHigh);
        QTest::newRow("eleven") << std::optional<double>(11) << four << ten << int(R::TooHigh);
        QTest::newRow("missing, not too low") << none() << four << ten << int(R::Missing);
        // Zero is a measured value and is rated against the bounds, unlike a missing one.
        QTest::newRow("zero is a result") << std::optional<double>(0) << four << ten << int(R::TooLow);
        QTest::newRow("lower bound only, below") << std::optional<double>(39) << std::optional<double>(40) << none()
                                                 << int(R::TooLow);
        // Without an upper bound, any result at or above the lower bound is in range.
        QTest::newRow("lower bound only, high") << std::optional<double>(500) << std::optional<double>(40) << none()
                                                << int(R::InRange);
        // With neither bound, a result cannot be rated.
        QTest::newRow("no bounds") << std::optional<double>(1) << none() << none() << int(R::NoRange);
    }
    void rating()
    {
        QFETCH(std::optional<double>, result);
        QFETCH(std::optional<double>, lower);
        QFETCH(std::optional<double>, upper);
        QFETCH(int, rating);
        QCOMPARE(int(rateBloodValue(result, {lower, upper})), rating);
    }

    void percentPoints_data()
    {
        QTest::addColumn<std::optional<double>>("result");
        QTest::addColumn<std::optional<double>>("upper");
        QTest::addColumn<std::optional<double>>("lowerPoint");
        QTest::addColumn<std::optional<double>>("upperPoint");
        QTest::addColumn<std::optional<double>>("resultPoint");
        // Per cent of the upper bound: the lower bound 4 of 10 is 40, the upper bound is 100, and
        // the result 5 is 50.
        QTest::newRow("5 in 4 to 10") << std::optional<double>(5) << std::optional<double>(10) << std::optional<double>(40)
                                      << std::optional<double>(100) << std::optional<double>(50);
        QTest::newRow("missing result") << none() << std::optional<double>(10) << std::optional<double>(40)
                                        << std::optional<double>(100) << none();
        // An upper bound of 0, or none at all, gives nothing to divide by, so every per-cent point
        // is empty.
        QTest::newRow("upper bound 0") << std::optional<double>(5) << std::optional<double>(0) << none() << none() << none();
        QTest::newRow("no upper bound") << std::optional<double>(5) << none() << none() << none() << none();
    }
    void percentPoints()
    {
        QFETCH(std::optional<double>, result);
        QFETCH(std::optional<double>, upper);
        BloodAnalysisRow row;
        row.result = result;
        row.range = {4, upper};
        const RangeChartPoints p = rangeChartPoints(row, true);
        QTEST(p.lower, "lowerPoint");
        QTEST(p.upper, "upperPoint");
        QTEST(p.result, "resultPoint");
        // Without per cent, the points are the raw lower bound and the raw result.
        const RangeChartPoints absolute = rangeChartPoints(row, false);
        QCOMPARE(absolute.lower, std::optional<double>(4));
        QCOMPARE(absolute.result, result);
    }

    void womenAreRatedByTheirOwnRange()
    {
        QVERIFY(saveBloodTest(set, anna, "14.03.2024", {{"hb", "12"}, {"HDL", "45"}, {"LEU", "5"}}).ok);
        const BloodTest t = *loadBloodTestOfDate(set, anna, "14.03.2024");
        auto ratingOf = [](const QList<BloodAnalysisRow>& rows, const QString& name) {
            for (const BloodAnalysisRow& r : rows)
                if (r.shortName == name) return r.rating;
            return BloodRating::NoRange;
        };
        const QList<BloodAnalysisRow> woman = analyseBloodTest(set, t, true);
        const QList<BloodAnalysisRow> man = analyseBloodTest(set, t, false);
        // One row per value of the set, the never-entered CHOL included.
        QCOMPARE(woman.size(), 4);
        QCOMPARE(ratingOf(woman, "hb"), BloodRating::InRange);   // 11.6 to 15.5
        QCOMPARE(ratingOf(man, "hb"), BloodRating::TooLow);      // 13.5 to 17.5
        QCOMPARE(ratingOf(woman, "HDL"), BloodRating::TooLow);   // at least 50
        QCOMPARE(ratingOf(man, "HDL"), BloodRating::InRange);    // at least 40
        QCOMPARE(ratingOf(woman, "CHOL"), BloodRating::Missing);
        // A bound the women's columns leave empty is the general one.
        const BloodRange hdl = set.find("HDL")->rangeFor(true);
        QCOMPARE(hdl.lower, std::optional<double>(50));
        QCOMPARE(hdl.upper, none());
        QCOMPARE(set.find("LEU")->rangeFor(true).upper, std::optional<double>(10));
    }

    void datesYearsAndYearSeries()
    {
        // Saved out of date order on purpose.
        QVERIFY(saveBloodTest(set, anna, "20.11.2024", {{"LEU", "7"}}).ok);
        QVERIFY(saveBloodTest(set, anna, "05.02.2024", {{"LEU", "5"}, {"hb", "14"}}).ok);
        QVERIFY(saveBloodTest(set, anna, "01.06.2023", {{"LEU", "6"}}).ok);
        QVERIFY(saveBloodTest(set, ben, "01.01.2022", {{"LEU", "9"}}).ok);
        QStringList dates;
        for (const BloodTestDate& d : bloodTestDates(anna)) dates << d.date;
        // Only Anna's tests, listed oldest first, whatever order they were saved in.
        QCOMPARE(dates, (QStringList{"01.06.2023", "05.02.2024", "20.11.2024"}));
        // Each year once, ascending.
        QCOMPARE(bloodTestYears(anna), (QStringList{"2023", "2024"}));
        QCOMPARE(bloodTestYears(ben), QStringList{"2022"});

        // Unknown and non-value names are dropped, so four names give two series, and only the
        // tests of 2024 count.
        const QList<BloodYearSeries> series = bloodYearSeries(set, anna, 2024, {"hb", "LEU", "NOPE", "uid"});
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.at(0).title, QString::fromUtf8("Hämoglobin"));
        const DbTable& hb = series.at(0).points;
        // Both 2024 tests give a row, including the one without haemoglobin, whose value is null.
        QCOMPARE(hb.rowCount(), 2);
        QCOMPARE(hb.text(0, 1), QStringLiteral("05.02.2024"));  // ordered by date, labelled with it
        QCOMPARE(hb.text(0, 0), QStringLiteral("14"));
        QVERIFY(hb.value(1, 0).isNull());  // the November test has no haemoglobin
        // Row 1 of the LEU series is the November test, with 7.
        QCOMPARE(series.at(1).points.text(1, 0), QStringLiteral("7"));
    }

    void reportRows()
    {
        BloodAnalysisRow row;
        row.caption = QStringLiteral("<script>alert(1)</script> (mg/dl)");
        // The table rounds to two places: 4.567 becomes "4.57".
        row.result = 4.567;
        row.range = {4, none()};
        row.rating = BloodRating::InRange;
        BloodAnalysisRow missing;
        missing.caption = QStringLiteral("Eisen (µg/dl)");
        missing.range = {50, 175};
        missing.rating = BloodRating::Missing;
        const ReportTable table = bloodAnalysisTable({row, missing});
        QCOMPARE(table.headers, (QStringList{"Bezeichnung", "Ergebnis", "Min. Bereich", "Max. Bereich", "Auswertung"}));
        // An absent bound or result shows as an empty cell. The caption stays as given in the
        // table and is escaped only in the HTML.
        QCOMPARE(table.rows.at(0), (QStringList{row.caption, "4.57", "4", "", "erreicht"}));
        QCOMPARE(table.rows.at(1), (QStringList{"Eisen (µg/dl)", "", "50", "175", "kein Wert"}));

        // In the printed page every value is text, not markup.
        BloodAnalysisReport report;
        report.userName = QStringLiteral("<b>Anna & \"Co\"</b>");
        report.date = QStringLiteral("14.03.2024");
        report.rows = table;
        const QString html = bloodAnalysisHtml(report, ReportFrame{});
        QVERIFY(!html.contains(QStringLiteral("<b>Anna")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;")));
        QVERIFY(html.contains(QStringLiteral("Blutbild vom: 14.03.2024")));
    }
};

QTEST_GUILESS_MAIN(TestBloodValues)
#include "tst_bloodvalues.moc"
