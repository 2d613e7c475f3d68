/*
 * The Update page shows the published and local versions of the food data and the program, and it
 * offers a connection test and the update dialog. Both buttons first switch online mode on through
 * switchOnline and stop with the same no-connection error when the detector still reports offline.
 * After a successful switch, the connection test refreshes the version labels. The update button
 * builds an UpdateRunConfig from the settings and the program and temp folders, then hands it to a
 * modal UpdateDownloadDialog shown through runOnlineDialog. The page keeps references to the main
 * window and the detector, so both must outlive it.
 */
#include "online/ui/UpdatePage.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "db/Database.h"
#include "online/Connectivity.h"
#include "online/UpdateDownload.h"
#include "online/ui/OnlinePages.h"
#include "online/ui/UpdateDownloadDialog.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Value labels start as "?" and keep that text until the first successful version check fills them
// in.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(QStringLiteral("?"), parent);
    l->setObjectName(QLatin1String(name));
    // Answers of a server are shown as text, never as markup.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Shared by the connection test and the update button, so both report a failed switch with the
// same wording.
QString noConnectionMessage() { return QStringLiteral("Es konnte keine Internetverbindung festgestellt werden."); }
}  // namespace

UpdatePage::UpdatePage(MainWindow& mainWindow, TOnline& online, QWidget* parent)
    : QWidget(parent), m_window(mainWindow), m_online(online)
{
    setObjectName(QStringLiteral("UpdatePage"));
    auto* outer = new QVBoxLayout(this);

    auto* group = new QGroupBox(QStringLiteral("Lebensmittel-Datenbank"), this);
    group->setObjectName(QStringLiteral("GroupBox_update"));
    auto* grid = new QGridLayout(group);
    db_internet = valueLabel(group, "db_internet");
    db_lokal = valueLabel(group, "db_lokal");
    sw_internet = valueLabel(group, "sw_internet");
    sw_lokal = valueLabel(group, "sw_lokal");
    const QList<QPair<QString, QLabel*>> rows = {
        {QStringLiteral("Datenbank Internet-Version:"), db_internet},
        {QStringLiteral("Datenbank Lokale-Version:"), db_lokal},
        {QStringLiteral("Software Internet-Version:"), sw_internet},
        {QStringLiteral("Software Lokale-Version:"), sw_lokal},
    };
    int r = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(new QLabel(caption, group), r, 0);
        grid->addWidget(value, r, 1);
        ++r;
    }
    auto* note = new QLabel(QStringLiteral("Es werden Datenbank, Handbuch und\nandere bestehende Dateien\naktualisiert."),
                            group);
    note->setObjectName(QStringLiteral("Label_updatenote"));
    grid->addWidget(note, r++, 0, 1, 2);
    Button_update = new QPushButton(QStringLiteral("Update"), group);
    Button_update->setObjectName(QStringLiteral("Button_update"));
    grid->addWidget(Button_update, r++, 0, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(group, 0);
    row->addStretch(1);
    outer->addLayout(row);

    Button_verbindung = new QPushButton(QStringLiteral("Überprüfe Internetverbindung"), this);
    Button_verbindung->setObjectName(QStringLiteral("Button_verbindung"));
    auto* row2 = new QHBoxLayout;
    row2->addWidget(Button_verbindung);
    row2->addStretch(1);
    outer->addLayout(row2);
    outer->addStretch(1);

    connect(Button_update, &QPushButton::clicked, this, &UpdatePage::startUpdate);
    connect(Button_verbindung, &QPushButton::clicked, this, &UpdatePage::connectionTest);
}

void UpdatePage::checkInternetVersion()
{
    // Offline: nothing is fetched, and the labels keep their previous text or "?".
    if (!m_online.Online) return;
    const VersionCheck c = checkVersions(appSettings().versionServer, mainDatabase());
    db_internet->setText(c.remoteData.shownText());
    sw_internet->setText(c.remoteProgram.shownText());
    sw_lokal->setText(c.localProgram);
    db_lokal->setText(c.localData);
    // Each text from versionMessages is posted to the message list as a plain message.
    for (const QString& m : versionMessages(c)) messages().plain(m);
}

bool UpdatePage::switchOnline()
{
    // With a loaded user the menu command also keeps the choice with the profile.
    if (hasCurrentUser())
        m_window.OnlineModusaktivieren1Click();
    else
        m_online.activateTimer();
    // The result is whatever the detector reports right after the switch.
    return m_online.Online;
}

void UpdatePage::connectionTest()
{
    if (!switchOnline()) {
        showError(noConnectionMessage());
        return;
    }
    checkInternetVersion();
    showInfo(QStringLiteral("Eine Internetverbindung konnte festgestellt werden"));
}

void UpdatePage::startUpdate()
{
    // The busy state is changed before and changed back after the whole run, including the early
    // return on a failed switch.
    setBusy(&m_window, false);
    if (!switchOnline()) {
        showError(noConnectionMessage());
        setBusy(&m_window, true);
        return;
    }
    QString temp = tempDir();
    // Any "%20" in the temp folder text becomes a blank before the folder is made, e.g.
    // "C:/Temp%20Dir" gives "C:/Temp Dir".
    temp.replace(QLatin1String("%20"), QLatin1String(" "));
    QDir().mkpath(temp);

    UpdateRunConfig config;
    config.downloadServer = appSettings().downloadServer;
    config.programDir = programDir();
    config.tempDir = temp;
    config.publicKey = appSettings().updateSigningKey;
    UpdateDownloadDialog dialog(&m_window);
    dialog.setRun(config);
    // The dialog's result is not used: on success the dialog itself starts the updater and ends
    // the program, otherwise control simply comes back here.
    runOnlineDialog(dialog);
    setBusy(&m_window, true);
}
