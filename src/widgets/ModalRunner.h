#pragma once
// How the day pages show their dialogs modally. Tests install a runner that fills in and
// closes the dialog instead of waiting for a user.
#include <QDialog>
#include <functional>

using ModalRunner = std::function<int(QDialog& dialog)>;
// nullptr (an empty function) restores the default: centred over the main window, exec().
void setDayModalRunner(ModalRunner runner);
// Runs the dialog through the installed runner; without one and without a display (a run
// that allows no dialogs) the dialog counts as cancelled.
int runDayDialog(QDialog& dialog);
