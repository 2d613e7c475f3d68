#pragma once
// The page "Update": the published and the local versions of the food data and of the
// program, the button "Update" that opens the update dialog, and the button
// "Überprüfe Internetverbindung".
#include <QWidget>

class QLabel;
class QPushButton;
class MainWindow;
class TOnline;

class UpdatePage final : public QWidget {
    Q_OBJECT
public:
    UpdatePage(MainWindow& mainWindow, TOnline& online, QWidget* parent = nullptr);

    QLabel* db_internet = nullptr;   // after "Datenbank Internet-Version:"
    QLabel* db_lokal = nullptr;      // after "Datenbank Lokale-Version:"
    QLabel* sw_internet = nullptr;   // after "Software Internet-Version:"
    QLabel* sw_lokal = nullptr;      // after "Software Lokale-Version:"
    QPushButton* Button_update = nullptr;
    QPushButton* Button_verbindung = nullptr;

public Q_SLOTS:
    // Only while the detector reports online: versions into the labels, messages for newer ones.
    void checkInternetVersion();
    // "Überprüfe Internetverbindung".
    void connectionTest();
    // "Update".
    void startUpdate();

private:
    // Online mode on (stored with the user when one is loaded); true when online afterwards.
    bool switchOnline();
    MainWindow& m_window;
    TOnline& m_online;
};
