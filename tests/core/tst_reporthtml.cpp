// The HTML of the reports compared with the expected text: escaping, the print header
// block, the footer, the tables built from lists, the plan blocks and the body check's
// template placeholders.
#include "core/TextRoutines.h"
#include "reports/BodyCheckReport.h"
#include "reports/ReportBuilders.h"
#include "core/ReportHtml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A fixed print time lets footers be compared as exact text; the footer shows only hours and
// minutes of it.
const QDateTime kPrinted(QDate(2024, 3, 14), QTime(10, 15, 30));
// Supplies one style rule, the brand switch and the fixed time. Rows that compare exact footer
// text pass false.
ReportFrame frame(bool brand = true) { return ReportFrame{{QStringLiteral("td { color: red; }")}, brand, kPrinted}; }
// Markup, an ampersand, double quotes and umlauts in one value; the escaped form below keeps the
// umlauts as they are.
const QString kEvil = QStringLiteral("<script>alert(1)</script> & \"Söhne\"");
const QString kEvilEscaped = QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Söhne&quot;");

// Derives the masses from percentages. Weight 80, fat 20 % and water 55 % give 16 kg fat, 64 kg
// fat-free and 44 kg water, the numbers the placeholder test expects. The BMI is fixed at 24.5 and
// all three has-flags are set.
BodyCheckRow measurement(const QString& date, double weight, double fatPercent, double water)
{
    BodyCheckRow r;
    r.date = date;
    r.weight = weight;
    r.fatPercent = fatPercent;
    r.waterPercent = water;
    r.hasWeight = r.hasFat = r.hasWater = true;
    r.fatKg = weight * fatPercent / 100;
    r.fatFree = weight - r.fatKg;
    r.waterKg = weight * water / 100;
    r.bmi = 24.5;
    return r;
}
}  // namespace

// Each slot builds report HTML from plain structs and checks exact strings or contained pieces, so
// any change in markup shows up as a failure here.
class TestReportHtml : public QObject {
    Q_OBJECT
private slots:
    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("tags and ampersand") << QStringLiteral("<script>x</script> & y")
                                            << QStringLiteral("&lt;script&gt;x&lt;/script&gt; &amp; y");
        // Five characters are replaced: <, >, &, the double quote as &quot; and the single quote
        // as &#39;.
        QTest::newRow("quotes") << QStringLiteral("a\"b'c") << QStringLiteral("a&quot;b&#39;c");
        QTest::newRow("umlauts stay") << QStringLiteral("Müsli, Öl") << QStringLiteral("Müsli, Öl");
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(htmlEscape(text), escaped);
    }

    void pageFrameAndFooter()
    {
        // Style rules are joined with a newline inside one style element; an empty list still
        // gives an empty style element.
        const QString start = reportPageStart({QStringLiteral("a {}"), QStringLiteral("b {}")});
        QVERIFY(start.startsWith(QStringLiteral("<html><head>")));
        QVERIFY(start.contains(QStringLiteral("<style type=\"text/css\">a {}\nb {}</style></head><body bgcolor=\"#ffffff\"")));
        QVERIFY(reportPageStart({}).contains(QStringLiteral("<style type=\"text/css\"></style>")));

        // Without the brand the footer is a right-aligned div; with it, a table whose right cell
        // holds the same print line.
        QCOMPARE(reportFooter(false, kPrinted),
                 QStringLiteral("<br><div align=\"right\"><font face=\"Trebuchet MS\" size=1>gedruckt am 14.03.2024 um "
                                "10:15 Uhr</font></div>"));
        const QString brand = reportFooter(true, kPrinted);
        QVERIFY(brand.contains(QStringLiteral("<b>Kalvera Vital</b>")));
        QVERIFY(brand.contains(QStringLiteral("<td align=\"right\"><font face=\"Trebuchet MS\" size=1>gedruckt am "
                                              "14.03.2024 um 10:15 Uhr</font></td>")));
        // The page end closes a div and then body and html.
        QVERIFY(reportPageEnd(frame(false)).endsWith(QStringLiteral("</div>\n</body></html>")));
    }

    void headerBlock_data()
    {
        QTest::addColumn<QString>("ownText");
        QTest::addColumn<QString>("printed");
        // Plain own text has its line breaks turned into <br>, and Windows line ends give one <br>
        // each, not two.
        QTest::newRow("two plain lines") << QStringLiteral("Studio Nord\nTel. 040 123") << QStringLiteral("Studio Nord<br>Tel. 040 123");
        QTest::newRow("windows line ends") << QStringLiteral("A\r\nB") << QStringLiteral("A<br>B");
        // Text holding a <b>, <P> or <br> tag is left as it is, newlines included.
        QTest::newRow("with <b> unchanged") << QStringLiteral("<b>Studio</b>\nNord") << QStringLiteral("<b>Studio</b>\nNord");
        QTest::newRow("with <P> unchanged") << QStringLiteral("<P>Studio\nNord") << QStringLiteral("<P>Studio\nNord");
        QTest::newRow("with <br> unchanged") << QStringLiteral("a<br>b\nc") << QStringLiteral("a<br>b\nc");
    }
    void headerBlock()
    {
        QFETCH(QString, ownText);
        QFETCH(QString, printed);
        QCOMPARE(ownHeaderHtml(ownText), printed);
        // Company name, phone and web address are set here, yet the expected block holds only the
        // own text, so own text replaces those fields. The empty logo gives an empty left cell.
        PrintHeader h{QString(), QStringLiteral("Firma X"), QStringLiteral("040"), QStringLiteral("www.x.de"), ownText};
        QCOMPARE(printHeaderBlock(h), QStringLiteral("<table border=0 width=100%><tr><td align=left valign=top>\n"
                                                     "</td><td align=left valign=top>\n") +
                                          printed + QStringLiteral("\n</td></tr></table>"));
    }

    // Without own text the fields are printed with labels and joined by <br>. The company value is
    // escaped, and the empty web address gets no line.
    void headerBlockFromCompanyData()
    {
        QTemporaryDir dir;
        const QString logo = dir.filePath(QStringLiteral("mein logo.jpg"));
        PrintHeader h{logo, kEvil, QStringLiteral("040 123"), QString(), QString()};
        // The logo is left out while the file is missing; values that are not set too.
        QCOMPARE(printHeaderBlock(h), QStringLiteral("<table border=0 width=100%><tr><td align=left valign=top>\n"
                                                     "</td><td align=left valign=top>\nFirma: ") +
                                          kEvilEscaped + QStringLiteral("<br>Telefon: 040 123\n</td></tr></table>"));
        // Once the logo file exists, it appears as an img tag whose file URL has the space encoded
        // as %20.
        QFile f(logo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const QString block = printHeaderBlock(h);
        QVERIFY2(block.contains(QStringLiteral("<img border=0 src=\"file://") + QDir(dir.path()).absolutePath() +
                                QStringLiteral("/mein%20logo.jpg\">")),
                 qPrintable(block));
    }

    void pictureLinksAreFileUrls()
    {
        // Space becomes %20 and # becomes %23 in the URL. An & stays in the URL but is written as
        // &amp; because it sits inside an attribute.
        QCOMPARE(imageTag(QStringLiteral("/tmp/kv temp/graph#1.jpg")),
                 QStringLiteral("<img src=\"file:///tmp/kv%20temp/graph%231.jpg\" border=\"0\">"));
        // Extra attributes are appended after border="0".
        QCOMPARE(imageTag(QStringLiteral("/tmp/a&b.bmp"), QStringLiteral("width=\"3\"")),
                 QStringLiteral("<img src=\"file:///tmp/a&amp;b.bmp\" border=\"0\" width=\"3\">"));
    }

    void plainAndWrappedTables()
    {
        ReportTable entries;
        entries.headers = {"Uhrzeit", "Bezeichnung", "Menge", "KCal", "% KCAL", "sechste"};
        entries.rows = {{"07:30:00", kEvil, "120.00", "62.40", "100"}};
        // The %1 placeholder takes the width: 99% for the plain table and 100% for the wrapped
        // one.
        const QString open = QStringLiteral(R"(<table border="1" cellspacing="0" cellpadding="2" style="border-collapse: collapse" bordercolor="#111111" width="%1">)");
        // Six headers but a five-cell row: the expected header row stops at five cells, and header
        // names are bold here.
        QCOMPARE(plainTable(entries),
                 open.arg("99%") + QStringLiteral("\n<tr class=\"header\"><td><b>Uhrzeit</b></td><td><b>Bezeichnung</b></td>"
                                                  "<td><b>Menge</b></td><td><b>KCal</b></td><td><b>% KCAL</b></td></tr>\n"
                                                  "<tr><td>07:30:00</td><td>") +
                     kEvilEscaped + QStringLiteral("</td><td>120.00</td><td>62.40</td><td>100</td></tr>\n</table>"));

        // A one-row sum table in blocks of 3: title row, values, title row, values; the
        // missing value of the last column gives an empty cell.
        ReportTable sums;
        sums.headers = {"A (g)", "B (g)", "C (mg)", "D", "E <x>"};
        sums.rows = {{"1", "2", "3", "4"}};
        // Five headers in blocks of three give two blocks, the second with only two columns.
        // Header names are escaped too, and wrapped headers use the header2 class without bold.
        QCOMPARE(wrappedTable(sums, 3), open.arg("100%") + QStringLiteral(R"(
<tr class="header2"><td>A (g)</td><td>B (g)</td><td>C (mg)</td></tr>
<tr><td>1</td><td>2</td><td>3</td></tr>
<tr class="header2"><td>D</td><td>E &lt;x&gt;</td></tr>
<tr><td>4</td><td></td></tr>
</table>)"));
    }

    // Times are cut to hours and minutes, and amounts get " g" with no padded decimals (60 stays
    // 60, 200.5 stays 200.5).
    void planBlocks()
    {
        PlanReport plan;
        plan.userName = kEvil;
        PlanReportBlock breakfast{QStringLiteral("Frühstück"), QString(),
                                  {{QStringLiteral("07:30:00"), QStringLiteral("Haferflocken"), 60},
                                   {QStringLiteral("07:45:00"), QStringLiteral("Milch & Honig"), 200.5}},
                                  {{QStringLiteral("Energie (kcal)"), QStringLiteral("431")},
                                   {QStringLiteral("Vitamin B12 (mcg)"), QStringLiteral("1.2")},
                                   {QStringLiteral("Broteinheiten (be)"), QStringLiteral("3")},
                                   {QStringLiteral("Verhältnis"), QStringLiteral("0.5")}}};
        PlanReportBlock empty{QStringLiteral("Leer"), QString(), {}, {}};
        PlanReportBlock dinner{QStringLiteral("Abendbrot"), QStringLiteral("/nicht/da.jpg"),
                               {{QStringLiteral("19:00:00"), QStringLiteral("Brot"), 80}}, {}};
        plan.plans = {breakfast, empty, dinner};
        const QString html = planReportHtml(plan, frame());
        QVERIFY(html.contains(QStringLiteral("erstellt für <u>") + kEvilEscaped + QStringLiteral("</u>")));
        QVERIFY(html.contains(QStringLiteral("<tr><td>07:30 : Haferflocken</td><td align=\"right\">60 g</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<tr><td>07:45 : Milch &amp; Honig</td><td align=\"right\">200.5 g</td></tr>")));
        // The unit in parentheses decides the suffix: kcal gives KCAL, mcg stays mcg, be gives BE,
        // and a name without a unit gets the bare value.
        QVERIFY(html.contains(QStringLiteral("<tr><td>Energie (kcal) : </td><td align=\"right\">431 KCAL</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">1.2 mcg</td>")));
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">3 BE</td>")));
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">0.5</td>")));
        // The plan without entries is left out; the others in list order, each block closed.
        QVERIFY(!html.contains(QStringLiteral("<b>Leer</b>")));
        QVERIFY(html.indexOf(QStringLiteral("<b>Frühstück</b>")) < html.indexOf(QStringLiteral("<b>Abendbrot</b>")));
        // Two tables and two closings, because the empty block is dropped and only breakfast and
        // dinner are printed.
        QCOMPARE(html.count(QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"")), 2);
        QCOMPARE(html.count(QStringLiteral("</table><br>")), 2);
        QVERIFY(!html.contains(QStringLiteral("nicht/da.jpg")));  // a missing photo is left out

        // With detail off, the nutrient section headed "Inhalt an:" is not written.
        plan.detail = false;
        QVERIFY(!planReportHtml(plan, frame()).contains(QStringLiteral("Inhalt an:")));
    }

    void dayProtocol()
    {
        DayProtocolReport day;
        day.userName = kEvil;
        day.date = QStringLiteral("14.03.2024");
        day.pictureFile = QStringLiteral("/tmp/kv/graph.jpg");
        // Entry and sum tables come from the same ReportTable types as above, so they share the
        // plain and wrapped layouts.
        day.entries.headers = {"Uhrzeit", "Bezeichnung", "Menge", "KCal", "% KCAL"};
        day.entries.rows = {{"08:00:00", "Äpfel, roh", "100.00", "52.00", "100"}};
        day.sums.headers = {"Protein (g)", "Fett (g)"};
        day.sums.rows = {{"0.26", "0.17"}};
        // Reached values are shown rounded: 12.4 gives 12 and 30.6 gives 31.
        day.reached = {12.4, 30.6, 57.0};
        day.targets = {20, 30, 50};
        const QString html = dayProtocolHtml(day, frame());
        QVERIFY(html.contains(QStringLiteral("<u>") + kEvilEscaped + QStringLiteral("</u>")));
        QVERIFY(html.contains(QStringLiteral("Tageseingabe vom: 14.03.2024</font></td></tr></table>"
                                             "<img src=\"file:///tmp/kv/graph.jpg\" border=\"0\">")));
        QVERIFY(html.contains(QStringLiteral("<tr><td>Tageswerte:</td><td>12</td><td>31</td><td>57</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<tr><td>Festgelegt waren (s. Berechner)</td><td>20</td><td>30</td><td>50</td></tr>")));
        // Differences are target minus reached: 20−12.4 gives 8, 30−30.6 gives −1 and 50−57 gives
        // −7.
        QVERIFY(html.contains(QStringLiteral("<tr><td>Differenz:</td><td>8</td><td>-1</td><td>-7</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<tr class=\"header2\"><td>Protein (g)</td><td>Fett (g)</td></tr>")));
    }

    // Every report ends with the footer and the closing tags and escapes the user's name.
    void everyReportHasFooter_data()
    {
        QTest::addColumn<QString>("html");
        // The brand is off so the exact footer text can be compared; most reports get little more
        // than the escaped name, so the frame is checked even for nearly empty input.
        const ReportFrame f = frame(false);
        CalculatorReport calc{kEvil, "14.03.2024", QString(), "/tmp/bmi.bmp", {{"Ihr BMI (neu):", "23.1"}}};
        RequirementReport req{kEvil, "14.03.2024", {{"Bezeichnung"}, {{"Calcium"}}}, "/tmp/Chart10.bmp"};
        ChartReport chart{kEvil, {"/tmp/Chart2.bmp", "/tmp/Chart3.bmp"}};
        BloodAnalysisReport blood{kEvil, "01.02.2024", "/tmp/GR_1.bmp", {{"Bezeichnung", "Ergebnis"}, {{kEvil, "4.5"}}}};
        BodyCheckReport body;
        body.person.lastName = kEvil;
        // The body check fills its output from this template, so the name must pass through
        // placeholder replacement and still come out escaped.
        body.templateText = QStringLiteral("<p>{TMPL_NAME}</p>");
        body.chosen = {measurement("14.03.2024", 80, 20, 55)};
        DayProtocolReport day;
        day.userName = kEvil;
        PlanReport plan;
        plan.userName = kEvil;
        QTest::newRow("day protocol") << dayProtocolHtml(day, f);
        QTest::newRow("calculator") << calculatorHtml(calc, f);
        QTest::newRow("requirement") << requirementHtml(req, f);
        QTest::newRow("charts") << chartHtml(chart, f);
        QTest::newRow("plans") << planReportHtml(plan, f);
        QTest::newRow("blood") << bloodAnalysisHtml(blood, f);
        QTest::newRow("body check") << bodyCheckHtml(body, f);
        // The preview takes no user, so it is exempt from the name check below.
        QTest::newRow("template preview") << templatePreviewHtml(QStringLiteral("<p>{TMPL_NAME}</p>"), f);
    }
    void everyReportHasFooter()
    {
        QFETCH(QString, html);
        QVERIFY(html.startsWith(QStringLiteral("<html><head>")));
        // Every report must end with the unbranded footer directly followed by the closing tags.
        QVERIFY(html.endsWith(reportFooter(false, kPrinted) + QStringLiteral("\n</body></html>")));
        // Exactly one closing body tag, so no report closes its page twice.
        QCOMPARE(html.count(QStringLiteral("</body></html>")), 1);
        // No output may contain the raw script tag from kEvil.
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        if (QString(QTest::currentDataTag()) != QLatin1String("template preview"))
            QVERIFY(html.contains(kEvilEscaped));
    }

    void chartPrintsAndCalculator()
    {
        const QString charts = chartHtml(ChartReport{"Anna", {"/tmp/t/Chart2.bmp", "/tmp/t/Chart3.bmp"}}, frame());
        // Each chart is centred, and consecutive charts are separated by <br>, so the last one has
        // none after it.
        QVERIFY(charts.contains(QStringLiteral("<br><center><img src=\"file:///tmp/t/Chart2.bmp\" border=\"0\"></center><br>\n"
                                               "<br><center><img src=\"file:///tmp/t/Chart3.bmp\" border=\"0\"></center>\n")));
        const QString calc = calculatorHtml(CalculatorReport{"Anna", "14.03.2024", QString(), QString(),
                                                             {{"Ihr Grundumsatz:", "1800 Kcal"}, {"Daraus folgt:", "<Normal>"}}},
                                            frame());
        QVERIFY(calc.contains(QStringLiteral("Auswertung vom: 14.03.2024")));
        QVERIFY(calc.contains(QStringLiteral("Auswertung für Anna :")));
        QVERIFY(calc.contains(QStringLiteral("<tr><td>Ihr Grundumsatz:</td><td align=\"right\">1800 Kcal</td></tr>")));
        // Result values are escaped like names.
        QVERIFY(calc.contains(QStringLiteral("<td align=\"right\">&lt;Normal&gt;</td>")));
        // Without a BMI picture the caption that goes with it is not written.
        QVERIFY(!calc.contains(QStringLiteral("BMI (neu):</font>")));  // no picture, no caption
    }

    void bodyCheckPlaceholders()
    {
        BodyCheckReport body;
        // Placeholders are matched regardless of letter case, as {tmpl_vorname} and {Tmpl_Alter}
        // show; {UNBEKANNT} is not a known placeholder.
        body.templateText = QStringLiteral(
            "{tmpl_vorname} {TMPL_NAME} ({Tmpl_Alter}), {TMPL_GEWICHT}, {TMPL_GROESSE}, {TMPL_GESCHLECHT}; "
            "Trainer [{TMPL_TRAINERNAME}] am {TMPL_DATUM}; G {TMPL_LMES_GEWICHT} F {TMPL_LMES_FETT} "
            "W {TMPL_LMES_WASSER} FF {TMPL_LMES_FETTFREI}; dG {TMPL_DIFF_GEWICHT}; dF {TMPL_DIFF_FETT}; "
            "{TMPL_CIRCLE_FETT} {UNBEKANNT} {TMPL_TAB_VERLAUF}");
        // The field holding "{TMPL_DATUM}" comes out unchanged, so inserted values are not scanned
        // again for placeholders. The true flag shows as männlich.
        body.person = {QStringLiteral("{TMPL_DATUM}"), kEvil, QStringLiteral("01.01.1990"), 34, true, 81.5, 180, QString()};
        body.date = QStringLiteral("14.03.2024");
        // The first chosen row is the newest measurement. Weight 80 against 82 gives −2 kg; fat 16
        // kg against 82×22 % = 18.04 kg gives −2.04 kg.
        body.chosen = {measurement("14.03.2024", 80, 20, 55), measurement("01.01.2024", 82, 22, 50)};
        body.pictures.circleFat = QStringLiteral("/tmp/kv/kv_circle_fett1.bmp");
        const QString html = bodyCheckHtml(body, frame());
        // An unset trainer name leaves empty brackets, and an unknown placeholder stays in the
        // text.
        QVERIFY2(html.contains(kEvilEscaped + QStringLiteral(" {TMPL_DATUM} (34 Jahre), 81.5kg, 180cm, männlich; "
                                                             "Trainer [] am 14.03.2024; G 80 F 16 W 44 FF 64; "
                                                             "dG <b>-</b> 2 kg; dF <b>-</b> 2.04 kg; ")),
                 qPrintable(html));
        // The fat circle placeholder becomes a 300 by 300 image, and the history placeholder
        // becomes a tab_std table.
        QVERIFY(html.contains(QStringLiteral("<img src=\"file:///tmp/kv/kv_circle_fett1.bmp\" border=\"0\" "
                                             "width=\"300\" height=\"300\"> {UNBEKANNT} <table class=\"tab_std\"")));
        // History rows show 0 KCAL because measurement sets no energy value; the BMI cell has an
        // empty unit.
        QVERIFY(html.contains(QStringLiteral("<tr><td>14.03.2024</td><td>80 kg</td><td>0 KCAL</td><td>64 kg</td>"
                                             "<td>20 %</td><td>16 kg</td><td>55 %</td><td>44 kg</td><td>24.5 </td></tr>")));
        // The header block is there unless switched off.
        QVERIFY(html.contains(QStringLiteral("<table border=0 width=100%>")));
        // Switching withHeader off removes the header table from the output.
        body.withHeader = false;
        QVERIFY(!bodyCheckHtml(body, frame()).contains(QStringLiteral("<table border=0 width=100%>")));
    }

    void differences_data()
    {
        // Each row gives the newest and oldest value and the expected text.
        QTest::addColumn<double>("newest");
        QTest::addColumn<double>("oldest");
        QTest::addColumn<QString>("text");
        QTest::newRow("loss 82 -> 80") << 80.0 << 82.0 << QStringLiteral("<b>-</b> 2 kg");
        QTest::newRow("gain") << 81.5 << 80.0 << QStringLiteral("<b>+</b> 1.5 kg");
        QTest::newRow("rounded") << 70.126 << 70.0 << QStringLiteral("<b>+</b> 0.13 kg");
        QTest::newRow("unchanged") << 80.0 << 80.0 << QStringLiteral("0 kg");
    }
    void differences()
    {
        QFETCH(double, newest);
        QFETCH(double, oldest);
        QFETCH(QString, text);
        // The sign is printed in bold before the amount, and the amount is rounded to two
        // decimals: 70.126−70 gives 0.13. Equal values give "0 kg" with no sign.
        QCOMPARE(differenceText(newest, oldest), text);
    }
};

QTEST_MAIN(TestReportHtml)
#include "tst_reporthtml.moc"
