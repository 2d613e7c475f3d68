/*
 * Prepares the program environment before the application object exists, then hands the
 * application and its arguments to the start-up routine.
 */
#include "app/ui/KalveraApplication.h"
#include "app/ui/ProgramStart.h"

int main(int argc, char** argv)
{
    prepareProgramEnvironment(argc, argv);
    KalveraApplication app(argc, argv);
    return runProgram(app, QApplication::arguments());
}
