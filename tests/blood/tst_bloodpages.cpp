// The page "Blutbild" as a user drives it: entering and saving a test with the overwrite
// question, calendar clicks, deleting, the year chart, the analysis with per-cent points and
// the report in the preview, and the switch of the user.
#include "RecordingReportOutput.h"
#include "TestSupport.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "blood/ui/BloodPages.h"
#include "widgets/TMinMax.h"
#include "db/DataRoutines.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

class TestBloodPages : public QObject {
    Q_OBJECT

private:
    // Fresh in every test: init builds all members and cleanup drops them again, so no test sees
    // another test's stored blood tests or messages.
    std::unique_ptr<TestDatabase> db;
    // Collects the infos, errors and questions that the pages raise. Its queued answers decide how
    // a question is answered, which the overwrite and deletion steps rely on.
    std::unique_ptr<RecordingMessages> msgs;
    // Fixes "now" at 1 June 2024, 09:00. This is why a page with no stored test shows 01.06.2024
    // as its date.
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<BloodPages> pages;
    QString anna, ben;

    BloodInputPage* input() const { return pages->input(); }
    // Types a result into the value table row of the short name.
    void type(const QString& shortName, const QString& text) const
    {
        // Rows are found by the short name kept in the caption cell's UserRole data, not by row
        // number, because the table is ordered by caption.
        QTableWidget* t = input()->bluteditor;
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toString() == shortName) {
                t->item(r, 1)->setText(text);
                return;
            }
        QFAIL("no such row");
    }
    QString shown(const QString& shortName) const
    {
        const QTableWidget* t = input()->bluteditor;
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toString() == shortName) return t->item(r, 1)->text();
        return QStringLiteral("<none>");
    }
    // Goes through the date field and the save button as a user would, so the page's own date
    // check and overwrite question both run.
    void save(const QString& date)
    {
        input()->dat_blut->setText(date);
        input()->speichern->click();
    }
    // Counts a user's stored tests directly in Blutprotokoll, independent of what the page shows.
    int rows(const QString& uid) const
    {
        return db_getcount(db->db(), "SELECT COUNT(*) FROM Blutprotokoll WHERE uid=?", {uid.toLongLong()}).toInt();
    }

private slots:
    void init()
    {
        setHeadless(true);
        db = std::make_unique<TestDatabase>();
        // Points the program directory at the test database's folder; the last test reads it back
        // for the default settings.
        setProgramDir(db->dir());
        msgs = std::make_unique<RecordingMessages>();
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
        // Three values, and only HB has women's bounds (11.6 to 15.5). Anna gets these bounds
        // because she is stored as 'w' below.
        db->exec("INSERT INTO Blutwert (ID, Bezeichnung, Einheit, von, bis, Ziffer, Kurzbezeichnung, von_W, bis_W) VALUES "
                 "(1, 'Leukozyten', 'Tsd/µl', 4, 10, 1, 'LEU', NULL, NULL),"
                 "(2, 'Hämoglobin', 'g/dl', 13.5, 17.5, 2, 'HB', 11.6, 15.5),"
                 "(3, 'Cholesterin gesamt', 'mg/dl', 0, 200, 3, 'CHOL', NULL, NULL)");
        // The name carries markup on purpose, so the report can be checked to print it as text.
        anna = QString::number(db->addUser(QStringLiteral("<i>Anna</i>")));
        db->exec("UPDATE US_ALL SET geschlecht='w' WHERE pindex=?", {anna.toLongLong()});
        ben = QString::number(db->addUser(QStringLiteral("Ben")));
        // The current user is set before the pages are created and started.
        QVERIFY(switchCurrentUser(anna));
        pages = std::make_unique<BloodPages>(nullptr, nullptr, nullptr, nullptr);
        pages->startup();
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init: the pages first, the database last.
        pages.reset();
        switchCurrentUser(QString());
        clock.reset();
        msgs.reset();
        db.reset();
    }

    void startShowsAnEmptyTest()
    {
        QTableWidget* t = input()->bluteditor;
        // One row per Blutwert row. Cholesterin, Hämoglobin and Leukozyten sort so that LEU lands
        // in row 2.
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("Cholesterin gesamt (mg/dl)"));  // ordered by caption
        QCOMPARE(t->item(2, 0)->data(Qt::UserRole).toString(), QStringLiteral("LEU"));
        // The caption column is read-only; only the result column takes input.
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(shown("HB"), QString());
        QCOMPARE(input()->dat_blut->text(), QStringLiteral("01.06.2024"));
        QCOMPARE(input()->blut_datum->selectedDate(), QDate(2024, 6, 1));
        QCOMPARE(pages->shownDate(), QStringLiteral("01.06.2024"));  // no test yet: today
        QCOMPARE(pages->chart()->blut_check->count(), 3);
        QCOMPARE(pages->chart()->blut_check->item(1)->text(), QString::fromUtf8("Hämoglobin"));
        QCOMPARE(pages->chart()->blut_check->item(1)->data(Qt::UserRole).toString(), QStringLiteral("HB"));
    }

    void saveOverwriteAndRefuse()
    {
        // A German decimal comma is accepted and stored with a point: "12,5" reads back as "12.5"
        // below.
        type("HB", "12,5");
        type("LEU", "5");
        // A short date is written out in full, so "3.2.2024" becomes "03.02.2024", and the date
        // list gains its one entry.
        save("3.2.2024");
        QCOMPARE(msgs->infos, QStringList{"Erfolgreich gespeichert."});
        QCOMPARE(input()->dat_blut->text(), QStringLiteral("03.02.2024"));
        QCOMPARE(input()->ComboBox1->count(), 1);
        QCOMPARE(pages->shownDate(), QStringLiteral("03.02.2024"));
        QCOMPARE(db_getcount(db->db(), "SELECT \"HB\" FROM Blutprotokoll WHERE uid=?", {anna.toLongLong()}), QStringLiteral("12.5"));
        // CHOL was left empty, so its column holds NULL, not 0.
        QCOMPARE(db_getcount(db->db(), "SELECT COUNT(*) FROM Blutprotokoll WHERE \"CHOL\" IS NULL"), QStringLiteral("1"));

        // The same date again asks; No keeps the stored test, Yes replaces it.
        msgs->clear();
        type("HB", "14");
        // The queued No answers the overwrite question, so this first save keeps 12.5.
        msgs->answers = {false};
        save("03.02.2024");
        QCOMPARE(msgs->questions, QStringList{"Es wurde schon ein Blutbild zu dem Datum \"03.02.2024\" gespeichert. Überschreiben?"});
        QVERIFY(msgs->infos.isEmpty());
        QCOMPARE(db_getcount(db->db(), "SELECT \"HB\" FROM Blutprotokoll WHERE uid=?", {anna.toLongLong()}), QStringLiteral("12.5"));
        // The No is used up, and this save ends in the replacement: there is still one row and HB
        // now reads 14.
        save("03.02.2024");
        QCOMPARE(rows(anna), 1);
        QCOMPARE(db_getcount(db->db(), "SELECT \"HB\" FROM Blutprotokoll WHERE uid=?", {anna.toLongLong()}), QStringLiteral("14"));

        // A value that is no number: the message names it, nothing is written, no success.
        msgs->clear();
        // "5..1" has two points and is no number. The error quotes the caption so the user can
        // find the row, and LEU keeps its stored 5.
        type("LEU", "5..1");
        save("03.02.2024");
        QCOMPARE(msgs->errors.size(), 1);
        QVERIFY(msgs->errors.first().contains(QStringLiteral("Leukozyten (Tsd/µl)")));
        QVERIFY(msgs->infos.isEmpty());
        QCOMPARE(db_getcount(db->db(), "SELECT \"LEU\" FROM Blutprotokoll WHERE uid=?", {anna.toLongLong()}), QStringLiteral("5"));

        // Dates: empty and wrong ones are refused.
        msgs->clear();
        type("LEU", "5");
        save("");
        QCOMPARE(msgs->errors, QStringList{"Bitte wählen Sie erst ein Datum aus dem Kalender aus."});
        msgs->clear();
        input()->dat_blut->setText(QStringLiteral("31.02.2024"));
        // A date that does not exist is caught when the date field is left, before any save.
        pages->dat_blutExit();
        QCOMPARE(msgs->errors,
                 QStringList{"Das Datum \"31.02.2024\" ist falsch. Bitte geben Sie das Datum in diesem Format an: DD.MM.JJJJ"});
        QCOMPARE(rows(anna), 1);
    }

    void calendarAndDeletion()
    {
        type("HB", "12");
        save("03.02.2024");
        // A day without a test: empty values, ready for a new test of that day.
        pages->calendarClicked(QDate(2024, 2, 10));
        QCOMPARE(pages->shownDate(), QStringLiteral("10.02.2024"));
        QCOMPARE(input()->dat_blut->text(), QStringLiteral("10.02.2024"));
        QCOMPARE(shown("HB"), QString());
        // A day with one: its values.
        pages->calendarClicked(QDate(2024, 2, 3));
        QCOMPARE(shown("HB"), QStringLiteral("12"));
        // Loading a stored day also selects its entry in the date list.
        QCOMPARE(input()->ComboBox1->currentIndex(), 0);

        // The first delete is answered No and leaves the row. The second click, with no answer
        // queued, deletes the test and empties both the date list and the values.
        msgs->answers = {false};
        input()->tagLoeschen->click();
        QCOMPARE(msgs->questions.value(0), QStringLiteral("Das Blutbild vom \"03.02.2024\" wird gelöscht.  Fortfahren?"));
        QCOMPARE(rows(anna), 1);
        input()->tagLoeschen->click();
        QCOMPARE(rows(anna), 0);
        QCOMPARE(input()->ComboBox1->count(), 0);
        QCOMPARE(shown("HB"), QString());
    }

    void yearChart()
    {
        // With no stored test, the chart refuses with an error instead of drawing.
        pages->yearChart();
        QCOMPARE(msgs->errors, QStringList{"Sie haben noch keine Blutbild-Werte eingegeben."});
        type("HB", "12");
        type("LEU", "5");
        save("20.11.2024");
        // Starts a new, empty test. Without it HB 12 would go into the February test too, and the
        // HB series would gain a point at x 0.
        pages->neuClick();
        type("LEU", "7");
        save("05.02.2024");
        msgs->clear();
        QListWidget* check = pages->chart()->blut_check;
        // Checking a box redraws the chart at once; the series follow the list order, Hämoglobin
        // before Leukozyten.
        check->item(1)->setCheckState(Qt::Checked);  // Hämoglobin
        check->item(2)->setCheckState(Qt::Checked);  // Leukozyten
        QVERIFY(msgs->errors.isEmpty());
        const QList<QAbstractSeries*> series = pages->chart()->blut_chart->chart()->series();
        QCOMPARE(series.size(), 2);
        auto* hb = qobject_cast<QLineSeries*>(series.at(0));
        QCOMPARE(hb->name(), QString::fromUtf8("Hämoglobin (g/dl)"));
        // x is the test's place in date order: 05.02.2024 is 0 and 20.11.2024 is 1. Only the
        // November test has HB.
        QCOMPARE(hb->points(), (QList<QPointF>{{1, 12}}));  // no point where the test has none
        // Every test of the year labels the series, each with a leading space, even where this
        // value has no point.
        QCOMPARE(hb->property("pointLabels").toStringList(), (QStringList{" 05.02.2024", " 20.11.2024"}));
        QCOMPARE(qobject_cast<QLineSeries*>(series.at(1))->points(), (QList<QPointF>{{0, 7}, {1, 5}}));
        QVERIFY(hb->pointLabelsVisible());
        // The toggle switches the labels off, so the series is fetched anew from the chart before
        // checking.
        pages->chart()->wertesichtbar->click();
        QVERIFY(!qobject_cast<QLineSeries*>(pages->chart()->blut_chart->chart()->series().at(0))->pointLabelsVisible());
    }

    void analysisAndReport()
    {
        type("HB", "12");
        type("LEU", "10");
        save("03.02.2024");
        pages->analyse();
        TOstListview* list = pages->analysis()->blut_lv;
        // One row per value, the missing CHOL included.
        QCOMPARE(list->count(), 3);
        // In short name order: CHOL missing, HB within the women's range, LEU at its upper bound.
        QCOMPARE(list->row(0)->text(5), QStringLiteral("kein Wert"));
        QCOMPARE(list->row(0)->text(2), QString());
        QCOMPARE(list->row(1)->text(5), QStringLiteral("erreicht"));
        // Column 3 is the lower bound. Anna is a woman, so HB shows 11.6, not 13.5.
        QCOMPARE(list->row(1)->text(3), QStringLiteral("11.6"));
        // LEU 10 equals its upper bound 10, and a bound counts as reached.
        QCOMPARE(list->row(2)->text(5), QStringLiteral("erreicht"));
        // Only values with a result get a point; CHOL has none, so there are two.
        QCOMPARE(pages->analysis()->reachedSeries->count(), 2);

        // Per cent of the upper bound; shown again without doubled points.
        pages->analysis()->prozentual->click();
        // Each of the three values has an upper bound, so each gets its 100 point.
        QCOMPARE(pages->analysis()->maxSeries->count(), 3);
        // LEU sits at x 2: 10 of an upper bound of 10 is 100 per cent, and its lower bound 4 is 40
        // per cent.
        QCOMPARE(pages->analysis()->reachedSeries->points().last(), QPointF(2, 100));
        QCOMPARE(pages->analysis()->minSeries->points().at(2), QPointF(2, 40));
        QCOMPARE(pages->analysis()->reachedSeries->count(), 2);

        QString caption;
        bool previewShown = false;
        // The caption and preview hooks are replaced so the test can see what would otherwise go
        // to the main window.
        pages->setAnalysisCaption = [&caption](const QString& c) { caption = c; };
        pages->showPreview = [&previewShown] { previewShown = true; };
        // Changing the shown date names the analysis after that date.
        pages->ComboBox1Change();
        QCOMPARE(caption, QStringLiteral("Analyse vom 03.02.2024"));
        pages->analysis()->drucken->click();
        QVERIFY(previewShown);
        const QString html = pages->preview()->currentHtml();
        QVERIFY(html.contains(QStringLiteral("Blutbild vom: 03.02.2024")));
        QVERIFY(html.contains(QStringLiteral("&lt;i&gt;Anna&lt;/i&gt;")));  // the name is text, not markup
        // The chart is saved in the temp folder as GR_ plus the user's id as a PNG, and the report
        // links it by that name.
        QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("GR_") + anna + QStringLiteral(".png")));
        QVERIFY(html.contains(QStringLiteral("GR_") + anna + QStringLiteral(".png")));
        QVERIFY(html.contains(QStringLiteral("kein Wert")));
        // The preview also keeps its HTML in a file.
        QVERIFY(QFileInfo::exists(pages->preview()->currentFile()));
    }

    void valueWithoutUpperLimit()
    {
        // HDL has a lower bound only: an empty "bis" is no upper limit, not a limit of 0.
        db->exec("INSERT INTO Blutwert (ID, Bezeichnung, Einheit, von, bis, Ziffer, Kurzbezeichnung, von_W, bis_W) "
                 "VALUES (4, 'HDL-Cholesterin', 'mg/dl', 40, NULL, 4, 'HDL', 50, NULL)");
        // Startup rereads Blutwert, so the added HDL row gets its line in the editor and in the
        // analysis.
        pages->startup();
        type("HDL", "95");
        save("03.02.2024");
        pages->analyse();
        BloodAnalysisPage* page = pages->analysis();
        QTreeWidgetItem* hdl = page->blut_lv->row(2);  // CHOL, HB, HDL, LEU
        QCOMPARE(hdl->text(1), QStringLiteral("HDL-Cholesterin (mg/dl)"));
        // Column 3 shows Anna's lower bound of 50 rather than the general 40. Column 4 stays empty
        // because there is no upper bound.
        QCOMPARE(hdl->text(3), QStringLiteral("50"));  // the women's lower bound
        QCOMPARE(hdl->text(4), QString());
        QCOMPARE(hdl->text(5), QStringLiteral("erreicht"));
        // Collects only the x positions, since a value's row number is its x.
        auto xs = [](const QScatterSeries* s) {
            QList<qreal> out;
            for (const QPointF& p : s->points()) out << p.x();
            return out;
        };
        // HDL at x 2 gets a lower-bound point but no upper-bound point. Its result 95 stays
        // absolute because per cent was not chosen.
        QVERIFY(xs(page->minSeries).contains(2));
        QVERIFY(!xs(page->maxSeries).contains(2));
        QVERIFY(page->reachedSeries->points().contains(QPointF(2, 95)));

        // Selecting a row moves the gauge: HDL has no maximum, its minimum is 50 and its marker
        // 95. Selecting LEU afterwards brings back a maximum of 10.
        page->blut_lv->setCurrentItem(hdl);
        QVERIFY(!page->blut_minmax->hasMaximum());
        QCOMPARE(page->blut_minmax->minPos, 50.0);
        QCOMPARE(page->blut_minmax->isPos, 95.0);
        page->blut_lv->setCurrentItem(page->blut_lv->row(3));
        QVERIFY(page->blut_minmax->hasMaximum());
        QCOMPARE(page->blut_minmax->maxPos, 10.0);

        pages->report();
        const QString html = pages->preview()->currentHtml();
        QVERIFY(html.contains(QStringLiteral("HDL-Cholesterin (mg/dl)")));
        // With no upper bound, 95 is not rated too high.
        QVERIFY(!html.contains(QStringLiteral("Wert zu hoch")));
    }

    void anotherUserSeesOnlyTheirTests()
    {
        type("HB", "12");
        save("03.02.2024");
        // Ben's test is stored directly, bypassing the page, using the page's value set.
        QVERIFY(saveBloodTest(pages->values(), ben, "04.04.2024", {{"LEU", "6"}}).ok);
        QVERIFY(switchCurrentUser(ben));
        // After the switch and the refresh, only Ben's one date shows, and Anna's HB 12 is gone
        // from the editor.
        pages->refreshForUser();
        QCOMPARE(input()->ComboBox1->count(), 1);
        QCOMPARE(pages->shownDate(), QStringLiteral("04.04.2024"));
        QCOMPARE(shown("LEU"), QStringLiteral("6"));
        QCOMPARE(shown("HB"), QString());
    }

    void installedInTheMainWindow()
    {
        // The window builds its own blood pages, reached through bloodPages(), so this test's
        // instance is dropped first.
        pages.reset();
        // Default settings taken from the program directory set in init.
        appSettings() = defaultSettings(programDir());
        db->exec("UPDATE US_ALL SET letzter='1' WHERE pindex=?", {anna.toLongLong()});
        MainWindow main;
        main.FormCreate();
        QVERIFY(bloodPages());
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::BlutEingabe))->isAncestorOf(bloodPages()->input()));
        QCOMPARE(bloodPages()->input()->bluteditor->rowCount(), 3);
        // HB 16 for Anna is above the women's upper bound of 15.5, hence "Wert zu hoch" in row 1
        // (CHOL, HB, LEU).
        QVERIFY(saveBloodTest(bloodPages()->values(), anna, "03.02.2024", {{"HB", "16"}}).ok);
        // A test saved past the page is listed only after the dates are loaded again.
        bloodPages()->loadDates();
        bloodPages()->input()->ComboBox1->setCurrentIndex(0);
        QTabWidget* subPages = main.pageControl(QStringLiteral("PageControl10"));
        subPages->setCurrentIndex(2);  // "Analyse" analyses the shown test
        QCOMPARE(bloodPages()->analysis()->blut_lv->row(1)->text(5), QStringLiteral("Wert zu hoch"));
        bloodPages()->analysis()->drucken->click();
        // Printing the analysis moves the sub pages to the preview at index 3.
        QCOMPARE(subPages->currentIndex(), 3);
        QVERIFY(bloodPages()->preview()->currentHtml().contains(QStringLiteral("Blutbild vom: 03.02.2024")));

        // "Drucken" of the year chart: the chart print of the reports, printed at once.
        RecordingReportOutput out;
        // One checked value is enough for the print, even though Cholesterin has no result in any
        // test.
        bloodPages()->chart()->blut_check->item(0)->setCheckState(Qt::Checked);
        bloodPages()->chart()->drucken->click();
        QCOMPARE(out.printed.size(), 1);
        // The year chart is written to the temp folder as blut_chart.bmp, and the printed page
        // refers to it.
        QVERIFY(ReportPrinter::instance()->dayPreview()->currentHtml().contains(QStringLiteral("blut_chart.bmp")));
        QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("blut_chart.bmp")));
        QVERIFY2(msgs->errors.isEmpty(), qPrintable(msgs->errors.join('\n')));
    }
};

QTEST_MAIN(TestBloodPages)
#include "tst_bloodpages.moc"
