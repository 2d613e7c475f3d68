#pragma once
// The window of the update program: caption "Kalvera Update v3.1", a page "Internet Update"
// with "Bitte warten...", a progress bar and a picture, and a status bar for the messages
// of the run.
#include "updater/Updater.h"

#include <QMainWindow>

class QProgressBar;
class QStatusBar;

class UpdaterWindow final : public QMainWindow, public IUpdaterView {
    Q_OBJECT
public:
    explicit UpdaterWindow(QWidget* parent = nullptr);
    void status(const QString& text) override;
    void progress(int value, int maximum) override;

    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};
