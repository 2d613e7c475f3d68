// The page "Verbrauch" as a user drives it in the main window: the hours dialog, adding,
// replacing, removing and clearing activities, the balance shown in its colour, own activity
// types, a profile without weight, the balance chart with its print and the overview.
#include "RecordingReportOutput.h"
#include "TestSupport.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "widgets/ModalRunner.h"
#include "db/DataRoutines.h"
#include "energy/Expenditure.h"
#include "energy/ui/ActivityHoursDialog.h"
#include "energy/ui/BalancePages.h"
#include "energy/ui/EnergyPages.h"
#include "energy/ui/ExpenditureInputPage.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// Drives the energy pages of a real MainWindow with modal dialogs answered in code; each test gets
// a new database in which Ben is the last user, with two activity types and two protocol days.
class TestEnergyPages : public QObject {
    Q_OBJECT

private:
    // Owns the temporary database; cleanup resets it after the window and the user that were built
    // on it.
    std::unique_ptr<TestDatabase> db;
    // Collects the infos, errors and questions the code under test shows, and supplies queued
    // answers to those questions.
    std::unique_ptr<RecordingMessages> msgs;
    std::unique_ptr<MainWindow> main;
    // Ben's user key as text, the form the energy functions take.
    QString ben;
    // Counts every call of the modal runner, whatever the dialog, so a test can prove that no
    // hours dialog was opened at all.
    int dialogs = 0;

    ExpenditureInputPage* page() const { return expenditureInputPage(); }
    // The hours dialog answers with the minutes ("Weiter"), or is cancelled for 0.
    void answerMinutes(int minutes)
    {
        // Each call replaces the runner, so the answer in force is the one given last. A dialog
        // other than the hours dialog, or minutes of 0, ends as Rejected; otherwise the slider is
        // set and "Weiter" is clicked, and the dialog's own result is returned.
        setDayModalRunner([this, minutes](QDialog& d) {
            // Counted before the type check, so refused actions must leave this at 0.
            ++dialogs;
            auto* hours = qobject_cast<ActivityHoursDialog*>(&d);
            if (!hours || minutes == 0) return int(QDialog::Rejected);
            hours->TrackBar1->setValue(minutes);
            hours->weiter->click();
            return d.result();
        });
    }
    void selectType(const QString& name) const
    {
        // On a failed QVERIFY only this helper returns; the test is marked failed but the caller
        // goes on.
        const QList<QListWidgetItem*> found = page()->verbrauch->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        page()->verbrauch->setCurrentItem(found.first());
    }
    QStringList dates() const
    {
        QStringList out;
        // The texts in the order the combo box shows them, newest date first.
        for (int i = 0; i < page()->datum->count(); ++i) out << page()->datum->itemText(i);
        return out;
    }

private slots:
    void init()
    {
        setHeadless(true);
        db = std::make_unique<TestDatabase>();
        setProgramDir(db->dir());
        // Settings are rebuilt from defaults for this test's program directory, so nothing carries
        // over from an earlier test.
        appSettings() = defaultSettings(programDir());
        msgs = std::make_unique<RecordingMessages>();
        ben = QString::number(db->addUser(QStringLiteral("Ben")));  // male, 80 kg
        // Ben becomes the last user, so the window starts with his profile; the checks on 1920 (24
        // x 80) and 80 rely on it.
        db->exec("UPDATE US_ALL SET letzter='1' WHERE pindex=?", {ben.toLongLong()});
        // The kcal column is per kg and hour: Laufen for 90 minutes at 80 kg gives 7 x 80 x 1.5 =
        // 840.
        db->exec("INSERT INTO Verbrauch (Bezeichnung, kcal) VALUES ('Laufen', 7), ('Schwimmen', 6)");
        // Intake of 1800 and 2000 on two days; the later one, 14.03., is picked first when the
        // page opens.
        db->exec("INSERT INTO DAY_ALL (uid, datum, Kcal) VALUES (?, '2024-03-13', 1800), (?, '2024-03-14', 2000)",
                 {ben.toLongLong(), ben.toLongLong()});
        main = std::make_unique<MainWindow>();
        main->FormCreate();
        dialogs = 0;
    }
    void cleanup()
    {
        // The runner captures this, so it is cleared before anything else is torn down.
        setDayModalRunner({});
        main.reset();
        // An empty key leaves no current user for the next test.
        switchCurrentUser(QString());
        msgs.reset();
        db.reset();
    }

    void hoursDialog()
    {
        ActivityHoursDialog d;
        QCOMPARE(d.objectName(), QStringLiteral("TForm14"));
        QCOMPARE(d.windowTitle(), QStringLiteral(" Stundeneingabe"));
        QCOMPARE(d.TrackBar1->minimum(), 1);
        QCOMPARE(d.TrackBar1->maximum(), 600);
        QCOMPARE(d.TrackBar1->tickInterval(), 10);
        d.TrackBar1->setValue(100);
        QCOMPARE(d.minutesLabel->text(), QStringLiteral("100 Minuten"));
        // 100 minutes are 1.666... hours; the text is cut to 1.66, not rounded to 1.67.
        QCOMPARE(d.hoursLabel->text(), QStringLiteral("1.66 Stunden"));
        QCOMPARE(d.hours(), QStringLiteral("1.66"));
        QCOMPARE(d.minutes(), 100);
        d.show();  // every showing starts at one minute
        QCOMPARE(d.minutes(), 1);
        d.abbrechen->click();
        // Cancelling ends the dialog as Rejected, which the page treats as nothing to add.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void activitiesOfTheDay()
    {
        QVERIFY(page());
        QCOMPARE(page()->verbrauch->count(), 2);  // filled at start
        // Opening the page loads the dates and the balance of the first one.
        main->PageControl1Change(MainWindow::PageVerbrauch);
        QCOMPARE(dates(), (QStringList{"14.03.2024", "13.03.2024"}));
        QCOMPARE(page()->currentDate(), QStringLiteral("14.03.2024"));
        // Label8 shows the basal rate 1920; Label74 the difference 2000 - 1920 = 80 before any
        // activity.
        QCOMPARE(page()->Label8->text(), QStringLiteral("1920"));
        QCOMPARE(page()->Label74->text(), QStringLiteral("80"));

        selectType("Laufen");
        answerMinutes(90);
        page()->addButton->click();
        QCOMPARE(page()->vlst->count(), 1);
        QCOMPARE(page()->vlst->row(0)->text(1), QStringLiteral("1.5"));
        // 7 kcal x 80 kg x 1.5 h = 840; the difference becomes 2000 - (1920 + 840) = -760, shown
        // in orange because it is negative.
        QCOMPARE(page()->vlst->row(0)->text(2), QStringLiteral("840"));
        QCOMPARE(page()->extraLabel->text(), QStringLiteral("840"));
        QCOMPARE(page()->Label74->text(), QStringLiteral("-760"));
        QVERIFY(page()->Label74->styleSheet().contains(QColor(253, 125, 11).name()));

        // The same type again replaces it; a cancelled dialog changes nothing.
        answerMinutes(100);
        // A double click takes the same path as the button. Laufen is already on the day, so its
        // entry is replaced: 7 x 80 x 100 / 60 = 933.33 comes from the exact minutes, while 1.66 h
        // would give 929.6.
        emit page()->verbrauch->itemDoubleClicked(page()->verbrauch->currentItem());
        QCOMPARE(page()->vlst->count(), 1);
        QCOMPARE(page()->vlst->row(0)->text(1), QStringLiteral("1.66"));
        QCOMPARE(page()->vlst->row(0)->text(2), QStringLiteral("933.33"));
        // The next dialog is cancelled, so Schwimmen is not added.
        answerMinutes(0);
        selectType("Schwimmen");
        page()->addButton->click();
        QCOMPARE(page()->vlst->count(), 1);
        answerMinutes(60);
        page()->addButton->click();
        QCOMPARE(page()->vlst->count(), 2);

        // Removing the checked entry, by its key; then clearing the day.
        for (int i = 0; i < page()->vlst->count(); ++i)
            if (page()->vlst->row(i)->text(0) == QLatin1String("Laufen")) page()->vlst->row(i)->setCheckState(0, Qt::Checked);
        // Only checked rows are removed, found by the type in column 0.
        page()->removeButton->click();
        QCOMPARE(page()->vlst->count(), 1);
        QCOMPARE(page()->vlst->row(0)->text(0), QStringLiteral("Schwimmen"));
        // Clearing the day drops all activities; the difference goes back to 80 and is shown in
        // the same blue that the colour function gives for zero, and the stored balance keeps 0 as
        // its extra expenditure.
        page()->loeschen->click();
        QCOMPARE(page()->vlst->count(), 0);
        QCOMPARE(page()->Label74->text(), QStringLiteral("80"));
        QVERIFY(page()->Label74->styleSheet().contains(QColor(9, 91, 149).name()));
        QCOMPARE(db_getcount(db->db(), "SELECT Verbrauch FROM VerbrauchDif WHERE uid=? AND Datum='2024-03-14'",
                             {ben.toLongLong()}),
                 QStringLiteral("0"));
        // None of these steps may report an error.
        QVERIFY(msgs->errors.isEmpty());
    }

    void refusalsOnThePage()
    {
        main->PageControl1Change(MainWindow::PageVerbrauch);
        answerMinutes(30);
        // With no type selected, the page refuses with an info before it opens the hours dialog.
        page()->verbrauch->setCurrentItem(nullptr);
        page()->addButton->click();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Bitte erst einen Eintrag auswählen."));
        QCOMPARE(dialogs, 0);

        // Without a body weight the user is asked first and nothing is stored.
        int userDialogs = 0;
        // Replaces the profile dialog with a counter, so the refusal can be checked without a
        // window.
        page()->openUserDialog = [&userDialogs] { ++userDialogs; };
        db->exec("UPDATE US_ALL SET gewicht=0 WHERE pindex=?", {ben.toLongLong()});
        // Reloading makes the profile in memory see the weight of 0; without it the page would go
        // on using 80 kg.
        currentUser().reLoadUser();
        msgs->clear();
        selectType("Laufen");
        page()->addButton->click();
        // The error comes first, then the profile dialog once; the hours dialog is never opened
        // and nothing reaches VerbrauchPro.
        QCOMPARE(msgs->errors, QStringList{noWeightMessage()});
        QCOMPARE(userDialogs, 1);
        QCOMPARE(dialogs, 0);
        QCOMPARE(db_getcount(db->db(), "SELECT COUNT(*) FROM VerbrauchPro"), QStringLiteral("0"));

        // A user without protocol days has no date to add to.
        const QString anna = QString::number(db->addUser(QStringLiteral("Anna")));
        // Anna has no DAY_ALL rows, so the date box stays empty.
        QVERIFY(switchCurrentUser(anna));
        main->PageControl1Change(MainWindow::PageVerbrauch);
        QVERIFY(page()->currentDate().isEmpty());
        msgs->clear();
        page()->addButton->click();
        // With no date chosen, adding stops with an info before anything is stored.
        QVERIFY(msgs->infos.value(0).startsWith(QStringLiteral("Es wurden kein Datum ausgewählt")));
    }

    void ownActivityTypes()
    {
        page()->bewegungsart->setText(QStringLiteral("Rudern"));
        // An energy of 0 is refused with an error, and the name stays in the field so it can be
        // corrected.
        page()->kcalProKg->setText(QStringLiteral("0"));
        page()->speichern->click();
        QVERIFY(msgs->errors.value(0).startsWith(QStringLiteral("Die KCal Anzahl ist ungültig")));
        QCOMPARE(page()->bewegungsart->text(), QStringLiteral("Rudern"));  // kept for correction
        // A decimal comma is accepted; after saving, the fields are cleared and the list shows the
        // third type.
        page()->kcalProKg->setText(QStringLiteral("7,5"));
        page()->speichern->click();
        QVERIFY(page()->bewegungsart->text().isEmpty());
        QCOMPARE(page()->verbrauch->count(), 3);

        // Deleting: a type in use stays, with the message; an unused one goes after Yes.
        QVERIFY(addActivity(ben, "13.03.2024", "Laufen", 30, 80));
        msgs->clear();
        selectType("Laufen");
        // The question is asked before the in-use check: both the question and the in-use error
        // are recorded, and the type stays.
        page()->Bewegungsartlschen1->trigger();
        QCOMPARE(msgs->questions, QStringList{typeDeletionQuestion("Laufen")});
        QCOMPARE(msgs->errors, QStringList{typeInUseMessage()});
        QCOMPARE(page()->verbrauch->count(), 3);
        selectType("Rudern");
        // The queued No keeps Rudern in the list.
        msgs->answers = {false};
        page()->Bewegungsartlschen1->trigger();
        QCOMPARE(page()->verbrauch->count(), 3);
        // With the queued answer used up, this deletion goes through, and the list is down to two.
        page()->Bewegungsartlschen1->trigger();
        QCOMPARE(page()->verbrauch->count(), 2);
    }

    void chartAndOverview()
    {
        main->PageControl1Change(MainWindow::PageVerbrauch);  // balances of 14.03.
        page()->datum->setCurrentIndex(1);
        // datumChange is called directly after the index changes; each date shown stores its
        // balance, so both days have a VerbrauchDif row before the chart reads them.
        page()->datumChange();                             // and of 13.03.
        QTabWidget* subPages = main->pageControl(QStringLiteral("PageControl5"));
        // Tab 1 of PageControl5 is the balance chart.
        subPages->setCurrentIndex(1);
        const QList<QAbstractSeries*> series = balanceChartPage()->chart()->series();
        // The chart keeps 8 series; in bar mode the total bars at index 4 are shown and series 0
        // is hidden.
        QCOMPARE(series.size(), 8);
        auto* totalBars = qobject_cast<QBarSeries*>(series.at(4));
        QVERIFY(totalBars && totalBars->isVisible());
        // One bar per stored day, drawn in the same orange as a negative difference.
        QCOMPARE(totalBars->barSets().first()->count(), 2);
        QCOMPARE(totalBars->barSets().first()->color(), QColor(253, 125, 11));
        QCOMPARE(qobject_cast<QBarSeries*>(series.at(6))->barSets().first()->at(0), -120.0);  // 13.03.: 1800 - 1920
        QVERIFY(!series.at(0)->isVisible());
        QVERIFY(!balanceChartPage()->chart()->legend()->isVisible());

        // "Drucken": the chart print of the reports, shown in the day preview and printed at once.
        RecordingReportOutput out;
        // The recording output keeps what would have been sent to the printer.
        QVERIFY(balanceChartPage()->drucken->isEnabled());
        balanceChartPage()->drucken->click();
        QCOMPARE(out.printed.size(), 1);
        QVERIFY(out.printed.first().contains(QStringLiteral("Ben")));
        // The printed page embeds the chart as graph3.bmp, which must exist in the temp directory.
        const QString printedPage = ReportPrinter::instance()->dayPreview()->currentHtml();
        QVERIFY(printedPage.contains(QStringLiteral("graph3.bmp")));
        QVERIFY(QFileInfo::exists(tempDir() + QStringLiteral("graph3.bmp")));
        // On failure, the collected errors are printed with the message.
        QVERIFY2(msgs->errors.isEmpty(), qPrintable(msgs->errors.join('\n')));

        // Line mode shows the intake line and hides the bars.
        balanceChartPage()->Linie->click();
        auto* intakeLine = qobject_cast<QLineSeries*>(series.at(1));
        QVERIFY(intakeLine->isVisible());
        // x is the day's position in date order, y the intake of that day.
        QCOMPARE(intakeLine->points(), (QList<QPointF>{{0, 1800}, {1, 2000}}));
        QVERIFY(!series.at(4)->isVisible());
        const QList<QAbstractAxis*> dateAxes = balanceChartPage()->chart()->axes(Qt::Horizontal);
        QCOMPARE(dateAxes.size(), 1);  // the dates of the lines, none left over from the bars
        QCOMPARE(dateAxes.first()->type(), QAbstractAxis::AxisTypeCategory);
        // The hover text is built from the date at the given index and the value passed.
        QCOMPARE(balancePointText(intakeLine, 1, 2000), QStringLiteral("14.03.2024: 2000 KCal"));
        // Each point label starts with a space before the date.
        QCOMPARE(intakeLine->property("pointLabels").toStringList(), (QStringList{" 13.03.2024", " 14.03.2024"}));

        // A long history: the title names the period instead of a thousand unreadable dates.
        db->exec("DELETE FROM VerbrauchDif");
        for (int d = 0; d < 130; ++d)
            db->exec("INSERT INTO VerbrauchDif (uid, Datum, Gesamtverbrauch, Einnahme, Differenz) VALUES (?,?,2000,1900,-100)",
                     {ben.toLongLong(), QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate)});
        // Switching back to bars reloads the rows from VerbrauchDif.
        balanceChartPage()->Balken->click();
        const QList<QAbstractAxis*> longAxes = balanceChartPage()->chart()->axes(Qt::Horizontal);
        QCOMPARE(longAxes.size(), 1);
        // With this many days the horizontal axis is a value axis, not one category per date. 2024
        // is a leap year, so 01.01. plus 129 days is 09.05.
        QCOMPARE(longAxes.first()->type(), QAbstractAxis::AxisTypeValue);
        QCOMPARE(balanceChartPage()->chart()->title(), QStringLiteral("Diagramm: 01.01.2024 – 09.05.2024 (130 Tage)"));
        QCOMPARE(totalBars->barSets().first()->count(), 130);
        // Bar labels are turned off for this many bars.
        QVERIFY(!totalBars->isLabelsVisible());
        QCOMPARE(balancePointText(totalBars, 129, 2000), QStringLiteral("09.05.2024: 2000 KCal"));

        subPages->setCurrentIndex(2);
        QTableWidget* table = balanceOverviewPage()->vverb;
        // Tab 2 is the overview, one row per day; column 3 holds the total and column 5 the
        // difference.
        QCOMPARE(table->rowCount(), 130);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("01.01.2024"));
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("2000"));
        QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Differenz"));
    }
};

QTEST_MAIN(TestEnergyPages)
#include "tst_energypages.moc"
