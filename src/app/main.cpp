#include "app/ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    prepareProgramEnvironment(argc, argv);
    QApplication app(argc, argv);
    return runProgram(app, QApplication::arguments());
}
