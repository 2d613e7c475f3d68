// The day pages as a user drives them: the amount dialog with portions, adding, calculating
// and removing on the input page, the requirement page, the recalculation dialog and the
// pages in the main window.
#include "DayFixture.h"

#include "app/ui/MainWindow.h"
#include "day/DayProtocol.h"
#include "day/ui/AmountDialog.h"
#include "day/ui/DailyRequirementPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/RecalculationDialog.h"
#include "widgets/TMinMax.h"
#include "widgets/TStatusImage.h"
#include "widgets/TStatusLabel.h"
#include "db/Scramble.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"
#include "widgets/TTreeView_DB.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QtTest>

// Each test gets a new fixture, recorded messages, a clock fixed at 14.03.2024 10:15, and two
// users, Anna and Ben, with Anna as the current user; cleanup tears these down in reverse order.
class TestDayPages : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    // Collects the info, error and question texts the pages show, and answers questions from its
    // answers list.
    std::unique_ptr<RecordingMessages> msgs;
    // Pages take today's date and the time from this clock, so the day page opens on 14.03.2024
    // and the amount dialog shows 10:15:00.
    std::unique_ptr<FixedClock> clock;
    QString anna, ben;
    // Food numbers of apple and egg; init puts both on Anna's personal list.
    const QString apple = QStringLiteral("09003");
    const QString egg = QStringLiteral("01123");

    // The amount dialog answers with the given amount text ("Weiter").
    static void answerAmount(const QString& amount)
    {
        // Replaces the modal run of the day dialogs; the result is preset to Rejected so any other
        // dialog, or an amount the dialog refuses, reports a cancel, and Button1's handler sets
        // the result otherwise.
        setDayModalRunner([amount](QDialog& d) {
            d.setResult(QDialog::Rejected);
            if (auto* form = qobject_cast<AmountDialog*>(&d)) {
                form->edit1->setText(amount);
                form->Button1->click();
            }
            return d.result();
        });
    }
    // Makes the row whose id in column 0 matches the current item; with no match the current item
    // stays, and with several the last one wins.
    static void selectRow(TOstListview* list, const QString& id)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->row(i)->data(0, ListRole::Id).toString() == id) list->setCurrentItem(list->row(i));
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        msgs = std::make_unique<RecordingMessages>();
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 14), QTime(10, 15)));
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
        // Without a WHERE clause this sets the energy percentages and fat share for both users.
        f->database.exec("UPDATE US_ALL SET eprozent=20, kprozent=50, fprozent=30, fettanteil=18");
        f->database.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '09003'), (?, '01123')",
                         {anna.toLongLong(), anna.toLongLong()});
        // The pages read the current user, so the switch to Anna must succeed before any test
        // runs.
        QVERIFY(switchCurrentUser(anna));
    }
    void cleanup()
    {
        // The modal runner is cleared first, since test lambdas capture locals by reference that
        // are gone after the test.
        setDayModalRunner({});
        switchCurrentUser(QString());
        clock.reset();
        msgs.reset();
        f.reset();
    }

    void amountDialogWithPortions()
    {
        AmountDialog dialog;
        dialog.setFood(apple, QStringLiteral("Äpfel, roh, mit Schale"));
        QStringList seen;
        // This runner records the fields as first shown, steps the portion spinner twice and
        // accepts.
        setDayModalRunner([&](QDialog& d) {
            d.setResult(QDialog::Rejected);
            auto& form = static_cast<AmountDialog&>(d);
            seen << form.ComboBox1->currentText() << form.edit1->text() << form.edit2->text() << form.Label5->text()
                 << form.zeitanzeige->text();
            form.UpDown2->stepUp();  // the first step after showing starts at one portion
            form.UpDown2->stepUp();
            seen << form.edit1->text() << form.edit2->text();
            form.Button1->click();
            return d.result();
        });
        QVERIFY(dialog.execute());
        // The first portion of the apple is "mittelgroß" at 182 g, so one portion gives 182 g; the
        // time comes from the fixed clock.
        QCOMPARE(seen.mid(0, 5), (QStringList{"mittelgroß -   182.00 (g)", "182", "1", "182Gramm", "10:15:00"}));
        // After the two steps the amount is 2 x 182 = 364 g for 2 portions.
        QCOMPARE(seen.mid(5), (QStringList{"364", "2"}));
        QCOMPARE(dialog.amountText(), QStringLiteral("364"));
        QCOMPARE(dialog.timeText(), QStringLiteral("10:15:00"));

        // "0" is a cancel; an amount that is not a number keeps the dialog open with a message.
        answerAmount(QStringLiteral("0"));
        // An amount of "0" is a cancel and shows no error.
        QVERIFY(!dialog.execute());
        QVERIFY(msgs->errors.isEmpty());
        answerAmount(QStringLiteral("1.2.3"));
        // "1.2.3" is not a number, so one error message is recorded and the dialog reports no
        // acceptance.
        QVERIFY(!dialog.execute());
        QCOMPARE(msgs->errors.size(), 1);

        // A food without portions hides the portion controls and keeps the last amount.
        f->addFood(QStringLiteral("90001"), QStringLiteral("Testquark"), {{"208", 100}});
        dialog.setFood(QStringLiteral("90001"), QStringLiteral("Testquark"));
        // A decimal comma is accepted and the amount text comes back with a point.
        answerAmount(QStringLiteral("1,5"));
        QVERIFY(dialog.execute());
        QCOMPARE(dialog.amountText(), QStringLiteral("1.5"));
        QVERIFY(dialog.ComboBox1->isHidden());
        QString kept;
        // This runner only reads the amount field and cancels, to see what the dialog shows for
        // the same food again.
        setDayModalRunner([&](QDialog& d) {
            kept = static_cast<AmountDialog&>(d).edit1->text();
            return int(QDialog::Rejected);
        });
        dialog.setFood(QStringLiteral("90001"), QStringLiteral("Testquark"));
        QVERIFY(!dialog.execute());
        QCOMPARE(kept, QStringLiteral("1.5"));
    }

    void addCalculateAndRemoveOnThePage()
    {
        DayInputPage page;
        // Loads the current user, Anna, on the fixed clock's date; plm holds her two list foods.
        page.refreshForUser();
        QCOMPARE(page.currentDate(), QStringLiteral("14.03.2024"));
        QCOMPARE(page.plm->count(), 2);
        // Without a chosen food.
        page.plm->setCurrentItem(nullptr);
        page.SpeedButton10Click();
        QCOMPARE(msgs->infos.value(0),
                 QStringLiteral("Bitte wählen Sie erst einen Eintrag aus Ihrer persönlichen Lebensmittelliste aus."));

        // 150 g of apples.
        selectRow(page.plm, apple);
        answerAmount(QStringLiteral("150"));
        page.SpeedButton10Click();
        QCOMPARE(page.tp->count(), 1);
        // Column 3 holds the energy: 150 g of apple at 52 kcal per 100 g is 78.
        QCOMPARE(page.tp->row(0)->text(3).trimmed(), QStringLiteral("78.00"));
        // Adding an entry marks the display as not current until the day is calculated again.
        QVERIFY(!page.dayStatusSafed->Status());
        QCOMPARE(page.dayStatusSafed->text(), QStringLiteral("Anzeige nicht aktuell, klicken sie auf \"Tag berechnen\""));
        QCOMPARE(page.food_tree->topLevelItemCount(), 1);
        QCOMPARE(page.food_tree->topLevelItem(0)->text(0), QStringLiteral("14.03.2024"));
        QCOMPARE(page.food_tree->topLevelItem(0)->childCount(), 1);
        // The day took the profile's weight.
        QCOMPARE(loadDayHead(anna, QStringLiteral("14.03.2024")).weight, 80.0);

        page.tag_berechnen_click();
        QVERIFY(page.dayStatusSafed->Status());
        QCOMPARE(page.sums->display().kcal, 78.0);
        // The energy bar runs to the profile's normal limit of 1600; the protein bar's maximum 20
        // matches the eprozent set in init.
        QCOMPARE(page.sums->maxKcalImg->isPos(), 78);
        QCOMPARE(page.sums->maxKcalImg->maxPos(), 1600);
        QCOMPARE(page.sums->eiw_status->maxPos(), 20);
        QCOMPARE(page.sums->anzeige->count(), 1);
        QCOMPARE(page.sums->anzeige->headers().value(0), QStringLiteral("Protein (g)"));
        QCOMPARE(page.sums->anzeige->row(0)->text(0), QStringLiteral("0.39"));  // 150 x 0.26 / 100

        // A training day chosen by the user is kept with the day.
        page.RadioButton6->click();
        QCOMPARE(loadDayHead(anna, QStringLiteral("14.03.2024")).maxKcalTraining, 1900.0);
        QCOMPARE(page.sums->maxKcalImg->maxPos(), 1900);

        // A typed weight with a comma is stored.
        page.Edit27->setText(QStringLiteral("72,5"));
        // Marks the edit as changed, as typing would, before the exit handler runs.
        page.Edit27->setModified(true);
        // The exit handler of the water field also stores the typed weight.
        page.day_wasserExit();
        QCOMPARE(loadDayHead(anna, QStringLiteral("14.03.2024")).weight, 72.5);

        // Removing the only entry: the day keeps its row for its own weight; sums go.
        page.tp->row(0)->setCheckState(0, Qt::Checked);
        // Removes the checked rows; with the last entry gone the sums are removed and the display
        // counts as current again.
        page.SpeedButton11Click();
        QVERIFY(page.tp->isEmpty());
        QVERIFY(page.dayStatusSafed->Status());
        QCOMPARE(f->sumRows(findDayId(anna, QStringLiteral("14.03.2024"))), 0);
        QCOMPARE(page.sums->display().kcal, 0.0);
        // The day node stays in the tree, as the day row itself remains.
        QCOMPARE(page.food_tree->topLevelItemCount(), 1);
        // On an empty list the button only tells so.
        page.SpeedButton11Click();
        QCOMPARE(msgs->infos.last(), QStringLiteral("Es befinden sich keine Werte in Ihrem Protkoll."));
        // Calculating a day with no entries is refused with an error.
        page.tag_berechnen_click();
        QCOMPARE(msgs->errors.last(), QStringLiteral("Ihr Tagesprotokoll ist leer. Ein Neubrechnung ist nicht möglich."));

        // Deleting the day after the question.
        msgs->answers = {true};
        page.tag_loe1Click();
        QCOMPARE(msgs->questions.last(), QStringLiteral("Sind Sie sich sicher, daß der Tag 14.03.2024 gelöscht werden soll ?"));
        // After a yes the day row is deleted and its node leaves the tree.
        QVERIFY(findDayId(anna, QStringLiteral("14.03.2024")).isEmpty());
        QCOMPARE(page.food_tree->topLevelItemCount(), 0);
    }

    void leavingADayCalculatesIt()
    {
        // An entry on the 10th gives the tree a second day to switch to.
        f->addEntry(anna, QStringLiteral("10.03.2024"), egg, 100);
        DayInputPage page;
        page.refreshForUser();
        // A food chosen in the search dialog.
        page.searchFood = [this](QString* number, QString* name) {
            *number = apple;
            *name = QStringLiteral("Äpfel, roh, mit Schale");
            return true;
        };
        answerAmount(QStringLiteral("100"));
        // Adds the searched food at the 100 g the amount dialog answers.
        page.SpeedButton5Click();
        QCOMPARE(page.tp->count(), 1);
        QVERIFY(!page.isCurrent());
        // A click on another day calculates the day that is left first.
        QTreeWidgetItem* other = page.food_tree->findNodebyCaption(QStringLiteral("10.03.2024"));
        QVERIFY(other);
        page.food_tree->setCurrentItem(other);
        other->setSelected(true);
        // Leaving the 14th first calculates it, so its 208 sum is 100 g x 52 / 100 = 52, then the
        // page loads the 10th.
        page.food_treeClick();
        QCOMPARE(page.currentDate(), QStringLiteral("10.03.2024"));
        QVERIFY(page.isCurrent());
        QCOMPARE(f->storedSum(findDayId(anna, QStringLiteral("14.03.2024")), "208"), 52.0);
        QCOMPARE(page.Label34->text(), QStringLiteral("Tagesprotokoll vom: 10.03.2024"));
        // The list now shows the egg entry of the 10th.
        QCOMPARE(page.tp->count(), 1);
    }

    void requirementPage()
    {
        f->addEntry(anna, QStringLiteral("14.03.2024"), apple, 200);  // 9.2 mg vitamin C, 12 mg calcium
        const QString dayId = findDayId(anna, QStringLiteral("14.03.2024"));
        QVERIFY(CalcLM(QStringLiteral("14.03.2024"), anna).ok);
        // Each row has its own bounds (MengeMin, MengeMax) and DGE bounds; vitamin C at 9.2 lies
        // within 5 to 9.2 but below DGE 100, and calcium at 12 is below both.
        f->database.exec("INSERT INTO Tagesdosis (ID, Bezeichnung, Nutr_NO, MengeMin, MengeMax, MengeMin_DGE, "
                         "MengeMax_DGE) VALUES (1, 'Vitamin C', '401', 5, 9.2, 100, 200), "
                         "(2, 'Calcium', '301', 1000, 2000, 1000, 1500)");
        DailyRequirementPage page;
        // The page gets the day id and date through these function members, without a main window.
        page.currentDayId = [&] { return dayId; };
        page.currentDate = [] { return QStringLiteral("14.03.2024"); };
        page.pageOpened();
        QCOMPARE(page.lv4->count(), 2);
        QCOMPARE(page.lv4->row(0)->text(1), QStringLiteral("Calcium"));
        // Calcium is listed first although its ID is 2; its value 12 is written without decimals.
        QCOMPARE(page.lv4->row(0)->text(2), QStringLiteral("12"));
        QCOMPARE(page.lv4->row(0)->text(5), QStringLiteral("Wert zu niedrig"));
        QCOMPARE(page.lv4->row(1)->text(5), QStringLiteral("Wert zu niedrig"));  // DGE: 100 .. 200
        QCOMPARE(page.MinMax1->Caption, QStringLiteral("Calcium"));
        // The bar shows the DGE maximum of calcium, 1500, as the DGE bounds are used first.
        QCOMPARE(page.MinMax1->maxPos, 1500.0);
        // The international standard: vitamin C exactly at its maximum is reached.
        page.tdis->click();
        QCOMPARE(page.lv4->row(1)->text(5), QStringLiteral("erreicht"));
        // Percent of the maximum in the chart, absolute amounts in the list.
        page.CheckBox10->click();
        QCOMPARE(page.reachedSeries->at(0).y(), 0.6);  // 12 of 2000
        QCOMPARE(page.maxSeries->at(1).y(), 100.0);
        QCOMPARE(page.lv4->row(0)->text(2), QStringLiteral("12"));
    }

    // 25 reference values: the value labels would overlap and are left to the hover; the axis
    // shows the short names; percent values have two decimals. With a few values the labels
    // are written.
    void requirementChartStaysReadable()
    {
        f->addEntry(anna, QStringLiteral("14.03.2024"), apple, 150);
        const QString dayId = findDayId(anna, QStringLiteral("14.03.2024"));
        QVERIFY(CalcLM(QStringLiteral("14.03.2024"), anna).ok);
        // Rows cycle through five nutrient numbers, five rows each, with DGE bounds 1 to 23.
        const QStringList numbers{"401", "301", "303", "418", "203"};
        for (int i = 0; i < 25; ++i)
            f->database.exec("INSERT INTO Tagesdosis (ID, Bezeichnung, Nutr_NO, MengeMin_DGE, MengeMax_DGE) VALUES "
                             "(?, ?, ?, 1, 23)",
                             {i + 1, QStringLiteral("Stoff %1 (eine lange Erklärung)").arg(i + 10), numbers[i % 5]});
        DailyRequirementPage page;
        page.currentDayId = [&] { return dayId; };
        page.currentDate = [] { return QStringLiteral("14.03.2024"); };
        // The page is shown at a fixed size so the chart lays out its labels for real.
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.pageOpened();
        page.CheckBox10->click();
        QCoreApplication::processEvents();
        QCOMPARE(page.lv4->count(), 25);
        QVERIFY(!page.valueLabelsShown());
        for (int i = 0; i < page.reachedSeries->count(); ++i) {
            const double y = page.reachedSeries->at(i).y();
            // Each percent value times 100 must be a whole number, i.e. at most two decimals; 1 is
            // added to both sides because qFuzzyCompare cannot compare against 0.
            QVERIFY2(qFuzzyCompare(1 + y * 100, 1 + std::round(y * 100)), qPrintable(QString::number(y, 'g', 12)));
        }
        auto* axis = qobject_cast<QCategoryAxis*>(page.Chart10->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // The axis shows the name up to its parenthesis, "Stoff 10", not the full text.
        QCOMPARE(axis->categoriesLabels().value(0), QStringLiteral("Stoff 10"));
        QVERIFY(!axis->truncateLabels());

        // With three rows left, a reload through the DGE button writes the value labels again.
        f->database.exec("DELETE FROM Tagesdosis WHERE ID > 3");
        page.tddgeClick();
        QCoreApplication::processEvents();
        QCOMPARE(page.lv4->count(), 3);
        QVERIFY(page.valueLabelsShown());
    }

    // At the default size the day page shows enough of its lists and whole values; the
    // lists grow with the window.
    void dayPageAtTheDefaultSize()
    {
        f->addEntry(anna, QStringLiteral("14.03.2024"), apple, 100);
        // The long name is written through scramble, the form the food table holds names in.
        f->database.exec("UPDATE ABBREV SET Bezeichnung=? WHERE NDB_NO='09003'",
                         {scramble(QStringLiteral("Äpfel, roh, mit Schale, Sorte Boskoop aus dem Alten Land"))});
        f->database.exec("UPDATE US_ALL SET letzter='1' WHERE pindex=?", {anna.toLongLong()});
        MainWindow main;
        main.FormCreate();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The main window opens at its default size of 1024 x 740.
        QCOMPARE(main.size(), QSize(1024, 740));
        DayInputPage* page = dayInputPage();
        page->refreshForUser();
        // Twelve rows overfill both lists, so the visible row count is the viewport height divided
        // by one row's height.
        for (int i = 0; i < 12; ++i) {
            page->tp->addRow(QStringLiteral("08:00:00"), {QStringLiteral("Eintrag %1").arg(i), "100.00", "52.00", "5"});
            page->plm->addRow(QStringLiteral("Lebensmittel %1").arg(i), {"0.26", "13.81", "0.17", "52.00"});
        }
        QCoreApplication::processEvents();
        const int tpRows = page->tp->viewport()->height() / page->tp->sizeHintForRow(0);
        const int plmRows = page->plm->viewport()->height() / page->plm->sizeHintForRow(0);
        QVERIFY2(tpRows >= 8, qPrintable(QString::number(tpRows)));
        QVERIFY2(plmRows >= 6, qPrintable(QString::number(plmRows)));
        // Every number field shows its whole value.
        for (QLineEdit* e : {page->Edit27, page->Edit26, page->day_wasser}) {
            e->setText(QStringLiteral("163.85"));
            QStyleOptionFrame option;
            option.initFrom(e);
            option.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e);
            const QRect text = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
            // The text area of the edit, less a small margin, must hold the full width of
            // "163.85".
            QVERIFY2(text.width() - 4 >= e->fontMetrics().horizontalAdvance(e->text()), qPrintable(e->objectName()));
        }
        // The day tree is as wide as its longest name (it scrolls instead of cutting).
        QTreeWidgetItem* day = page->food_tree->topLevelItem(0);
        QVERIFY(day);
        day->setExpanded(true);
        QCOMPARE(day->childCount(), 1);
        QCoreApplication::processEvents();
        // The first column must be at least as wide as the long food name of the entry under the
        // expanded day.
        QVERIFY(page->food_tree->columnWidth(0) >= page->food_tree->fontMetrics().horizontalAdvance(day->child(0)->text(0)));

        // Sizes before the window grows, compared after a resize to 1400 x 1000.
        const int tpHeight = page->tp->height(), plmHeight = page->plm->height(), tpWidth = page->tp->width();
        main.resize(1400, 1000);
        QCoreApplication::processEvents();
        QVERIFY(page->tp->height() > tpHeight);
        QVERIFY(page->plm->height() > plmHeight);
        QVERIFY(page->tp->width() > tpWidth);
    }

    void recalculationDialog()
    {
        f->addEntry(anna, QStringLiteral("01.03.2024"), apple, 100);
        f->addEntry(ben, QStringLiteral("02.03.2024"), apple, 100);
        QVERIFY(CalcLM(QStringLiteral("01.03.2024"), anna).ok);
        QVERIFY(CalcLM(QStringLiteral("02.03.2024"), ben).ok);
        // The apple's energy changes after both days were calculated, so a recalculation must
        // store the new 60 for 100 g.
        f->database.exec("UPDATE NUT_DATA SET Nutr_Val=60 WHERE NDB_NO='09003' AND Nutr_No='208'");
        RecalculationDialog dialog;
        // With "0" the list holds only the current user's days; checking all users adds Ben's day
        // as the second row.
        dialog.setFood(QStringLiteral("0"));
        QCOMPARE(dialog.ListView1->count(), 1);  // the current user's days
        dialog.alleBenutzer->setChecked(true);
        QCOMPARE(dialog.ListView1->count(), 2);
        QCOMPARE(dialog.ListView1->row(1)->text(1), QStringLiteral("Ben"));
        // Recalculates every listed day, advancing the progress bar once per day to 2, and ends
        // with the info "Fertig.".
        dialog.Button1Click();
        QCOMPARE(msgs->infos.last(), QStringLiteral("Fertig."));
        QCOMPARE(f->storedSum(findDayId(ben, QStringLiteral("02.03.2024")), "208"), 60.0);
        QCOMPARE(dialog.ProgressBar1->value(), 2);

        // After a food change, closing asks first.
        RecalculationDialog afterChange;
        // Opened for the apple, the list holds both days that use it, Anna's and Ben's.
        afterChange.setFood(apple);
        QCOMPARE(afterChange.ListView1->count(), 2);
        // The close question is answered no, and the dialog ends rejected.
        msgs->answers = {false};
        afterChange.Button2Click();
        QVERIFY(msgs->questions.last().startsWith(QStringLiteral("Sie haben die Zusammenstellung")));
        QCOMPARE(afterChange.result(), int(QDialog::Rejected));
    }

    void easyUnitsOnTheSumRow()
    {
        NutrientSumPanel panel(NutrientSumPanel::DayMode);
        SumDisplay d;
        d.captions = QStringList{"Energie (kcal)", "Calcium (mg)", "Vitamin B12 (mcg)", "Eisen (mg)"};
        d.values = QStringList{"2000", "1234.5", "1500", "12"};
        // Values arrive as text with their captions; the panel shows them unchanged until easy
        // units are chosen.
        panel.showDisplay(d, DayTargets{}, 1600);
        QCOMPARE(panel.anzeige->row(0)->text(1), QStringLiteral("1234.5"));
        // Calcium in mg becomes g and vitamin B12 in mcg becomes mg, with four decimals, 1234.5
        // shown as 1.2300 and 1500 as 1.5000; iron at 12 mg and the energy keep their units.
        panel.easyButton->click();
        QCOMPARE(panel.anzeige->headers(),
                 (QStringList{"Energie (kcal)", "Calcium (g)", "Vitamin B12 (mg)", "Eisen (mg)"}));
        QCOMPARE(panel.anzeige->row(0)->text(1), QStringLiteral("1.2300"));
        QCOMPARE(panel.anzeige->row(0)->text(2), QStringLiteral("1.5000"));
        QCOMPARE(panel.anzeige->row(0)->text(3), QStringLiteral("12"));
        QVERIFY(panel.easyButton->isHidden());
        // The stored-units button brings back the original captions and values.
        panel.storedButton->click();
        QCOMPARE(panel.anzeige->headers().value(1), QStringLiteral("Calcium (mg)"));
        QCOMPARE(panel.anzeige->row(0)->text(1), QStringLiteral("1234.5"));
        QCOMPARE(panel.anzeige->row(0)->text(2), QStringLiteral("1500"));
    }

    void pagesInTheMainWindow()
    {
        f->addEntry(anna, QStringLiteral("14.03.2024"), apple, 100);
        QVERIFY(CalcLM(QStringLiteral("14.03.2024"), anna).ok);
        MainWindow main;
        QVERIFY(dayInputPage());
        // The day input page is reached through a global accessor and must sit inside the
        // TagEingabe page of this window.
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::TagEingabe))->isAncestorOf(dayInputPage()));
        QVERIFY(main.command(QStringLiteral("Protokolleneuberechnen1"))->isEnabled());
        dayInputPage()->refreshForUser();
        // After a refresh the list holds Anna's entry of the 14th.
        QCOMPARE(dayInputPage()->tp->count(), 1);
        // Opening "Tagesbedarf" fills it for the current day.
        f->database.exec("INSERT INTO Tagesdosis (ID, Bezeichnung, Nutr_NO, MengeMin_DGE, MengeMax_DGE) "
                         "VALUES (1, 'Calcium', '301', 1000, 1500)");
        QTabWidget* days = main.pageControl(QStringLiteral("PageControl3"));
        QVERIFY(days);
        // Selecting the tab that holds the requirement page is enough to fill it for the current
        // day.
        for (int i = 0; i < days->count(); ++i)
            if (days->widget(i)->isAncestorOf(dailyRequirementPage())) days->setCurrentIndex(i);
        QCOMPARE(dailyRequirementPage()->lv4->count(), 1);
    }
};

QTEST_MAIN(TestDayPages)
#include "tst_daypages.moc"
