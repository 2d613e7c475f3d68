// The day summaries and nutrient analyses as a user reaches them in the main window: the
// sub-pages "Übersicht" and "BodyCheck", the exports, the averages dialog, the grouped
// overview of a food, a day and a plan with its summary page, "Höchster Gehalt" and the
// nutrient chart. Dialogs run through a recording runner, files through recording doubles.
#include "DayFixture.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "day/DayCalculation.h"
#include "day/DayOverviewModel.h"
#include "day/DaySummaries.h"
#include "day/ui/AveragesDialog.h"
#include "day/ui/BodyCheckPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayOverviewPage.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/SummaryPages.h"
#include "db/Values.h"
#include "food/ui/AnalysisPages.h"
#include "food/ui/FoodUiServices.h"
#include "food/ui/GroupedOverviewDialog.h"
#include "food/ui/HighestContentDialog.h"
#include "food/ui/NutrientChartDialog.h"
#include "food/ui/TNutDef.h"
#include "plans/PlanCalculation.h"
#include "plans/ui/PlanPage.h"
#include "plans/ui/PlanPages.h"
#include "reports/ui/ReportOutput.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {
// Report output double that registers itself as the global report output for its lifetime and
// records calls instead of printing, asking for files or showing dialogs.
class RecordingOutput final : public IReportOutput {
public:
    RecordingOutput() { setReportOutput(this); }
    ~RecordingOutput() override { setReportOutput(nullptr); }
    bool print(QTextDocument& document, QWidget*) override
    {
        printed << document.toPlainText();
        return true;
    }
    // Records the proposed file name without its folder, and the filter. It then answers with the
    // next name queued by saveAs; when the queue is empty it answers with an empty name, which the
    // pages treat as a cancelled dialog.
    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString& filter) override
    {
        proposals << QFileInfo(proposed).fileName();
        filters << filter;
        return names.isEmpty() ? QString() : names.takeFirst();
    }
    int runDialog(QDialog& dialog) override
    {
        // Dialogs run through the report output, such as the print preview, are recorded by object
        // name and accepted without being shown.
        dialogs << dialog.objectName();
        return QDialog::Accepted;
    }
    QStringList printed, proposals, filters, names, dialogs;
};

// Opener double that records each file handed to the desktop instead of opening it, registered as
// the global opener for its lifetime.
class RecordingOpener final : public IDocumentOpener {
public:
    RecordingOpener() { setDocumentOpener(this); }
    ~RecordingOpener() override { setDocumentOpener(nullptr); }
    bool open(const QString& fileName) override
    {
        opened << fileName;
        return true;
    }
    QStringList opened;
};

// Collects the series names as the legend shows them. A bar series contributes the label of each
// of its bar sets, and any other series contributes its own name.
QStringList lineNames(const QChart* chart)
{
    QStringList names;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (QBarSet* set : bars->barSets()) names << set->label();
        else
            names << s->name();
    }
    return names;
}
}  // namespace

class TestSummaryPages : public QObject {
    Q_OBJECT

private:
    // Each fixture is a unique_ptr, so init can build it and cleanup can tear it down in a set
    // order for every test function.
    std::unique_ptr<DayFixture> f;
    std::unique_ptr<RecordingMessages> msgs;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<RecordingOutput> out;
    std::unique_ptr<RecordingOpener> opener;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<QTemporaryDir> target;
    QString anna;
    // The dialogs run: each is handed to `inDialog` while it is open.
    QStringList ran;
    // Reset in init, and set by a test before the action that opens the dialog. A failing QVERIFY
    // or QCOMPARE inside it returns only from the lambda, while QtTest still records the failure.
    std::function<void(QDialog&)> inDialog;

    // Opens the day input page before the wanted sub-page, so each call reaches the sub-page by
    // way of the day input page.
    void showDaySubPage(const char* name)
    {
        main->showPage(MainWindow::PageTageseingabe, QLatin1String(KalveraPages::TagEingabe));
        main->showPage(MainWindow::PageTageseingabe, QLatin1String(name));
    }
    // Queues the full path inside the temporary target folder as the answer to the next save
    // dialog. A name without an extension gets one added on export, so "uebersicht" is written as
    // "uebersicht.xls", while "buch.xls" is kept as it is.
    QString saveAs(const QString& name)
    {
        const QString file = target->filePath(name);
        out->names << file;
        return file;
    }

private slots:
    void init()
    {
        // Headless mode is set before any widget is built.
        setHeadless(true);
        f = std::make_unique<DayFixture>();
        // The program folder is the fixture's database folder, so settings, templates and
        // temporary pictures all go there.
        setProgramDir(f->database.dir());
        appSettings() = defaultSettings(programDir());
        msgs = std::make_unique<RecordingMessages>();
        // The fixed clock stands on the morning of Anna's later day, which ends the averages
        // dialog's default period.
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 14), QTime(10, 15)));
        out = std::make_unique<RecordingOutput>();
        opener = std::make_unique<RecordingOpener>();
        target = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(programDir()).mkpath(QStringLiteral("templates")));
        // The template is placed in the program folder's templates folder before the main window
        // starts.
        QFile::copy(QStringLiteral(KALVERA_SOURCE_DIR "/data/templates/tmpl_kv.tpl"), programDir() + "templates/tmpl_kv.tpl");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        // Anna gets energy shares of 20, 50 and 30 and has letzter set; after FormCreate there is
        // a current user, which the QVERIFY below checks.
        f->database.exec("UPDATE US_ALL SET eprozent=20, kprozent=50, fprozent=30, letzter='1' WHERE pindex=?",
                         {anna.toInt()});
        // The early day holds 100 g of 09003. The later day holds 150 g of 09003 at 08:00 and 60 g
        // of 01123 at 07:30.
        f->addEntry(anna, QStringLiteral("01.03.2024"), QStringLiteral("09003"), 100, QStringLiteral("08:00:00"));
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("09003"), 150, QStringLiteral("08:00:00"));
        f->addEntry(anna, QStringLiteral("14.03.2024"), QStringLiteral("01123"), 60, QStringLiteral("07:30:00"));
        for (const char* d : {"01.03.2024", "14.03.2024"}) QVERIFY(CalcLM(QLatin1String(d), anna).ok);
        // Weight, fat and water are written into the day rows only after CalcLM has created those
        // rows.
        f->database.exec("UPDATE DAY_ALL SET kgewicht=80, fettanteil=20, wasseranteil=55 WHERE datum='2024-03-14'");
        f->database.exec("UPDATE DAY_ALL SET kgewicht=82, fettanteil=22, wasseranteil=50 WHERE datum='2024-03-01'");
        // These are the plan categories; the plan tests use Sport.
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Sport'), ('Abnehmen')");
        ran.clear();
        inDialog = nullptr;
        // Day dialogs run through this runner instead of a real modal loop. It records the
        // dialog's object name, lets the test act on the open dialog and accepts it.
        setDayModalRunner([this](QDialog& d) {
            ran << d.objectName();
            if (inDialog) inDialog(d);
            return int(QDialog::Accepted);
        });
        main = std::make_unique<MainWindow>();
        main->FormCreate();
        QVERIFY(hasCurrentUser());
        // Messages from start-up are dropped, so each test sees only its own.
        msgs->clear();
    }
    void cleanup()
    {
        // The window goes first, while the runner, the doubles and the database it uses still
        // exist; the fixture is released last.
        main.reset();
        setDayModalRunner(nullptr);
        switchCurrentUser(QString());
        opener.reset();
        out.reset();
        clock.reset();
        msgs.reset();
        target.reset();
        f.reset();
    }

    void overviewPageAndExports()
    {
        DayOverviewPage* page = dayOverviewPage();
        QVERIFY(page);
        // Start-up gave the columns, no rows.
        QCOMPARE(page->model()->columnCount(), f->activeCount() + 1);
        QCOMPARE(page->model()->rowCount(), 0);
        showDaySubPage(KalveraPages::TagUebersicht);
        // There are two protocolled days, with the later one in row 1, so rows run oldest first.
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->lv->model()->index(1, 0).data().toString(), QStringLiteral("14.03.2024"));
        QCOMPARE(page->Label_count->text(), QStringLiteral("Protokollierte Tage: 2"));
        // Both table actions are triggered only to show that they run without an error message,
        // which is checked at the end.
        page->TabelleInhalt->trigger();
        page->TabelleKopf->trigger();

        // "Export nach Excel": the list views' worksheet, then the desktop's program.
        const QString first = saveAs(QStringLiteral("uebersicht"));
        // Returns true once the file is written and handed to the opener.
        QVERIFY(page->Office97Button54Click());
        QCOMPARE(out->proposals.last(), QStringLiteral("Ernährungsübersicht.xls"));
        QCOMPARE(out->filters.last(), QStringLiteral("Excel-Dateien (*.xls)"));
        QCOMPARE(opener->opened, QStringList{first + QStringLiteral(".xls")});
        SheetRows rows;
        QVERIFY(readWorksheet(first + QStringLiteral(".xls"), rows));
        // Row 0 holds the headers, so the later day is in row 2.
        QCOMPARE(rows.at(2).value(0), QStringLiteral("14.03.2024"));

        // The menu export reloads first (a new day appears) and signs the sheet.
        f->addEntry(anna, QStringLiteral("15.03.2024"), QStringLiteral("01001"), 10);
        QVERIFY(CalcLM(QStringLiteral("15.03.2024"), anna).ok);
        const QString book = saveAs(QStringLiteral("buch.xls"));
        main->command(QStringLiteral("agesprotokollenachExcel1"))->trigger();
        QCOMPARE(out->proposals.last(), QStringLiteral("Ernaehrungsbuch.xls"));
        QCOMPARE(opener->opened.last(), book);
        QVERIFY(readWorksheet(book, rows));
        QCOMPARE(rows.size(), 5);  // headers, three days, signature row
        QCOMPARE(rows.at(3).value(0), QStringLiteral("15.03.2024"));
        QVERIFY(rows.last().join(QString()).startsWith(QStringLiteral("created by Kalvera: ")));

        // A cancelled save dialog writes and opens nothing.
        QVERIFY(!page->Office97Button54Click());
        QCOMPARE(opener->opened.size(), 2);
        QVERIFY(msgs->errors.isEmpty());
    }

    void bodyCheckPage()
    {
        // The global accessor is qualified with :: because this test method has the same name.
        BodyCheckPage* page = ::bodyCheckPage();
        showDaySubPage(KalveraPages::TagBodyCheck);
        // Both protocolled days are listed and ticked at the start.
        QCOMPARE(page->bodycheck_lv->count(), 2);
        QCOMPARE(page->bodycheck_lv->countSelectedRows(), 2);
        QCOMPARE(page->bodycheck_lv->getCaptionOfSubItemindex(0, 2), QStringLiteral("64 kg"));
        QChart* chart = page->bodycheck_chart->chart();
        QCOMPARE(chart->title(), QStringLiteral("BodyCheck"));
        QCOMPARE(lineNames(chart), (QStringList{"Gewicht", "fettfreies Gewicht", "Fett kg", "Wasser kg", "BMI"}));
        auto* bars = qobject_cast<QBarSeries*>(chart->series().value(0));
        QVERIFY(bars);
        // In bar mode all columns share one bar series. Bar set 0 is the weight, with 82 for the
        // earlier day to the left of 80.
        QCOMPARE(bars->barSets().at(0)->at(0), 82.0);  // oldest day on the left
        QCOMPARE(bars->barSets().at(0)->at(1), 80.0);

        // Clearing "BMI" removes its series until it is ticked again; lines instead of bars.
        page->columnBox(QStringLiteral("BMI"))->click();
        // With BMI unticked, the legend lists four names.
        QCOMPARE(lineNames(chart).size(), 4);
        page->ComboBox_art->setCurrentText(QStringLiteral("Linien"));
        // Switching to lines gives one line series per ticked column, which is four while BMI is
        // off.
        QCOMPARE(chart->series().size(), 4);
        QVERIFY(qobject_cast<QLineSeries*>(chart->series().first()));
        page->columnBox(QStringLiteral("BMI"))->click();
        QCOMPARE(chart->series().size(), 5);
        // Unticking a day drops its points; "alle Tage auswählen" clears and sets all.
        page->bodycheck_lv->row(0)->setCheckState(0, Qt::Unchecked);
        // Unticking row 0 leaves one point in each line.
        QCOMPARE(qobject_cast<QLineSeries*>(chart->series().first())->count(), 1);
        // With one day still ticked, this click unticks it; the later click before Drucken, with
        // no day ticked, ticks both again.
        page->alleTage->click();
        QCOMPARE(page->bodycheck_lv->countSelectedRows(), 0);
        QCOMPARE(qobject_cast<QLineSeries*>(chart->series().first())->count(), 0);
        page->Legende->click();
        // Legende toggles the chart legend, and one click hides it.
        QVERIFY(!chart->legend()->isVisible());

        // "Drucken" needs a ticked day, then prints the body check with this chart.
        page->Drucken->click();
        // With no day ticked, no preview is opened.
        QCOMPARE(msgs->infos.last(), QStringLiteral("Bitte haken Sie mindestens einen Tag an."));
        QVERIFY(out->dialogs.isEmpty());
        page->alleTage->click();
        page->Drucken->click();
        QVERIFY2(msgs->errors.isEmpty(), qPrintable(msgs->errors.join('\n')));
        // The preview runs through the report output's runDialog, which records it under its
        // object name.
        QCOMPARE(out->dialogs, QStringList{QStringLiteral("Tdruck_vorschau")});
        // The chart picture for the printout is written to the temporary folder.
        QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("kv_verlauf.bmp")));
        // Printing leaves the list's rows in place.
        QCOMPARE(page->bodycheck_lv->count(), 2);
    }

    void averagesDialog()
    {
        AveragesDialog* seen = nullptr;
        QStringList shown;
        // Runs while the dialog is open; seen still points to the dialog afterwards.
        inDialog = [&](QDialog& d) {
            seen = qobject_cast<AveragesDialog*>(&d);
            QVERIFY(seen);
            QCOMPARE(d.windowTitle(), QStringLiteral("Durschnittswerte"));
            // The default period runs from the first to the last protocolled day, which is 14
            // calendar days.
            QCOMPARE(seen->DateTimePicker1->date(), QDate(2024, 3, 1));
            QCOMPARE(seen->DateTimePicker2->date(), QDate(2024, 3, 14));
            QCOMPARE(seen->Label_zeitraum->text(), QStringLiteral("01.03.2024 - 14.03.2024"));
            QCOMPARE(seen->Label_tage->text(), QStringLiteral("14"));
            QCOMPARE(seen->Label_protokolliert->text(), QStringLiteral("2"));
            const int energy = seen->ListView1->findInCaption(QStringLiteral("Energie"));
            QVERIFY(energy >= 0);
            // 52 + 78 + 85.8 kcal over 14 calendar and 2 protocolled days.
            QCOMPARE(seen->ListView1->getCaptionOfSubItemindex(energy, 0), numberText(round2(215.8 / 14)) + " kcal");
            // 215.8 / 2 = 107.9 per protocolled day, and 215.8 / 14 rounded to two decimals is
            // 15.41 per calendar day.
            QCOMPARE(seen->ListView1->getCaptionOfSubItemindex(energy, 1), QStringLiteral("107.9 kcal"));

            // A reversed period is refused with a message; the list stays.
            seen->DateTimePicker1->setDate(QDate(2024, 3, 20));
            // ber returns false when the start lies after the end, and leaves the earlier results
            // and the button as they were.
            QVERIFY(!seen->ber());
            QCOMPARE(msgs->errors, QStringList{reversedPeriodMessage()});
            QCOMPARE(seen->Label_tage->text(), QStringLiteral("14"));
            QVERIFY(seen->Berechnen->isEnabled());

            const QString file = saveAs(QStringLiteral("schnitt"));
            // The proposed file name contains the user's name, and .xls is added to the queued
            // name.
            QVERIFY(seen->ExportClick());
            QCOMPARE(out->proposals.last(), QStringLiteral("Tagesdurchschnitte_Anna.xls"));
            QCOMPARE(opener->opened.last(), file + QStringLiteral(".xls"));
            SheetRows rows;
            QVERIFY(readWorksheet(file + QStringLiteral(".xls"), rows));
            QCOMPARE(rows.first().mid(0, 3), (QStringList{"Nährstoff", "Ø pro Tag", "Ø pro protokolliertem Tag"}));
        };
        main->command(QStringLiteral("Tagesdurchschnitt1"))->trigger();
        // The averages dialog ran once through the day runner.
        QCOMPARE(ran, QStringList{QStringLiteral("TForm25")});
    }

    void groupedOverviewOfFoodDayAndPlan()
    {
        // A food from the personal list: 100 g.
        f->database.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '01123')", {anna.toInt()});
        QStringList titles;
        GroupedOverviewDialog* last = nullptr;
        inDialog = [&](QDialog& d) {
            last = qobject_cast<GroupedOverviewDialog*>(&d);
            QVERIFY(last);
            titles << last->Label_titel->text();
            // The egg has no vitamin C and no fibre: listed once zero values are shown.
            const int rowsHidden = last->werte->count();
            last->nullWerte->click();
            QCOMPARE(last->nullWerte->text(), QStringLiteral("0 Werte ausblenden"));
            QCOMPARE(last->werte->count(), rowsHidden + 2);
            QVERIFY(last->boxes.at(1)->CaptionInfo().contains(QStringLiteral("Vitamin C: 0.00 mg|")));
        };
        // 150 is the amount in grams, and the title shows it after the food's name.
        showLMInfo(QStringLiteral("01123"), 150);
        QCOMPARE(ran, QStringList{QStringLiteral("TForm30")});
        QCOMPARE(titles.last(), QStringLiteral("Ei, ganz, roh 150g"));

        // The day page's "Info": the day's stored sums, the summary page with its entries.
        DayInputPage* day = dayInputPage();
        // The day page must show the day whose Info is requested.
        day->goToDay(QStringLiteral("14.03.2024"));
        inDialog = [&](QDialog& d) {
            auto* dialog = qobject_cast<GroupedOverviewDialog*>(&d);
            QVERIFY(dialog);
            QCOMPARE(dialog->Label_titel->text(), QStringLiteral("14.03.2024"));
            // The 78 kcal of apple plus the 85.8 kcal of egg give 163.80, read from the day's
            // stored sums.
            QVERIFY(dialog->basis->CaptionInfo().contains(QStringLiteral("Energie: 163.80 kcal|")));
            // For a day, CheckBox1 is hidden and zero values start out hidden.
            QVERIFY(dialog->CheckBox1->isHidden());
            QCOMPARE(dialog->nullWerte->text(), QStringLiteral("0 Werte einblenden"));
            // Once tab 2 is shown, the summary file and the gu_grafik.bmp picture exist and
            // WebBrowser1 lists the day's entries.
            dialog->PageControl1->setCurrentIndex(2);
            QVERIFY(QFileInfo::exists(dialog->summaryFile()));
            QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("gu_grafik.bmp")));
            QVERIFY(dialog->WebBrowser1->toPlainText().contains(QStringLiteral("Äpfel, roh, mit Schale")));
            const QString picture = saveAs(QStringLiteral("tag"));
            QVERIFY(dialog->SpeichernJPGClick());
            QCOMPARE(out->proposals.last(), QStringLiteral("Anna_14.03.2024_tp_grafik.jpg"));
            // The JPG is saved 792 pixels wide, under a proposed name that joins the user's name
            // and the day.
            QCOMPARE(QImage(picture + QStringLiteral(".jpg")).width(), 792);
            QCOMPARE(msgs->infos.last(), QStringLiteral("Übersicht gespeichert."));
            QVERIFY(dialog->DruckenClick());
            QVERIFY(out->printed.last().contains(QStringLiteral("Ei, ganz, roh")));
        };
        day->dayInfo->click();
        // ran now holds the food dialog and this day dialog.
        QCOMPARE(ran.size(), 2);
        QVERIFY2(msgs->errors.isEmpty(), qPrintable(msgs->errors.join('\n')));
        // A day without a row.
        QVERIFY(!showDayInfo(QStringLiteral("02.02.2024")));
        QCOMPARE(msgs->errors.last(), QStringLiteral("Für diesen Tag liegen noch keine Daten vor."));

        // The plan page's "Info".
        f->database.exec("INSERT INTO EP_ALL (uid, Planname, Rubrik, Beschreibung) VALUES (?, 'Aufbau', "
                         "'Sport', '')",
                         {anna.toInt()});
        const QString plan = f->scalar(QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE Planname='Aufbau'"));
        f->database.exec("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge, zeit) VALUES (?, ?, '01001', 20, '07:00:00')",
                         {plan.toInt(), anna.toInt()});
        // The plan's sums must be calculated before its Info can show them.
        QVERIFY(CalcEplan(plan).ok);
        inDialog = [&](QDialog& d) {
            auto* dialog = qobject_cast<GroupedOverviewDialog*>(&d);
            QCOMPARE(dialog->Label_titel->text(), QStringLiteral("Aufbau"));
            // Only the single 20 g entry contributes to the plan's sums.
            QVERIFY(dialog->basis->CaptionInfo().contains(QStringLiteral("Fett: 16.22 g|")));
        };
        QVERIFY(showEplanInfo(plan, QStringLiteral("Aufbau")));
        QCOMPARE(ran.size(), 3);
        // An unknown plan opens no dialog; unlike the day case, the message is an info, not an
        // error.
        QVERIFY(!showEplanInfo(QStringLiteral("4711"), QStringLiteral("Fremd")));
        QCOMPARE(msgs->infos.last(), QStringLiteral("Für diesen Plan liegen noch keine Daten vor."));
    }

    void highestContentFromTheMenu()
    {
        HighestContentDialog* dialog = nullptr;
        QStringList lines;
        bool noteShown = false;
        inDialog = [&](QDialog& d) {
            dialog = qobject_cast<HighestContentDialog*>(&d);
            QVERIFY(dialog);
            QCOMPARE(d.windowTitle(), QStringLiteral("Nährwertanalyse aus Ihrer Nährwerttabelle"));
            lines.clear();
            for (QLabel* l : dialog->lines) lines << l->text();
            // The note is visible when the personal list has no foods.
            noteShown = !dialog->Hinweis->isHidden();
        };
        QAction* command = main->command(QStringLiteral("HchterEiweigehalt1"));
        command->trigger();
        QVERIFY(noteShown);
        // With an empty personal list, the line has neither a value nor a name.
        QCOMPARE(lines.first(), QStringLiteral("Höchster Protein-Wert :  Gramm Name : "));

        f->database.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '01123'), (?, '09003')", {anna.toInt(), anna.toInt()});
        command->trigger();
        // With the egg and the apple on the list the note is hidden, and the highest energy,
        // 143.00 kcal, belongs to the egg.
        QVERIFY(!noteShown);
        QCOMPARE(lines.at(2), QStringLiteral("Höchster Kcal-Wert : 143.00 Kcal Name : Ei, ganz, roh"));
        // Each trigger opens a new dialog through the day runner.
        QCOMPARE(ran.size(), 2);
    }

    void nutrientChartFromTheMenu()
    {
        f->database.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '01123'), (?, '09003'), (?, '01001')",
                         {anna.toInt(), anna.toInt(), anna.toInt()});
        inDialog = [&](QDialog& d) {
            auto* dialog = qobject_cast<NutrientChartDialog*>(&d);
            QVERIFY(dialog);
            // By default there are 50 bars a page and the personal list is the source.
            QCOMPARE(dialog->Anzahl->value(), 50);
            QVERIFY(dialog->persListe->isChecked());
            // ListBox1's rows follow the order of the active nutrients, so the row index of 208
            // selects energy.
            dialog->ListBox1->setCurrentRow(nutrients().ActiveNutrients.indexOfNumber(QStringLiteral("208")));
            QCOMPARE(dialog->Chart1->chart()->title(), QStringLiteral("Energie"));
            // These are the three foods on Anna's personal list.
            QCOMPARE(dialog->rows().size(), 3);
            QCOMPARE(dialog->rows().first().name, QStringLiteral("Äpfel, roh, mit Schale"));
            QCOMPARE(dialog->liste->count(), 3);
            // One bar a page: three pages.
            dialog->Anzahl->setValue(1);
            // With one bar a page, there is one page per food.
            QCOMPARE(dialog->Label_seite->text(), QStringLiteral("1 / 3"));
            dialog->vor->click();
            dialog->vor->click();
            QCOMPARE(dialog->Label_seite->text(), QStringLiteral("3 / 3"));
            // vor is disabled on the last page.
            QVERIFY(!dialog->vor->isEnabled());
            dialog->zurueck->click();
            QCOMPARE(dialog->Label_seite->text(), QStringLiteral("2 / 3"));
            // The catalogue, highest first.
            dialog->nachschlagewert->click();
            // Switching the source goes back to page 0 and lists the catalogue's foods.
            QCOMPARE(dialog->page(), 0);
            QCOMPARE(dialog->rows().first().name, QStringLiteral("Butter, gesalzen"));
        };
        main->command(QStringLiteral("Diagramm1"))->trigger();
        QCOMPARE(ran, QStringList{QStringLiteral("TForm17")});
    }

    void planPrintoutFromThePlanPage()
    {
        f->database.exec("INSERT INTO EP_ALL (uid, Planname, Rubrik, Beschreibung, bild) VALUES (?, 'Aufbau', 'Sport', '', "
                         "'plan-1.jpg')",
                         {anna.toInt()});
        const QString category = QStringLiteral("Sport");
        const QString plan = f->scalar(QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE Planname='Aufbau'"));
        f->database.exec("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge, zeit) VALUES (?, ?, '09003', 1500, "
                         "'12:00:00'), (?, ?, '01001', 4200, '07:00:00')",
                         {plan.toInt(), anna.toInt(), plan.toInt(), anna.toInt()});
        QVERIFY(CalcEplan(plan).ok);
        PlanPage* page = planPage();
        // Convenient units shown before: they are shown again afterwards.
        page->pageLoad();
        page->sums->EasyEinheitClick();
        // printBlock loads the plan with the given name and category, so afterwards the page shows
        // it.
        const PlanReportBlock block = page->printBlock(QStringLiteral("Aufbau"), category);
        QCOMPARE(page->shownPlan(), plan);
        QCOMPARE(page->sums->sumRow().status, 0);
        QCOMPARE(block.entries.size(), 2);
        // Entries come sorted by time, so the 07:00 entry, although added second, comes first.
        QCOMPARE(block.entries.first().time, QStringLiteral("07:00:00"));
        QCOMPARE(block.entries.first().grams, 4200.0);
        // The plan's picture name is looked up in the bilder folder under the program folder.
        QCOMPARE(block.photoFile, programDir() + QStringLiteral("bilder/plan-1.jpg"));
        const int calcium = nutrients().ActiveNutrients.indexOfNumber(QStringLiteral("301"));
        // The block's sums are indexed in the same order as the active nutrients.
        QCOMPARE(block.sums.at(calcium).caption, QStringLiteral("Calcium (mg)"));
        QCOMPARE(block.sums.at(calcium).value.toDouble(), 1098.0);  // in mg, not switched to g
        // A plan name that is not found gives a block with no entries.
        QVERIFY(page->printBlock(QStringLiteral("Fremd"), category).entries.isEmpty());
    }
};

QTEST_MAIN(TestSummaryPages)
#include "tst_summarypages.moc"
