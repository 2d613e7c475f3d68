#include "app/ui/KalveraApplication.h"

#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/StatusWindow.h"
#include "db/DataRoutines.h"
#include "widgets/Fillers.h"

#include <QGuiApplication>
#include <QStringList>

#include <exception>

namespace {
// An error box runs its own event loop; an error raised while it is shown is reported
// after it (not in a second box over the first).
int g_reporting = 0;
QStringList g_pending;

void undoHalfDoneState()
{
    if (MainWindow* main = MainWindow::instance()) {
        for (TStatusWindow* popup : main->findChildren<TStatusWindow*>())
            if (popup->isVisible()) popup->closePopUp();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) setBusy(w, true);
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}
}  // namespace

KalveraApplication::KalveraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KalveraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        reportFailedEvent(e.text());
    } catch (const std::exception& e) {
        reportFailedEvent(QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailedEvent(QStringLiteral("Unbekannter Fehler."));
    }
    return false;
}

void KalveraApplication::reportFailedEvent(const QString& text)
{
    undoHalfDoneState();
    if (g_reporting > 0) {
        g_pending << text;
        return;
    }
    ++g_reporting;
    QString next = text;
    for (;;) {
        try {
            showError(next);
        } catch (...) {
            // A box that cannot be shown is not worth ending the program for.
        }
        if (g_pending.isEmpty()) break;
        next = g_pending.takeFirst();
    }
    --g_reporting;
}
