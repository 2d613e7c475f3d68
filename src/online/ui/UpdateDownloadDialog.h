#pragma once
// The dialog "Update" (form Tlc_control): the step "Download" with its status picture and
// the buttons "Update starten" and "Fenster schließen". "Update starten" downloads, verifies
// and unpacks the update (online/UpdateDownload.h), then starts the updater and ends the
// program.
#include "online/UpdateDownload.h"

#include <QDialog>

class QLabel;
class QPushButton;

class UpdateDownloadDialog final : public QDialog {
    Q_OBJECT
public:
    explicit UpdateDownloadDialog(QWidget* parent = nullptr);

    // Program folder, TempDir, server, key and pauses; the download and unpack lists are
    // those of online/UpdateDownload.h for these folders.
    void setRun(const UpdateRunConfig& config);
    UpdateRunConfig run() const { return m_config; }
    // Runs "Update starten" as soon as the dialog is shown.
    bool startAtOnce = false;

    enum class StepState { Neutral, Done, Failed };
    StepState downloadState() const { return m_state; }

    QLabel* Label_download = nullptr;
    QLabel* Image_download = nullptr;
    QPushButton* Button_start = nullptr;   // "Update starten"
    QPushButton* Button_close = nullptr;   // "Fenster schließen"

public Q_SLOTS:
    void startUpdate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStep(StepState state);
    UpdateRunConfig m_config;
    StepState m_state = StepState::Neutral;
    bool m_started = false;
};
