// The reports as a user reaches them in the main window: the previews, printing through the
// print dialog (a recording double here), "Als PDF speichern", the menu "Datei" > "Drucken",
// the "Drucken" buttons of the pages, the chart pages and their saved pictures, the plan
// printout, the body check and the template management. Every report is also rendered to
// PDF offscreen and its extracted text checked for its key lines.
#include "DayFixture.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "day/BodyCheck.h"
#include "day/DayCalculation.h"
#include "day/ui/DailyRequirementPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "day/ui/NutrientSumPanel.h"
#include "widgets/TStatusImage.h"
#include "db/Database.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportData.h"
#include "reports/ui/ChartImageMenus.h"
#include "reports/ui/HistoryChartPages.h"
#include "reports/ui/PlanPreviewPage.h"
#include "reports/ui/PrintPreviewDialog.h"
#include "reports/ui/ReportOutput.h"
#include "reports/ui/ReportPages.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TemplatePage.h"
#include "users/KalveraUser.h"
#include "users/ui/UserPages.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {
// Prints into a record, answers save dialogs from a queue and records shown dialogs.
class RecordingOutput final : public IReportOutput {
public:
    // Registering in the constructor routes every print, save dialog and modal dialog of the
    // application into this record for as long as the object lives. cleanup resets the main window
    // before this object, so the window never outlives the registration.
    RecordingOutput() { setReportOutput(this); }
    ~RecordingOutput() override { setReportOutput(nullptr); }
    // Nothing is sent to a printer: the plain text is kept and success is reported, so the tests
    // count printouts with printed.size() and search their text.
    bool print(QTextDocument& document, QWidget*) override
    {
        printed << document.toPlainText();
        return true;
    }
    // The proposed name and filter are recorded for later comparison. Answers come from the front
    // of names, one per dialog; once the queue is empty an empty QString comes back, which the
    // code under test treats as a cancelled dialog (see the last step of savedPictures).
    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString& filter) override
    {
        proposals << proposed;
        filters << filter;
        return names.isEmpty() ? QString() : names.takeFirst();
    }
    // The dialog is accepted at once without being shown, so a modal preview never blocks the
    // test. Only the first QTextBrowser found inside it has its text kept.
    int runDialog(QDialog& dialog) override
    {
        dialogs << dialog.objectName();
        if (auto* browser = dialog.findChild<QTextBrowser*>()) dialogTexts << browser->toPlainText();
        return QDialog::Accepted;
    }
    // Each list grows by one entry per call of its method and is never cleared within a test, so
    // tests check .last() or exact sizes.
    QStringList printed, proposals, filters, names, dialogs, dialogTexts;
};

// The text of the page rendered to PDF, as pdftotext extracts it.
QString pdfText(const QString& html, const QString& pageFile, const QString& pdf)
{
    // A failed PDF write returns a readable message rather than an empty string, so checkPdf's
    // contains() fails and prints that message as the extracted text.
    QString error;
    if (!writePdf(html, QUrl::fromLocalFile(pageFile), pdf, &error)) return QStringLiteral("PDF-Fehler: ") + error;
    QProcess p;
    // The output file "-" sends the text to stdout, and UTF-8 keeps umlauts such as "Körpercheck"
    // comparable with the keys.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A timeout also returns a message instead of failing here; the missing keys then make
    // checkPdf fail.
    if (!p.waitForFinished(30000)) return QStringLiteral("pdftotext läuft nicht");
    // Ligatures back to letters, line breaks inside table cells to blanks.
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // PDF fonts may set "fi", "fl" and similar pairs as single ligature characters, which would
    // make a key like "Firma" fail to match.
    const QList<std::pair<QString, QString>> ligatures = {{QStringLiteral("\uFB00"), QStringLiteral("ff")},
                                                          {QStringLiteral("\uFB01"), QStringLiteral("fi")},
                                                          {QStringLiteral("\uFB02"), QStringLiteral("fl")},
                                                          {QStringLiteral("\uFB03"), QStringLiteral("ffi")},
                                                          {QStringLiteral("\uFB04"), QStringLiteral("ffl")}};
    for (const auto& [ligature, letters] : ligatures) text.replace(ligature, letters);
    // simplified() turns every run of whitespace, including line breaks inside table cells, into
    // one blank and trims the ends, so a key spanning lines matches with single spaces.
    return text.simplified();
}

// An unreadable or missing file gives an empty string, so the contains() checks fail instead of
// the test crashing.
QString fileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

// init builds a fresh database, user, clock, output double and main window for each test slot, and
// cleanup tears them down, so no state passes between tests.
class TestReportPages : public QObject {
    Q_OBJECT

private:
    // Day fixture with its own database; its folder also becomes the program folder in init.
    std::unique_ptr<DayFixture> f;
    std::unique_ptr<RecordingMessages> msgs;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<RecordingOutput> out;
    std::unique_ptr<MainWindow> main;
    // Anna's user id as text, the form the report and calculation functions take.
    QString anna;

    // The extracted PDF text of a report page holds every key line.
    void checkPdf(const QString& html, const QString& pageFile, const QStringList& keys)
    {
        // Every call writes the same check.pdf in the temp folder, replacing the previous one.
        const QString text = pdfText(html, pageFile, tempDir() + QStringLiteral("check.pdf"));
        // On failure the message names the missing key and shows the whole extracted text.
        for (const QString& key : keys) QVERIFY2(text.contains(key), qPrintable(key + QStringLiteral(" fehlt in:\n") + text));
    }
    // The day preview belongs to the ReportPrinter singleton; the day protocol, calculator,
    // requirement, chart and blood reports all land in it.
    ReportPreview* dayPreview() const { return ReportPrinter::instance()->dayPreview(); }
    QWidget* currentDaySubPage() const { return main->pageControl(QStringLiteral("PageControl3"))->currentWidget(); }

private slots:
    // Runs once before all tests: without pdftotext every checkPdf would fail, so the whole run
    // stops here with a hint.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (Debian-Paket poppler-utils) fehlt; tools/setup.sh installiert es.");
    }

    void init()
    {
        // Set first, before the fixture and the window are built.
        setHeadless(true);
        f = std::make_unique<DayFixture>();
        // Settings, templates and the save proposals compared below (programDir() + "...") all
        // refer to the fixture's database folder.
        setProgramDir(f->database.dir());
        appSettings() = defaultSettings(programDir());
        msgs = std::make_unique<RecordingMessages>();
        // Fixing the time at 14.03.2024 10:15:00 fixes every derived name and stamp:
        // prn_14032024_101500.htm, "gedruckt am 14.03.2024" and the proposed file names with
        // "14.03.2024".
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 14), QTime(10, 15)));
        out = std::make_unique<RecordingOutput>();
        // The template folder must exist before the body check and the template page read
        // tmpl_kv.tpl from it.
        QVERIFY(QDir(programDir()).mkpath(QStringLiteral("templates")));
        QFile::copy(QStringLiteral(KALVERA_SOURCE_DIR "/data/templates/tmpl_kv.tpl"), programDir() + "templates/tmpl_kv.tpl");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        // The last name holds HTML specials on purpose; bodyCheck expects it escaped as "Muster
        // &lt;b&gt;&amp;" in the page and shown literally in the PDF.
        f->database.exec("UPDATE US_ALL SET eprozent=20, kprozent=50, fprozent=30, fettanteil=18, letzter='1', "
                         "vorname='Anna', nachname=? WHERE pindex=?",
                         {QStringLiteral("Muster <b>&"), anna.toInt()});
        // Two entries on the same day at 08:00 and 07:30; the day protocol lists them with their
        // times and the day total of 137.8 kcal is checked in several reports.
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 100, QStringLiteral("08:00:00"));
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("01123"), 60, QStringLiteral("07:30:00"));
        // The stored day values that the reports and history charts read come from this
        // calculation, so it must succeed before the window is built.
        QVERIFY(CalcLM(QStringLiteral("14.03.2024"), anna).ok);
        main = std::make_unique<MainWindow>();
        // hasCurrentUser below confirms that start-up selected a user for the reports to use.
        main->FormCreate();
        QVERIFY(hasCurrentUser());
        // Start-up messages are dropped so the tests can compare errors and infos exactly.
        msgs->clear();
    }
    void cleanup()
    {
        // Reverse order of creation: the window goes first while the output double is still
        // registered, and the current user is cleared before the fixture's database is destroyed.
        main.reset();
        switchCurrentUser(QString());
        out.reset();
        clock.reset();
        msgs.reset();
        f.reset();
    }

    void dayProtocolFromMenuAndButton()
    {
        // "Datei" > "Drucken" > "Tageseingabe": preview, then the print dialog once.
        main->command(QStringLiteral("Tageseingabe1"))->trigger();
        // The menu command both previews and prints, so exactly one printout is recorded.
        QCOMPARE(out->printed.size(), 1);
        QVERIFY(msgs->errors.isEmpty());
        // The preview file name is built from the fixed clock: prn_ + 14032024 + _ + 101500 +
        // .htm.
        QCOMPARE(QFileInfo(dayPreview()->currentFile()).fileName(), QStringLiteral("prn_14032024_101500.htm"));
        QCOMPARE(currentDaySubPage(), main->pageContainer(QLatin1String(KalveraPages::TagDruckVorschau)));
        // The day chart is saved as graph.jpg in the temp folder for the page to embed.
        QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("graph.jpg")));
        QVERIFY(out->printed.first().contains(QStringLiteral("Tageseingabe vom: 14.03.2024")));
        checkPdf(dayPreview()->currentHtml(), dayPreview()->currentFile(),
                 {"Anna", "Tageseingabe vom: 14.03.2024", "Äpfel, roh, mit Schale", "07:30:00", "137.8", "Tageswerte:",
                  "Festgelegt waren (s. Berechner)", "gedruckt am 14.03.2024"});

        // "Tag drucken" on the day page shows it without printing.
        QVERIFY(dayInputPage()->TagDrucken->isEnabled());
        // The page button only previews: the print count stays 1 while the preview now holds the
        // day's other food.
        dayInputPage()->TagDrucken->click();
        QCOMPARE(out->printed.size(), 1);
        QVERIFY(dayPreview()->currentHtml().contains(QStringLiteral("Ei, ganz, roh")));

        // A day without stored data cannot be printed.
        dayPreview()->browser->clear();
        // 01.01.2024 has no stored day, so printing fails and exactly one error,
        // noDayDataMessage(), is reported.
        QVERIFY(!ReportPrinter::instance()->printDayProtocol(QStringLiteral("01.01.2024")));
        QCOMPARE(msgs->errors, QStringList{noDayDataMessage()});
    }

    void calculatorRequirementAndCharts()
    {
        // The calculator's "Drucken" only fills the preview, which is why printed is still empty
        // below.
        userPages()->calculator()->Drucken->click();
        QVERIFY2(msgs->errors.isEmpty(), qPrintable(msgs->errors.join('\n')));
        // The BMI picture is written to the temp folder for the evaluation page.
        QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("bmi.bmp")));
        checkPdf(dayPreview()->currentHtml(), dayPreview()->currentFile(),
                 {"Auswertung vom: 14.03.2024", "Auswertung für Anna :", "Ihr Grundumsatz:", "Ihr BMI (neu):",
                  "Ihre Körperfettverteilung WHR:"});
        QVERIFY(out->printed.isEmpty());

        // A requirement row for Calcium (1000 to 1500); the report then marks the day's value
        // "Wert zu niedrig", which the PDF check expects.
        f->database.exec("INSERT INTO Tagesdosis (ID, Bezeichnung, Nutr_NO, MengeMin_DGE, MengeMax_DGE) "
                         "VALUES (1, 'Calcium', '301', 1000, 1500)");
        QVERIFY(dailyRequirementPage()->Drucken->isEnabled());
        dailyRequirementPage()->Drucken->click();
        // The requirement chart was never shown: it is laid out at a readable size first.
        const QImage requirementChart(tempDir() + QStringLiteral("Chart10.bmp"));
        // At least 640 pixels wide, and some row has a non-white pixel 40 pixels from the right
        // edge, so the chart was drawn across the whole picture.
        QVERIFY(requirementChart.width() >= 640);
        bool drawnToTheRight = false;  // the chart fills the picture, not only its old corner
        for (int y = 0; y < requirementChart.height() && !drawnToTheRight; ++y)
            drawnToTheRight = requirementChart.pixelColor(requirementChart.width() - 40, y) != QColor(Qt::white);
        QVERIFY(drawnToTheRight);
        checkPdf(dayPreview()->currentHtml(), dayPreview()->currentFile(),
                 {"Tagesbedarf vom: 14.03.2024", "Calcium", "Wert zu niedrig"});

        // Chart prints are printed at once.
        NutrientHistoryPage* history = nutrientHistoryPage();
        // The nutrient list is filled when the window starts, so an item can be chosen by its
        // caption.
        QVERIFY(history->ListBox3->count() > 0);  // filled at start-up
        history->month.edit->setText(QStringLiteral("03"));
        history->year.edit->setText(QStringLiteral("2024"));
        history->ListBox3->setCurrentRow(history->ListBox3->row(
            history->ListBox3->findItems(QStringLiteral("Energie (kcal)"), Qt::MatchExactly).value(0)));
        // March 2024 has only the 14th stored, so the line has one point with the day's 137.8
        // kcal.
        QCOMPARE(history->lineSeries->count(), 1);
        QCOMPARE(history->lineSeries->at(0).y(), 137.8);
        QCOMPARE(history->graph->chart()->title(), QStringLiteral("Energie (kcal)"));
        // Chart pages print at once, unlike the calculator: one printout, and the page embeds
        // graph.bmp by its file URL.
        history->Drucken->click();
        QCOMPARE(out->printed.size(), 1);
        QVERIFY(dayPreview()->currentHtml().contains(QUrl::fromLocalFile(tempDir() + "graph.bmp").toString()));
        checkPdf(dayPreview()->currentHtml(), dayPreview()->currentFile(), {"Anna", "gedruckt am 14.03.2024"});

        // The weight charts print together: Chart2.bmp and Chart3.bmp are written and both
        // referenced in the page.
        main->command(QStringLiteral("GewichtDiagramme1"))->trigger();
        QCOMPARE(out->printed.size(), 2);
        for (const char* chart : {"Chart2.bmp", "Chart3.bmp"}) {
            QVERIFY(QFileInfo::exists(tempDir() + QLatin1String(chart)));
            QVERIFY(dayPreview()->currentHtml().contains(QLatin1String(chart)));
        }
        main->command(QStringLiteral("Tagesbedarf1"))->trigger();
        main->command(QStringLiteral("aktuellesTagesdiagramm1"))->trigger();
        // Each of the two commands prints once: 2 + 2 = 4.
        QCOMPARE(out->printed.size(), 4);
    }

    // The month field is zero-padded and clamped to 1..12: "12" up stays "12", "2" down gives
    // "01", "01" down stays "01", and two ups give "03".
    void historyWithSeveralNutrients()
    {
        NutrientHistoryPage* history = nutrientHistoryPage();
        history->month.edit->setText(QStringLiteral("12"));
        history->month.up->click();
        QCOMPARE(history->month.edit->text(), QStringLiteral("12"));
        history->month.edit->setText(QStringLiteral("2"));
        history->month.down->click();
        QCOMPARE(history->month.edit->text(), QStringLiteral("01"));
        history->month.down->click();
        QCOMPARE(history->month.edit->text(), QStringLiteral("01"));
        history->month.up->click();
        history->month.up->click();
        QCOMPARE(history->month.edit->text(), QStringLiteral("03"));
        history->year.edit->setText(QStringLiteral("2024"));

        // Multiple selection turns off the chart-type controls and switches printing to Chart4.
        history->Mehrfachauswahl->click();
        QVERIFY(!history->Linien->isEnabled() && !history->Balken->isEnabled() && !history->Ansicht3D->isEnabled());
        QVERIFY(history->printedChart() == history->Chart4);
        const QStringList ticked = {"Protein (g)", "Energie (kcal)", "Wasser (g)"};
        // Ticking an item adds its series; the names come out in ticking order, and the second one
        // (Energie) has the 137.8 kcal point.
        for (const QString& caption : ticked)
            history->CheckListBox2->findItems(caption, Qt::MatchExactly).value(0)->setCheckState(Qt::Checked);
        QChart* chart = history->Chart4->chart();
        QCOMPARE(chart->series().size(), 3);
        QStringList names;
        for (QAbstractSeries* s : chart->series()) names << s->name();
        QCOMPARE(names, (QStringList{"Protein (g)", "Energie (kcal)", "Wasser (g)"}));
        QCOMPARE(static_cast<QLineSeries*>(chart->series().at(1))->at(0).y(), 137.8);
        // Another month redraws all three (empty in April).
        history->month.up->click();
        QCOMPARE(chart->series().size(), 3);
        for (QAbstractSeries* s : chart->series()) QCOMPARE(static_cast<QLineSeries*>(s)->count(), 0);

        // A second click goes back to the single chart with its controls enabled again.
        history->Mehrfachauswahl->click();
        QVERIFY(history->Linien->isEnabled() && history->graph->isVisibleTo(history));

        // Weight: the year does not go below 2003.
        WeightChartPage* weight = weightChartPage();
        // The year field cannot go below 2003: a down click on 2003 leaves it unchanged.
        weight->year.edit->setText(QStringLiteral("2003"));
        weight->year.down->click();
        QCOMPARE(weight->year.edit->text(), QStringLiteral("2003"));
        weight->Jahresansicht->click();
        QCOMPARE(static_cast<QLineSeries*>(weight->Chart2->chart()->series().at(0))->count(), 1);
    }

    void savedPictures()
    {
        QTemporaryDir target;
        // "Diagramm speichern [JPG]": bild.png becomes bild.jpg.
        out->names << target.filePath(QStringLiteral("bild.png"));
        QVERIFY(saveChartImage(nutrientHistoryPage()->graph));
        // Proposal = program folder + user + "_" + date + "_grf_grafik.jpg".
        QCOMPARE(out->proposals.last(), programDir() + QStringLiteral("Anna_14.03.2024_grf_grafik.jpg"));
        QCOMPARE(out->filters.last(), QStringLiteral("JPEG-Bilder (*.jpg)"));
        QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("bild.jpg"))));
        QCOMPARE(msgs->infos.last(), QStringLiteral("Diagramme gespeichert."));

        // The combined picture; an existing file is replaced only after Yes.
        NutrientSumPanel* sums = dayInputPage()->sums;
        // bild.jpg now exists; answering No to the overwrite question makes the save fail after
        // one question, and the file's time stays unchanged (checked below).
        out->names << target.filePath(QStringLiteral("bild.jpg"));
        msgs->answers << false;
        QVERIFY(!saveCombinedImage(sums));
        QCOMPARE(msgs->questions.size(), 1);
        const QDateTime before = QFileInfo(target.filePath(QStringLiteral("bild.jpg"))).lastModified();
        // A name without extension gets .jpg appended.
        out->names << target.filePath(QStringLiteral("kombi"));
        QVERIFY(saveCombinedImage(sums));
        QCOMPARE(out->proposals.last(), programDir() + QStringLiteral("Anna_14.03.2024_gbl_grafik.jpg"));
        QCOMPARE(msgs->infos.last(), QStringLiteral("Diagramm gespeichert."));
        const QImage combined(target.filePath(QStringLiteral("kombi.jpg")));
        QVERIFY(!combined.isNull());
        // The combined picture stacks the panel's parts, so it is taller than 264 pixels.
        QVERIFY(combined.height() > 264);
        QCOMPARE(QFileInfo(target.filePath(QStringLiteral("bild.jpg"))).lastModified(), before);

        out->names << target.filePath(QStringLiteral("balken.jpg"));
        QVERIFY(saveStatusBarImage(sums));
        // The status bar picture is 30 pixels wider than the status widget.
        QCOMPARE(QImage(target.filePath(QStringLiteral("balken.jpg"))).width(), sums->kh_status->width() + 30);
        // A cancelled dialog saves nothing.
        QVERIFY(!saveChartImage(nutrientHistoryPage()->graph));
    }

    void previewPrintAndPdf()
    {
        ReportPreview* preview = dayPreview();
        // An empty preview cannot be printed: one error, and nothing reaches the output.
        QVERIFY(!preview->printReport());
        QCOMPARE(msgs->errors, QStringList{QStringLiteral("Die Druckvorschau ist leer.")});
        QVERIFY(out->printed.isEmpty());

        // With the fixed clock both previews get prn_14032024_101500.htm; the second overwrites
        // the first and the browser shows "zwei".
        const QString file = ReportPrinter::instance()->preview(QStringLiteral("<p>eins</p>"));
        // A second preview within the same second replaces the same file.
        QCOMPARE(ReportPrinter::instance()->preview(QStringLiteral("<p>zwei</p>")), file);
        QCOMPARE(preview->browser->toPlainText(), QStringLiteral("zwei"));

        QTemporaryDir target;
        out->names << target.filePath(QStringLiteral("bericht"));
        // The proposal is the preview's name with .pdf in the program folder; the answer "bericht"
        // gets .pdf appended.
        QVERIFY(preview->saveAsPdf());
        QCOMPARE(out->proposals.last(), programDir() + QStringLiteral("prn_14032024_101500.pdf"));
        QCOMPARE(out->filters.last(), QStringLiteral("PDF-Dokumente (*.pdf)"));
        const QString pdf = target.filePath(QStringLiteral("bericht.pdf"));
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Every PDF file starts with the bytes "%PDF-".
        QVERIFY(written.read(5) == "%PDF-");
        written.close();
        // Saving onto the existing file with No as the answer fails after one question.
        out->names << pdf;
        msgs->answers << false;
        QVERIFY(!preview->saveAsPdf());
        QCOMPARE(msgs->questions.size(), 1);
    }

    void planPrintout()
    {
        PlanPreviewPage* plan = planPreviewPage();
        // The plan pages provide the plans; the test gives its own.
        QVERIFY(plan->PlanErzeugen->isEnabled());
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Abnehmen'), ('Aufbau')");
        PlanPrintSource source;
        // Only "Abnehmen" has plans; "Aufbau" has none.
        source.plansOfCategory = [](const QString& category) {
            return category == QLatin1String("Abnehmen") ? QStringList{"Frühstück", "Leer"} : QStringList{};
        };
        // "Leer" comes back with a name but no entries or sums; the page leaves such a block out,
        // so "<b>Leer</b>" must be missing.
        source.planBlock = [](const QString& name, const QString&) {
            PlanReportBlock b;
            b.name = name;
            if (name == QStringLiteral("Frühstück")) {
                // Angle brackets in the food name must be escaped in the HTML (&lt;fein&gt;) and
                // appear literally in the PDF.
                b.entries = {{"07:30:00", "Haferflocken <fein>", 60}};
                b.sums = {{"Energie (kcal)", "220.5"}};
            }
            return b;
        };
        plan->setSource(source);
        main->command(QStringLiteral("Drucken2"))->trigger();  // "Ernährungspläne" > "Drucken"
        // Two categories from the ERubriken rows, and the two plans of "Abnehmen".
        QCOMPARE(plan->ComboBox8->count(), 2);
        QCOMPARE(plan->planList->count(), 2);
        // All plans are selected before the printout is built.
        plan->planList->SelectAllRows();
        plan->PlanErzeugen->click();
        const QString html = plan->preview->currentHtml();
        QVERIFY(html.contains(QStringLiteral("Haferflocken &lt;fein&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<b>Leer</b>")));
        checkPdf(html, plan->preview->currentFile(),
                 {"erstellt für Anna", "Frühstück", "07:30 : Haferflocken <fein>", "60 g", "Energie (kcal) :", "220.5 KCAL",
                  "Firma: nicht angegeben"});

        QTemporaryDir target;
        out->names << target.filePath(QStringLiteral("mein_plan"));
        // The plan is saved as HTML; the proposal is user + "_plan.html" and the answer gets .html
        // appended.
        QVERIFY(plan->SpeichernClick());
        QCOMPARE(out->proposals.last(), programDir() + QStringLiteral("Anna_plan.html"));
        QCOMPARE(out->filters.last(), QStringLiteral("HTML-Seiten (*.html)"));
        QVERIFY(fileText(target.filePath(QStringLiteral("mein_plan.html"))).contains(QStringLiteral("07:30 : Haferflocken")));
        QCOMPARE(msgs->infos.last(), QStringLiteral("Plan wurde erfolgreich gespeichert."));
    }

    void bloodAnalysisThroughTheSlot()
    {
        BloodAnalysisReport blood;
        blood.userName = QStringLiteral("Anna");
        blood.date = QStringLiteral("01.02.2024");
        blood.rows.headers = {"Bezeichnung", "Ergebnis", "Min. Bereich", "Max. Bereich", "Auswertung"};
        blood.rows.rows = {{"Hämoglobin", "11.5", "12", "16", "Wert zu niedrig"}};
        // The report is built against the current page frame and previewed directly; preview()
        // returns the written file, empty on failure.
        const QString file = ReportPrinter::instance()->preview(bloodAnalysisHtml(blood, currentReportFrame()));
        QVERIFY(!file.isEmpty());
        checkPdf(dayPreview()->currentHtml(), file, {"Blutbild vom: 01.02.2024", "Hämoglobin", "Wert zu niedrig"});
    }

    void bodyCheck()
    {
        // Anna has only 14.03.2024 so far, so these values belong to that day.
        f->database.exec("UPDATE DAY_ALL SET kgewicht=80, fettanteil=15, wasseranteil=55 WHERE uid=?", {anna.toInt()});
        f->addEntry(anna, QStringLiteral("01.01.2024"), QStringLiteral("09003"), 50);
        QVERIFY(CalcLM(QStringLiteral("01.01.2024"), anna).ok);
        // Dates are stored as yyyy-MM-dd, so this changes only the 01.01.2024 day to 82 kg.
        f->database.exec("UPDATE DAY_ALL SET kgewicht=82, fettanteil=22, wasseranteil=50 WHERE datum='2024-01-01'");
        const QList<BodyCheckRow> rows = loadBodyCheck(f->database.db(), anna, 180);
        QCOMPARE(rows.size(), 2);
        bool reloaded = false;
        // The printout runs the given callback (reloaded becomes true) and shows its preview as a
        // dialog instead of printing.
        QVERIFY(ReportPrinter::instance()->printBodyCheck(rows, weightChartPage()->Chart2, [&] { reloaded = true; }));
        QVERIFY(reloaded);
        QCOMPARE(out->dialogs, QStringList{QStringLiteral("Tdruck_vorschau")});
        // The page is written as kv_ + user id + .htm in the temp folder.
        const QString page = tempDir() + QStringLiteral("kv_") + anna + QStringLiteral(".htm");
        const QString html = fileText(page);
        QVERIFY(html.contains(QStringLiteral("Muster &lt;b&gt;&amp;")));
        // Weight change from 82 kg (01.01.2024) to 80 kg (14.03.2024) is shown as a bold minus and
        // " 2 kg".
        QVERIFY(html.contains(QStringLiteral("<b>-</b> 2 kg")));
        // Every picture the body-check page embeds must exist beside it, including no_pic.bmp.
        for (const char* picture : {"kv_circle_fett1.bmp", "kv_circle_wasser1.bmp", "kv_bewert.bmp", "kv_verlauf.bmp",
                                    "no_pic.bmp"})
            QVERIFY2(QFileInfo::exists(tempDir() + QLatin1String(picture)), picture);
        QVERIFY(out->dialogTexts.value(0).contains(QStringLiteral("Körpercheck vom 14.03.2024")));
        checkPdf(html, page, {"Körpercheck vom 14.03.2024", "Anna Muster <b>&", "80 kg", "- 2 kg", "Optimal"});
    }

    void templateManagement()
    {
        // Two templates: one inside the templates folder, one whose path leads out of it.
        f->database.exec("INSERT INTO tmpl_data (tmpl_info, tmpl_file, help) VALUES "
                         "('Körpercheck', 'templates/tmpl_kv.tpl', 'Hilfe zum Körpercheck'), "
                         "('Fremd', '../kalvera.ini', 'außerhalb')");
        main->showPage(MainWindow::PageOptionen, QLatin1String(KalveraPages::OptTemplates));
        TemplatePage* page = templatePage();
        QCOMPARE(page->templates->count(), 2);
        // The current entry is "Fremd", whose path leaves the templates folder: the editor stays
        // empty and exactly one error is reported.
        QCOMPARE(page->templates->currentText(), QStringLiteral("Fremd"));
        QVERIFY(page->editor->toPlainText().isEmpty());
        QCOMPARE(msgs->errors.size(), 1);  // refused: outside the templates folder
        page->templates->setCurrentIndex(1);
        page->templateChosen();
        // The copied template is loaded, with its placeholder text.
        QVERIFY(page->editor->toPlainText().contains(QStringLiteral("{TMPL_LMES_GEWICHT}")));
        QCOMPARE(page->help->text(), QStringLiteral("Hilfe zum Körpercheck"));
        page->editor->setPlainText(QStringLiteral("<h1>Neu {TMPL_NAME}</h1>"));
        // Saving writes the editor text to the file unchanged.
        QVERIFY(page->saveClick());
        QCOMPARE(fileText(programDir() + QStringLiteral("templates/tmpl_kv.tpl")), QStringLiteral("<h1>Neu {TMPL_NAME}</h1>"));
        // The preview is shown as a dialog and written as test_ + user id + .htm; the placeholder
        // stays unreplaced in the file and the PDF.
        page->previewButton->click();
        QCOMPARE(out->dialogs, QStringList{QStringLiteral("Tdruck_vorschau")});
        const QString preview = tempDir() + QStringLiteral("test_") + anna + QStringLiteral(".htm");
        QVERIFY(fileText(preview).contains(QStringLiteral("<h1>Neu {TMPL_NAME}</h1>")));
        checkPdf(fileText(preview), preview, {"Neu {TMPL_NAME}", "gedruckt am 14.03.2024"});
    }
};

// QTEST_MAIN creates a full application object, which the widgets and charts need.
QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
