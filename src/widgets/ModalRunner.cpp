/*
 * One process-wide runner decides how day-page dialogs run. An installed runner replaces placement
 * and exec completely. Without one, a dialog counts as rejected when the main window allows no
 * dialogs.
 */
#include "widgets/ModalRunner.h"

#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"

namespace {
ModalRunner& runnerSlot()
{
    // A function-local static, so the slot exists on first use; an empty function means the
    // default path.
    static ModalRunner runner;
    return runner;
}
}  // namespace

void setDayModalRunner(ModalRunner runner) { runnerSlot() = std::move(runner); }

int runDayDialog(QDialog& dialog)
{
    if (runnerSlot()) return runnerSlot()(dialog);
    if (MainWindow* main = MainWindow::instance(); main && !main->dialogsAllowed()) return QDialog::Rejected;
    centerOverMain(&dialog);
    return dialog.exec();
}
