// The pages "Diätvorgabe" and "Berechner", the diet dialog, the user dialog and the first
// start of the main window without a user.
#include "TestSupport.h"

#include "core/AppEvents.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "db/DataRoutines.h"
#include "users/DisplayGeometry.h"
#include "users/KalveraUser.h"
#include "users/Password.h"
#include "users/UserManagement.h"
#include "users/ui/DietTargetDialog.h"
#include "users/ui/DisplayWidgets.h"
#include "users/ui/UserDialog.h"
#include "widgets/UserFileChooser.h"
#include "users/ui/UserPages.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Takes the place of the file dialogs while it lives: the constructor registers it and the
// destructor unregisters it. Each call records its filter, saving also records the suggested file
// name, and the preset answers are returned as if the user had picked them.
class FixedChooser final : public IUserFileChooser {
public:
    FixedChooser() { setUserFileChooser(this); }
    ~FixedChooser() override { setUserFileChooser(nullptr); }
    QString openFile(QWidget*, const QString&, const QString& filter, const QString&) override
    {
        filters << filter;
        return openAnswer;
    }
    QString saveFile(QWidget*, const QString&, const QString& filter, const QString& name) override
    {
        filters << filter;
        suggested << name;
        return saveAnswer;
    }
    QString openAnswer, saveAnswer;
    QStringList filters, suggested;
};

// Registers itself as the document opener for its lifetime. It only records each path and reports
// success, so an export opens nothing.
class NoOpener final : public IDocumentOpener {
public:
    NoOpener() { setDocumentOpener(this); }
    ~NoOpener() override { setDocumentOpener(nullptr); }
    bool open(const QString& f) override
    {
        opened << f;
        return true;
    }
    QStringList opened;
};

// Inserts a complete male profile: 80 kg, 20 % fat used, age 30, hip 100, waist 90, wrist 18,
// protein need 2 g per kg, shares eprozent/50/30, daily totals 1600 and 2000 kcal, desired fat 10
// % and manual rate 1700. The caller gives height and protein share, and eprozent 0 serves as a
// user without a diet. The pindex is looked up by name, so names must be unique within a test.
int addProfile(const TestDatabase& d, const QString& name, double height, double eprozent)
{
    d.exec(QStringLiteral("INSERT INTO US_ALL (uname, geschlecht, groesse, gewicht, fettanteil, fettanteilb, ualter, "
                          "huefte, taille, handgelenk, proteinbedarf, eprozent, kprozent, fprozent, tverbrauch, "
                          "ttverbrauch, efett, Grundumsatz) VALUES (?, 'm', ?, 80, 20, 1, 30, 100, 90, 18, 2, ?, 50, 30, "
                          "1600, 2000, 10, 1700)"),
           {name, height, eprozent});
    return db_getcount(d.db(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname=?"), {name}).toInt();
}

// Returns the text of a label or line edit with that object name. A missing widget yields a
// "<missing …>" marker, so the comparison fails and shows the absent name instead of crashing.
QString labelText(QWidget* root, const char* name)
{
    if (auto* l = root->findChild<QLabel*>(QLatin1String(name))) return l->text();
    if (auto* e = root->findChild<QLineEdit*>(QLatin1String(name))) return e->text();
    return QStringLiteral("<missing %1>").arg(QLatin1String(name));
}
}  // namespace

class TestUserPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pagesShowTheUser();
    void pagesWithoutDietAndWithImpossibleInput();
    void choosingADietAndSaving();
    void proteinFieldAndSlider();
    void dietDialog();
    void userDialogCreateChooseAndDelete();
    void userDialogPhotoPasswordAndWorkbook();
    void firstStartOpensUserManagement();
    void switchToUserWithoutDietBlanksTargets();
    void newUserShowsTheStandardDiet();
    void userDialogClosesOnlyWithAUser();
    void savedMessageAfterTheListsShowIt();
    void closingWithTheProteinFieldFocused();

private:
    // Created in init and destroyed in cleanup, so every test function starts with its own empty
    // database and message recorder.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingMessages> m_msg;
};

void TestUserPages::init()
{
    m_db = std::make_unique<TestDatabase>();
    // The program folder is the database's folder, so every path derived from it, such as photos,
    // lands there.
    setProgramDir(m_db->dir());
    m_msg = std::make_unique<RecordingMessages>();
}

void TestUserPages::cleanup()
{
    // The current user is cleared before the database goes away, so no test function inherits the
    // previous one's user.
    switchCurrentUser(QString());
    m_msg.reset();
    m_db.reset();
}

void TestUserPages::pagesShowTheUser()
{
    const int id = addProfile(*m_db, QStringLiteral("Max"), 180, 20);
    m_db->exec(QStringLiteral("INSERT INTO Diaeten (Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES ('Normal', 20, 50, 30)"));
    TUserPages pages(nullptr, nullptr);
    // The diet list is filled before loading, so the combo box can show the user's diet.
    pages.fillDietList();
    // Counts userChanged signals, because loading must emit exactly one.
    QSignalSpy changed(&AppEvents::instance(), &AppEvents::userChanged);
    pages.LadeBenutzerDaten(QString::number(id));
    QCOMPARE(changed.count(), 1);
    QVERIFY(hasCurrentUser());

    TDiaetvorgabePage* d = pages.diet();
    TBerechnerPage* c = pages.calculator();
    // With 1600 kcal and shares 20/50/30 the calories are 320, 800 and 480. The grams are 320 /
    // 4.1 = 78.05, 800 / 4.1 = 195.12 and 480 / 9.3 = 51.61. A protein need of 2 g × 80 kg gives
    // 160 g = 656 kcal, which at 20 % means 3280 kcal in total. That total gives 3280 × 0.5 / 4.1
    // = 400 g of carbohydrate and 3280 × 0.3 / 9.3 = 105.81 g of fat.
    const QList<QPair<const char*, QString>> dietValues = {
        {"eiwkcal", "320"},     {"khkcal", "800"},      {"fettkcal", "480"},   {"eiwg", "78.05"},
        {"khg", "195.12"},      {"fettg", "51.61"},     {"pb_eiw_g", "160"},   {"pb_kh_g", "400"},
        {"pb_fett_g", "105.81"}, {"pb_eiw_proz", "20%"}, {"pb_summe_kcal", "3280 KCAL"},
        {"pb_eiw_kcal", "656 KCAL"}, {"tverbrauch", "1600"}, {"ttverbrauch", "2000"}, {"proteinbedarf", "2"}};
    for (const auto& v : dietValues) QCOMPARE(labelText(d, v.first), v.second);
    QCOMPARE(d->eiw_anzeigf->Text(), QStringLiteral("20"));
    // 20 + 50 + 30 = 100.
    QCOMPARE(d->prozent_anzeigf->Text(), QStringLiteral("100"));
    QCOMPARE(d->AnteilAnzeige1->anteile, (QList<double>{20, 50, 30}));
    QCOMPARE(d->ComboBox9->currentText(), QStringLiteral("Normal"));
    // The slider shows the protein need of 2 g per kg.
    QCOMPARE(d->TrackBar3->value(), 2);

    // 180 cm, 80 kg, 20 % fat used, age 30, waist 90, hip 100, wrist 18.
    const QList<QPair<const char*, QString>> calcValues = {
        {"bmi_alt", "24.69"},  {"bmi_neu", "24.59"},  {"bmi_interpretation", "Normalgewicht"},
        {"normal_gewicht", "80"}, {"ideal_gewicht", "72"}, {"fettfrei_gewicht", "64"},
        {"puls_optimal", "133"}, {"puls_last", "152"},  {"puls_max", "190"},     {"puls_fett", "133 - 152"},
        {"whr", "0.9"},         {"oberarm", "41.4"},    {"ruhe_energie", "1866.5"}, {"grundumsatz", "1920"},
        {"ffmi", "19.75"},      {"wunsch_gewicht", "71.11 kg"}, {"Edit40", "1700"}, {"Edit35", "10"},
        {"fett_typ", "gynoider Fettverteilungstyp (Birnenform)"}};
    // Several values follow directly from the inputs. BMI is 80 / 1.8² = 24.69, normal weight 180
    // − 100 = 80, ideal 80 × 0.9 = 72, fat-free 80 × 0.8 = 64 and FFMI 64 / 1.8² = 19.75. Maximum
    // pulse is 220 − 30 = 190, with 70 % and 80 % of it at 133 and 152. WHR is 90 / 100 = 0.9, the
    // rate 24 × 80 = 1920, and the desired weight for 10 % fat is 64 / 0.9 = 71.11.
    for (const auto& v : calcValues) QCOMPARE(labelText(c, v.first), v.second);
    QVERIFY(c->RadioButton2->isChecked());
    QCOMPARE(c->bmiimg->bmi(), 24.59);
    // The BMI picture has its black marker at the x position that bmiMarkerX gives for 24.59.
    QCOMPARE(c->bmiimg->picture().pixelColor(display::bmiMarkerX(24.59), 0), QColor(Qt::black));

    // Training day.
    d->RadioButton4->click();
    // On a training day 2000 kcal apply: 2000 × 0.2 = 400 kcal, and 400 / 4.1 = 97.56 g.
    QCOMPARE(d->eiwkcal->text(), QStringLiteral("400"));
    QCOMPARE(d->eiwg->text(), QStringLiteral("97.56"));

    // The calculator printout's picture reference.
    QString report;
    // This part of the printout is only the image tag for the profile picture file.
    pages.addProfilDaten(QString::number(id), report);
    QCOMPARE(report, QStringLiteral("<img border=\"0\" src=\"user_profil.jpg\">"));
}

void TestUserPages::pagesWithoutDietAndWithImpossibleInput()
{
    // Height 0 and protein share 0: the user counts as having no diet, and every quotient by
    // height has a zero divisor.
    const int id = addProfile(*m_db, QStringLiteral("Null"), 0, 0);
    TUserPages pages(nullptr, nullptr);
    pages.LadeBenutzerDaten(QString::number(id));
    TDiaetvorgabePage* d = pages.diet();
    TBerechnerPage* c = pages.calculator();
    // No diet: nothing computed beyond the user's own metrics.
    for (const char* name : {"eiwkcal", "eiwg", "pb_summe_kcal", "pb_kh_kcal"}) QCOMPARE(labelText(d, name), QString());
    QCOMPARE(labelText(c, "wunsch_gewicht"), QString());
    QVERIFY(d->AnteilAnzeige1->anteile.isEmpty());
    // Height 0: nothing infinite anywhere.
    for (QLabel* l : c->findChildren<QLabel*>()) {
        QVERIFY2(!l->text().contains(QStringLiteral("inf")) && !l->text().contains(QStringLiteral("nan")),
                 qPrintable(l->objectName() + QLatin1Char('=') + l->text()));
    }
    // BMI at height 0 shows 0 instead of an infinite value.
    QCOMPARE(labelText(c, "bmi_neu"), QStringLiteral("0"));

    // A desired fat share of 100 % gives a message instead of a weight.
    m_db->exec(QStringLiteral("UPDATE US_ALL SET eprozent=20, groesse=180 WHERE pindex=?"), {id});
    pages.LadeBenutzerDaten(QString::number(id));
    c->Edit35->setText(QStringLiteral("100"));
    // The edited desired fat share is saved first, so the recomputation sees 100 rather than the
    // profile's 10.
    pages.speicherUser();
    pages.berechnerechner();
    QCOMPARE(labelText(c, "wunsch_gewicht"), QStringLiteral("Der Wunsch-Fettanteil muss unter 100 % liegen."));

    // A manual rate that is not a number is not taken.
    m_msg->clear();
    c->Edit40->setText(QStringLiteral("viel"));
    pages.speicherUser();
    // The invalid entry is reported by its text, and the manual rate keeps the profile's 1700.
    QCOMPARE(m_msg->errors, QStringList{QStringLiteral("\"viel\" ist keine gültige Zahl.")});
    QCOMPARE(currentUser().ManuellerGrundumsatz, 1700.0);
}

void TestUserPages::choosingADietAndSaving()
{
    // Protein share 0, so the user starts without a diet.
    const int id = addProfile(*m_db, QStringLiteral("Eva"), 170, 0);
    m_db->exec(QStringLiteral("INSERT INTO Diaeten (Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES "
                              "('Viel', 20.4, 50, 40), ('Normal', 20, 50, 30)"));
    TUserPages pages(nullptr, nullptr);
    pages.fillDietList();
    pages.LadeBenutzerDaten(QString::number(id));
    TDiaetvorgabePage* d = pages.diet();
    QCOMPARE(d->ComboBox9->count(), 2);
    // "Normal" comes first although "Viel" was inserted first, so the list is ordered by name,
    // which puts "Viel" at index 1.
    QCOMPARE(d->ComboBox9->itemText(0), QStringLiteral("Normal"));
    pages.dietChosen(1);  // "Viel": 20.4/50/40, shares above 100 %
    QCOMPARE(d->eiw_anzeigf->Text(), QStringLiteral("20"));  // the user's target is rounded
    QCOMPARE(currentUser().EiweissProzent_Diaet, 20.0);
    // The total uses the rounded protein share: 20 + 50 + 40 = 110.
    QCOMPARE(d->prozent_anzeigf->Text(), QStringLiteral("110"));
    const QImage bar = d->AnteilAnzeige1->picture();
    // With shares over 100, the bottom right corner of the share bar is drawn in the fat field's
    // background colour.
    QCOMPARE(bar.pixelColor(bar.width() - 3, bar.height() - 3), d->fett_anzeigf->backGroundColor);

    QSignalSpy dataChanged(&AppEvents::instance(), &AppEvents::userDataChanged);
    d->tverbrauch->setText(QStringLiteral("1750"));
    // Leaving the page saves and emits userDataChanged once. The stored row holds the diet shares
    // and the edited daily total.
    pages.leftDietPage();
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(rowText(m_db->db(), QStringLiteral("SELECT eprozent, kprozent, fprozent, tverbrauch FROM US_ALL WHERE pindex=?"),
                     {id}),
             QStringLiteral("20/50/40/1750"));

    // Without a loaded user nothing is saved.
    switchCurrentUser(QString());
    // With no current user, editing and saving writes nothing, so the signal count stays at one.
    d->tverbrauch->setText(QStringLiteral("1234"));
    pages.speicherUser();
    QCOMPARE(dataChanged.count(), 1);
}

void TestUserPages::proteinFieldAndSlider()
{
    const int id = addProfile(*m_db, QStringLiteral("Pro"), 180, 20);
    TUserPages pages(nullptr, nullptr);
    pages.LadeBenutzerDaten(QString::number(id));
    TDiaetvorgabePage* d = pages.diet();
    // Moving the slider writes the value into the field and into the user at once, and the protein
    // grams follow: 3 × 80 kg = 240.
    d->TrackBar3->setValue(3);
    QCOMPARE(d->proteinbedarf->text(), QStringLiteral("3"));
    QCOMPARE(currentUser().Proteinbedarf, 3.0);
    QCOMPARE(labelText(d, "pb_eiw_g"), QStringLiteral("240"));

    d->proteinbedarf->setFocus();
    d->proteinbedarf->selectAll();
    // Deleting the whole text leaves "1" in the field rather than an empty one.
    QTest::keyClick(d->proteinbedarf, Qt::Key_Backspace);
    QCOMPARE(d->proteinbedarf->text(), QStringLiteral("1"));
    // The comma is shown as a point and the letter is dropped, giving 2.5, which reaches the user
    // while typing.
    QTest::keyClicks(d->proteinbedarf, QStringLiteral("2,5x"));
    QCOMPARE(d->proteinbedarf->text(), QStringLiteral("2.5"));
    QCOMPARE(currentUser().Proteinbedarf, 2.5);
    QTest::keyClick(d->proteinbedarf, Qt::Key_Return);  // saves and recomputes
    // Return also stores 2.5 in the database.
    QCOMPARE(db_getcount(m_db->db(), QStringLiteral("SELECT proteinbedarf FROM US_ALL WHERE pindex=?"), {id}),
             QStringLiteral("2.5"));
}

void TestUserPages::dietDialog()
{
    m_db->exec(QStringLiteral("INSERT INTO Diaeten (Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES ('Normal', 20, 50, 30)"));
    // The dialog reports its closing through onClose, and this flag lets the test see that
    // Schliessen calls it.
    DietTargetDialog dialog;
    bool closed = false;
    dialog.onClose = [&closed] { closed = true; };
    dialog.fillList();
    QCOMPARE(dialog.dietlist->topLevelItemCount(), 1);

    // Each word gets a capital first letter as it is typed.
    QTest::keyClicks(dialog.d_name, QStringLiteral("viel eiweiß"));
    QCOMPARE(dialog.d_name->text(), QStringLiteral("Viel Eiweiß"));
    dialog.e_edt->setText(QStringLiteral("35"));
    dialog.f_edt->setText(QStringLiteral("30"));
    dialog.k_edt->setText(QStringLiteral("35"));
    // 35 + 30 + 35 = 100 is accepted and the list grows to two.
    dialog.Hinzufuegen->click();
    QVERIFY(m_msg->errors.isEmpty());
    QCOMPARE(dialog.dietlist->topLevelItemCount(), 2);

    // The same shares under another name are refused.
    dialog.d_name->setText(QStringLiteral("Anders"));
    dialog.Hinzufuegen->click();
    QCOMPARE(m_msg->errors, QStringList{QStringLiteral("Eine Diät mit diesen %-Werten ist bereits vorhanden.")});

    // Choosing, changing and deleting.
    m_msg->clear();
    QTreeWidgetItem* normal = dialog.dietlist->findItems(QStringLiteral("Normal"), Qt::MatchExactly).value(0);
    QVERIFY(normal);
    // Clicking an item copies its values into the fields.
    dialog.itemClicked(normal);
    QCOMPARE(dialog.e_edt->text(), QStringLiteral("20"));
    dialog.e_edt->setText(QStringLiteral("25"));
    dialog.k_edt->setText(QStringLiteral("45"));
    // Normal becomes 25/45/30, again 100, and its list row shows the new protein share in column
    // 1.
    dialog.Aendern->click();
    QVERIFY(m_msg->errors.isEmpty());
    QCOMPARE(dialog.dietlist->findItems(QStringLiteral("Normal"), Qt::MatchExactly).value(0)->text(1),
             QStringLiteral("25"));
    dialog.e_edt->setText(QStringLiteral("abc"));
    // A protein share that is no number is refused with exactly one error.
    dialog.Aendern->click();
    QCOMPARE(m_msg->errors.size(), 1);
    m_msg->clear();
    // The recorder answers the delete question with yes.
    m_msg->answers = {true};
    dialog.Loeschen->click();
    QCOMPARE(dialog.dietlist->topLevelItemCount(), 1);
    // After deleting, the remembered index is back at 0 and the name field is empty, so the next
    // delete click has nothing chosen.
    QCOMPARE(dialog.rememberedIndex(), 0);
    QCOMPARE(dialog.d_name->text(), QString());
    dialog.Loeschen->click();
    QCOMPARE(m_msg->errors, QStringList{QStringLiteral("Bitte wählen Sie erst eine Diätvorgabe aus.")});
    // Closing calls onClose.
    dialog.Schliessen->click();
    QVERIFY(closed);
}

void TestUserPages::userDialogCreateChooseAndDelete()
{
    const int other = addProfile(*m_db, QStringLiteral("Anna"), 170, 20);
    UserDialog dialog;
    dialog.show();
    // Anna is the only user, and showing the dialog loads her.
    QCOMPARE(dialog.userlist->count(), 1);
    QCOMPARE(dialog.Label3->text(), QStringLiteral("Anna"));  // the first user is loaded

    // A new entry clears the fields, and the weight starts at "0" rather than empty.
    dialog.NeuClick();
    QCOMPARE(dialog.Edit1->text(), QString());
    QCOMPARE(dialog.Edit11->text(), QStringLiteral("0"));
    const QList<QPair<QLineEdit*, QString>> entries = {
        {dialog.Edit1, "Bernd"},         {dialog.u_vorname, "Bernd"}, {dialog.u_nachname, "Brot"},
        {dialog.u_email, "b@brot.de"},   {dialog.u_telefon, "0401"},  {dialog.Edit13, "185"},
        {dialog.Edit32, "1.2.1980"},     {dialog.Edit17, "104"},      {dialog.Edit12, "19"},
        {dialog.Edit16, "92"},           {dialog.Edit34, "18"}};
    for (const auto& e : entries) e.first->setText(e.second);
    dialog.Edit11->clear();
    // Typed text is filtered: the comma becomes a point and the unit letters are dropped.
    QTest::keyClicks(dialog.Edit11, QStringLiteral("88,5kg"));
    QCOMPARE(dialog.Edit11->text(), QStringLiteral("88.5"));
    // Leaving the birthday field rewrites the date with a two-digit day and month.
    dialog.birthdayLeft();
    QCOMPARE(dialog.Edit32->text(), QStringLiteral("01.02.1980"));
    // Adding reports nothing. The list and the count label grow, and the new user with the entered
    // weight is shown.
    dialog.Hinzufuegen->click();
    QCOMPARE(m_msg->all, QStringList());
    QCOMPARE(dialog.userlist->count(), 2);
    QCOMPARE(dialog.Anzahl->text(), QStringLiteral("Anzahl: 2"));
    QCOMPARE(dialog.Label3->text(), QStringLiteral("Bernd"));
    QCOMPARE(dialog.Edit11->text(), QStringLiteral("88.5"));
    QVERIFY(!hasCurrentUser());  // adding does not choose

    // The same name again is refused.
    dialog.Hinzufuegen->click();
    QCOMPARE(m_msg->infos, QStringList{QStringLiteral("Dieser Benutzer wurde schon angelegt.")});
    m_msg->clear();
    // Day 32 and month 13: leaving the field reports an invalid birthday.
    dialog.Edit32->setText(QStringLiteral("32.13.1980"));
    dialog.birthdayLeft();
    QCOMPARE(m_msg->errors, QStringList{QStringLiteral("Bitte geben Sie ein gültiges Geburtsdatum ein.")});
    m_msg->clear();

    // Search.
    dialog.suche->setText(QStringLiteral("ber'"));
    // The quote is removed from the search field itself, and "ber" then matches only Bernd.
    dialog.SuchenClick();
    QCOMPARE(dialog.suche->text(), QStringLiteral("ber"));
    QCOMPARE(dialog.userlist->count(), 1);
    // An empty search lists every user again for the following steps.
    dialog.suche->clear();
    dialog.SuchenClick();

    // Choosing marks exactly one user and switches the current user.
    dialog.loadUser(db_getcount(m_db->db(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname='Bernd'")));
    dialog.Auswaehlen->click();
    QVERIFY(dialog.userChosen());
    QCOMPARE(currentUser().Username, QStringLiteral("Bernd"));
    QCOMPARE(currentUser().Gewicht, 88.5);
    QCOMPARE(db_getcount(m_db->db(), QStringLiteral("SELECT COUNT(*) FROM US_ALL WHERE letzter='1'")), QStringLiteral("1"));

    // Deleting the current user: no current user, the list shrinks.
    UserDialog again;
    again.show();
    // findInCaption gives the row of Bernd's entry, which becomes the current item, so the delete
    // button acts on him.
    const int row = again.userlist->findInCaption(QStringLiteral("Bernd"));
    again.userlist->setCurrentItem(again.userlist->row(row));
    // The delete question is answered with yes, and its text names the user.
    m_msg->answers = {true};
    again.BenutzerLoeschen->click();
    QCOMPARE(m_msg->questions,
             QStringList{QStringLiteral("Benutzer Bernd löschen? ALLE Daten des Benutzers werden gelöscht!")});
    QVERIFY(!hasCurrentUser());
    QCOMPARE(again.userlist->count(), 1);
    QCOMPARE(again.Label3->text(), QString());
    m_msg->clear();
    // With no user shown, choosing only asks the user to pick one first.
    again.Auswaehlen->click();
    QVERIFY(m_msg->infos.value(0).startsWith(QStringLiteral("Bitte wählen Sie einen Benutzer aus und klicken dann auf")));
    QCOMPARE(db_getcount(m_db->db(), QStringLiteral("SELECT COUNT(*) FROM US_ALL")), QStringLiteral("1"));
    // The remaining entry carries Anna's id.
    QCOMPARE(again.userlist->get_IDSTR(0), QString::number(other));
}

void TestUserPages::userDialogPhotoPasswordAndWorkbook()
{
    // Both objects register themselves here and unregister when the test function ends.
    FixedChooser chooser;
    NoOpener opener;
    const int id = addProfile(*m_db, QStringLiteral("Foto"), 170, 20);
    m_db->exec(QStringLiteral("UPDATE US_ALL SET vorname='F', nachname='O', email='f@o.de', telefon='1', "
                              "geburtstag='1990-01-01' WHERE pindex=?"),
               {id});
    UserDialog dialog;
    dialog.show();
    QCOMPARE(dialog.Label3->text(), QStringLiteral("Foto"));

    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString source = QDir(m_db->dir()).filePath(QStringLiteral("bild.jpg"));
    QVERIFY(picture.save(source));
    chooser.openAnswer = source;
    // The chosen path is only shown in Edit2, and the picture is stored once Speichern is clicked.
    dialog.FotoWaehlen->click();
    QCOMPARE(dialog.Edit2->text(), source);
    dialog.Speichern->click();
    // Saving reports once, stores "<id>.jpg", creates the thumbnail and empties the path field.
    QCOMPARE(m_msg->infos, QStringList{QStringLiteral("Angaben gespeichert.")});
    const QString bild = QString::number(id) + QStringLiteral(".jpg");
    QCOMPARE(db_getcount(m_db->db(), QStringLiteral("SELECT bild FROM US_ALL WHERE pindex=?"), {id}), bild);
    QVERIFY(QFile::exists(thumbnailDir() + bild));
    QCOMPARE(dialog.Edit2->text(), QString());

    // A missing photo file: placeholder shown, reference kept.
    QFile::remove(photoDir() + bild);
    // Reloading with the photo file missing shows the placeholder with its black corner, while the
    // column keeps the name.
    dialog.loadUser(QString::number(id));
    QCOMPARE(dialog.image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(db_getcount(m_db->db(), QStringLiteral("SELECT bild FROM US_ALL WHERE pindex=?"), {id}), bild);

    // Password: stored as a hash, never shown.
    QCOMPARE(dialog.u_passwort_status->text(), QStringLiteral("kein Passwort"));
    // A password with spaces and an umlaut.
    dialog.u_passwort->setText(QStringLiteral("Sesam öffne dich"));
    m_msg->clear();
    // Setting it reports once, empties the field and changes the status text.
    dialog.PasswortSetzen->click();
    QCOMPARE(m_msg->infos, QStringList{QStringLiteral("Passwort gespeichert.")});
    QCOMPARE(dialog.u_passwort->text(), QString());
    QCOMPARE(dialog.u_passwort_status->text(), QStringLiteral("Passwort gesetzt"));
    const QString stored = db_getcount(m_db->db(), QStringLiteral("SELECT passwort FROM US_ALL WHERE pindex=?"), {id});
    // The column holds a hash, and no line edit shows text containing the hash's "argon2" marker.
    QVERIFY(isPasswordHash(stored));
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) QVERIFY(!e->text().contains(QStringLiteral("argon2")));
    // Reloading leaves the password field empty, yet the dialog's user still accepts the original
    // password.
    dialog.loadUser(QString::number(id));
    QCOMPARE(dialog.u_passwort->text(), QString());
    QVERIFY(dialog.dialogUser().validatePassword(QStringLiteral("Sesam öffne dich")));

    // Export and import through the file choosers.
    const QString file = QDir(m_db->dir()).filePath(QStringLiteral("kunden"));
    // The chosen name has no extension, so the export adds ".xls" and hands the result to the
    // opener. The suggested name is kundenstamm.xls.
    chooser.saveAnswer = file;
    dialog.ExportExcel->click();
    QCOMPARE(chooser.suggested, QStringList{QStringLiteral("kundenstamm.xls")});
    QCOMPARE(opener.opened, QStringList{file + QStringLiteral(".xls")});
    // After the rename, the exported "Foto" is no duplicate, so the import adds it as a second
    // user.
    m_db->exec(QStringLiteral("UPDATE US_ALL SET uname='Umbenannt' WHERE pindex=?"), {id});
    chooser.openAnswer = file + QStringLiteral(".xls");
    m_msg->clear();
    // The import asks once for confirmation, counting one row found, and then reports completion.
    m_msg->answers = {true};
    dialog.ImportExcel->click();
    QCOMPARE(m_msg->questions.size(), 1);
    QVERIFY(m_msg->questions[0].startsWith(QStringLiteral("Es wurden 1 gefunden. Sollen diese nun importiert werden?\r")));
    QCOMPARE(m_msg->infos, QStringList{QStringLiteral("Import abgeschlossen.")});
    QCOMPARE(dialog.userlist->count(), 2);
    // Some file dialog was offered the xls filter.
    QVERIFY(chooser.filters.contains(QStringLiteral("Excel (*.xls)")));
}

void TestUserPages::firstStartOpensUserManagement()
{
    // Default settings for the test's program folder, with headless mode turned off only around
    // window.show().
    appSettings() = defaultSettings(programDir());
    setHeadless(false);
    MainWindow window;
    window.FormCreate();
    QVERIFY(!hasCurrentUser());
    // Even without a user, the user management command is enabled.
    QVERIFY(window.command(QStringLiteral("Kundenverwaltung1"))->isEnabled());

    // Works the dialog as soon as it is open; closes any other modal window so nothing waits.
    bool seen = false;
    // Polls every 10 ms for a visible UserDialog. The checks after window.show() rely on the
    // dialog having been worked while show() ran.
    QTimer driver;
    int ticks = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        UserDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<UserDialog*>(w); f && f->isVisible()) dialog = f;
        if (!dialog) {
            // Once more than 300 ticks have passed without the dialog, each further tick closes
            // whatever modal window is active, so the start-up can go on.
            if (++ticks > 300)
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        // Polling stops first, so the handler works on one dialog only.
        driver.stop();
        seen = true;
        dialog->NeuClick();
        const QList<QPair<QLineEdit*, QString>> entries = {
            {dialog->Edit1, "Erster"}, {dialog->u_vorname, "E"},  {dialog->u_nachname, "R"},
            {dialog->u_email, "e@r.de"}, {dialog->u_telefon, "1"}, {dialog->Edit13, "175"},
            {dialog->Edit11, "70"},     {dialog->Edit32, "01.01.1990"}, {dialog->Edit17, "95"},
            {dialog->Edit12, "17"},     {dialog->Edit16, "80"},   {dialog->Edit34, "15"}};
        for (const auto& e : entries) e.first->setText(e.second);
        dialog->Hinzufuegen->click();
        dialog->Auswaehlen->click();
        // If choosing did not close the dialog, reject closes it so the start-up can finish.
        if (dialog->isVisible()) dialog->reject();
    });
    driver.start(10);
    window.show();
    // Headless mode is restored right after the start-up.
    setHeadless(true);
    QVERIFY(seen);
    // The start-up asked for a user to be created first.
    QVERIFY(m_msg->infos.contains(QStringLiteral("Legen Sie bitte erst einen Benutzer an.")));
    QVERIFY(hasCurrentUser());
    QCOMPARE(currentUser().Username, QStringLiteral("Erster"));
    QCOMPARE(window.Label110->text(), QStringLiteral("Benutzer: Erster"));
    QCOMPARE(lastActiveUserId(), currentUser().UserId);
    // The calculator page shows the new user.
    auto* calc = window.pageContainer(QLatin1String(KalveraPages::Berechner))->findChild<TBerechnerPage*>();
    QVERIFY(calc);
    // 70 kg at 1.75 m gives 70 / 1.75² = 22.86.
    QCOMPARE(calc->bmi_alt->text(), QStringLiteral("22.86"));
}

// From a user with a diet to one without: nothing of the first user's targets stays on the
// pages, and the diet list shows no diet.
void TestUserPages::switchToUserWithoutDietBlanksTargets()
{
    const int withDiet = addProfile(*m_db, QStringLiteral("Mit"), 180, 20);
    const int without = addProfile(*m_db, QStringLiteral("Ohne"), 170, 0);
    // Protein share 0 and both other shares 0: this user has no diet at all.
    m_db->exec(QStringLiteral("UPDATE US_ALL SET kprozent=0, fprozent=0 WHERE pindex=?"), {without});
    m_db->exec(QStringLiteral("INSERT INTO Diaeten (Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES ('Normal', 20, 50, 30)"));
    TUserPages pages(nullptr, nullptr);
    pages.fillDietList();
    pages.LadeBenutzerDaten(QString::number(withDiet));
    TDiaetvorgabePage* d = pages.diet();
    TBerechnerPage* c = pages.calculator();
    // The first user's protein grams are shown before the switch, so blank fields afterwards prove
    // they were cleared.
    QCOMPARE(d->eiwg->text(), QStringLiteral("78.05"));
    QCOMPARE(d->ComboBox9->currentText(), QStringLiteral("Normal"));

    pages.LadeBenutzerDaten(QString::number(without));
    for (const char* name : {"eiwg", "khg", "fettg", "eiwkcal", "khkcal", "fettkcal", "pb_summe_kcal", "pb_eiw_kcal",
                             "pb_kh_kcal", "pb_fett_kcal"})
        QVERIFY2(labelText(d, name).isEmpty(), name);
    QCOMPARE(d->prozent_anzeigf->Text(), QStringLiteral("0"));
    QVERIFY(d->AnteilAnzeige1->anteile.isEmpty());
    QCOMPARE(labelText(c, "wunsch_gewicht"), QString());
    // No diet is selected and the combo box shows no text.
    QCOMPARE(d->ComboBox9->currentIndex(), -1);
    QCOMPARE(d->ComboBox9->currentText(), QString());
}

// A user created in the dialog starts with the standard diet, and the page shows it chosen.
void TestUserPages::newUserShowsTheStandardDiet()
{
    // The diet with index 1 is the standard diet a new user receives.
    m_db->exec(QStringLiteral("INSERT INTO Diaeten (\"index\", Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES "
                              "(1, 'Ausgewogene Mischkost', 15, 55, 30), (2, 'Eiweißbetont', 30, 45, 25)"));
    TUserPages pages(nullptr, nullptr);
    // The pages exist before the user is created and pick up the new user only when activated.
    pages.fillDietList();
    UserDialog dialog;
    dialog.show();
    const QList<QPair<QLineEdit*, QString>> entries = {
        {dialog.Edit1, "Neu"},     {dialog.u_vorname, "N"},   {dialog.u_nachname, "U"},
        {dialog.u_email, "n@u.de"}, {dialog.u_telefon, "1"},   {dialog.Edit13, "170"},
        {dialog.Edit11, "65"},      {dialog.Edit32, "01.01.1990"}, {dialog.Edit17, "95"},
        {dialog.Edit12, "17"},      {dialog.Edit16, "80"},     {dialog.Edit34, "22"}};
    for (const auto& e : entries) e.first->setText(e.second);
    dialog.Hinzufuegen->click();
    dialog.Auswaehlen->click();
    QVERIFY(hasCurrentUser());
    // Activating the page loads the current user chosen in the dialog.
    pages.pageActivated();
    TDiaetvorgabePage* d = pages.diet();
    QCOMPARE(d->ComboBox9->currentText(), QStringLiteral("Ausgewogene Mischkost"));
    QCOMPARE(d->eiw_anzeigf->Text(), QStringLiteral("15"));
    // 15 + 55 + 30 = 100.
    QCOMPARE(d->prozent_anzeigf->Text(), QStringLiteral("100"));
    // Protein need and daily total are the reset values 1.5 and 1600.
    QCOMPARE(d->proteinbedarf->text(), QStringLiteral("1.5"));
    QCOMPARE(d->tverbrauch->text(), QStringLiteral("1600"));
    QCOMPARE(labelText(d, "pb_eiw_g"), QStringLiteral("97.5"));  // 1.5 g per kg of 65 kg
}

// Without a user the dialog cannot be left: "Abbruch", Escape and the close box alike.
void TestUserPages::userDialogClosesOnlyWithAUser()
{
    const QString refusal = QStringLiteral("Bitte wählen Sie erst einen Benutzer aus oder legen Sie einen an.");
    {
        UserDialog dialog;
        dialog.show();
        // Waits until the dialog is on screen, so the key press reaches it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Abbruch, Escape and close() are each refused with the same message, three messages in
        // all. close() returns false and the dialog stays visible.
        dialog.Abbruch->click();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.close());
        QCOMPARE(m_msg->errors, (QStringList{refusal, refusal, refusal}));
        QVERIFY(dialog.isVisible());
    }
    m_msg->clear();
    addProfile(*m_db, QStringLiteral("Anna"), 170, 20);
    UserDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // With a user present, Escape closes the dialog without any message.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_msg->errors.isEmpty());
}

namespace {
// Notes what the dialog shows at the moment a notice appears.
class SnapshotMessages final : public IMessages {
public:
    // Called at each info notice to note what the dialog shows at that very moment.
    std::function<QString()> snapshot;
    QStringList infos, states;
    void error(const QString&) override {}
    void info(const QString& t) override
    {
        infos << t;
        states << snapshot();
    }
    void plain(const QString&) override {}
    // Every question is answered yes, and errors and plain notices are ignored.
    bool confirm(const QString&) override { return true; }
};
}  // namespace

// "Angaben gespeichert." appears when the list and the fields already show what was saved.
void TestUserPages::savedMessageAfterTheListsShowIt()
{
    const int id = addProfile(*m_db, QStringLiteral("Alt"), 170, 20);
    m_db->exec(QStringLiteral("UPDATE US_ALL SET vorname='A', nachname='L', email='a@l.de', telefon='1', "
                              "geburtstag='1990-01-01' WHERE pindex=?"),
               {id});
    UserDialog dialog;
    dialog.show();
    SnapshotMessages snap;
    // Joins the first list row, the shown name and the weight field, separated by "|".
    snap.snapshot = [&dialog] {
        return dialog.userlist->row(0)->text(0) + QLatin1Char('|') + dialog.Label3->text() + QLatin1Char('|') +
               dialog.Edit11->text();
    };
    // Notices go to the snapshot recorder only while saving, and the test's own recorder is put
    // back right after.
    setMessages(&snap);
    dialog.Edit1->setText(QStringLiteral("Neu"));
    dialog.Edit11->setText(QStringLiteral("71,5"));
    dialog.Speichern->click();
    setMessages(m_msg.get());
    QCOMPARE(snap.infos, QStringList{QStringLiteral("Angaben gespeichert.")});
    // At the moment of the notice, the list, the name label and the weight field already show the
    // saved "Neu" and 71.5, with the comma already turned into a point.
    QCOMPARE(snap.states, QStringList{QStringLiteral("Neu|Neu|71.5")});
}

// The diet page goes while its protein field has the focus (as at every exit): the field's
// last events reach the pages' filter after the page itself is gone, and change nothing.
void TestUserPages::closingWithTheProteinFieldFocused()
{
    const int id = addProfile(*m_db, QStringLiteral("Pro"), 180, 20);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* dietContainer = new QWidget(&window);
    dietContainer->setLayout(new QVBoxLayout);
    layout->addWidget(dietContainer);
    // The pages get the container as their first argument, and the window is shown so the protein
    // field can take real focus.
    TUserPages pages(dietContainer, nullptr);
    pages.LadeBenutzerDaten(QString::number(id));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QLineEdit* protein = pages.diet()->proteinbedarf;
    protein->setFocus();
    // Lets the focus change be delivered before the text is cleared.
    QCoreApplication::processEvents();
    protein->setText(QString());  // would become "1" on leaving the field
    // The page is deleted while the field has focus, and pages.diet() must then return null.
    delete pages.diet();
    QVERIFY(!pages.diet());
    // The protein need stays at the profile's 2, so the emptied field's last events changed
    // nothing.
    QCOMPARE(currentUser().Proteinbedarf, 2.0);
}

QTEST_MAIN(TestUserPages)
#include "tst_userpages.moc"
