#include "app/ui/InstallPages.h"

// One include and one call per subsystem that has pages.

void installSubsystemPages(TForm1& mainWindow)
{
    (void)mainWindow;
}
