// The plan pages as a user drives them: the page in the main window with its plan list,
// time fields and food sources, adding and removing entries with the amount dialog, the
// amount change, the management dialog with names and photos, cloning, the control display
// and copying a plan into a day that the day page then shows.
#include "DayFixture.h"

#include "core/Paths.h"
#include "app/ui/MainWindow.h"
#include "day/DayProtocol.h"
#include "day/Recalculation.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/AmountDialog.h"
#include "db/Database.h"
#include "plans/PlanCalculation.h"
#include "plans/PlanPhotos.h"
#include "plans/Plans.h"
#include "plans/ui/PlanAmountDialog.h"
#include "plans/ui/PlanManagementDialog.h"
#include "plans/ui/PlanPage.h"
#include "plans/ui/PlanPages.h"
#include "users/KalveraUser.h"
#include "widgets/UserFileChooser.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Registers itself as the program's file chooser while it lives, so any open or save request
// returns the path in file instead of showing a dialog; the destructor clears the registration so
// a later test never reaches a destroyed chooser.
class FixedChooser final : public IUserFileChooser {
public:
    FixedChooser() { setUserFileChooser(this); }
    ~FixedChooser() override { setUserFileChooser(nullptr); }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    // Returned by both openFile and saveFile whatever caption, folder or filter is asked for; it
    // stays empty until a test sets it.
    QString file;
};

// Collects the caption of each row in list order with surrounding blanks trimmed, so the tests can
// compare against plain names.
QStringList captions(const TOstListview* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->getCaptionOfItemindex(i).trimmed();
    return out;
}

// Ticks the column-0 checkbox of every row whose trimmed caption matches, not only the first one;
// an absent caption ticks nothing and raises no failure by itself.
void tick(TOstListview* list, const QString& caption)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->getCaptionOfItemindex(i).trimmed() == caption) list->row(i)->setCheckState(0, Qt::Checked);
}

// Makes each matching row current and selected; with two rows of the same caption the later one
// ends up as the current item.
void select(TOstListview* list, const QString& caption)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->getCaptionOfItemindex(i).trimmed() == caption) {
            list->setCurrentItem(list->row(i));
            list->row(i)->setSelected(true);
        }
}

// Reads the first series of the panel's chart and returns -1 when there is none or it is not a
// pie, so a result of 0 means an existing but empty pie.
int pieSlices(NutrientSumPanel* panel)
{
    auto* series = qobject_cast<QPieSeries*>(panel->titelgraph->chart()->series().value(0));
    return series ? int(series->count()) : -1;
}

}  // namespace

// QtTest runs init before and cleanup after each private slot, so every test starts with a fresh
// fixture, message recorder, clock and Anna as the current user.
class TestPlanPages : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    // Records the infos, errors and questions shown, and supplies the answers in msgs->answers to
    // the questions.
    std::unique_ptr<RecordingMessages> msgs;
    // Fixes the current time at 10:15:37, so a freshly loaded page shows 10 and 15 in its time
    // fields and 10:15:00 as the entry time.
    std::unique_ptr<FixedClock> clock;
    // Serves as program directory for every test of this object, so plan photos saved in one test
    // can still lie in it in the next.
    QTemporaryDir home;
    QString anna;
    const QString apple = QStringLiteral("09003");
    const QString egg = QStringLiteral("01123");

    // The amount dialog answers with amounts in turn ("" cancels), the amount change with its own.
    QStringList offeredTimes;  // the times the amount dialog offered
    // Installs a modal runner that answers dialogs in turn. Each dialog starts as Rejected and
    // takes the next amount. An AmountDialog records the time it offered, stays rejected on an
    // empty amount, takes the optional time, then gets the amount and its Button1 click. A
    // PlanAmountDialog gets the amount and the click. The runner returns d.result(), so whatever
    // Button1 did decides the outcome. Once the list is used up every amount is empty, so further
    // AmountDialogs cancel.
    void answerAmounts(QStringList amounts, const QString& time = QString())
    {
        offeredTimes.clear();
        // The lambda is mutable because takeFirst shrinks its own captured copy of the list from
        // one dialog to the next.
        setDayModalRunner([this, amounts, time](QDialog& d) mutable {
            d.setResult(QDialog::Rejected);
            const QString amount = amounts.isEmpty() ? QString() : amounts.takeFirst();
            if (auto* form = qobject_cast<AmountDialog*>(&d)) {
                offeredTimes << form->zeitanzeige->text();
                if (amount.isEmpty()) return int(QDialog::Rejected);
                if (!time.isEmpty()) form->zeitanzeige->setText(time);
                form->edit1->setText(amount);
                form->Button1->click();
            } else if (auto* change = qobject_cast<PlanAmountDialog*>(&d)) {
                change->Edit1->setText(amount);
                change->Button1->click();
            }
            return d.result();
        });
    }
    // Creates a plan for Anna whose description is "Beschreibung von " plus the name, which the
    // page test reads back from column 1 of the plan list.
    QString plan(const QString& name, const QString& rubrik = QStringLiteral("Frühstück"))
    {
        return createPlan(anna, {name, QStringLiteral("Beschreibung von ") + name, rubrik, {}}).planId;
    }

private slots:
    // Points the program directory at the temporary folder, builds the database fixture and the
    // fixed clock, adds three categories and Anna, and sets an energy split of 20, 50 and 30
    // percent. Both foods are linked to Anna in US_LM, which makes them the two rows of the page's
    // food list. The test aborts if Anna cannot become the current user.
    void init()
    {
        setProgramDir(home.path());
        f = std::make_unique<DayFixture>();
        msgs = std::make_unique<RecordingMessages>();
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 14), QTime(10, 15, 37)));
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Frühstück'), ('Abendessen'), ('Tagesplan')");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        f->database.exec("UPDATE US_ALL SET eprozent=20, kprozent=50, fprozent=30");
        f->database.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '09003'), (?, '01123')",
                         {anna.toLongLong(), anna.toLongLong()});
        QVERIFY(switchCurrentUser(anna));
    }
    // Clears the global hooks (dialog runner, plan calculator, current user) before freeing the
    // clock, recorder and fixture, so no hook still refers to freed objects when the next test
    // begins.
    void cleanup()
    {
        setDayModalRunner({});
        setPlanCalculator({});
        switchCurrentUser(QString());
        clock.reset();
        msgs.reset();
        f.reset();
    }

    // The plan gets an entry but no sums before the window exists, so the load on choosing the
    // page has to calculate it.
    void pageInTheMainWindow()
    {
        const QString woche = plan(QStringLiteral("Woche"));
        QVERIFY(addPlanEntries(woche, {{apple, QStringLiteral("150")}}, QStringLiteral("07:30")).ok);
        plan(QStringLiteral("Abend"), QStringLiteral("Abendessen"));
        MainWindow main;
        PlanPage* page = planPage();
        QVERIFY(page);
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::PlanErstellung))->isAncestorOf(page));
        QVERIFY(main.command(QStringLiteral("Verwaltung1"))->isEnabled());
        // Constructing the main window is enough to install the plan calculator.
        QVERIFY(hasPlanCalculator());

        // Choosing the page loads it: categories, the first plan (calculated, as it had no sums), the time.
        main.PageControl1Change(MainWindow::PageErnaehrungsplaene);
        QCOMPARE(page->ComboBox4->currentText(), QStringLiteral("Frühstück"));
        QCOMPARE(captions(page->eplan), QStringList{"Woche"});
        QCOMPARE(page->eplan->row(0)->text(1), QStringLiteral("Beschreibung von Woche"));
        QCOMPARE(page->eplanname->text(), QStringLiteral("Woche"));
        QCOMPARE(page->shownPlan(), woche);
        QVERIFY(planHasSums(woche));
        QCOMPARE(captions(page->leliste), QStringList{"Äpfel, roh, mit Schale"});
        QCOMPARE(page->leliste->row(0)->text(2), QStringLiteral("07:30:00"));
        // Taken from the fixed clock with seconds dropped: 10:15:37 gives 10:15:00, hour field 10
        // and minute field 15.
        QCOMPARE(page->Label73->text(), QStringLiteral("10:15:00"));
        QCOMPARE(page->Edit10->value(), 10);
        QCOMPARE(page->Edit25->value(), 15);
        QVERIFY(page->speedbutton8->isEnabled());
        QCOMPARE(page->sums->anzeige->objectName(), QStringLiteral("anzeige2"));
        QCOMPARE(page->sums->anzeige->count(), 1);
        QCOMPARE(pieSlices(page->sums), 3);
        QVERIFY(!page->naehr->isHidden());
        QVERIFY(page->nsw2->isHidden());

        // Another category lists its plans; the shown plan stays until one is chosen.
        page->ComboBox4->setCurrentText(QStringLiteral("Abendessen"));
        QCOMPARE(captions(page->eplan), QStringList{"Abend"});
        QVERIFY(!page->speedbutton8->isEnabled());
        page->ComboBox4->setCurrentText(QStringLiteral("Tagesplan"));
        QVERIFY(page->eplan->isEmpty());
        // Called directly, the click handler still runs although the button is disabled, and with
        // no plan listed it answers with a notice.
        page->speedbutton8Click();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Bitte erst einen Plan anlegen oder auswählen."));

        // The time fields make the time of new entries.
        page->Edit10->setValue(7);
        page->Edit25->setValue(5);
        QCOMPARE(page->Label73->text(), QStringLiteral("07:05:00"));
    }

    void addRemoveAndChangeEntries()
    {
        const QString woche = plan(QStringLiteral("Woche"));
        MainWindow main;
        PlanPage* page = planPage();
        // Loads the plan list and then the page directly, without the main window switching to the
        // page.
        page->ladePLMEplan();
        page->pageLoad();
        QCOMPARE(page->shownPlan(), woche);
        QCOMPARE(page->naehr->count(), 2);

        // Nothing ticked: a notice and nothing written.
        page->speedbutton8Click();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Bitte markieren Sie erst min. ein Lebensmittel."));
        // Two ticked, the second cancelled: only the first is added, at the page's time.
        page->Edit10->setValue(7);
        page->Edit25->setValue(30);
        tick(page->naehr, QStringLiteral("Äpfel, roh, mit Schale"));
        tick(page->naehr, QStringLiteral("Ei, ganz, roh"));
        // The apple gets 150 and the egg dialog is cancelled, so only the apple entry is written.
        answerAmounts({QStringLiteral("150"), QString()});
        page->speedbutton8Click();
        QCOMPARE(offeredTimes, (QStringList{"07:30:00", "07:30:00"}));
        QCOMPARE(captions(page->leliste), QStringList{"Äpfel, roh, mit Schale"});
        QCOMPARE(page->leliste->row(0)->text(2), QStringLiteral("07:30:00"));
        QCOMPARE(page->naehr->countSelectedRows(), 0);
        // 150 of apple stores 78.0 under key "208"; the later steps add to this figure.
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Plan, woche).value("208"), 78.0);

        // The unit switch goes back to the stored units when entries are added.
        page->sums->easyButton->click();
        QVERIFY(page->sums->storedButton->isVisibleTo(page->sums));
        tick(page->naehr, QStringLiteral("Ei, ganz, roh"));
        // The dialog's time field is overwritten with 12:00, and the entry takes that time rather
        // than the page's 07:30.
        answerAmounts({QStringLiteral("50")}, QStringLiteral("12:00"));  // a time changed in the dialog counts
        page->speedbutton8Click();
        QVERIFY(!page->sums->storedButton->isVisibleTo(page->sums));
        QCOMPARE(page->leliste->count(), 2);
        QCOMPARE(page->leliste->row(1)->text(2), QStringLiteral("12:00:00"));
        // 149.5 minus the apple's 78.0 leaves 71.5 for 50 of egg.
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Plan, woche).value("208"), 149.5);

        // A double click changes exactly that entry's amount and calculates the plan again.
        select(page->leliste, QStringLiteral("Ei, ganz, roh"));
        answerAmounts({QStringLiteral("100")});
        page->lelisteDblClick();
        QCOMPARE(planEntries(woche).at(1).amount, 100.0);
        // 100 of egg gives 143.0, twice its 71.5 for 50, and 78.0 plus 143.0 makes 221.0.
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Plan, woche).value("208"), 221.0);
        // An amount of 0 is refused and changes nothing.
        select(page->leliste, QStringLiteral("Ei, ganz, roh"));
        // An amount of 0 reaches the change dialog but is refused with an error; the stored 100
        // stays.
        answerAmounts({QStringLiteral("0")});
        page->lelisteDblClick();
        QCOMPARE(msgs->errors.value(0), QStringLiteral("Die Menge muss größer als 0 sein."));
        QCOMPARE(planEntries(woche).at(1).amount, 100.0);

        // Removing the ticked entry; the last one leaves no sums and a sum row of zeros.
        tick(page->leliste, QStringLiteral("Äpfel, roh, mit Schale"));
        page->entfernenClick();
        QCOMPARE(captions(page->leliste), QStringList{"Ei, ganz, roh"});
        // With the apple gone only the egg's 143.0 remains.
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Plan, woche).value("208"), 143.0);
        tick(page->leliste, QStringLiteral("Ei, ganz, roh"));
        page->entfernenClick();
        QVERIFY(page->leliste->isEmpty());
        QVERIFY(!planHasSums(woche));
        // Without entries the plan has no stored sums, yet the sum row still exists, shows 0, and
        // the pie exists with no slices.
        QCOMPARE(page->sums->anzeige->row(0)->text(0), QStringLiteral("0"));
        QCOMPARE(pieSlices(page->sums), 0);
    }

    void catalogueSearchAndWater()
    {
        const QString woche = plan(QStringLiteral("Woche"));
        QVERIFY(addPlanEntries(woche, {{egg, QStringLiteral("100")}}, QStringLiteral("08:00")).ok);
        MainWindow main;
        PlanPage* page = planPage();
        page->pageLoad();
        // The catalogue option hides the linked-food list and shows the catalogue list in its
        // place.
        page->nachschlagewerk->setChecked(true);
        QVERIFY(!page->nsw2->isHidden());
        QVERIFY(page->naehr->isHidden());
        page->suchfeld->setText(QStringLiteral("Ei"));
        page->sucheClick();
        QCOMPARE(msgs->errors.value(0), QStringLiteral("Bitte mindestens 3 Buchstaben angeben!"));
        // Lower-case "äpfel" finds "Äpfel", so the search ignores case, umlauts included; two
        // letters are refused before any search.
        page->suchfeld->setText(QStringLiteral("äpfel"));
        page->sucheClick();
        QCOMPARE(captions(page->nsw2), QStringList{"Äpfel, roh, mit Schale"});
        tick(page->nsw2, QStringLiteral("Äpfel, roh, mit Schale"));
        answerAmounts({QStringLiteral("100")});
        // A food ticked in the catalogue list is added by the same button and dialog as one from
        // the linked list.
        page->speedbutton8Click();
        QCOMPARE(page->leliste->count(), 2);

        // The water box calculates again and adds the water slice.
        QCOMPARE(pieSlices(page->sums), 3);
        // Each click on the water box calculates again, adding a fourth slice and taking it away
        // on the second click.
        page->sums->CheckBox1->click();
        QCOMPARE(pieSlices(page->sums), 4);
        page->sums->CheckBox1->click();
        QCOMPARE(pieSlices(page->sums), 3);
    }

    void managementDialog()
    {
        // The chooser hands the dialog a real 8x8 JPEG in the temporary folder, so saving can
        // store a photo.
        FixedChooser chooser;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        chooser.file = home.filePath(QStringLiteral("salat.jpg"));
        QVERIFY(picture.save(chooser.file, "JPG"));

        PlanManagementDialog d;
        QCOMPARE(d.objectName(), QStringLiteral("TForm4"));
        d.loadCategories();
        QCOMPARE(d.rubrik->currentText(), QStringLiteral("Frühstück"));
        // Forbidden characters are swallowed while typing; the rest is cleaned on saving.
        QTest::keyClicks(d.planname, QStringLiteral("Plan/Woche_1?"));
        QCOMPARE(d.planname->text(), QStringLiteral("PlanWoche1"));
        // setText goes round that filter; saving then cleans the name, so "Diät/Woche 1" is stored
        // as "DiätWoche 1" with its space kept.
        d.planname->setText(QStringLiteral("Diät/Woche 1"));
        d.beschreibung->setPlainText(QStringLiteral("Leicht"));
        d.fotoSuchen->click();
        QCOMPARE(d.foto->text(), chooser.file);
        d.neuSpeichern->click();
        QVERIFY2(msgs->errors.isEmpty(), qPrintable(msgs->errors.join('\n')));
        QCOMPARE(captions(d.plaene), QStringList{"DiätWoche 1"});
        QVERIFY(d.planname->text().isEmpty());
        const QString id = d.plaene->get_IDSTR(0);
        const QString bild = loadPlan(id).bild;
        // The stored photo gets a name of its own beginning with "plan-", not the chosen file's
        // name.
        QVERIFY(bild.startsWith(QStringLiteral("plan-")));

        // The same name again in this category is refused.
        d.planname->setText(QStringLiteral("DiätWoche 1"));
        d.neuSpeichern->click();
        QCOMPARE(msgs->errors.value(0), QStringLiteral("Dieser Plan ist schon vorhanden. Klicken Sie auf ändern oder "
                                                       "wählen Sie einen anderen Namen."));
        // Clearing the recorder lets the later checks for no errors see only errors from the
        // following steps.
        msgs->clear();

        // Selecting fills name and description; "Ändern" with an empty photo field keeps the photo.
        select(d.plaene, QStringLiteral("DiätWoche 1"));
        d.plaeneClick();
        QCOMPARE(d.selectedPlan(), id);
        QCOMPARE(d.beschreibung->toPlainText(), QStringLiteral("Leicht"));
        // The photo field is not filled from the plan, and an empty photo field on change keeps
        // the stored photo.
        QVERIFY(d.foto->text().isEmpty());
        d.planname->setText(QStringLiteral("Woche leicht"));
        d.aendern->click();
        QVERIFY(msgs->errors.isEmpty());
        QCOMPARE(loadPlan(id).name, QStringLiteral("Woche leicht"));
        QCOMPARE(loadPlan(id).bild, bild);

        // Cloning the selected plan; deleting the ticked ones after the question.
        d.klonen->click();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Ernährungsplan erfolgreich geklont."));
        QCOMPARE(captions(d.plaene), (QStringList{"Woche leicht", "Woche leicht KOPIE"}));
        // An entry is added to the original so the delete below can show that its EP_LM rows go
        // too.
        QVERIFY(addPlanEntries(id, {{apple, QStringLiteral("10")}}, QStringLiteral("08:00")).ok);
        tick(d.plaene, QStringLiteral("Woche leicht"));
        // The first delete is declined through the recorded answer and leaves both plans.
        msgs->answers = {false};
        d.loeschen->click();
        QCOMPARE(d.plaene->count(), 2);
        tick(d.plaene, QStringLiteral("Woche leicht"));
        d.loeschen->click();
        QCOMPARE(msgs->questions.last(), QStringLiteral("Möchten Sie wirklich diese(n) Plan/Pläne löschen ?"));
        QCOMPARE(captions(d.plaene), QStringList{"Woche leicht KOPIE"});
        // The deleted plan leaves no rows in EP_LM.
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM EP_LM WHERE eplanindex=?", {id.toLongLong()}).toInt(), 0);
        // The copy still shows the shared photo.
        QVERIFY(QFile::exists(planPhotoDir() + bild));
    }

    void cloneOnThePageAndMenu()
    {
        const QString woche = plan(QStringLiteral("Woche"));
        MainWindow main;
        PlanPage* page = planPage();
        page->pageLoad();
        page->planKlonen->click();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Ernährungsplan erfolgreich geklont."));
        QCOMPARE(captions(page->eplan), (QStringList{"Woche", "Woche KOPIE"}));
        // The management dialog from the menu; the page's list is loaded again afterwards.
        bool shown = false;
        // Stands in for the management dialog: it checks the object name and deletes the original
        // plan behind the page's back, then rejects.
        setDayModalRunner([&](QDialog& d) {
            shown = d.objectName() == QLatin1String("TForm4");
            deletePlans(anna, {woche});
            return int(QDialog::Rejected);
        });
        main.command(QStringLiteral("Verwaltung1"))->trigger();
        QVERIFY(shown);
        // After the dialog the page reloads its plan list, and since the shown plan is gone, no
        // plan is shown.
        QCOMPARE(captions(page->eplan), QStringList{"Woche KOPIE"});
        QVERIFY(page->shownPlan().isEmpty());
    }

    void planIntoTheDayPage()
    {
        const QString woche = plan(QStringLiteral("Woche"));
        QVERIFY(addPlanEntries(woche, {{apple, QStringLiteral("150")}}, QStringLiteral("07:30")).ok);
        QVERIFY(addPlanEntries(woche, {{egg, QStringLiteral("50")}}, QStringLiteral("12:00")).ok);
        MainWindow main;
        PlanPage* page = planPage();
        page->pageLoad();
        main.showPage(MainWindow::PageErnaehrungsplaene);
        // chooseDay replaces the date picker and answers with a fixed day text; an empty answer
        // stands for a cancelled choice.
        page->chooseDay = [] { return QStringLiteral("20.03.2024"); };
        page->inTagesprotokoll->click();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Der Plan \"Woche\" wurde in das Tagesprotokoll vom 20.03.2024 "
                                                      "übernommen (2 Lebensmittel)."));
        // The day page shows the day with the plan's entries and its sums.
        QCOMPARE(main.currentPageIndex(), int(MainWindow::PageTageseingabe));
        DayInputPage* day = dayInputPage();
        QCOMPARE(day->currentDate(), QStringLiteral("20.03.2024"));
        QCOMPARE(day->tp->count(), 2);
        QVERIFY(day->isCurrent());
        // 149.5 is the sum of 78.0 for 150 of apple and 71.5 for 50 of egg, as on the plan page.
        QCOMPARE(day->sums->display().kcal, 149.5);

        // A day with entries: asked first; No leaves it as it is.
        msgs->answers = {false};
        page->inTagesprotokoll->click();
        QVERIFY(msgs->questions.last().contains(QStringLiteral("enthält schon Einträge")));
        QCOMPARE(loadDayEntries(anna, QStringLiteral("20.03.2024")).size(), 2);
        // Cancelling the date choice does nothing.
        page->chooseDay = [] { return QString(); };
        page->inTagesprotokoll->click();
        QCOMPARE(loadDayEntries(anna, QStringLiteral("20.03.2024")).size(), 2);
    }

    void planInformation()
    {
        const QString woche = plan(QStringLiteral("Woche"));
        QVERIFY(addPlanEntries(woche, {{egg, QStringLiteral("100")}}, QStringLiteral("08:00")).ok);
        MainWindow main;
        PlanPage* page = planPage();
        QStringList seen;
        setPlanInfoHandler([&](const QString& id, const QString& name) { seen << id << name; });
        // Before pageLoad no plan is shown, so the info button only reports that no data exist.
        page->planInfoClick();
        QCOMPARE(msgs->infos.value(0), QStringLiteral("Für diesen Plan liegen noch keine Daten vor."));
        page->pageLoad();
        // With a handler installed, the info button passes the shown plan's id and name to it.
        page->planInfo->click();
        QCOMPARE(seen, (QStringList{woche, "Woche"}));
        setPlanInfoHandler({});
        // Without the overview: a list of the stored sums.
        int rows = -1;
        // Without a handler a dialog opens; the runner counts the rows of its child list "werte",
        // one per active nutrient of the fixture.
        setDayModalRunner([&](QDialog& d) {
            if (auto* list = d.findChild<TOstListview*>(QStringLiteral("werte"))) rows = list->count();
            return int(QDialog::Accepted);
        });
        page->planInfo->click();
        QCOMPARE(rows, f->activeCount());
    }
};

// Creates the application object and runs each private slot with init and cleanup around it; the
// moc include is needed because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPlanPages)
#include "tst_planpages.moc"
