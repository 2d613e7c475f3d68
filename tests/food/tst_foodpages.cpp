// The food pages and dialogs as a user drives them: searching and the personal list, the
// own-food editor with its key rules, export and import through the file choice, dishes,
// the search, import and group dialogs, and the pages in the main window.
#include "FoodFixture.h"

#include "core/AppEvents.h"
#include "core/Settings.h"
#include "app/ui/MainWindow.h"
#include "db/Scramble.h"
#include "food/Dishes.h"
#include "food/FoodSearch.h"
#include "food/ui/DishPage.h"
#include "food/ui/FoodDialogs.h"
#include "food/ui/FoodPages.h"
#include "food/ui/FoodReferencePage.h"
#include "food/ui/FoodUiServices.h"
#include "food/ui/OwnFoodPage.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

namespace {
// Answers every file question with `file`, and records in `proposed` the name the page suggested
// for saving. Clearing `file` makes the answer empty, which the test uses as a cancelled choice.
class FixedFiles final : public IFoodFileChooser {
public:
    QString file;
    QString proposed;
    QString saveFileName(QWidget*, const QString&, const QString& p, const QString&) override
    {
        proposed = p;
        return file;
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return file; }
};

// Captions are returned sorted, so comparisons do not depend on list order. QStringList::sort
// compares code points, so "Äpfel" (Ä is U+00C4) sorts after "Ei" and "Butter", which explains the
// expected orders below.
QStringList captions(const TOstListview* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->getCaptionOfItemindex(i);
    out.sort();
    return out;
}

// Ticks column 0 of every row with that caption, not only the first one.
void tick(TOstListview* list, const QString& caption)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->getCaptionOfItemindex(i) == caption) list->row(i)->setCheckState(0, Qt::Checked);
}

// Makes the row with that caption current. If several rows match, the last one wins.
void select(TOstListview* list, const QString& caption)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->getCaptionOfItemindex(i) == caption) list->setCurrentItem(list->row(i));
}

// Finds the row whose first cell holds the nutrient number in Qt::UserRole and writes the value
// into its second cell, as a user typing into the table would.
void setValue(OwnFoodPage& page, const QString& number, const QString& value)
{
    for (int r = 0; r < page.keyvalues->rowCount(); ++r)
        if (page.keyvalues->item(r, 0)->data(Qt::UserRole).toString() == number) page.keyvalues->item(r, 1)->setText(value);
}
}  // namespace

class TestFoodPages : public QObject {
    Q_OBJECT

private:
    // Each test gets a fresh fixture from init, which cleanup destroys again.
    std::unique_ptr<FoodFixture> f;
    QStringList infoCalls;

private Q_SLOTS:
    // The fixture user becomes the current user before any page is built, so pages load that
    // user's data. The info handler records each call as "number name dish amount", with the dish
    // flag printed as 0 or 1.
    void init()
    {
        f = std::make_unique<FoodFixture>();
        QVERIFY(switchCurrentUser(QString::number(f->uid)));
        setFoodNamesGerman(true);
        infoCalls.clear();
        setFoodInfoHandler([this](const QString& n, const QString& name, bool dish, double amount) {
            infoCalls << QStringLiteral("%1 %2 %3 %4").arg(n, name).arg(dish).arg(amount);
        });
        f->msgs.clear();
    }
    // Every global hook a test may have set is reset here. The file chooser must be unset because
    // FixedFiles lives on the test's stack and is gone after the test. The user is switched off
    // before the fixture is destroyed.
    void cleanup()
    {
        setFoodInfoHandler({});
        setRecipeAmountAsk({});
        setChangedFoodRecalculation({});
        setFoodFileChooser(nullptr);
        setFoodNamesGerman(true);
        switchCurrentUser(QString());
        f.reset();
    }

    void searchAndPersonalList()
    {
        FoodReferencePage page;
        page.Edit21->setText(QStringLiteral("Ei"));
        page.Office97Button55->click();
        QCOMPARE(f->msgs.errors, QStringList{"Bitte mindestens 3 Buchstaben angeben!"});
        // Enter in the search field searches and is swallowed.
        page.Edit21->setText(QStringLiteral("roh"));
        QTest::keyClick(page.Edit21, Qt::Key_Return);
        QCOMPARE(captions(page.nsw), (QStringList{"Ei, ganz, roh", "Äpfel, roh, mit Schale"}));
        // Label30 shows the number of hits, 2 for "roh".
        QCOMPARE(page.Label30->text(), QStringLiteral("2"));
        QCOMPARE(page.nsw->headers().mid(1), (QStringList{"Protein", "Kohlenhydrate", "Fett", "KCAL", "Wasser", "Ballaststoffe"}));
        // An empty fibre value shows 0.00.
        f->database.exec("UPDATE ABBREV SET fiber_td=NULL WHERE NDB_NO='01123'");
        page.Office97Button55Click();
        select(page.nsw, QStringLiteral("Ei, ganz, roh"));
        QCOMPARE(page.nsw->currentItem()->text(6).trimmed(), QStringLiteral("0.00"));

        // Adding twice leaves one row; the ticked rows are unticked all the same.
        tick(page.nsw, QStringLiteral("Ei, ganz, roh"));
        // Ei is added once here. In the next step it is ticked again together with Äpfel.
        page.Office97Button44->click();
        tick(page.nsw, QStringLiteral("Ei, ganz, roh"));
        tick(page.nsw, QStringLiteral("Äpfel, roh, mit Schale"));
        QSignalSpy changed(&page, &FoodReferencePage::personalListChanged);
        page.Office97Button44->click();
        // The second add sends one personalListChanged, although one of its two rows was already
        // in the list.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(captions(page.plm2), (QStringList{"Ei, ganz, roh", "Äpfel, roh, mit Schale"}));
        QCOMPARE(page.nsw->countSelectedRows(), 0);

        // Mark all, unmark all, remove.
        page.alleauswaehlen1->trigger();
        QCOMPARE(page.plm2->countSelectedRows(), 2);
        page.alleabwaehlen1->trigger();
        QCOMPARE(page.plm2->countSelectedRows(), 0);
        tick(page.plm2, QStringLiteral("Ei, ganz, roh"));
        page.Office97Button19->click();
        QCOMPARE(captions(page.plm2), QStringList{"Äpfel, roh, mit Schale"});

        // "LM Info" needs a selection.
        f->msgs.clear();
        page.nsw->clearSelection();
        // Both info commands report the missing selection: one as info, one as error.
        page.nswInfo->click();
        page.LMInfo1->trigger();
        QCOMPARE(f->msgs.infos, QStringList{"Bitte erst ein Lebensmittel markieren."});
        QCOMPARE(f->msgs.errors, QStringList{"Bitte erst ein Lebensmittel markieren."});
        select(page.plm2, QStringLiteral("Äpfel, roh, mit Schale"));
        page.LMInfo1->trigger();
        // The personal-list food is reported with dish flag 0 and amount 0.
        QCOMPARE(infoCalls, QStringList{"09003 Äpfel, roh, mit Schale 0 0"});

        // No hits, group filter, language.
        f->msgs.clear();
        page.Edit21->setText(QStringLiteral("Schokolade"));
        page.Office97Button55->click();
        QCOMPARE(f->msgs.errors, QStringList{"Es wurde kein Begriff gefunden."});
        QCOMPARE(page.nsw->count(), 0);
        // The page's group box is filled here from the user's group names.
        page.ComboBox2->addItems(foodGroupNames(f->uid));
        // "Eigene Gerichte" holds no dishes yet, so the filter gives an empty list.
        page.ComboBox2->setCurrentText(QStringLiteral("Eigene Gerichte"));
        page.ComboBox2Change();
        QCOMPARE(page.nsw->count(), 0);
        page.ComboBox2->setCurrentText(QStringLiteral("Milchprodukte und Eier"));
        page.ComboBox2Change();
        QCOMPARE(captions(page.nsw), (QStringList{"Butter, gesalzen", "Ei, ganz, roh"}));
        // Still only the one "nothing found" error. The group filter added no message, not even
        // when it returned no rows.
        QCOMPARE(f->msgs.errors.size(), 1);
        setFoodNamesGerman(false);
        // After switching to English names, reloading the personal list shows the English caption.
        page.ladepersm();
        QCOMPARE(captions(page.plm2), QStringList{"Apples, raw, with skin"});
    }

    // Search results with a long name: kcal and protein stay in sight.
    void searchResultsKeepValuesVisible()
    {
        f->database.exec("UPDATE ABBREV SET Bezeichnung=? WHERE NDB_NO='01123'",
                         {scramble(QStringLiteral("Ei, ganz, roh, Freilandhaltung, Größe L, aus ökologischer Erzeugung "
                                                  "mit besonders langem Namen im Nachschlagewerk"))});
        FoodReferencePage page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.Edit21->setText(QStringLiteral("roh"));
        page.Office97Button55->click();
        QCOMPARE(page.nsw->count(), 2);
        // fitColumn() is 0 in each of the three lists.
        for (TOstListview* list : {static_cast<TOstListview*>(page.nsw), static_cast<TOstListview*>(page.nst2),
                                   static_cast<TOstListview*>(page.plm2)})
            QCOMPARE(list->fitColumn(), 0);
        // Protein and energy end inside the list.
        const int kcal = page.nsw->headers().indexOf(QStringLiteral("KCAL"));
        QVERIFY(kcal > 0 && page.nsw->headers().indexOf(QStringLiteral("Protein")) < kcal);
        int right = 0;
        // The widths of all columns up to and including KCAL are added. The sum must fit the
        // viewport, so the long name does not push the values out of sight.
        for (int c = 0; c <= kcal; ++c) right += page.nsw->columnWidth(c);
        QVERIFY2(right <= page.nsw->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(page.nsw->viewport()->width())));
        // The KCAL column must also be at least as wide as a three-digit value with two decimals.
        QVERIFY(page.nsw->columnWidth(kcal) >= page.nsw->fontMetrics().horizontalAdvance(QStringLiteral("143.00")));
    }

    void dishWithoutEnglishNameShowsGermanName()
    {
        const QString dish =
            saveDishChecked(QStringLiteral("Obstsalat"), {{"09003", "Äpfel", 200}, {"01123", "Ei", 50}}, f->uid).number;
        QVERIFY(!dish.isEmpty());
        FoodReferencePage page;
        // English names are chosen, yet the dish, which has no English name, is listed under its
        // German name.
        setFoodNamesGerman(false);
        page.ladenst2();
        QCOMPARE(captions(page.nst2), QStringList{"Obstsalat"});
        select(page.nst2, QStringLiteral("Obstsalat"));
        page.nst2Info->click();
        // The dish is reported with dish flag 1.
        QCOMPARE(infoCalls, QStringList{dish + " Obstsalat 1 0"});
    }

    void ownFoodEditor()
    {
        OwnFoodPage page;
        page.ComboBox10->addItems(foodGroupNames(f->uid));
        page.ComboBox10->setCurrentText(QStringLiteral("Obst und Fruchtsäfte"));
        // The full view has 10 value rows and the simple view (RadioButton9) has 6. Switching back
        // restores 10.
        page.BitBtn3Click();
        QCOMPARE(page.keyvalues->rowCount(), 10);
        page.RadioButton9->click();
        QCOMPARE(page.keyvalues->rowCount(), 6);
        page.RadioButton7->click();
        QCOMPARE(page.keyvalues->rowCount(), 10);

        // Name keys: forbidden characters dropped, word starts in capitals.
        QTest::keyClicks(page.Edit1, QStringLiteral("vollkorn brot/x%"));
        QCOMPARE(page.Edit1->text(), QStringLiteral("Vollkorn Brotx"));
        // setText bypasses the key filter. The '/' is removed only on saving, which gives
        // "VollkornBrot".
        page.Edit1->setText(QStringLiteral("Vollkorn/Brot"));  // pasted: cleaned on saving
        page.eng_bez->setText(QStringLiteral("Wholemeal bread"));
        setValue(page, "203", "9");
        setValue(page, "204", "2");
        // Enter in a name field saves the food as new.
        QTest::keyClick(page.eng_bez, Qt::Key_Return);
        QCOMPARE(f->msgs.infos, QStringList{"Angaben gespeichert."});
        // After saving as new, the number label shows "?" and the name field is empty, ready for
        // the next food.
        QCOMPARE(page.Label171->text(), QStringLiteral("?"));
        QCOMPARE(captions(page.nst), QStringList{"VollkornBrot"});
        QCOMPARE(page.Edit1->text(), QString());

        // Loading, changing a single value of a food used in a day offers the recalculation.
        const QString no = page.nst->get_IDSTR(0);
        // The food is entered in a day. This makes changing it offer a recalculation, and deleting
        // it fail later on.
        f->dayEntry(no);
        QStringList offered;
        setChangedFoodRecalculation([&offered](const QString& n) { offered << n; });
        select(page.nst, QStringLiteral("VollkornBrot"));
        page.nstClick();
        QCOMPARE(page.Label171->text(), no);
        QCOMPARE(page.eng_bez->text(), QStringLiteral("Wholemeal bread"));
        setValue(page, "203", "8");
        setValue(page, "204", "3");
        // Saving changes to a loaded food used in a day calls the recalculation hook once, with
        // that food's number.
        page.BitBtn5->click();
        QCOMPARE(offered, QStringList{no});
        QCOMPARE(f->nutrient(no, "203"), 8.0);
        // The simple view of a loaded food shows its values.
        page.RadioButton9->click();
        QCOMPARE(page.keyvalues->rowCount(), 6);
        QVERIFY(page.editorRows().contains(NutrientEditorRow{"204", "Fett (g)", "3"}));

        // Deleting asks; a food used in a day stays.
        f->msgs.clear();
        tick(page.nst, QStringLiteral("VollkornBrot"));
        // Deleting asks first. The food is used in a day, so it fails with one error and the list
        // keeps it.
        page.BitBtn6->click();
        QCOMPARE(f->msgs.questions, QStringList{"Sind Sie sicher ?"});
        QCOMPARE(f->msgs.errors.size(), 1);
        QCOMPARE(page.nst->count(), 1);
        f->msgs.clear();
        // A second delete now reports that nothing is ticked, so the failed delete left no ticked
        // row.
        page.BitBtn6->click();
        QCOMPARE(f->msgs.infos, QStringList{"Sie müssen erst eine Auswahl gemacht haben."});
    }

    void valueEditorKeys()
    {
        OwnFoodPage page;
        // The page is shown so the table can open its cell editor, which is found below by object
        // name.
        page.show();
        page.BitBtn3Click();
        page.keyvalues->setCurrentCell(0, 1);
        auto* editor = page.keyvalues->findChild<QLineEdit*>(QStringLiteral("Edit2"));
        QVERIFY(editor);
        editor->clear();
        // Letters and '-' are dropped and ',' becomes '.', so "1a2,5-x" becomes "12.5".
        QTest::keyClicks(editor, QStringLiteral("1a2,5-x"));
        QCOMPARE(editor->text(), QStringLiteral("12.5"));
    }

    void exportAndImportThroughTheFileChoice()
    {
        QVERIFY(!f->ownFood(QStringLiteral("Brot"), {{"203", "8"}}).isEmpty());
        OwnFoodPage page;
        FixedFiles files;
        setFoodFileChooser(&files);
        QTemporaryDir dir;
        files.file = dir.filePath(QStringLiteral("meine.exp"));
        page.EigeneLebensmittelDatei1Click();
        // The suggested file name is built from the current user's name, Anna.
        QCOMPARE(files.proposed, QStringLiteral("lm_export_Anna.exp"));
        QCOMPARE(f->msgs.infos.last(), QStringLiteral("Fertig."));
        // After the export, the button is enabled again and the progress bar is hidden.
        QVERIFY(page.BitBtn1->isEnabled());
        QVERIFY(!page.ProgressBar->isVisible());
        // Importing it again imports nothing.
        page.DateiEigeneLebensmittel1Click();
        QCOMPARE(f->msgs.infos.last(), QStringLiteral("Import abgeschlossen. Es wurden 0 Lebensmittel importiert."));
        // Cancelled choice does nothing.
        files.file.clear();
        f->msgs.clear();
        page.DateiEigeneLebensmittel1Click();
        // An empty answer from the chooser ends both commands without any message.
        QVERIFY(f->msgs.all.isEmpty());
    }

    void dishComposition()
    {
        DishPage page;
        page.prepareWorkColumns();
        QList<double> amounts{200, 50};
        // Each food added to the recipe asks for its amount. The answers are handed out in order:
        // 200 g, then 50 g.
        setRecipeAmountAsk([&amounts](QWidget*, const QString&, const QString&, double* grams) {
            *grams = amounts.takeFirst();
            return true;
        });
        page.Edit43->setText(QStringLiteral("roh"));
        QTest::keyClick(page.Edit43, Qt::Key_Return);
        QCOMPARE(page.merge->count(), 2);
        page.merge->SelectAllRows();
        page.SpeedButton25->click();
        QCOMPARE(page.merget->count(), 2);
        // Adding clears the ticks in the search list.
        QCOMPARE(page.merge->countSelectedRows(), 0);
        // The same food again is refused.
        tick(page.merge, QStringLiteral("Ei, ganz, roh"));
        page.SpeedButton25->click();
        QCOMPARE(f->msgs.errors, QStringList{"Dieses Lebenmittel (Ei, ganz, roh) wurde schon hinzugefügt."});
        QCOMPARE(page.merget->count(), 2);

        QTest::keyClicks(page.Edit42, QStringLiteral("Ei/Apfel"));
        QCOMPARE(page.Edit42->text(), QStringLiteral("EiApfel"));
        // Saving as new empties the recipe and its summary list. The dish appears only after the
        // list of dishes is reloaded.
        page.Office97Button8->click();
        QCOMPARE(f->msgs.infos, QStringList{"Neu gespeichert."});
        QCOMPARE(page.merget->count(), 0);
        QCOMPARE(page.mergesum->count(), 0);
        page.ladeGerichte();
        QCOMPARE(captions(page.gerichte), QStringList{"EiApfel"});

        // Opening the dish fills name and recipe; the work list holds the components' amounts.
        select(page.gerichte, QStringLiteral("EiApfel"));
        page.gerichteClick();
        QCOMPARE(page.Edit42->text(), QStringLiteral("EiApfel"));
        QCOMPARE(captions(page.merget), (QStringList{"Ei, ganz, roh", "Äpfel, roh, mit Schale"}));
        // Analysing the opened recipe fills one summary row per component. Its first two columns
        // are the name and nutrient 203.
        page.analyseRecipe();
        QCOMPARE(page.mergesum->count(), 2);
        QCOMPARE(page.mergesum->headers().mid(0, 2), (QStringList{"pname", "203"}));

        // Deleting asks and empties the page.
        tick(page.gerichte, QStringLiteral("EiApfel"));
        page.Office97Button21->click();
        QCOMPARE(f->msgs.questions, QStringList{"Markierte Gerichte werden gelöscht! Sicher?"});
        QCOMPARE(page.gerichte->count(), 0);
        QCOMPARE(page.merget->count(), 0);
        // Deleting the dish also removes its recipe rows from US_MERGELM.
        QCOMPARE(f->value("SELECT COUNT(*) FROM US_MERGELM").toInt(), 0);
    }

    void searchDialog()
    {
        FoodSearchDialog dialog;
        dialog.Edit1->setText(QStringLiteral("ro"));
        dialog.Suche->click();
        QCOMPARE(f->msgs.errors, QStringList{"Bitte mindestens 3 Buchstaben angeben!"});
        dialog.Edit1->setText(QStringLiteral("Schokolade"));
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        QCOMPARE(dialog.lv->count(), 0);
        // An empty search result gives no message, unlike the too-short search above.
        QCOMPARE(f->msgs.errors.size(), 1);  // no message for an empty result
        dialog.Edit1->setText(QStringLiteral("butter"));
        dialog.Suche->click();
        QCOMPARE(dialog.lv->count(), 1);
        dialog.uebernehmen->click();
        QCOMPARE(f->msgs.errors.last(),
                 QStringLiteral("Bitte wählen Sie erst ein Lebensmittel aus oder klicken Sie auf den Button \"Abbruch\"."));
        QVERIFY(dialog.chosenNumber().isEmpty());
        dialog.lv->setCurrentItem(dialog.lv->row(0));
        dialog.uebernehmen->click();
        QCOMPARE(dialog.chosenNumber(), QStringLiteral("01001"));
        QCOMPARE(dialog.chosenName(), QStringLiteral("Butter, gesalzen"));
        // Taking over a chosen row stores the number and name and accepts the dialog. Cancelling
        // afterwards clears the choice again.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.abbrechen->click();
        QVERIFY(dialog.chosenNumber().isEmpty());
    }

    void importDialogCopiesLists()
    {
        const int berta = f->database.addUser(QStringLiteral("Berta"));
        // Berta's list has two foods and Anna's has only Butter.
        QCOMPARE(addToPersonalList({"01001", "09003"}, berta), 2);
        QCOMPARE(addToPersonalList({"01001"}, f->uid), 1);
        PersonalFoodCopyDialog dialog;
        dialog.fillLists();
        QCOMPARE(dialog.lv->headers().mid(0, 2), (QStringList{"Benutzer", "Benutzer-ID"}));
        QCOMPARE(captions(dialog.lv), (QStringList{"Anna", "Berta"}));
        QCOMPARE(captions(dialog.lv1), QStringList{"Butter, gesalzen"});
        select(dialog.lv, QStringLiteral("Berta"));
        dialog.lvClick();
        // Clicking Berta shows her two foods in lv2.
        QCOMPARE(dialog.lv2->count(), 2);
        dialog.allemarkieren->click();
        dialog.hinzufuegen->click();
        QCOMPARE(captions(dialog.lv1), (QStringList{"Butter, gesalzen", "Äpfel, roh, mit Schale"}));
        // Copying both of Berta's foods adds only Äpfel, because Butter is already there. Anna
        // ends up with 1 + 1 = 2 rows and no duplicate.
        QCOMPARE(f->value("SELECT COUNT(*) FROM US_LM WHERE uid=?", {f->uid}).toInt(), 2);
        tick(dialog.lv1, QStringLiteral("Butter, gesalzen"));
        dialog.entfernen->click();
        QCOMPARE(captions(dialog.lv1), QStringList{"Äpfel, roh, mit Schale"});
        // Removing from Anna's list leaves Berta's two rows alone.
        QCOMPARE(f->value("SELECT COUNT(*) FROM US_LM WHERE uid=?", {berta}).toInt(), 2);
    }

    void groupDialog()
    {
        FoodGroupDialog dialog;
        QSignalSpy changed(&dialog, &FoodGroupDialog::groupsChanged);
        dialog.Edit1->setText(QStringLiteral("Snacks"));
        dialog.neuSpeichern->click();
        QCOMPARE(captions(dialog.lv), QStringList{"Snacks"});
        dialog.neuSpeichern->click();
        // Saving the same name again is refused with a message.
        QCOMPARE(f->msgs.errors, QStringList{"Gruppe schon vorhanden"});
        dialog.neu->click();
        QVERIFY(dialog.Edit1->text().isEmpty());
        tick(dialog.lv, QStringLiteral("Snacks"));
        dialog.loeschen->click();
        QCOMPARE(f->msgs.questions, QStringList{"Möchten Sie wirklich diese(n) Lebensmittelgruppe löschen ?"});
        QCOMPARE(dialog.lv->count(), 0);
        // groupsChanged was sent twice, once for the save and once for the delete. The refused
        // duplicate sent nothing.
        QCOMPARE(changed.count(), 2);
    }

    void pagesInTheMainWindow()
    {
        MainWindow main;
        // Building the main window creates the three food pages, reachable through the global
        // accessors, each placed in the container of its page.
        QVERIFY(foodReferencePage() && ownFoodPage() && ::dishPage());
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::LmNachschlagewerk))->isAncestorOf(foodReferencePage()));
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::LmEingabe))->isAncestorOf(ownFoodPage()));
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::LmGerichte))->isAncestorOf(::dishPage()));
        for (const char* c : {"EigeneLebensmittelDatei1", "DateiEigeneLebensmittel1", "PersLebenmittel1", "Lebensmittelgruppen1"})
            QVERIFY2(main.command(QLatin1String(c))->isEnabled(), c);
        // Loading the groups fills the editor's group box with three entries and preselects
        // "Eigene Gerichte" on the dish page.
        ladeLebensmittelGruppen();
        QCOMPARE(ownFoodPage()->ComboBox10->count(), 3);
        QCOMPARE(::dishPage()->ComboBox6->currentText(), QStringLiteral("Eigene Gerichte"));

        // A dish saved elsewhere appears in the lists of the pages.
        saveDishChecked(QStringLiteral("Brei"), {{"09003", "Äpfel", 50}, {"01123", "Ei", 50}}, f->uid);
        // A dish saved outside the pages shows up in their lists once foodsChanged is sent.
        emit AppEvents::instance().foodsChanged();
        QCOMPARE(captions(foodReferencePage()->nst2), QStringList{"Brei"});
        QCOMPARE(captions(::dishPage()->gerichte), QStringList{"Brei"});
        // Switching to the input page prepares the editor; a loaded food keeps its values.
        QTabWidget* pc6 = main.pageControl(QStringLiteral("PageControl6"));
        QVERIFY(pc6);
        // Switching to the second tab prepares the editor with its ten value rows. The own-food
        // list then shows the dish Brei.
        pc6->setCurrentIndex(1);
        QCOMPARE(ownFoodPage()->keyvalues->rowCount(), 10);
        QCOMPARE(captions(ownFoodPage()->nst), QStringList{"Brei"});
    }
};

// QTEST_MAIN builds an application object, which the widgets and the main window need.
QTEST_MAIN(TestFoodPages)
#include "tst_foodpages.moc"
