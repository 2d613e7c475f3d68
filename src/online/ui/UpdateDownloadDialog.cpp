/*
 * The modal update dialog has one "Download" step with a status picture and two buttons.
 * startUpdate runs the whole job synchronously: it runs the download with the stored run config
 * and turns the callback result into a done or failed picture. It then starts the updater from the
 * program folder, accepts the dialog and ends the program. setRun must be called before the start,
 * since startUpdate uses only the config stored by it. Any failure shows an error and re-enables
 * both buttons so the user can retry or close.
 */
#include "online/ui/UpdateDownloadDialog.h"

#include "widgets/MessageBoxes.h"
#include "online/ui/OnlinePages.h"
#include "online/ui/OnlineStatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Grey disc for a step that has not run yet, the same shape as the status pictures.
QPixmap neutralPicture(int size = 24)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(210, 210, 210));
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return pm;
}
}  // namespace

UpdateDownloadDialog::UpdateDownloadDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tlc_control"));
    setWindowTitle(QStringLiteral("Update"));
    auto* layout = new QVBoxLayout(this);

    auto* step = new QHBoxLayout;
    Image_download = new QLabel(this);
    Image_download->setObjectName(QStringLiteral("Image_download"));
    Label_download = new QLabel(QStringLiteral("Download"), this);
    Label_download->setObjectName(QStringLiteral("Label_download"));
    step->addWidget(Image_download);
    step->addWidget(Label_download, 1);
    layout->addLayout(step);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    Button_start = new QPushButton(QStringLiteral("Update starten"), this);
    Button_start->setObjectName(QStringLiteral("Button_start"));
    Button_close = new QPushButton(QStringLiteral("Fenster schließen"), this);
    Button_close->setObjectName(QStringLiteral("Button_close"));
    buttons->addStretch(1);
    buttons->addWidget(Button_start);
    buttons->addWidget(Button_close);
    layout->addLayout(buttons);

    connect(Button_start, &QPushButton::clicked, this, &UpdateDownloadDialog::startUpdate);
    connect(Button_close, &QPushButton::clicked, this, &QDialog::reject);
    setStep(StepState::Neutral);
    resize(360, 150);
}

void UpdateDownloadDialog::setRun(const UpdateRunConfig& config) { m_config = config; }

void UpdateDownloadDialog::setStep(StepState state)
{
    m_state = state;
    // Done and Failed reuse the green tick and red cross of the status panel at 24 px.
    Image_download->setPixmap(state == StepState::Neutral ? neutralPicture()
                                                          : onlineStatusPicture(state == StepState::Done, 24));
}

void UpdateDownloadDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every show resets the picture to neutral, so a result from an earlier showing does not
    // persist.
    setStep(StepState::Neutral);
    // m_started lets the automatic start happen at most once per dialog; the zero-delay timer runs
    // it after the show event has returned, so the dialog is on screen while the download runs.
    if (startAtOnce && !m_started) QTimer::singleShot(0, this, &UpdateDownloadDialog::startUpdate);
}

void UpdateDownloadDialog::startUpdate()
{
    m_started = true;
    // Both buttons stay disabled while the job runs, so it cannot be started twice or the dialog
    // closed mid-run.
    Button_start->setEnabled(false);
    Button_close->setEnabled(false);
    const UpdateRunResult r =
        runUpdateDownload(m_config, [this](bool ok) { setStep(ok ? StepState::Done : StepState::Failed); });
    if (!r.ok) {
        showError(r.message);
        Button_start->setEnabled(true);
        Button_close->setEnabled(true);
        return;
    }
    showInfo(r.message);
    QString why;
    if (!startUpdater(m_config.programDir, &why)) {
        showError(why);
        Button_start->setEnabled(true);
        Button_close->setEnabled(true);
        return;
    }
    // The dialog is accepted before endProgram, so its modal loop finishes and the program can
    // then close.
    accept();
    endProgram();
}
