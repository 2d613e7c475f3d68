#include "app/DatabaseCommand.h"
#include "app/ui/KalveraApplication.h"
#include "app/ui/ProgramStart.h"

int main(int argc, char** argv)
{
    // Setting up a shared database opens no window (and needs no display).
    if (isDatabaseCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        return runDatabaseCommand(QCoreApplication::arguments());
    }
    prepareProgramEnvironment(argc, argv);
    KalveraApplication app(argc, argv);
    return runProgram(app, QApplication::arguments());
}
