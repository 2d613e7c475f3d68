/*
 * Drives the program from main(). prepareProgramEnvironment runs first: it starts g_startClock
 * and, for a --check-startup run with no display, selects the offscreen platform. runProgram then
 * installs German Qt translations, takes the single-instance guard, shows the start-up wait box,
 * prepares the program folder and database, and builds, initialises and shows the main window. In
 * a check run, a timer closes modal dialogs and a watchdog ends a start that hangs, and the
 * program prints its caption, user label and start time instead of entering the event loop. At the
 * end the user's connection is released before the main database is closed.
 */
#include "app/ui/ProgramStart.h"

#include "core/Paths.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/StatusWindow.h"
#include "db/Database.h"
#include "users/KalveraUser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Runs from the first line of main(): the start-up check reports the time to the shown window.
QElapsedTimer g_startClock;

// Only an exact match counts; a form such as --check-startup=1 is not recognised.
bool hasOption(const QStringList& arguments, const char* option)
{
    return arguments.contains(QLatin1String(option));
}

// In a start-up check, a dialog that some step opens modally would wait for a user who is
// not there: it is closed again, and a start that hangs ends the program.
void guardHeadlessRun(QApplication& app)
{
    // Both timers are parented to the application. Every 100 ms the active modal widget, if any,
    // is logged to standard error and closed.
    auto* closer = new QTimer(&app);
    closer->setInterval(100);
    QObject::connect(closer, &QTimer::timeout, &app, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "Dialog \"%s\" geschlossen (Start ohne Anzeige)\n",
                         qPrintable(modal->windowTitle()));
            modal->close();
        }
    });
    closer->start();
    // Fires once after 120000 ms (two minutes). std::_Exit ends the process at once, without
    // destructors or atexit handlers, so exit code 3 marks a start that hung.
    auto* watchdog = new QTimer(&app);
    watchdog->setSingleShot(true);
    watchdog->setInterval(120000);
    QObject::connect(watchdog, &QTimer::timeout, &app, [] {
        std::fprintf(stderr, "Der Start wurde nicht beendet.\n");
        std::fflush(stderr);
        std::_Exit(3);
    });
    watchdog->start();
}
}  // namespace

// argv is scanned by hand because no QApplication exists yet, and QT_QPA_PLATFORM must be set
// before one is created. A platform that is already set is left alone; offscreen is chosen only
// when both DISPLAY and WAYLAND_DISPLAY are empty or unset.
void prepareProgramEnvironment(int argc, char** argv)
{
    g_startClock.start();
    bool check = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--check-startup") == 0) check = true;
    if (!check || qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runProgram(QApplication& app, const QStringList& arguments)
{
    const bool check = hasOption(arguments, "--check-startup");
    setHeadless(check);

    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // The static boxes live until the program ends. In a check run they are not registered, so the
    // default message and password handlers stay in place.
    static MessageBoxes boxes;
    static PasswordBox passwordBox;
    if (!check) {
        setMessages(&boxes);
        setPasswordPrompt(&passwordBox);
    }

    const QString home = resolveProgramDir(arguments, qEnvironmentVariable("KALVERA_HOME"),
                                           QApplication::applicationDirPath());
    // The guard is taken before the program folder is used any further; a second instance shows
    // the already-running message and ends with 1, before the headless timers are set up.
    InstanceGuard guard(home);
    if (!guard.acquire()) {
        messages().plain(alreadyRunningMessage());
        return 1;
    }
    if (check) guardHeadlessRun(app);

    // The wait box has no parent. On a failed preparation it is closed and deleted here; otherwise
    // it is passed to the main window.
    auto* wait = new TStatusWindow;
    wait->BoxText = QStringLiteral("Kalvera Vital wird gestartet...");
    wait->BoxPosition = 5;
    wait->BoxColor = QColor(KalveraColors::WaitBox);
    wait->BoxHeight = 41;
    wait->BoxFontSize = 12;
    wait->showPopupDirect();

    QString fatal;
    if (!prepareProgramRun(home, &fatal)) {
        wait->closePopUp();
        delete wait;
        // Empty when the user chose to end (the shared database is not reachable).
        if (!fatal.isEmpty()) showError(fatal);
        return 1;
    }

    int result = 0;
    {
        // The window lives in its own scope, so it is destroyed before the connection is released
        // and the database is closed below.
        MainWindow window(wait);
        window.FormCreate();
        window.show();
        if (check) {
            QApplication::processEvents();
            // -1 stands for a clock that was never started, which happens when
            // prepareProgramEnvironment did not run.
            const qint64 elapsed = g_startClock.isValid() ? g_startClock.elapsed() : -1;
            std::fprintf(stdout, "Kalvera Vital gestartet: %s\n%s\nStartzeit: %lld ms\n",
                         qPrintable(window.windowTitle()), qPrintable(window.Label110->text()), elapsed);
            std::fflush(stdout);
        } else {
            result = app.exec();
        }
    }
    currentUser().setConnection(QSqlDatabase());  // lets go of the connection before it closes
    closeMainDatabase();
    return result;
}
