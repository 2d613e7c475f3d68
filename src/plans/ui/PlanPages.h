#pragma once
// The plan pages in the main window: the sub-page "Ernährungsplan-Erstellung" of
// "Ernährungspläne", the menu command "Ernährungspläne" > "Verwaltung", the page activation,
// the start-up step that loads the personal foods for plan entry, and the plan part of the
// bulk recalculation.
#include <QString>
#include <functional>

class PlanPage;
class MainWindow;

void installPlanPages(MainWindow& mainWindow);

// The installed page (nullptr before installPlanPages).
PlanPage* planPage();

// Reloads the plan list of the page (after plans were added or removed elsewhere: the
// management dialog, plan files, the plan exchange).
void reloadPlanList();

// The plan information ("Info" of the control display). Without an installed one a simple
// list of the plan's stored sums is shown.
using PlanInfoHandler = std::function<void(const QString& planId, const QString& planName)>;
void setPlanInfoHandler(PlanInfoHandler handler);
