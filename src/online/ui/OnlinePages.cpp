/*
 * Keeps the installed connectivity detector, the update page and the test hooks in file-wide
 * globals, and installOnlinePages builds and wires them into the main window. The QPointer globals
 * turn null by themselves when their widget is destroyed, so the getters never hand out a dangling
 * pointer. A runner or ender set by a test takes precedence over showing a dialog or closing the
 * main window.
 */
#include "online/ui/OnlinePages.h"

#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "online/Connectivity.h"
#include "online/ui/OnlineStatusPanel.h"
#include "online/ui/UpdatePage.h"

#include <QLayout>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<TOnline> g_online;
QPointer<UpdatePage> g_updatePage;
IConnectivityProbes* g_probes = nullptr;
OnlineModalRunner g_runner;
std::function<void()> g_ender;
}  // namespace

TOnline* connectivityDetector() { return g_online; }
UpdatePage* updatePage() { return g_updatePage; }
// Read only when installOnlinePages makes the detector, so it must be set before that call to take
// effect.
void setConnectivityProbes(IConnectivityProbes* probes) { g_probes = probes; }
void setOnlineModalRunner(OnlineModalRunner runner) { g_runner = std::move(runner); }
void setProgramEnder(std::function<void()> ender) { g_ender = std::move(ender); }

int runOnlineDialog(QDialog& dialog)
{
    // A runner set by a test takes over completely, so no dialogsAllowed check or centering
    // happens in that case.
    if (g_runner) return g_runner(dialog);
    // When the main window forbids dialogs, the dialog is never shown and counts as cancelled.
    if (MainWindow* main = MainWindow::instance(); main && !main->dialogsAllowed()) return QDialog::Rejected;
    centerOverMain(&dialog);
    return dialog.exec();
}

void endProgram()
{
    if (g_ender) {
        g_ender();
        return;
    }
    if (MainWindow* main = MainWindow::instance()) main->close();
}

void installOnlinePages(MainWindow& window)
{
    auto* online = new TOnline(g_probes, &window);
    online->setObjectName(QStringLiteral("Inetdetect1"));
    // Milliseconds: 60000 is the once-a-minute check the status page describes.
    online->Interval = 60000;
    online->PingHost = appSettings().echoHost;
    g_online = online;

    if (QWidget* sheet = window.pageContainer(QLatin1String(KalveraPages::InterOnlineStatus)))
        sheet->layout()->addWidget(new OnlineStatusPanel(*online, sheet));
    if (QWidget* sheet = window.pageContainer(QLatin1String(KalveraPages::Update))) {
        auto* page = new UpdatePage(window, *online, sheet);
        sheet->layout()->addWidget(page);
        g_updatePage = page;
        // Each time the Update page is opened, the published versions are fetched again.
        window.addPageChangeHandler(MainWindow::PageUpdate, [page] { page->checkInternetVersion(); });
    }

    QObject::connect(&window, &MainWindow::onlineModeRequested, online, [online](bool on) {
        // The echo host is read again from the settings on each switch, so a changed setting takes
        // effect without a restart.
        online->PingHost = appSettings().echoHost;
        if (on)
            online->activateTimer();
        else
            online->deActivateTimer();
    });
    // The first check runs once the window is up, so that a slow network does not hold up the
    // start; a run without a display does not probe the network at all.
    window.addStartupStep(MainWindow::StartupStep::Connectivity, [online] {
        online->PingHost = appSettings().echoHost;
        // The half-second delay lets the window appear before the first probe.
        if (!isHeadless()) QTimer::singleShot(500, online, &TOnline::activateTimer);
    });
}
