#pragma once
// The menu commands "Datei" > "Datenbank" ("Komprimieren", "Sicherung durchführen",
// "Sicherung importieren", "Kalvera Vantor importieren"), "Datei" > "Reset Kalvera" ("Alles",
// "Ernährungspläne") and "?" > "Problembehebung" of the main window. The handlers are thin:
// they run the commands of DatabaseMenuCommands with a host made of the window's file
// dialogs, busy state, waiting box and progress box, and closing the window ends the program.
#include <QObject>

class IDatabaseCommandHost;
class MainWindow;

class DatabaseMenu : public QObject {
    Q_OBJECT
public:
    explicit DatabaseMenu(MainWindow& mainWindow);
    ~DatabaseMenu() override;

    // Tests put a host of their own in place of the window's (nullptr: the window's again).
    static void setHost(IDatabaseCommandHost* host);

public Q_SLOTS:
    void Komprimieren1Click();
    void Sicherung1Click();
    void Sicherungimportieren1Click();
    void KalveraVantorimportieren1Click();
    void Alles1Click();
    void Ernhrungsplne2Click();
    void Problembehebung1Click();

private:
    IDatabaseCommandHost& host();
    MainWindow& m_window;
    IDatabaseCommandHost* m_windowHost;
};

// Connects and enables the seven commands of the main window.
void installDatabaseMenu(MainWindow& mainWindow);
