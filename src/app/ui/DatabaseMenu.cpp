/*
 * Connects the main window's database, reset and troubleshooting commands to the shared command
 * functions. It gives them a host built from the window: its file dialogs, its busy state with the
 * waiting box, and a progress box. A single static test host, when set, replaces the window host
 * for every menu object. Progress steps and busy changes process pending events without user
 * input, so the window redraws during long work while clicks wait.
 */
#include "app/ui/DatabaseMenu.h"

#include "app/DatabaseMenuCommands.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "widgets/ProgressBox.h"
#include "widgets/StatusWindow.h"
#include "app/ui/SupportDialog.h"
#include "widgets/Fillers.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>

namespace {
// Shared by all DatabaseMenu objects and set through DatabaseMenu::setHost. While it is nullptr,
// each menu uses its own window host.
IDatabaseCommandHost* g_testHost = nullptr;

const QString kDatabaseFilter = QStringLiteral("Kalvera-Datenbank (*.mdb)");

// The progress box, with the window kept alive between the steps of a copy.
class CopyProgress final : public IProgress {
public:
    explicit CopyProgress(QWidget* parent) : m_box(new ProgressBox(parent)) {}
    void start(const QString& caption, int maximum) override { m_box->start(caption, maximum); }
    void setPosition(int position) override
    {
        m_box->setPosition(position);
        // Excluding user input lets the bar repaint between steps without the user starting
        // another command in the middle of a copy.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void finish() override { m_box->finish(); }

private:
    QPointer<ProgressBox> m_box;
};

// The host of the running program: the window's dialogs and its busy state.
class WindowHost final : public IDatabaseCommandHost {
public:
    explicit WindowHost(MainWindow& window) : m_window(window), m_progress(&window) {}

    QString chooseBackupFile(const QString& proposedFile) override
    {
        // Without a display no dialog opens. The empty name is also what a cancelled dialog
        // returns.
        if (isHeadless()) return {};
        return QFileDialog::getSaveFileName(&m_window, QStringLiteral("Sicherung durchführen"), proposedFile,
                                            kDatabaseFilter);
    }
    QString chooseDatabaseFile(const QString& folder) override
    {
        if (isHeadless()) return {};
        return QFileDialog::getOpenFileName(&m_window, QStringLiteral("Datenbank öffnen"), folder, kDatabaseFilter);
    }
    void setBusy(bool busy, const QString& waitText) override
    {
        ::setBusy(&m_window, !busy);
        TStatusWindow* wait = m_window.WaitPopup;
        if (busy && !waitText.isEmpty() && wait) {
            wait->BoxText = waitText;
            // Closing a visible box first makes it reappear with the new text.
            if (wait->isVisible()) wait->closePopUp();
            wait->showPopupDirect();
            m_waiting = true;
        } else if (!busy && m_waiting && wait) {
            wait->closePopUp();
            m_waiting = false;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    IProgress& progress() override { return m_progress; }
    void endProgram() override { m_window.close(); }

private:
    MainWindow& m_window;
    CopyProgress m_progress;
    bool m_waiting = false;
};
}  // namespace

// Parented to the main window, so the menu object goes away with it. The window host is owned here
// and deleted in the destructor.
DatabaseMenu::DatabaseMenu(MainWindow& mainWindow)
    : QObject(&mainWindow), m_window(mainWindow), m_windowHost(new WindowHost(mainWindow))
{
    setObjectName(QStringLiteral("DatabaseMenu"));
}

DatabaseMenu::~DatabaseMenu() { delete m_windowHost; }

void DatabaseMenu::setHost(IDatabaseCommandHost* host) { g_testHost = host; }

IDatabaseCommandHost& DatabaseMenu::host() { return g_testHost ? *g_testHost : *m_windowHost; }

void DatabaseMenu::Komprimieren1Click() { compactCommand(host()); }
void DatabaseMenu::Sicherung1Click() { backupCommand(host()); }
void DatabaseMenu::Sicherungimportieren1Click() { restoreCommand(host()); }
void DatabaseMenu::KalveraVantorimportieren1Click() { importCommand(host()); }
void DatabaseMenu::Alles1Click() { resetAllCommand(host()); }
void DatabaseMenu::Ernhrungsplne2Click() { resetPlansCommand(host()); }
void DatabaseMenu::Problembehebung1Click() { openSupportDialog(&m_window); }

void installDatabaseMenu(MainWindow& mainWindow)
{
    auto* menu = new DatabaseMenu(mainWindow);
    const QList<std::pair<const char*, void (DatabaseMenu::*)()>> commands = {
        {"Komprimieren1", &DatabaseMenu::Komprimieren1Click},
        {"Sicherung1", &DatabaseMenu::Sicherung1Click},
        {"Sicherungimportieren1", &DatabaseMenu::Sicherungimportieren1Click},
        {"KalveraVantorimportieren1", &DatabaseMenu::KalveraVantorimportieren1Click},
        {"Alles1", &DatabaseMenu::Alles1Click},
        {"Ernhrungsplne2", &DatabaseMenu::Ernhrungsplne2Click},
        {"Problembehebung1", &DatabaseMenu::Problembehebung1Click},
    };
    for (const auto& [name, slot] : commands) {
        // A name the window does not know is skipped, and that command stays disabled.
        if (QAction* a = mainWindow.command(QLatin1String(name))) {
            QObject::connect(a, &QAction::triggered, menu, slot);
            a->setEnabled(true);
        }
    }
}
