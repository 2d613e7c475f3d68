/*
 * Hands the main window to each subsystem's install function in a fixed order. Each one can then
 * fill its page containers and connect and enable its menu commands.
 */
#include "app/ui/InstallPages.h"

#include "app/ui/DatabaseMenu.h"
#include "blood/ui/BloodPages.h"
#include "day/ui/DayPages.h"
#include "day/ui/SummaryPages.h"
#include "food/ui/AnalysisPages.h"
#include "energy/ui/EnergyPages.h"
#include "food/ui/FoodPages.h"
#include "online/ui/OnlinePages.h"
#include "plans/ui/PlanPages.h"
#include "reports/ui/ReportPages.h"
#include "users/ui/UserPages.h"

// One include and one call per subsystem that has pages.

void installSubsystemPages(MainWindow& mainWindow)
{
    (void)mainWindow;
    installDayPages(mainWindow);
    installFoodPages(mainWindow);
    installUserPages(mainWindow);
    // Relies on the commands that buildMenus created earlier in the window constructor.
    installDatabaseMenu(mainWindow);
    installOnlinePages(mainWindow);
    installPlanPages(mainWindow);
    installReportPages(mainWindow);
    installSummaryPages(mainWindow);
    installAnalysisPages(mainWindow);
    installEnergyPages(mainWindow);
    installBloodPages(mainWindow);
}
