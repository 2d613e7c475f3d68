// The update program: "update extract" applies a downloaded update (see updater/Updater.h);
// with any other argument, or none, it ends at once without changes.
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "widgets/MessageBoxes.h"
#include "db/Database.h"
#include "updater/Updater.h"
#include "updater/ui/UpdaterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) != QLatin1String("extract")) return 0;

    // Without a screen nobody could close a message box: messages go to standard error.
    const QString platform = QApplication::platformName();
    const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    setHeadless(headless);
    static MessageBoxes boxes;
    if (!headless) setMessages(&boxes);

    const QString home = withTrailingSlash(QApplication::applicationDirPath());
    // The main program ends after starting us; it must be gone before anything is changed.
    auto guard = std::make_unique<InstanceGuard>(home);
    QElapsedTimer waited;
    waited.start();
    while (!guard->acquire()) {
        if (waited.elapsed() > 30000) {
            showError(QStringLiteral("Kalvera läuft noch. Beenden Sie Kalvera und starten Sie das Update erneut."));
            return 1;
        }
        QThread::msleep(200);
    }

    QString fatal;
    if (!prepareProgramRun(home, &fatal)) {
        showError(fatal);
        return 1;
    }

    UpdaterWindow window;
    window.show();
    int result = 0;
    QTimer::singleShot(0, &window, [&] {
        UpdaterRun run;
        run.programDir = home;
        run.publicKey = appSettings().updateSigningKey;
        run.database = mainDatabase();
        run.beforeStart = [&] { guard.reset(); };
        const UpdaterOutcome outcome = runUpdater(arguments, run, window);
        result = outcome.error.isEmpty() ? 0 : 1;
        QTimer::singleShot(headless ? 0 : 1500, &app, &QApplication::quit);
    });
    app.exec();
    closeMainDatabase();
    return result;
}
