#pragma once
// The main window (object name TForm1): the page control with its eleven pages and their sub-pages, the main
// menu, the header with the user label, the tray icon and the window's start-up part.
//
// Subsystems put their content into the page containers and connect the menu commands
// (see installSubsystemPages): every page and sub-page is an empty widget with a
// QVBoxLayout, found with pageContainer(objectName); every menu command is a QAction with
// the object name below, visible and disabled until a subsystem connects and enables it.
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class TStatusWindow;

// Object names of the pages (top level: PageControl1) and of their sub-pages.
namespace KalveraPages {
// PageControl1, in index order.
inline constexpr char Tageseingabe[] = "TabSheet1";      // 0 "Tageseingabe" (sub-pages: PageControl3)
inline constexpr char Lebensmittel[] = "TabSheet2";      // 1 "Lebensmittel" (PageControl6)
inline constexpr char Diaetvorgabe[] = "TabSheet3";      // 2 "Diätvorgabe"
inline constexpr char Verbrauch[] = "TabSheet4";         // 3 "Verbrauch" (PageControl5)
inline constexpr char Berechner[] = "TabSheet5";         // 4 "Berechner"
inline constexpr char Interaktiv[] = "TabSheet6";        // 5 "Interaktiv" (PageControl9)
inline constexpr char Ernaehrungsplaene[] = "TabSheet8"; // 6 "Ernährungspläne" (PageControl7)
inline constexpr char Optionen[] = "TabSheet9";          // 7 "Optionen" (pverwaltung)
inline constexpr char Verwaltung[] = "TabSheet33";       // 8 database maintenance, tab never shown
inline constexpr char Blutbild[] = "TabSheet10";         // 9 "Blutbild" (PageControl10)
inline constexpr char Update[] = "TabSheet11";           // 10 "Update"

// PageControl3 ("Tageseingabe").
inline constexpr char TagEingabe[] = "TabSheet12";        // "Eingabe"
inline constexpr char TagBodyCheck[] = "TabSheet13";      // "BodyCheck"
inline constexpr char TagUebersicht[] = "TabSheet14";     // "Übersicht"
inline constexpr char TagDiagramm[] = "TabSheet15";       // "Diagramm"
inline constexpr char TagGewicht[] = "TabSheet16";        // "Gewicht / Fettanteil"
inline constexpr char TagZeitdiagramm[] = "TabSheet17";   // "Zeitdiagramm"
inline constexpr char TagTagesbedarf[] = "TabSheet18";    // "Tagesbedarf"
inline constexpr char TagWasserhaushalt[] = "TabSheet19"; // "Wasserhaushalt"
inline constexpr char TagDruckVorschau[] = "TabSheet20";  // "Druck-Vorschau"
// PageControl6 ("Lebensmittel").
inline constexpr char LmNachschlagewerk[] = "TabSheet21"; // "Nachschlagewerk"
inline constexpr char LmEingabe[] = "TabSheet22";         // "Eingabe"
inline constexpr char LmGerichte[] = "TabSheet23";        // "Gerichte verwalten"
// PageControl5 ("Verbrauch").
inline constexpr char VerbrauchEingabe[] = "TabSheet24";   // "Eingabe"
inline constexpr char VerbrauchDiagramm[] = "TabSheet25";  // "Diagramm"
inline constexpr char VerbrauchUebersicht[] = "TabSheet26"; // "Übersicht"
// PageControl9 ("Interaktiv").
inline constexpr char InterInfo[] = "TabSheet27";         // "Info"
inline constexpr char InterHilfe[] = "TabSheet28";        // "Hilfe"
inline constexpr char InterOnlineStatus[] = "TabSheet29"; // "Online Status"
// PageControl7 ("Ernährungspläne").
inline constexpr char PlanErstellung[] = "TabSheet30";    // "Ernährungsplan-Erstellung"
inline constexpr char PlanDruckVorschau[] = "TabSheet31"; // "Druck-Vorschau"
// pverwaltung ("Optionen").
inline constexpr char OptEinstellungen[] = "TabSheet7";   // "Einstellungen" (settings page of the shell)
inline constexpr char OptTemplates[] = "TabSheet32";      // "Template Verwaltung"
// PageControl10 ("Blutbild").
inline constexpr char BlutEingabe[] = "TabSheet34";       // "Blutbild Eingabe"
inline constexpr char BlutDiagramm[] = "TabSheet35";      // "Diagramm"
inline constexpr char BlutAnalyse[] = "TabSheet36";       // "Analyse"
inline constexpr char BlutDruckVorschau[] = "TabSheet37"; // "Druck-Vorschau"
}  // namespace KalveraPages

// Menu commands of MainMenu1 (QAction object names), by menu:
//  "Datei" (Datei1): Kundenverwaltung1 "Kundenverwaltung";
//    "Exportieren" (Exportieren1): agesprotokollenachExcel1 "Tagesprotokolle -> Excel",
//      ErnhrungsplneDatei1 "Ernährungspläne -> Datei", EigeneLebensmittelDatei1 "Eigene Lebensmittel -> Datei";
//    "Importieren" (Importieren1) > "aus Datei" (ausDatei1): DateiEigeneLebensmittel1 "Datei -> Eigene Lebensmittel",
//      DateiErnhrungsplne1 "Datei->Ernährungspläne"; > "intern" (intern1):
//      PersLebenmittel1 "Pers. Lebenmittel -> Benutzer", ErnhrungsplneBenutzer1 "Ernährungspläne -> Benutzer";
//    "Drucken" (Drucken1): Tageseingabe1 "Tageseingabe", Tagesbedarf1 "Tagesbedarf",
//      aktuellesTagesdiagramm1 "aktuelles Tagesdiagramm", GewichtDiagramme1 "Gewicht Diagramme";
//    "Reset Kalvera" (ResetKalvera1): Alles1 "Alles", Ernhrungsplne2 "Ernährungspläne";
//    "Datenbank" (Datenbank1): Komprimieren1, Sicherung1 "Sicherung durchführen",
//      Sicherungimportieren1 "Sicherung importieren", KalveraVantorimportieren1 "Kalvera Vantor importieren";
//    Beenden2 "Beenden".
//  "Optionen" (Optionen1): Offline1 "Offline Modus aktivieren", OnlineModusaktivieren1 "Online Modus aktivieren",
//    Lndereinstellungen1 "Ländereinstellungen" (hidden: no counterpart on this system),
//    Lebensmittelgruppen1, Protokolleneuberechnen1 "Protokolle neu berechnen", Ditvorgaben1 "Diätvorgaben".
//  "Ernährungspläne" (Ernhrungsplne1): Verwaltung1 "Verwaltung", Drucken2 "Drucken".
//  "Nährwertanalysen" (Nhrwertanalysen1): HchterEiweigehalt1 "Höchster Gehalt",
//    Diagramm1 "Nährwertinformation", Tagesdurchschnitt1 "Tagesdurchschnitt".
//  "Ansicht" (Ansicht1): ZumSymbol1 "Zum Symbol", Obenlinks1 "Oben links", Obenrechts1 "Oben rechts",
//    Zentriert1 "Zentriert".
//  "?" (Hilfe1): Handbuch1, Homepage1, Kontakt1, Update1 "Update", Problembehebung1.
// The window itself serves: Beenden2, the window position commands, Drucken2, Update1,
// Handbuch1, Homepage1, Kontakt1, Offline1 and OnlineModusaktivieren1.

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Page indexes of PageControl1.
    enum PageIndex {
        PageTageseingabe = 0, PageLebensmittel, PageDiaetvorgabe, PageVerbrauch, PageBerechner,
        PageInteraktiv, PageErnaehrungsplaene, PageOptionen, PageVerwaltung, PageBlutbild, PageUpdate
    };

    // Places in the start-up sequence where subsystems fill their pages, in the order they run
    // (after the database is open and the window is built).
    enum class StartupStep {
        PrepareDayDisplay,   // status labels and images of the day page
        LoadUser,            // last active user into the current user, calculator fields
        YearList,            // year_list from the stored days
        DayTree,             // day tree, personal food list plm, calculator
        NutrientLists,       // ActiveNutrients, EasyNutrients, NutrientCategories, MacroNutrients
        BloodValues,         // blood value definitions, editor, dates, chart, check list
        SelectToday,         // select and load today's day in the day tree
        ExpenditurePage,     // columns of vlst, label fonts
        FoodGroups,          // food group lists
        Connectivity,        // start of the connectivity detector
        NutrientColumns,     // nutrient columns of lv, mergesum, export_lv, anzeige, anzeige2, chart lists
        ActivityList,        // list box verbrauch with the activity names
        PlanFoods,           // personal foods for plan entry
        NutrientEditor,      // key-value editor keyvalues
        ComponentPass,       // after the help popups got their texts
        DietList,            // combo box ComboBox9 with the diets
    };

    explicit MainWindow(TStatusWindow* waitPopup = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one main window (nullptr before it is built and after it is gone).
    static MainWindow* instance();

    // The content widget of a page or sub-page (see KalveraPages); nullptr for an unknown name.
    QWidget* pageContainer(const QString& objectName) const;
    // A menu command by object name; nullptr for an unknown name.
    QAction* command(const QString& objectName) const;
    QMenu* menu(const QString& objectName) const;
    // The page control of a page (PageControl3, PageControl6, ...) by its object name.
    QTabWidget* pageControl(const QString& objectName) const;

    // Shows a top-level page and, optionally, one of its sub-pages (by object name) from the
    // program, without running PageControl1Change.
    void showPage(int index, const QString& subPageObjectName = QString());
    int currentPageIndex() const;

    // Runs when the user selects the page (PageControl1Change), in the order added.
    void addPageChangeHandler(int pageIndex, std::function<void()> handler);
    // Runs at its place of the start-up sequence, in the order added.
    void addStartupStep(StartupStep step, std::function<void()> handler);

    // The window part of the start-up sequence (database already open). An error raised by a
    // step is shown with its own text and ends the sequence; the window stays usable.
    void FormCreate();

    // True while FormCreate runs: pages leave to its steps what they would otherwise do
    // on a change of the user.
    bool isStartingUp() const { return m_startingUp; }

    // The user label in the header ("Benutzer: " + name).
    void setUserLabel(const QString& userName);
    // Whether the window lets a dialog open modally (false in a run without display).
    bool dialogsAllowed() const;

    QTabWidget* PageControl1 = nullptr;
    TStatusWindow* StatusPopup = nullptr;
    TStatusWindow* WaitPopup = nullptr;
    QSystemTrayIcon* tray = nullptr;
    QLabel* Label110 = nullptr;
    bool FirstShow = true;

public Q_SLOTS:
    void PageControl1Change(int index);
    void Offline1Click();
    void OnlineModusaktivieren1Click();
    void Obenlinks1Click();
    void Obenrechts1Click();
    void Zentriert1Click();
    void ZumSymbol1Click();
    void trayClick();
    void Beenden2Click();
    void Label110Click();
    void Handbuch1Click();
    void Homepage1Click();
    void Kontakt1Click();
    void Update1Click();
    void Drucken2Click();

Q_SIGNALS:
    // The settings that change what pages show (food name language, report lettering, colour).
    void displaySettingsChanged();
    // Offline1 / OnlineModusaktivieren1 switched the connectivity detector off or on.
    void onlineModeRequested(bool online);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFrame();
    void buildPages();
    void buildMenus();
    void buildTray();
    QWidget* addPage(QTabWidget* control, const char* objectName, const QString& caption);
    QTabWidget* addPageControl(QWidget* page, const QString& objectName);
    QAction* addCommand(QMenu* menu, const QString& objectName, const QString& caption);
    QMenu* addMenu(QMenu* parentMenu, const QString& objectName, const QString& caption);
    void runStartupStep(StartupStep step);
    void FormShow();
    void fillDayValues();
    void firstShowGuidance();
    void setOnlineMode(bool online);

    QMap<QString, QPointer<QWidget>> m_pages;
    QMap<QString, QPointer<QAction>> m_commands;
    QMap<QString, QPointer<QMenu>> m_menus;
    QMap<QString, QPointer<QTabWidget>> m_pageControls;
    QMap<int, QList<std::function<void()>>> m_pageHandlers;
    QMap<int, QList<std::function<void()>>> m_startupSteps;
    bool m_pageFromCode = false;
    bool m_startingUp = false;
};
