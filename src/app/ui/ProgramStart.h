#pragma once
// The whole run of the main program: single-instance guard, start-up sequence, main window
// and message loop.
#include <QStringList>

class QApplication;

// Command line:
//   --home DIR        program folder (else KALVERA_HOME, else the folder of the executable)
//   --check-startup   runs the whole start-up without waiting for the user: messages go to
//                     standard error, the window is shown and the program ends with 0,
//                     after printing the caption, the user label and the time from the
//                     program's start to the shown window ("Startzeit: N ms");
//                     after a fatal start-up error it ends with 1.
int runProgram(QApplication& app, const QStringList& arguments);

// First call of main(), before the application object exists: starts the start-up clock;
// a start-up check without a display uses the offscreen platform.
void prepareProgramEnvironment(int argc, char** argv);
