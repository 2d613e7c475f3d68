// The main window frame: pages, sub-pages and menu commands by object name, the commands the
// window serves itself, the first show, the settings page and the status popups.
#include "TestSupport.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/WebAddress.h"
#include "core/IniFile.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "app/ui/SettingsPage.h"
#include "widgets/StatusWindow.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "widgets/THelpPopUp.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Walks up the whole parent chain rather than taking the direct parent. A widget added as a tab is
// reparented into the tab widget's internal stack widget, so its direct parent is not the
// QTabWidget. Returns nullptr if no ancestor is a tab widget.
QTabWidget* parentControl(QWidget* page)
{
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(p)) return t;
    return nullptr;
}
}  // namespace

// Each private slot is a Qt Test function. init() and cleanup() run around every one of them, so
// each test gets its own fresh database, message recorder and window.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void topLevelPageOrder();
    void menuCommands_data();
    void menuCommands();
    void commandsSwitchPagesWithoutPageChange();
    void userSelectedPageRunsHandlers();
    void windowPlaces_data();
    void windowPlaces();
    void startupFillsWindow();
    void firstShowWithoutUser();
    void offlineAndOnlineModeStoredWithUser();
    void webAndMailCommands();
    void settingsPageWritesFile_data();
    void settingsPageWritesFile();
    void sharedFolderTickEndsProgram();
    void postgresNeedsAReachableDatabase();
    void sharedFolderWithoutDatabaseIsRefused();
    void statusBoxPlaces_data();
    void statusBoxPlaces();
    void statusBoxToggleAndTimer();
    void formStyle();
    void helpPopupsGetTheirTexts();

private:
    // The temporary database; its folder also serves as the program folder for the test.
    std::unique_ptr<TestDatabase> m_db;
    // Collects the messages the window gives, split into errors, infos and plain notices, plus all
    // of them together, so tests can compare them after an action.
    std::unique_ptr<RecordingMessages> m_messages;
    // The window under test, built anew for each test in init().
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindow::init()
{
    setHeadless(true);  // no test may wait on a modal dialog
    m_db = std::make_unique<TestDatabase>();
    // The program folder must be set before the settings are built, because defaultSettings()
    // derives them from programDir().
    setProgramDir(m_db->dir());
    appSettings() = defaultSettings(programDir());
    // The recorder exists before the window is constructed, so it is in place for anything the
    // window reports from then on.
    m_messages = std::make_unique<RecordingMessages>();
    m_window = std::make_unique<MainWindow>();
}

void TestMainWindow::cleanup()
{
    // Torn down in reverse order of creation: the window goes before the recorder and the database
    // it was built on.
    m_window.reset();
    m_messages.reset();
    m_db.reset();
}

void TestMainWindow::pages_data()
{
    // Each row gives a sub-page's object name, its tab caption, the object name of the tab widget
    // holding it and its position in that tab widget.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    using namespace KalveraPages;
    const QString pc3 = QStringLiteral("PageControl3");
    // The nine day-entry captions in tab order. dayNames must list the matching page names at the
    // same positions, because row i pairs day[i] with dayNames[i] and tab index i.
    const QStringList day = {"Eingabe", "BodyCheck", "Übersicht", "Diagramm", "Gewicht / Fettanteil",
                             "Zeitdiagramm", "Tagesbedarf", "Wasserhaushalt", "Druck-Vorschau"};
    const char* dayNames[] = {TagEingabe, TagBodyCheck, TagUebersicht, TagDiagramm, TagGewicht,
                              TagZeitdiagramm, TagTagesbedarf, TagWasserhaushalt, TagDruckVorschau};
    // The row tag is built from the caption. The loop counter doubles as the expected tab position
    // inside PageControl3.
    for (int i = 0; i < day.size(); ++i)
        QTest::addRow("Tageseingabe/%s", qPrintable(day[i])) << dayNames[i] << day[i] << pc3 << i;
    QTest::newRow("Lebensmittel/Nachschlagewerk") << LmNachschlagewerk << "Nachschlagewerk" << "PageControl6" << 0;
    QTest::newRow("Lebensmittel/Eingabe") << LmEingabe << "Eingabe" << "PageControl6" << 1;
    QTest::newRow("Lebensmittel/Gerichte") << LmGerichte << "Gerichte verwalten" << "PageControl6" << 2;
    QTest::newRow("Verbrauch/Eingabe") << VerbrauchEingabe << "Eingabe" << "PageControl5" << 0;
    QTest::newRow("Verbrauch/Diagramm") << VerbrauchDiagramm << "Diagramm" << "PageControl5" << 1;
    QTest::newRow("Verbrauch/Übersicht") << VerbrauchUebersicht << "Übersicht" << "PageControl5" << 2;
    QTest::newRow("Interaktiv/Info") << InterInfo << "Info" << "PageControl9" << 0;
    QTest::newRow("Interaktiv/Hilfe") << InterHilfe << "Hilfe" << "PageControl9" << 1;
    QTest::newRow("Interaktiv/Online Status") << InterOnlineStatus << "Online Status" << "PageControl9" << 2;
    QTest::newRow("Pläne/Erstellung") << PlanErstellung << "Ernährungsplan-Erstellung" << "PageControl7" << 0;
    QTest::newRow("Pläne/Druck-Vorschau") << PlanDruckVorschau << "Druck-Vorschau" << "PageControl7" << 1;
    QTest::newRow("Optionen/Einstellungen") << OptEinstellungen << "Einstellungen" << "pverwaltung" << 0;
    QTest::newRow("Optionen/Templates") << OptTemplates << "Template Verwaltung" << "pverwaltung" << 1;
    QTest::newRow("Blutbild/Eingabe") << BlutEingabe << "Blutbild Eingabe" << "PageControl10" << 0;
    QTest::newRow("Blutbild/Diagramm") << BlutDiagramm << "Diagramm" << "PageControl10" << 1;
    QTest::newRow("Blutbild/Analyse") << BlutAnalyse << "Analyse" << "PageControl10" << 2;
    QTest::newRow("Blutbild/Druck-Vorschau") << BlutDruckVorschau << "Druck-Vorschau" << "PageControl10" << 3;
}

void TestMainWindow::pages()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QFETCH(int, index);
    // The page is looked up through the window's own name lookup first. The next check then makes
    // sure that lookup and a plain findChild on the object name return the same widget.
    QWidget* page = m_window->pageContainer(name);
    QVERIFY(page);
    QCOMPARE(m_window->findChild<QWidget*>(name), page);
    // Every page container must already carry a layout, so content can be placed into it.
    QVERIFY(page->layout());
    QTabWidget* pc = parentControl(page);
    QVERIFY(pc);
    QCOMPARE(pc->objectName(), control);
    QCOMPARE(pc->indexOf(page), index);
    QCOMPARE(pc->tabText(index), caption);
    // The window's lookup by control name must return the very tab widget found by walking up from
    // the page.
    QCOMPARE(m_window->pageControl(control), pc);
}

void TestMainWindow::topLevelPageOrder()
{
    // The eleven top-level captions in the order the tabs must appear in PageControl1.
    const QStringList captions = {"Tageseingabe", "Lebensmittel", "Diätvorgabe", "Verbrauch", "Berechner",
                                  "Interaktiv", "Ernährungspläne", "Optionen", "Verwaltung", "Blutbild", "Update"};
    QTabWidget* pc1 = m_window->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pc1);
    QCOMPARE(pc1->count(), 11);
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(pc1->tabText(i), captions[i]);
        // Every tab is visible except the one whose index equals MainWindow::PageVerwaltung.
        QCOMPARE(pc1->isTabVisible(i), i != MainWindow::PageVerwaltung);
    }
    // The widget at position 8, the one captioned "Verwaltung", must carry the object name
    // TabSheet33.
    QCOMPARE(pc1->widget(8)->objectName(), QStringLiteral("TabSheet33"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kalvera Vital 3.0.0.9 / 01.02.2020"));
}

void TestMainWindow::menuCommands_data()
{
    // The menuName column holds the object name of the QMenu that must list the action.
    // servedByWindow marks commands the window handles itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<bool>("servedByWindow");
    // One table entry: the action's object name, its visible text, its menu's object name and
    // whether the window serves it.
    struct C { const char* name; const char* caption; const char* menu; bool own; };
    // Object names and captions are used exactly as they stand and differ in places. For example,
    // HchterEiweigehalt1 has the caption "Höchster Gehalt".
    const C commands[] = {
        {"Kundenverwaltung1", "Kundenverwaltung", "Datei1", false},
        {"agesprotokollenachExcel1", "Tagesprotokolle -> Excel", "Exportieren1", false},
        {"ErnhrungsplneDatei1", "Ernährungspläne -> Datei", "Exportieren1", false},
        {"EigeneLebensmittelDatei1", "Eigene Lebensmittel -> Datei", "Exportieren1", false},
        {"DateiEigeneLebensmittel1", "Datei -> Eigene Lebensmittel", "ausDatei1", false},
        {"DateiErnhrungsplne1", "Datei->Ernährungspläne", "ausDatei1", false},
        {"PersLebenmittel1", "Pers. Lebenmittel -> Benutzer", "intern1", false},
        {"ErnhrungsplneBenutzer1", "Ernährungspläne -> Benutzer", "intern1", false},
        {"Tageseingabe1", "Tageseingabe", "Drucken1", false},
        {"Tagesbedarf1", "Tagesbedarf", "Drucken1", false},
        {"aktuellesTagesdiagramm1", "aktuelles Tagesdiagramm", "Drucken1", false},
        {"GewichtDiagramme1", "Gewicht Diagramme", "Drucken1", false},
        {"Alles1", "Alles", "ResetKalvera1", false},
        {"Ernhrungsplne2", "Ernährungspläne", "ResetKalvera1", false},
        {"Komprimieren1", "Komprimieren", "Datenbank1", false},
        {"Sicherung1", "Sicherung durchführen", "Datenbank1", false},
        {"Sicherungimportieren1", "Sicherung importieren", "Datenbank1", false},
        {"KalveraVantorimportieren1", "Kalvera Vantor importieren", "Datenbank1", false},
        {"Beenden2", "Beenden", "Datei1", true},
        {"Offline1", "Offline Modus aktivieren", "Optionen1", true},
        {"OnlineModusaktivieren1", "Online Modus aktivieren", "Optionen1", true},
        {"Lebensmittelgruppen1", "Lebensmittelgruppen", "Optionen1", false},
        {"Protokolleneuberechnen1", "Protokolle neu berechnen", "Optionen1", false},
        {"Ditvorgaben1", "Diätvorgaben", "Optionen1", false},
        {"Verwaltung1", "Verwaltung", "Ernhrungsplne1", false},
        {"Drucken2", "Drucken", "Ernhrungsplne1", true},
        {"HchterEiweigehalt1", "Höchster Gehalt", "Nhrwertanalysen1", false},
        {"Diagramm1", "Nährwertinformation", "Nhrwertanalysen1", false},
        {"Tagesdurchschnitt1", "Tagesdurchschnitt", "Nhrwertanalysen1", false},
        {"ZumSymbol1", "Zum Symbol", "Ansicht1", true},
        {"Obenlinks1", "Oben links", "Ansicht1", true},
        {"Obenrechts1", "Oben rechts", "Ansicht1", true},
        {"Zentriert1", "Zentriert", "Ansicht1", true},
        {"Handbuch1", "Handbuch", "Hilfe1", true},
        {"Homepage1", "Homepage", "Hilfe1", true},
        {"Kontakt1", "Kontakt", "Hilfe1", true},
        {"Update1", "Update", "Hilfe1", true},
        {"Problembehebung1", "Problembehebung", "Hilfe1", false},
    };
    // The row tag is the action's object name. The caption goes through fromUtf8 explicitly so
    // that the umlauts in the literals decode correctly.
    for (const C& c : commands) QTest::newRow(c.name) << c.name << QString::fromUtf8(c.caption) << c.menu << c.own;
}

void TestMainWindow::menuCommands()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, menuName);
    QFETCH(bool, servedByWindow);
    // The action is found by object name. The window's command() lookup must then return that same
    // object.
    QAction* a = m_window->findChild<QAction*>(name);
    QVERIFY(a);
    QCOMPARE(m_window->command(name), a);
    QCOMPARE(a->text(), caption);
    // Every listed command must be visible, whether or not it is enabled yet.
    QVERIFY(a->isVisible());
    QMenu* m = m_window->findChild<QMenu*>(menuName);
    QVERIFY(m);
    // The action must be among the menu's own actions, not merely somewhere below the window.
    QVERIFY(m->actions().contains(a));
    // Commands of other parts of the program are enabled by them when they are installed.
    if (servedByWindow) QVERIFY(a->isEnabled());
}

void TestMainWindow::commandsSwitchPagesWithoutPageChange()
{
    // One counting handler is registered on each of the 11 top-level pages, so any page-change
    // handler run by the commands would show up in changes.
    int changes = 0;
    for (int i = 0; i < 11; ++i) m_window->addPageChangeHandler(i, [&changes] { ++changes; });
    m_window->command(QStringLiteral("Update1"))->trigger();
    QCOMPARE(m_window->currentPageIndex(), int(MainWindow::PageUpdate));
    // Drucken2 switches to two levels at once: the top-level Ernährungspläne page and the sub-page
    // TabSheet31 inside PageControl7.
    m_window->command(QStringLiteral("Drucken2"))->trigger();
    QCOMPARE(m_window->currentPageIndex(), int(MainWindow::PageErnaehrungsplaene));
    QCOMPARE(m_window->pageControl(QStringLiteral("PageControl7"))->currentWidget()->objectName(),
             QStringLiteral("TabSheet31"));
    // Switching pages through commands must run none of the handlers. A user's tab selection, as
    // tested next, does run them.
    QCOMPARE(changes, 0);
    // The regional-settings command has no counterpart here and stays hidden.
    QVERIFY(!m_window->command(QStringLiteral("Lndereinstellungen1"))->isVisible());
}

void TestMainWindow::userSelectedPageRunsHandlers()
{
    // Two handlers on the same page are expected to run in the order they were added. The handler
    // on the Update page must not run at all.
    QList<int> ran;
    m_window->addPageChangeHandler(MainWindow::PageVerbrauch, [&ran] { ran << 3; });
    m_window->addPageChangeHandler(MainWindow::PageVerbrauch, [&ran] { ran << 33; });
    m_window->addPageChangeHandler(MainWindow::PageUpdate, [&ran] { ran << 10; });
    m_window->PageControl1->setCurrentIndex(MainWindow::PageVerbrauch);  // as a click on the tab does
    // Both Verbrauch handlers ran once each, 3 before 33.
    QCOMPARE(ran, (QList<int>{3, 33}));
    // Leaving Verbrauch for a page without handlers adds nothing, so handlers run only on entering
    // their own page.
    m_window->PageControl1->setCurrentIndex(MainWindow::PageLebensmittel);
    QCOMPARE(ran, (QList<int>{3, 33}));
}

void TestMainWindow::windowPlaces_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Oben links") << "Obenlinks1";
    QTest::newRow("Oben rechts") << "Obenrechts1";
    QTest::newRow("Zentriert") << "Zentriert1";
}

void TestMainWindow::windowPlaces()
{
    QFETCH(QString, command);
    // The window is shown and exposed first, so that frameGeometry() includes the decorations and
    // screen() refers to the screen it is on.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The expected positions use only the screen's width and height, so they are measured from an
    // origin of 0,0.
    const QRect screen = m_window->screen()->geometry();
    m_window->command(command)->trigger();
    const QRect f = m_window->frameGeometry();
    QPoint expected;
    if (command == QLatin1String("Obenlinks1")) expected = QPoint(0, 0);
    // For example, on a 1920×1080 screen with a 1024×768 frame, Oben rechts gives (896, 0) and
    // Zentriert gives (960−512, 540−384) = (448, 156).
    if (command == QLatin1String("Obenrechts1")) expected = QPoint(screen.width() - f.width(), 0);
    if (command == QLatin1String("Zentriert1"))
        expected = QPoint(screen.width() / 2 - f.width() / 2, screen.height() / 2 - f.height() / 2);
    // The frame's top-left corner is compared, not the client area's, so the title bar and borders
    // count toward the placement.
    QCOMPARE(f.topLeft(), expected);
    // Hidden to the tray icon, or minimised where the desktop has no notification area.
    m_window->command(QStringLiteral("ZumSymbol1"))->trigger();
    QVERIFY(!m_window->isVisible() || m_window->isMinimized());
    // The tray icon is visible exactly when the window is not, which ties the two outcomes of the
    // command to each other.
    QCOMPARE(m_window->isVisible(), !m_window->tray->isVisible());
    // A click on the tray restores the window from either state: it becomes visible and is no
    // longer minimised.
    m_window->trayClick();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
}

void TestMainWindow::startupFillsWindow()
{
    // The clock object stays alive until the test returns, so it spans FormCreate().
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    m_db->addMiniCatalogue();
    // The user is marked letzter='1'. The start-up loads that user and shows the name in Label110.
    const int uid = m_db->addUser(QStringLiteral("Erika"));
    m_db->exec(QStringLiteral("UPDATE US_ALL SET letzter='1' WHERE pindex=?"), {uid});
    setProgramDir(m_db->dir());
    // An empty leftover file is put in the temp folder; FormCreate() must remove it.
    QDir().mkpath(tempDir());
    QFile stale(tempDir() + QStringLiteral("alt.htm"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // A two-line print header with a trailing newline. The memo must show it without that final
    // newline.
    QFile header(programDir() + QStringLiteral("druck_kopf.txt"));
    QVERIFY(header.open(QIODevice::WriteOnly));
    header.write("Praxis Nord\nTel. 1234\n");
    header.close();

    // Each step records itself when run. The step is captured by value so that each lambda keeps
    // its own step. The steps are registered as DietList, LoadUser, DayTree, but must run as
    // LoadUser, DayTree, DietList.
    QList<MainWindow::StartupStep> order;
    for (auto step : {MainWindow::StartupStep::DietList, MainWindow::StartupStep::LoadUser, MainWindow::StartupStep::DayTree})
        m_window->addStartupStep(step, [&order, step] { order << step; });
    m_window->FormCreate();

    // FormCreate() sets the window to a fixed 1024×740.
    QCOMPARE(m_window->size(), QSize(1024, 740));
    QCOMPARE(m_window->Label110->text(), QStringLiteral("Benutzer: Erika"));
    QCOMPARE(order, (QList<MainWindow::StartupStep>{MainWindow::StartupStep::LoadUser, MainWindow::StartupStep::DayTree,
                                                  MainWindow::StartupStep::DietList}));
    QVERIFY(!QFile::exists(tempDir() + QStringLiteral("alt.htm")));
    auto* memo = m_window->findChild<QPlainTextEdit*>(QStringLiteral("druck_kopf"));
    QVERIFY(memo);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Praxis Nord\nTel. 1234"));
    // The whole start-up must report no error.
    QVERIFY(m_messages->errors.isEmpty());
}

void TestMainWindow::firstShowWithoutUser()
{
    // The fresh test database holds no user, which sets off the first-show guidance.
    m_window->FormCreate();
    int foodPageLoads = 0;
    bool waitShown = false;
    // Records how often the food page's handlers run and whether the wait popup was up with the
    // loading text at that moment.
    m_window->addPageChangeHandler(MainWindow::PageLebensmittel, [&] {
        ++foodPageLoads;
        waitShown = m_window->WaitPopup->isVisible() && m_window->WaitPopup->BoxText == "Daten werden geladen...";
    });
    // The wait popup is visible before showing. The first show must hide it again and leave its
    // BoxPosition at 1.
    m_window->WaitPopup->showPopupDirect();
    m_window->show();
    QVERIFY(!m_window->WaitPopup->isVisible());
    QCOMPARE(m_window->WaitPopup->BoxPosition, 1);
    // Exactly two notices, in this order: create a user first, then add foods from the reference
    // book.
    QCOMPARE(m_messages->infos,
             (QStringList{QStringLiteral("Legen Sie bitte erst einen Benutzer an."),
                          QStringLiteral("Fügen Sie nun aus dem Nachschlagewerk \nIhre persönlichen Lebensmittel zu "
                                         "Ihrer Nährwerttabelle hinzu.")}));
    // The first show ends on the Lebensmittel page with its reference-book sub-page selected.
    QCOMPARE(m_window->currentPageIndex(), int(MainWindow::PageLebensmittel));
    QCOMPARE(m_window->pageControl(QStringLiteral("PageControl6"))->currentWidget()->objectName(),
             QString::fromLatin1(KalveraPages::LmNachschlagewerk));
    // Unlike the command switches above, the first show runs the food page's handlers, and exactly
    // once.
    QCOMPARE(foodPageLoads, 1);
    QVERIFY(waitShown);
    QVERIFY(!m_window->WaitPopup->isVisible());
    // FirstShow is cleared after the first show, which is why a later show, below, gives no
    // guidance.
    QVERIFY(!m_window->FirstShow);

    // Later showings give no guidance again.
    m_messages->clear();
    m_window->hide();
    m_window->show();
    QVERIFY(m_messages->infos.isEmpty());
}

void TestMainWindow::offlineAndOnlineModeStoredWithUser()
{
    // The user is marked as the last one, so FormCreate() loads that user and the mode commands
    // write to the user's own row.
    const int uid = m_db->addUser(QStringLiteral("Max"));
    m_db->exec(QStringLiteral("UPDATE US_ALL SET letzter='1' WHERE pindex=?"), {uid});
    m_window->FormCreate();
    // The signal carries one bool, checked below: false for the offline command, true for the
    // online one.
    QSignalSpy requests(m_window.get(), &MainWindow::onlineModeRequested);
    const QString read = QStringLiteral("SELECT offline FROM US_ALL WHERE pindex=%1").arg(uid);

    m_window->command(QStringLiteral("Offline1"))->trigger();
    // The mode is read back from the database, so the test checks what was stored rather than the
    // window's state.
    QCOMPARE(db_getwert(m_db->db(), read, QStringLiteral("offline")), QStringLiteral("1"));
    m_window->command(QStringLiteral("OnlineModusaktivieren1"))->trigger();
    QCOMPARE(db_getwert(m_db->db(), read, QStringLiteral("offline")), QStringLiteral("0"));
    // One request per command, in trigger order.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).at(0).toBool(), false);
    QCOMPARE(requests.at(1).at(0).toBool(), true);
    QVERIFY(m_messages->all.isEmpty());
}

void TestMainWindow::webAndMailCommands()
{
    struct Recorder : IWebOpener {
        ~Recorder() override { setWebOpener(nullptr); }
        bool open(const QUrl& u) override
        {
            opened << u;
            return answer;
        }
        QList<QUrl> opened;
        // true means every open call succeeds.
        bool answer = true;
    } recorder;
    setWebOpener(&recorder);
    const QList<QUrl>& opened = recorder.opened;
    // The addresses are set at run time; the commands read them from the settings when triggered.
    appSettings().makerHomepage = QStringLiteral("https://hersteller.example/");
    appSettings().serviceMail = QStringLiteral("hilfe@hersteller.example");
    m_window->command(QStringLiteral("Homepage1"))->trigger();
    // The contact command opens the service address with a mailto: scheme in front of it.
    m_window->command(QStringLiteral("Kontakt1"))->trigger();
    m_window->command(QStringLiteral("Handbuch1"))->trigger();  // no manual in the folder: nothing
    // An empty manual file is created in the program folder. The second Handbuch1 then opens it as
    // a local-file URL.
    QFile manual(programDir() + QStringLiteral("handbuch.pdf"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    m_window->command(QStringLiteral("Handbuch1"))->trigger();
    // Only three URLs in all: the first Handbuch1 call, made with no manual present, added
    // nothing.
    QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://hersteller.example/")),
                                  QUrl(QStringLiteral("mailto:hilfe@hersteller.example")),
                                  QUrl::fromLocalFile(programDir() + QStringLiteral("handbuch.pdf"))}));
    QVERIFY(m_messages->all.isEmpty());

    // No browser and no mail program: a notice gives the address, so it can be copied.
    recorder.answer = false;
    m_window->command(QStringLiteral("Homepage1"))->trigger();
    m_window->command(QStringLiteral("Kontakt1"))->trigger();
    // Each failed open gives exactly one info notice, and that notice contains the address that
    // could not be opened.
    QCOMPARE(m_messages->infos.size(), 2);
    QVERIFY2(m_messages->infos[0].contains(QStringLiteral("https://hersteller.example/")), qPrintable(m_messages->infos[0]));
    QVERIFY2(m_messages->infos[1].contains(QStringLiteral("hilfe@hersteller.example")), qPrintable(m_messages->infos[1]));
}

void TestMainWindow::settingsPageWritesFile_data()
{
    // action is the object name of the control to operate, or "leave" for switching away from the
    // page. key is looked up in the Einstellungen section of the settings file, expected is the
    // text stored there, and displayChanged says whether displaySettingsChanged must fire once.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("displayChanged");
    QTest::newRow("telephone left") << "Edit38" << "telefon" << "0421 99" << false;
    QTest::newRow("company left") << "Edit39" << "fname" << "Studio Nord" << false;
    QTest::newRow("web address left") << "Edit41" << "homepage" << "www.studio.example" << false;
    QTest::newRow("English names") << "RadioButton8" << "radiobutton8" << "-1" << true;
    QTest::newRow("lettering off") << "CheckBox13" << "werbung1" << "0" << true;
    // The stubbed colour dialog below returns (255, 128, 0); the row holds the text stored for
    // that choice.
    QTest::newRow("colour chosen") << "OSTXP_Button21" << "colorpanel" << "FF8000\"" << false;
    QTest::newRow("logo chosen") << "Office97Button6" << "logo" << "/bilder/logo2.jpg" << false;
    // The path is typed without a trailing slash (/srv/kv) and must be stored with one (/srv/kv/).
    QTest::newRow("settings sub-page left") << "leave" << "serverpath" << "/srv/kv/" << false;
}

void TestMainWindow::settingsPageWritesFile()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, displayChanged);
    auto* page = m_window->findChild<SettingsPage*>();
    QVERIFY(page);
    // Both dialogs are replaced with fixed answers, so no modal dialog opens and the stored values
    // are known in advance.
    page->chooseColor = [](const QColor&, QWidget*) { return QColor(255, 128, 0); };
    page->chooseLogoFile = [](QWidget*) { return QStringLiteral("/bilder/logo2.jpg"); };
    QSignalSpy changed(m_window.get(), &MainWindow::displaySettingsChanged);
    // The settings sub-page is shown first, so the "leave" row really does switch away from it.
    m_window->showPage(MainWindow::PageOptionen, QLatin1String(KalveraPages::OptEinstellungen));

    if (action.startsWith(QLatin1String("Edit"))) {
        auto* edit = page->findChild<QLineEdit*>(action);
        // setText() alone does not emit editingFinished, so the signal is emitted by hand, as
        // leaving the field would.
        edit->setText(expected);
        Q_EMIT edit->editingFinished();
    } else if (action == QLatin1String("RadioButton8")) {
        page->RadioButton8->click();
    } else if (action == QLatin1String("CheckBox13")) {
        page->CheckBox13->click();
    } else if (action == QLatin1String("OSTXP_Button21")) {
        page->OSTXP_Button21->click();
    } else if (action == QLatin1String("Office97Button6")) {
        page->Office97Button6->click();
    } else {
        // The path is typed and the settings page is left at once by showing another page.
        page->server_path->setText(QStringLiteral("/srv/kv"));
        m_window->showPage(MainWindow::PageTageseingabe);
    }
    IniFile ini;
    // The file is read back from disk with a separate IniFile object, so the test checks what was
    // written rather than the values held in memory.
    QVERIFY(ini.load(settingsFileName()));
    QCOMPARE(ini.value(QStringLiteral("Einstellungen"), key), expected);
    // Only the radio button and check box rows change the display and emit the signal.
    QCOMPARE(changed.size(), displayChanged ? 1 : 0);
}

void TestMainWindow::sharedFolderTickEndsProgram()
{
    auto* page = m_window->findChild<SettingsPage*>();
    m_window->show();
    // The database's own folder is given as the shared folder, so a database is found there.
    page->server_path->setText(m_db->dir());
    page->isclient_chk->click();  // tick
    // Exactly one plain notice, saying the program now ends and must be restarted.
    QCOMPARE(m_messages->plains, QStringList{QStringLiteral(
                                     "Kalvera Vital wird nun beendet, um die Einstellungen zu aktivieren.\n"
                                     "Starten Sie Kalvera Vital neu.")});
    QVERIFY(!m_window->isVisible());
    // The client setting is read back from the file, not from memory.
    QVERIFY(loadSettings(settingsFileName(), programDir()).isclient);
    // While the shared folder is used, the whole Datenbank1 menu is hidden.
    QVERIFY(!m_window->menu(QStringLiteral("Datenbank1"))->menuAction()->isVisible());

    // Unticking reconnects to the program folder at once.
    page->isclient_chk->click();
    // Unticking takes effect at once, without a restart: the data folder is the program folder
    // again and the main database is open.
    QVERIFY(!appSettings().isclient);
    QCOMPARE(dataDir(), programDir());
    QVERIFY(mainDatabase().isOpen());
    QVERIFY(m_window->menu(QStringLiteral("Datenbank1"))->menuAction()->isVisible());
}

void TestMainWindow::postgresNeedsAReachableDatabase()
{
    auto* page = m_window->findChild<SettingsPage*>();
    m_window->show();
    // Nothing listens on port 1: the switch stays off and nothing is saved.
    page->pg_host->setText(QStringLiteral("127.0.0.1"));
    page->pg_port->setText(QStringLiteral("1"));
    page->pg_datenbank->setText(QStringLiteral("praxis"));
    page->pg_benutzer->setText(QStringLiteral("empfang"));
    // Ticking the box tries the connection before anything is stored.
    page->pg_verwenden_chk->click();
    QVERIFY(!page->pg_verwenden_chk->isChecked());
    // The error names the database, host, port and user that were used.
    QCOMPARE(m_messages->errors.size(), 1);
    QVERIFY2(m_messages->errors.at(0).contains(QStringLiteral("\"praxis\" auf 127.0.0.1:1 (Benutzer empfang) konnte "
                                                              "nicht hergestellt werden")),
             qPrintable(m_messages->errors.at(0)));
    QVERIFY(m_window->isVisible());
    // Nothing reaches the file, and the shared-folder option stays available.
    QVERIFY(!loadSettings(settingsFileName(), programDir()).pgUse);
    QVERIFY(page->isclient_chk->isEnabled());
    // An incomplete address is named before any connection is tried.
    page->pg_datenbank->clear();
    // With the database name cleared, the click gives a different error, asking for the missing
    // fields.
    page->pg_verwenden_chk->click();
    QCOMPARE(m_messages->errors.size(), 2);
    QVERIFY(m_messages->errors.at(1).startsWith(QStringLiteral("Bitte geben Sie Rechner, Port")));
    // The database commands work on the local file: hidden while the shared database is used.
    QVERIFY(m_window->menu(QStringLiteral("Datenbank1"))->menuAction()->isVisible());
    // updateDatabaseMenu() reads appSettings().pgUse, so it has to be called after the setting
    // changes. The menu is hidden while pgUse is true.
    appSettings().pgUse = true;
    m_window->updateDatabaseMenu();
    QVERIFY(!m_window->menu(QStringLiteral("Datenbank1"))->menuAction()->isVisible());
    appSettings().pgUse = false;
    m_window->updateDatabaseMenu();
    QVERIFY(m_window->menu(QStringLiteral("Datenbank1"))->menuAction()->isVisible());
}

// A folder without a database is not saved as the shared folder: every later start would
// fail on it.
void TestMainWindow::sharedFolderWithoutDatabaseIsRefused()
{
    auto* page = m_window->findChild<SettingsPage*>();
    m_window->show();
    // An empty folder that is removed when the test ends.
    QTemporaryDir empty;
    page->server_path->setText(empty.path());
    page->isclient_chk->click();  // tick
    QCOMPARE(m_messages->errors.size(), 1);
    // The error names the rejected folder in the platform's native separators.
    QVERIFY2(m_messages->errors.first().contains(QDir::toNativeSeparators(empty.path())),
             qPrintable(m_messages->errors.first()));
    // No "program ends" notice: the window stays up and the Datenbank1 menu stays visible.
    QVERIFY(m_messages->plains.isEmpty());
    QVERIFY(!page->isclient_chk->isChecked());
    QVERIFY(!appSettings().isclient);
    QVERIFY(!loadSettings(settingsFileName(), programDir()).isclient);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->menu(QStringLiteral("Datenbank1"))->menuAction()->isVisible());
}

void TestMainWindow::statusBoxPlaces_data()
{
    // Positions 1, 2 and 3 have their own cases below. 5 falls to the default case, which the test
    // treats as the screen centre.
    QTest::addColumn<int>("position");
    QTest::newRow("over the window") << 1;
    QTest::newRow("top right") << 2;
    QTest::newRow("top left") << 3;
    QTest::newRow("screen centre") << 5;
}

void TestMainWindow::statusBoxPlaces()
{
    QFETCH(int, position);
    // The window is moved away from the corner, so position 1, centred on the window, differs from
    // the screen-centre placement.
    m_window->move(40, 30);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    TStatusWindow box;
    // Form is the window that position 1 centres the box on. The box height is set to 61; the
    // width of 300 is fixed by the expectations below.
    box.Form = m_window.get();
    box.BoxPosition = position;
    box.BoxHeight = 61;
    const QRect screen = m_window->screen()->geometry();
    const QRect f = m_window->frameGeometry();
    QPoint expected;
    switch (position) {
    // For example, a 1024×768 frame at (40, 30) gives (40 + 724/2, 30 + 707/2) = (402, 383), using
    // integer division.
    case 1: expected = QPoint(f.left() + (f.width() - 300) / 2, f.top() + (f.height() - 61) / 2); break;
    // One pixel in from the right and top edges; on a 1920-wide screen that is x = 1619.
    case 2: expected = QPoint(screen.width() - 300 - 1, 1); break;
    case 3: expected = QPoint(1, 1); break;
    default: expected = QPoint((screen.width() - 300) / 2, (screen.height() - 61) / 2); break;
    }
    // The geometry is computed without showing the box. Showing it below must place it exactly
    // there.
    QCOMPARE(box.boxGeometry(), QRect(expected, QSize(300, 61)));
    // The CRLF line break must reach the label as a plain \n.
    box.BoxText = QStringLiteral("Zeile 1\r\nZeile 2");
    box.showPopupDirect();
    QVERIFY(box.isVisible());
    QCOMPARE(box.box()->geometry(), QRect(expected, QSize(300, 61)));
    QVERIFY(box.box()->findChild<QLabel*>()->text().contains(QStringLiteral("Zeile 1\nZeile 2")));
}

void TestMainWindow::statusBoxToggleAndTimer()
{
    TStatusWindow box;
    // The defaults before any call: a 10-second hide timer and the standard box colour.
    QCOMPARE(box.hideTimer()->interval(), 10000);
    QCOMPARE(box.BoxColor, QColor(181, 190, 214));
    // The second argument is in seconds: 1 becomes a 1000 ms timer interval.
    box.showPopup(true, 1);
    QVERIFY(box.isVisible());
    QCOMPARE(box.hideTimer()->interval(), 1000);
    // The box must hide itself once the timer fires; the test waits up to 3 seconds for that.
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 3000);

    box.showPopupDirect();
    // A direct show starts no hide timer, so the box stays until it is hidden.
    QVERIFY(!box.hideTimer()->isActive());
    box.showPopupDirect();  // a second call while shown hides it
    QVERIFY(!box.isVisible());
    // closePopUp() hides the box and also stops a pending 30-second timer.
    box.showPopup(true, 30);
    box.closePopUp();
    QVERIFY(!box.isVisible());
    QVERIFY(!box.hideTimer()->isActive());

    // The window's two boxes come preset: the wait box with its start-up text, colour and height
    // of 41, and the status box with height 61, font size 12 and the window as its Form.
    QCOMPARE(m_window->WaitPopup->BoxText, QStringLiteral("Kalvera Vital wird gestartet..."));
    QCOMPARE(m_window->WaitPopup->BoxColor, QColor(250, 176, 0));
    QCOMPARE(m_window->WaitPopup->BoxHeight, 41);
    QCOMPARE(m_window->StatusPopup->BoxHeight, 61);
    QCOMPARE(m_window->StatusPopup->BoxFontSize, 12);
    QCOMPARE(m_window->StatusPopup->Form.data(), m_window.get());
}

void TestMainWindow::formStyle()
{
    // A form with a check box, a plain label, a red 14-point label and a tab widget set to its
    // second tab.
    QWidget form;
    auto* check = new QCheckBox(QStringLiteral("Option"), &form);
    auto* label = new QLabel(QStringLiteral("Text"), &form);
    auto* red = new QLabel(QStringLiteral("Fehler"), &form);
    QPalette p = red->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    red->setPalette(p);
    QFont big = red->font();
    big.setPointSize(14);
    red->setFont(big);
    auto* tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, QStringLiteral("a"));
    tabs->addTab(new QWidget, QStringLiteral("b"));
    tabs->setCurrentIndex(1);

    applyFormStyle(&form);
    // Check boxes become 7-point, underlined and navy (0, 0, 128).
    QCOMPARE(check->font().pointSize(), 7);
    QVERIFY(check->font().underline());
    QCOMPARE(check->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // Ordinary labels become 8-point.
    QCOMPARE(label->font().pointSize(), 8);
    QCOMPARE(red->font().pointSize(), 14);  // red labels keep their look
    // Tab widgets are reset to their first tab.
    QCOMPARE(tabs->currentIndex(), 0);
    // "Trebuchet MS", or a similar face where it is not installed.
    QVERIFY(QFontInfo(label->font()).family().compare(formFontFamily(), Qt::CaseInsensitive) == 0);
}

// The help popups of the pages get the texts of the table help (variant 0) at start-up; a
// control without a text shows no popup.
void TestMainWindow::helpPopupsGetTheirTexts()
{
    // 'plm' has texts for variants 0 and 1, and only variant 0 may be used. Edit21 gets a text;
    // food_tree gets none.
    m_db->exec(QStringLiteral("INSERT INTO help (cname, variante, inhalt) VALUES ('plm', 0, 'Ihre Lebensmittel.'), "
                              "('plm', 1, 'nicht diese'), ('Edit21', 0, 'Mindestens 3 Buchstaben.')"));
    m_window->FormCreate();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Each popup's object name is the control name followed by "Help".
    auto* plm = m_window->findChild<THelpPopUp*>(QStringLiteral("plmHelp"));
    auto* search = m_window->findChild<THelpPopUp*>(QStringLiteral("Edit21Help"));
    auto* tree = m_window->findChild<THelpPopUp*>(QStringLiteral("food_treeHelp"));
    QVERIFY(plm && search && tree);
    QCOMPARE(plm->helpName(), QStringLiteral("plm"));
    QCOMPARE(plm->helpText(), QStringLiteral("Ihre Lebensmittel."));
    QCOMPARE(search->helpText(), QStringLiteral("Mindestens 3 Buchstaben."));
    // The popup with a text stays shown. The one without a text (tree, below) is hidden.
    QVERIFY(!plm->isHidden());
    QCOMPARE(tree->helpText(), QString());
    QVERIFY(tree->isHidden());
    // A click shows the text beside the button; a second one hides it.
    plm->click();
    // The box exists once the first click has been made and shows the variant-0 text.
    QVERIFY(plm->helpBox() && plm->helpBox()->isVisible());
    QCOMPARE(plm->helpBox()->text(), QStringLiteral("Ihre Lebensmittel."));
    plm->click();
    QVERIFY(!plm->helpBox()->isVisible());
}

// QTEST_MAIN builds a full GUI application, which the window tests need, and runs every test slot.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
