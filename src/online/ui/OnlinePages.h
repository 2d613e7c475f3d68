#pragma once
// The online parts of the main window: the connectivity detector "Inetdetect1" with its
// status label and images on the sub-page "Online Status" of "Interaktiv", the modes of the
// menu "Optionen", the page "Update" with the version check, the connection test and the
// update dialog.
#include <QDialog>

#include <functional>

class IConnectivityProbes;
class MainWindow;
class TOnline;
class UpdatePage;

void installOnlinePages(MainWindow& mainWindow);

// The installed detector and page (nullptr before installOnlinePages).
TOnline* connectivityDetector();
UpdatePage* updatePage();

// Probes for detectors made from now on (tests); nullptr: the system's.
void setConnectivityProbes(IConnectivityProbes* probes);

// How the update dialog is shown; tests install a runner instead of exec(). Without one and
// without a display the dialog counts as cancelled.
using OnlineModalRunner = std::function<int(QDialog& dialog)>;
void setOnlineModalRunner(OnlineModalRunner runner);
int runOnlineDialog(QDialog& dialog);

// How the main program ends after starting the updater (tests replace it).
void setProgramEnder(std::function<void()> ender);
void endProgram();
