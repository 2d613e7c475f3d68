/*
 * Builds the main window's menu bar and carries out the commands the window serves itself. These
 * cover quitting, window placement, hiding to the tray, online and offline mode, and opening the
 * manual, homepage, mail program, update page and plan print preview. Each menu and command is
 * registered by object name. Commands start disabled; only those connected here are enabled here,
 * and the rest wait for the subsystems. A change of online mode is signalled to listeners and
 * stored with the current user's profile.
 */
#include "app/ui/MainWindow.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/WebAddress.h"
#include "app/ui/InstallPages.h"
#include "widgets/MessageBoxes.h"
#include "app/ui/SettingsPage.h"
#include "widgets/StatusWindow.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "food/Nutrients.h"
#include "users/KalveraUser.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>

// The menus of the main window and the commands of the menus "Datei", "Optionen" and "Hilfe"
// that the window carries out itself.

QMenu* MainWindow::addMenu(QMenu* parentMenu, const QString& objectName, const QString& caption)
{
    // A null parent puts the menu on the menu bar; otherwise it becomes a submenu.
    QMenu* m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(objectName);
    // The menu's own action gets a "_menu" suffix, for example "Datei1_menu", so it does not share
    // the object name of the menu it opens.
    m->menuAction()->setObjectName(objectName + QStringLiteral("_menu"));
    // A second menu with the same name would replace the first in the map.
    m_menus.insert(objectName, m);
    return m;
}

QAction* MainWindow::addCommand(QMenu* menu, const QString& objectName, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(objectName);
    a->setEnabled(false);  // until the subsystem behind it connects and enables it
    // The same holds here: with a duplicate name, only the later action can be found through
    // command().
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

    // These twelve commands are the ones the window handles itself. Each is connected and then
    // enabled, while every other command stays disabled until a subsystem enables it.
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
    // The database submenu is hidden for a client installation and whenever usesPostgres reports
    // true for the settings; the commands inside are left as they are.
    if (QMenu* m = menu(QStringLiteral("Datenbank1")))
        m->menuAction()->setVisible(!appSettings().isclient && !usesPostgres(appSettings()));
}


void MainWindow::setOnlineMode(bool online)
{
    // The signal goes out first in every case, so listeners follow the choice even when no user is
    // loaded to store it.
    Q_EMIT onlineModeRequested(online);
    // The user's choice is kept with the profile; without a user there is no row to mark.
    if (!hasCurrentUser()) return;
    // The column stores the inverse of online, "1" for offline and "0" for online. It is written
    // to the row whose pindex is the current user's id.
    db_sendcommand(mainDatabase(), QStringLiteral("UPDATE US_ALL SET offline=? WHERE pindex=?"),
                   {online ? QStringLiteral("0") : QStringLiteral("1"), currentUser().UserId.toLongLong()});
    // The in-memory user is updated only after the statement. If the statement throws,
    // Offline_Status keeps its old value.
    currentUser().Offline_Status = !online;
}

void MainWindow::Offline1Click() { setOnlineMode(false); }

void MainWindow::OnlineModusaktivieren1Click()
{
    // Going online needs a user; going offline does not, so Offline1 still emits the signal
    // without a user.
    if (!hasCurrentUser()) return;
    setOnlineMode(true);
}

void MainWindow::Obenlinks1Click() { move(0, 0); }

void MainWindow::Obenrechts1Click()
{
    // Without a screen, a 1024 by 768 area is assumed. With a 1920 wide screen and a 1040 wide
    // frame, the window moves to x = 880, flush with the right edge at the top.
    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    move(screenArea.width() - frameGeometry().width(), 0);
}

void MainWindow::Zentriert1Click()
{
    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    // Integer halves are used. On a 1920 by 1080 screen with a 1040 by 780 frame this gives x =
    // 960 - 520 = 440 and y = 540 - 390 = 150.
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
    // A visible window that is not minimized is hidden. A hidden or minimized one is restored,
    // raised and activated.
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
    // A click on the user label does something only while the customer administration command
    // exists and a subsystem has enabled it.
    if (QAction* a = command(QStringLiteral("Kundenverwaltung1")); a && a->isEnabled()) a->trigger();
}

void MainWindow::Handbuch1Click()
{
    // The file name is appended without a separator, so programDir() must end with one. A missing
    // manual is skipped without a message.
    const QString manual = programDir() + QStringLiteral("handbuch.pdf");
    if (QFileInfo::exists(manual)) openWebAddress(manual);
}

void MainWindow::Homepage1Click()
{
    const QString address = appSettings().makerHomepage;
    // openWebAddress also returns false for an empty address or one it rejects, and that case
    // shows the same message with the address.
    if (!openWebAddress(address))
        showInfo(QStringLiteral("Es wurde kein Browser gefunden, der die Seite öffnen kann. "
                                "Sie finden uns im Internet unter:\n%1")
                     .arg(address));
}

void MainWindow::Kontakt1Click()
{
    const QString mail = appSettings().serviceMail;
    // The settings address gets the mailto: prefix, the one scheme that openWebAddress passes
    // without checking a host.
    if (!openWebAddress(QStringLiteral("mailto:") + mail))
        showInfo(QStringLiteral("Es wurde kein E-Mail-Programm gefunden. Sie erreichen uns per E-Mail unter:\n%1").arg(mail));
}

// Selected from code through showPage, which by its contract does not run PageControl1Change.
void MainWindow::Update1Click() { showPage(PageUpdate); }

// Selects the plan page, then its print-preview sub-page in the plan page's own tab control.
void MainWindow::Drucken2Click() { showPage(PageErnaehrungsplaene, QLatin1String(KalveraPages::PlanDruckVorschau)); }
