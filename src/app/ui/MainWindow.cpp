#include "app/ui/MainWindow.h"

#include "core/HelpTexts.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/WebAddress.h"
#include "app/ui/InstallPages.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgressBox.h"
#include "app/ui/SettingsPage.h"
#include "widgets/StatusWindow.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "db/Values.h"
#include "db/Migrations.h"
#include "food/Nutrients.h"
#include "online/Versions.h"
#include "users/KalveraUser.h"
#include "widgets/THelpPopUp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {
MainWindow* g_mainWindow = nullptr;

// The version as the program file carries it (an installed update shows its own).
const QString kCaption = QStringLiteral("Kalvera Vital ") + programVersionText();

// A label that reports clicks (user label, tray picture).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onClick) onClick();
        QLabel::mouseReleaseEvent(e);
    }
};

QIcon programIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(KalveraColors::WaitBox));
    p.setPen(QColor(KalveraColors::Blue));
    p.drawEllipse(1, 1, 30, 30);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(QColor(KalveraColors::Blue));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return QIcon(pm);
}

template <class W>
W* child(QObject* root, const char* name)
{
    return root->findChild<W*>(QLatin1String(name));
}

void setEditText(QObject* root, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(root, name)) e->setText(text);
}

void setMemoLines(QObject* root, const char* name, const QStringList& lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    if (auto* m = child<QPlainTextEdit>(root, name))
        m->setPlainText(text);
    else if (auto* t = child<QTextEdit>(root, name))
        t->setPlainText(text);
}
}  // namespace

MainWindow* MainWindow::instance() { return g_mainWindow; }

MainWindow::MainWindow(TStatusWindow* waitPopup, QWidget* parent) : QMainWindow(parent)
{
    g_mainWindow = this;
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);
    setWindowIcon(programIcon());

    StatusPopup = new TStatusWindow(this);
    StatusPopup->setObjectName(QStringLiteral("StatusPopup"));
    StatusPopup->Form = this;
    StatusPopup->BoxHeight = 61;
    StatusPopup->BoxFontSize = 12;

    if (waitPopup) {
        WaitPopup = waitPopup;
        WaitPopup->setParent(this);
    } else {
        WaitPopup = new TStatusWindow(this);
        WaitPopup->BoxText = QStringLiteral("Kalvera Vital wird gestartet...");
        WaitPopup->BoxPosition = 5;
        WaitPopup->BoxColor = QColor(KalveraColors::WaitBox);
        WaitPopup->BoxHeight = 41;
        WaitPopup->BoxFontSize = 12;
    }
    WaitPopup->setObjectName(QStringLiteral("WaitPopup"));
    WaitPopup->Form = this;

    buildFrame();
    buildPages();
    buildMenus();
    buildTray();

    resize(1024, 740);
    installSubsystemPages(*this);
}

MainWindow::~MainWindow()
{
    if (g_mainWindow == this) g_mainWindow = nullptr;
}

void MainWindow::buildFrame()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel_main"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header picture across the whole width, with the user label and the tray picture.
    auto* header = new QLabel(central);
    header->setObjectName(QStringLiteral("Image1"));
    header->setFixedHeight(44);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, QColor(KalveraColors::Blue));
    g.setColorAt(1, QColor(226, 235, 250));
    hp.setBrush(QPalette::Window, g);
    header->setPalette(hp);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 2, 12, 2);
    auto* product = new QLabel(QStringLiteral("Kalvera Vital"), header);
    product->setObjectName(QStringLiteral("Label_produkt"));
    product->setProperty("keepFormStyle", true);
    QFont pf = product->font();
    pf.setPointSize(16);
    pf.setBold(true);
    product->setFont(pf);
    QPalette pp = product->palette();
    pp.setColor(QPalette::WindowText, Qt::white);
    product->setPalette(pp);
    headerLayout->addWidget(product);
    headerLayout->addStretch();

    auto* userLabel = new ClickLabel(header);
    userLabel->setObjectName(QStringLiteral("Label110"));
    userLabel->setCursor(Qt::PointingHandCursor);
    userLabel->setToolTip(QStringLiteral("Kundenverwaltung"));
    userLabel->onClick = [this] { Label110Click(); };
    Label110 = userLabel;
    setUserLabel(QString());
    headerLayout->addWidget(userLabel);

    auto* trayPicture = new ClickLabel(header);
    trayPicture->setObjectName(QStringLiteral("Image5"));
    trayPicture->setPixmap(programIcon().pixmap(24, 24));
    trayPicture->setCursor(Qt::PointingHandCursor);
    trayPicture->setToolTip(QStringLiteral("Zum Symbol"));
    trayPicture->onClick = [this] { ZumSymbol1Click(); };
    headerLayout->addWidget(trayPicture);
    layout->addWidget(header);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_pageControls.insert(PageControl1->objectName(), PageControl1);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);
}

QWidget* MainWindow::addPage(QTabWidget* control, const char* objectName, const QString& caption)
{
    auto* page = new QWidget(control);
    page->setObjectName(QLatin1String(objectName));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    control->addTab(page, caption);
    m_pages.insert(page->objectName(), page);
    return page;
}

QTabWidget* MainWindow::addPageControl(QWidget* page, const QString& objectName)
{
    auto* control = new QTabWidget(page);
    control->setObjectName(objectName);
    page->layout()->addWidget(control);
    m_pageControls.insert(objectName, control);
    return control;
}

void MainWindow::buildPages()
{
    using namespace KalveraPages;
    QWidget* day = addPage(PageControl1, Tageseingabe, QStringLiteral("Tageseingabe"));
    QWidget* foods = addPage(PageControl1, Lebensmittel, QStringLiteral("Lebensmittel"));
    addPage(PageControl1, Diaetvorgabe, QStringLiteral("Diätvorgabe"));
    QWidget* expenditure = addPage(PageControl1, Verbrauch, QStringLiteral("Verbrauch"));
    addPage(PageControl1, Berechner, QStringLiteral("Berechner"));
    QWidget* interactive = addPage(PageControl1, Interaktiv, QStringLiteral("Interaktiv"));
    QWidget* plans = addPage(PageControl1, Ernaehrungsplaene, QStringLiteral("Ernährungspläne"));
    QWidget* options = addPage(PageControl1, Optionen, QStringLiteral("Optionen"));
    addPage(PageControl1, Verwaltung, QStringLiteral("Verwaltung"));
    QWidget* blood = addPage(PageControl1, Blutbild, QStringLiteral("Blutbild"));
    addPage(PageControl1, Update, QStringLiteral("Update"));

    QTabWidget* pc3 = addPageControl(day, QStringLiteral("PageControl3"));
    addPage(pc3, TagEingabe, QStringLiteral("Eingabe"));
    addPage(pc3, TagBodyCheck, QStringLiteral("BodyCheck"));
    addPage(pc3, TagUebersicht, QStringLiteral("Übersicht"));
    addPage(pc3, TagDiagramm, QStringLiteral("Diagramm"));
    addPage(pc3, TagGewicht, QStringLiteral("Gewicht / Fettanteil"));
    addPage(pc3, TagZeitdiagramm, QStringLiteral("Zeitdiagramm"));
    addPage(pc3, TagTagesbedarf, QStringLiteral("Tagesbedarf"));
    addPage(pc3, TagWasserhaushalt, QStringLiteral("Wasserhaushalt"));
    addPage(pc3, TagDruckVorschau, QStringLiteral("Druck-Vorschau"));

    QTabWidget* pc6 = addPageControl(foods, QStringLiteral("PageControl6"));
    addPage(pc6, LmNachschlagewerk, QStringLiteral("Nachschlagewerk"));
    addPage(pc6, LmEingabe, QStringLiteral("Eingabe"));
    addPage(pc6, LmGerichte, QStringLiteral("Gerichte verwalten"));

    QTabWidget* pc5 = addPageControl(expenditure, QStringLiteral("PageControl5"));
    addPage(pc5, VerbrauchEingabe, QStringLiteral("Eingabe"));
    addPage(pc5, VerbrauchDiagramm, QStringLiteral("Diagramm"));
    addPage(pc5, VerbrauchUebersicht, QStringLiteral("Übersicht"));

    QTabWidget* pc9 = addPageControl(interactive, QStringLiteral("PageControl9"));
    addPage(pc9, InterInfo, QStringLiteral("Info"));
    addPage(pc9, InterHilfe, QStringLiteral("Hilfe"));
    addPage(pc9, InterOnlineStatus, QStringLiteral("Online Status"));

    QTabWidget* pc7 = addPageControl(plans, QStringLiteral("PageControl7"));
    addPage(pc7, PlanErstellung, QStringLiteral("Ernährungsplan-Erstellung"));
    addPage(pc7, PlanDruckVorschau, QStringLiteral("Druck-Vorschau"));

    QTabWidget* pverwaltung = addPageControl(options, QStringLiteral("pverwaltung"));
    QWidget* settingsSheet = addPage(pverwaltung, OptEinstellungen, QStringLiteral("Einstellungen"));
    addPage(pverwaltung, OptTemplates, QStringLiteral("Template Verwaltung"));

    QTabWidget* pc10 = addPageControl(blood, QStringLiteral("PageControl10"));
    addPage(pc10, BlutEingabe, QStringLiteral("Blutbild Eingabe"));
    addPage(pc10, BlutDiagramm, QStringLiteral("Diagramm"));
    addPage(pc10, BlutAnalyse, QStringLiteral("Analyse"));
    addPage(pc10, BlutDruckVorschau, QStringLiteral("Druck-Vorschau"));

    // The maintenance page is never shown.
    PageControl1->setTabVisible(PageVerwaltung, false);

    auto* settings = new SettingsPage(settingsSheet);
    settingsSheet->layout()->addWidget(settings);
    connect(settings, &SettingsPage::displaySettingsChanged, this, &MainWindow::displaySettingsChanged);
    connect(settings, &SettingsPage::closeRequested, this, &QWidget::close);
    connect(settings->isclient_chk, &QCheckBox::clicked, this, [this] {
        updateDatabaseMenu();
    });
    // Leaving the settings sub-page, or the page "Optionen" while it is shown, saves them.
    auto leftSettings = [this, settings, pverwaltung, settingsSheet](QTabWidget* control) {
        return [=, this](int) {
            QWidget* shown = control->currentWidget();
            const bool settingsShown = PageControl1->currentIndex() == PageOptionen
                                       && pverwaltung->currentWidget() == settingsSheet;
            if (!settingsShown && settings->property("kv_wasShown").toBool()) settings->TabSheet7Exit();
            settings->setProperty("kv_wasShown", settingsShown);
            Q_UNUSED(shown);
        };
    };
    connect(pverwaltung, &QTabWidget::currentChanged, this, leftSettings(pverwaltung));
    connect(PageControl1, &QTabWidget::currentChanged, this, leftSettings(PageControl1));

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_pageFromCode) PageControl1Change(index);
    });
}

QMenu* MainWindow::addMenu(QMenu* parentMenu, const QString& objectName, const QString& caption)
{
    QMenu* m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(objectName);
    m->menuAction()->setObjectName(objectName + QStringLiteral("_menu"));
    m_menus.insert(objectName, m);
    return m;
}

QAction* MainWindow::addCommand(QMenu* menu, const QString& objectName, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(objectName);
    a->setEnabled(false);  // until the subsystem behind it connects and enables it
    m_commands.insert(objectName, a);
    return a;
}

void MainWindow::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    auto cmd = [this](QMenu* m, const char* name, const QString& caption) {
        return addCommand(m, QLatin1String(name), caption);
    };
    auto sub = [this](QMenu* parent, const char* name, const QString& caption) {
        return addMenu(parent, QLatin1String(name), caption);
    };

    QMenu* datei = sub(nullptr, "Datei1", QStringLiteral("Datei"));
    cmd(datei, "Kundenverwaltung1", QStringLiteral("Kundenverwaltung"));
    QMenu* exportieren = sub(datei, "Exportieren1", QStringLiteral("Exportieren"));
    cmd(exportieren, "agesprotokollenachExcel1", QStringLiteral("Tagesprotokolle -> Excel"));
    cmd(exportieren, "ErnhrungsplneDatei1", QStringLiteral("Ernährungspläne -> Datei"));
    cmd(exportieren, "EigeneLebensmittelDatei1", QStringLiteral("Eigene Lebensmittel -> Datei"));
    QMenu* importieren = sub(datei, "Importieren1", QStringLiteral("Importieren"));
    QMenu* ausDatei = sub(importieren, "ausDatei1", QStringLiteral("aus Datei"));
    cmd(ausDatei, "DateiEigeneLebensmittel1", QStringLiteral("Datei -> Eigene Lebensmittel"));
    cmd(ausDatei, "DateiErnhrungsplne1", QStringLiteral("Datei->Ernährungspläne"));
    QMenu* intern = sub(importieren, "intern1", QStringLiteral("intern"));
    cmd(intern, "PersLebenmittel1", QStringLiteral("Pers. Lebenmittel -> Benutzer"));
    cmd(intern, "ErnhrungsplneBenutzer1", QStringLiteral("Ernährungspläne -> Benutzer"));
    QMenu* drucken = sub(datei, "Drucken1", QStringLiteral("Drucken"));
    cmd(drucken, "Tageseingabe1", QStringLiteral("Tageseingabe"));
    cmd(drucken, "Tagesbedarf1", QStringLiteral("Tagesbedarf"));
    cmd(drucken, "aktuellesTagesdiagramm1", QStringLiteral("aktuelles Tagesdiagramm"));
    cmd(drucken, "GewichtDiagramme1", QStringLiteral("Gewicht Diagramme"));
    QMenu* reset = sub(datei, "ResetKalvera1", QStringLiteral("Reset Kalvera"));
    cmd(reset, "Alles1", QStringLiteral("Alles"));
    cmd(reset, "Ernhrungsplne2", QStringLiteral("Ernährungspläne"));
    QMenu* datenbank = sub(datei, "Datenbank1", QStringLiteral("Datenbank"));
    cmd(datenbank, "Komprimieren1", QStringLiteral("Komprimieren"));
    cmd(datenbank, "Sicherung1", QStringLiteral("Sicherung durchführen"));
    cmd(datenbank, "Sicherungimportieren1", QStringLiteral("Sicherung importieren"));
    cmd(datenbank, "KalveraVantorimportieren1", QStringLiteral("Kalvera Vantor importieren"));
    datei->addSeparator();
    QAction* beenden = cmd(datei, "Beenden2", QStringLiteral("Beenden"));

    QMenu* optionen = sub(nullptr, "Optionen1", QStringLiteral("Optionen"));
    QAction* offline = cmd(optionen, "Offline1", QStringLiteral("Offline Modus aktivieren"));
    QAction* online = cmd(optionen, "OnlineModusaktivieren1", QStringLiteral("Online Modus aktivieren"));
    // The regional settings of this system are not the program's business: no counterpart.
    cmd(optionen, "Lndereinstellungen1", QStringLiteral("Ländereinstellungen"))->setVisible(false);
    cmd(optionen, "Lebensmittelgruppen1", QStringLiteral("Lebensmittelgruppen"));
    cmd(optionen, "Protokolleneuberechnen1", QStringLiteral("Protokolle neu berechnen"));
    cmd(optionen, "Ditvorgaben1", QStringLiteral("Diätvorgaben"));

    QMenu* plaene = sub(nullptr, "Ernhrungsplne1", QStringLiteral("Ernährungspläne"));
    cmd(plaene, "Verwaltung1", QStringLiteral("Verwaltung"));
    QAction* planDruck = cmd(plaene, "Drucken2", QStringLiteral("Drucken"));

    QMenu* analysen = sub(nullptr, "Nhrwertanalysen1", QStringLiteral("Nährwertanalysen"));
    cmd(analysen, "HchterEiweigehalt1", QStringLiteral("Höchster Gehalt"));
    cmd(analysen, "Diagramm1", QStringLiteral("Nährwertinformation"));
    cmd(analysen, "Tagesdurchschnitt1", QStringLiteral("Tagesdurchschnitt"));

    QMenu* ansicht = sub(nullptr, "Ansicht1", QStringLiteral("Ansicht"));
    QAction* zumSymbol = cmd(ansicht, "ZumSymbol1", QStringLiteral("Zum Symbol"));
    QAction* obenLinks = cmd(ansicht, "Obenlinks1", QStringLiteral("Oben links"));
    QAction* obenRechts = cmd(ansicht, "Obenrechts1", QStringLiteral("Oben rechts"));
    QAction* zentriert = cmd(ansicht, "Zentriert1", QStringLiteral("Zentriert"));

    QMenu* hilfe = sub(nullptr, "Hilfe1", QStringLiteral("?"));
    QAction* handbuch = cmd(hilfe, "Handbuch1", QStringLiteral("Handbuch"));
    QAction* homepage = cmd(hilfe, "Homepage1", QStringLiteral("Homepage"));
    QAction* kontakt = cmd(hilfe, "Kontakt1", QStringLiteral("Kontakt"));
    QAction* update = cmd(hilfe, "Update1", QStringLiteral("Update"));
    cmd(hilfe, "Problembehebung1", QStringLiteral("Problembehebung"));

    const QList<std::pair<QAction*, void (MainWindow::*)()>> own = {
        {beenden, &MainWindow::Beenden2Click},     {offline, &MainWindow::Offline1Click},
        {online, &MainWindow::OnlineModusaktivieren1Click},
        {planDruck, &MainWindow::Drucken2Click},   {zumSymbol, &MainWindow::ZumSymbol1Click},
        {obenLinks, &MainWindow::Obenlinks1Click}, {obenRechts, &MainWindow::Obenrechts1Click},
        {zentriert, &MainWindow::Zentriert1Click}, {handbuch, &MainWindow::Handbuch1Click},
        {homepage, &MainWindow::Homepage1Click},   {kontakt, &MainWindow::Kontakt1Click},
        {update, &MainWindow::Update1Click},
    };
    for (const auto& [action, slot] : own) connect(action, &QAction::triggered, this, slot);
    for (QAction* a : {beenden, offline, online, planDruck, zumSymbol, obenLinks, obenRechts, zentriert, handbuch, homepage, kontakt,
                       update})
        a->setEnabled(true);
}

void MainWindow::updateDatabaseMenu()
{
    if (QMenu* m = menu(QStringLiteral("Datenbank1")))
        m->menuAction()->setVisible(!appSettings().isclient && !usesPostgres(appSettings()));
}

void MainWindow::buildTray()
{
    tray = new QSystemTrayIcon(windowIcon(), this);
    tray->setObjectName(QStringLiteral("tray"));
    tray->setToolTip(kCaption);
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) trayClick();
    });
}

QWidget* MainWindow::pageContainer(const QString& objectName) const { return m_pages.value(objectName); }
QAction* MainWindow::command(const QString& objectName) const { return m_commands.value(objectName); }
QMenu* MainWindow::menu(const QString& objectName) const { return m_menus.value(objectName); }
QTabWidget* MainWindow::pageControl(const QString& objectName) const { return m_pageControls.value(objectName); }

int MainWindow::currentPageIndex() const { return PageControl1->currentIndex(); }

void MainWindow::showPage(int index, const QString& subPageObjectName)
{
    m_pageFromCode = true;
    PageControl1->setCurrentIndex(index);
    m_pageFromCode = false;
    if (subPageObjectName.isEmpty()) return;
    if (QWidget* sub = pageContainer(subPageObjectName)) {
        for (QWidget* p = sub->parentWidget(); p; p = p->parentWidget()) {
            if (auto* control = qobject_cast<QTabWidget*>(p)) {
                control->setCurrentWidget(sub);
                break;
            }
        }
    }
}

void MainWindow::addPageChangeHandler(int pageIndex, std::function<void()> handler)
{
    m_pageHandlers[pageIndex].append(std::move(handler));
}

void MainWindow::addStartupStep(StartupStep step, std::function<void()> handler)
{
    m_startupSteps[int(step)].append(std::move(handler));
}

void MainWindow::runStartupStep(StartupStep step)
{
    const auto handlers = m_startupSteps.value(int(step));
    for (const auto& h : handlers) h();
}

bool MainWindow::dialogsAllowed() const { return !isHeadless(); }

void MainWindow::setUserLabel(const QString& userName)
{
    Label110->setText(QStringLiteral("Benutzer: ") + userName);
}

void MainWindow::FormCreate()
{
    FirstShow = true;
    m_startingUp = true;
    const auto startedUp = qScopeGuard([this] { m_startingUp = false; });
    const QDate today = appClock().today();
    const QString todayText = today.toString(QStringLiteral("dd.MM.yyyy"));
    try {
        runStartupStep(StartupStep::PrepareDayDisplay);

        setEditText(this, "Edit28", QString::number(today.year()));
        if (auto* w = child<QWidget>(this, "ComboBox3")) w->hide();
        if (auto* w = child<QWidget>(this, "Button45")) w->hide();
        applyFormStyle(this);
        for (const char* name : {"lv", "vverb"})
            if (auto* v = child<QTableView>(this, name)) v->setShowGrid(true);

        // Window size and place: 1024 x 740, centred horizontally, top edge at y = 1.
        resize(1024, 740);
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.left() + (area.width() - frameGeometry().width()) / 2, area.top() + 1);
        }
        if (auto* label = child<QLabel>(this, "day_datum")) label->setText(todayText);

        if (auto* settings = findChild<SettingsPage*>()) settings->loadPrintHeader();
        setMemoLines(this, "log_memo", readTextLines(QStringLiteral("log.txt")));

        // The settings page shows German names when neither language was chosen.
        if (!appSettings().radiobutton8 && !appSettings().bez_ger) appSettings().bez_ger = true;
        updateDatabaseMenu();
        if (QSystemTrayIcon::isSystemTrayAvailable()) tray->show();

        // The current user: the one marked as the last active, or none.
        currentUser();
        loadLastActiveUser();
        setUserLabel(currentUser().Username);
        runStartupStep(StartupStep::LoadUser);
        runStartupStep(StartupStep::YearList);
        runStartupStep(StartupStep::DayTree);
        loadNutrientVocabulary(mainDatabase());
        runStartupStep(StartupStep::NutrientLists);
        runStartupStep(StartupStep::BloodValues);
        runStartupStep(StartupStep::SelectToday);
        runStartupStep(StartupStep::ExpenditurePage);

        const QString month = todayText.mid(3, 2);
        setEditText(this, "Edit31", month);
        setEditText(this, "Edit14", month);

        runStartupStep(StartupStep::FoodGroups);
        runStartupStep(StartupStep::Connectivity);
        runStartupStep(StartupStep::NutrientColumns);
        runStartupStep(StartupStep::ActivityList);
        if (auto* label = child<QLabel>(this, "day_datum")) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(KalveraColors::DayLabel));
            label->setPalette(p);
            QFont f = label->font();
            f.setPointSize(12);
            label->setFont(f);
        }
        runStartupStep(StartupStep::PlanFoods);

        clearTempDir();
        runStartupStep(StartupStep::NutrientEditor);
        loadReportStyle();

        // Looks that the whole window shares.
        // Group boxes get a bold title; what they contain keeps its own weight.
        for (QGroupBox* g : findChildren<QGroupBox*>()) {
            QFont f = g->font();
            f.setBold(true);
            g->setFont(f);
            for (QWidget* inner : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (inner->testAttribute(Qt::WA_SetFont) || qobject_cast<QGroupBox*>(inner)) continue;
                QFont regular;
                regular.setBold(false);
                inner->setFont(regular);
            }
        }
        for (QChartView* view : findChildren<QChartView*>()) {
            if (view->objectName() == QLatin1String("chart2") || !view->chart()) continue;
            QLinearGradient g(0, 0, 0, 1);
            g.setCoordinateMode(QGradient::ObjectBoundingMode);
            g.setColorAt(0, QColor(226, 235, 250));
            g.setColorAt(1, QColor(239, 239, 239));
            view->chart()->setBackgroundBrush(g);
            view->chart()->setBackgroundVisible(true);
        }
        // Component pass: the help popups get their texts (read once for the whole run).
        loadHelpTexts(mainDatabase());
        applyHelpTexts(this);
        runStartupStep(StartupStep::ComponentPass);
        runStartupStep(StartupStep::DietList);

        if (mainDatabase().isOpen()) migrateOldTables(mainDatabase());

        setEditText(this, "Edit33", QString::number(today.year()));
        setEditText(this, "Edit31", QString::number(today.weekNumber()));

        QString packageError;
        if (!unpackTemplatePackage(&packageError)) showError(packageError);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void MainWindow::FormShow()
{
    WaitPopup->closePopUp();
    WaitPopup->BoxPosition = 1;
    try {
        fillDayValues();
        for (const char* name : {"Edit27", "Edit26"})
            if (auto* e = child<QLineEdit>(this, name); e && e->text().isEmpty()) e->setText(QStringLiteral("0"));
        if (mainDatabase().isOpen()) {
            ProgressBox progress(this);
            migrateFoodTable(mainDatabase(), progress);
            migrateCatalogue(mainDatabase(), progress);
        }
        if (FirstShow) {
            FirstShow = false;
            firstShowGuidance();
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

namespace {
void setFieldText(QObject* root, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(root, name))
        e->setText(text);
    else if (auto* l = child<QLabel>(root, name))
        l->setText(text);
}
}  // namespace

void MainWindow::fillDayValues()
{
    if (!hasCurrentUser()) return;
    const TKalveraUser& user = currentUser();
    QString date = appClock().today().toString(QStringLiteral("dd.MM.yyyy"));
    if (auto* label = child<QLabel>(this, "day_datum"); label && !label->text().isEmpty()) date = label->text();
    const QStringList values = db_getSatz(
        mainDatabase(), QStringLiteral("SELECT fettanteil, kgewicht, wasseranteil FROM DAY_ALL WHERE uid=? AND datum=?"),
        {QStringLiteral("fettanteil"), QStringLiteral("kgewicht"), QStringLiteral("wasseranteil")},
        {user.UserId.toLongLong(), displayToIsoDate(date)});
    const QString fat = values.value(0);
    QString weight = values.value(1);
    QString water = values.value(2);
    bool ok = false;
    if (weight.isEmpty() || weight.toDouble(&ok) == 0 || !ok) weight = round2Text(user.Gewicht);
    if (water.isEmpty()) water = QStringLiteral("0");
    setFieldText(this, "Edit26", fat);
    setFieldText(this, "Edit27", weight);
    setFieldText(this, "day_wasser", water);
}

void MainWindow::firstShowGuidance()
{
    if (hasCurrentUser()) return;
    showInfo(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
    if (QAction* users = command(QStringLiteral("Kundenverwaltung1")); users && users->isEnabled() && dialogsAllowed())
        users->trigger();
    const QString uid = hasCurrentUser() ? currentUser().UserId : QStringLiteral("0");
    const bool noPersonalFoods =
        db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM US_LM WHERE uid=?"), {uid.toLongLong()}).toInt()
        == 0;
    if (!noPersonalFoods) return;
    showInfo(QStringLiteral("Fügen Sie nun aus dem Nachschlagewerk \nIhre persönlichen Lebensmittel zu Ihrer "
                            "Nährwerttabelle hinzu."));
    showPage(PageLebensmittel, QLatin1String(KalveraPages::LmNachschlagewerk));
    PageControl1Change(PageLebensmittel);
}

void MainWindow::PageControl1Change(int index)
{
    const auto handlers = m_pageHandlers.value(index);
    if (handlers.isEmpty()) return;
    // Loading the food lists takes a moment.
    const bool waiting = index == PageLebensmittel;
    if (waiting) {
        WaitPopup->BoxText = QStringLiteral("Daten werden geladen...");
        if (WaitPopup->isVisible()) WaitPopup->closePopUp();
        WaitPopup->showPopupDirect();
    }
    try {
        for (const auto& h : handlers) h();
    } catch (...) {
        if (waiting) WaitPopup->closePopUp();
        throw;
    }
    if (waiting) WaitPopup->closePopUp();
}

void MainWindow::setOnlineMode(bool online)
{
    Q_EMIT onlineModeRequested(online);
    // The user's choice is kept with the profile; without a user there is no row to mark.
    if (!hasCurrentUser()) return;
    db_sendcommand(mainDatabase(), QStringLiteral("UPDATE US_ALL SET offline=? WHERE pindex=?"),
                   {online ? QStringLiteral("0") : QStringLiteral("1"), currentUser().UserId.toLongLong()});
    currentUser().Offline_Status = !online;
}

void MainWindow::Offline1Click() { setOnlineMode(false); }

void MainWindow::OnlineModusaktivieren1Click()
{
    if (!hasCurrentUser()) return;
    setOnlineMode(true);
}

void MainWindow::Obenlinks1Click() { move(0, 0); }

void MainWindow::Obenrechts1Click()
{
    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    move(screenArea.width() - frameGeometry().width(), 0);
}

void MainWindow::Zentriert1Click()
{
    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    move(screenArea.width() / 2 - frameGeometry().width() / 2, screenArea.height() / 2 - frameGeometry().height() / 2);
}

void MainWindow::ZumSymbol1Click()
{
    // Without a notification area a hidden window could not be brought back.
    if (tray->isVisible())
        hide();
    else
        showMinimized();
}

void MainWindow::trayClick()
{
    if (isVisible() && !isMinimized()) {
        hide();
    } else {
        showNormal();
        raise();
        activateWindow();
    }
}

void MainWindow::Beenden2Click() { close(); }

void MainWindow::Label110Click()
{
    if (QAction* a = command(QStringLiteral("Kundenverwaltung1")); a && a->isEnabled()) a->trigger();
}

void MainWindow::Handbuch1Click()
{
    const QString manual = programDir() + QStringLiteral("handbuch.pdf");
    if (QFileInfo::exists(manual)) openWebAddress(manual);
}

void MainWindow::Homepage1Click()
{
    const QString address = appSettings().makerHomepage;
    if (!openWebAddress(address))
        showInfo(QStringLiteral("Es wurde kein Browser gefunden, der die Seite öffnen kann. "
                                "Sie finden uns im Internet unter:\n%1")
                     .arg(address));
}

void MainWindow::Kontakt1Click()
{
    const QString mail = appSettings().serviceMail;
    if (!openWebAddress(QStringLiteral("mailto:") + mail))
        showInfo(QStringLiteral("Es wurde kein E-Mail-Programm gefunden. Sie erreichen uns per E-Mail unter:\n%1").arg(mail));
}

void MainWindow::Update1Click() { showPage(PageUpdate); }

void MainWindow::Drucken2Click() { showPage(PageErnaehrungsplaene, QLatin1String(KalveraPages::PlanDruckVorschau)); }
