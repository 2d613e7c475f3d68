#pragma once
// The day pages in the main window: the sub-pages "Eingabe" and "Tagesbedarf" of
// "Tageseingabe", the menu command "Protokolle neu berechnen" and the start-up steps
// "year list", "day tree" and "select today".
class DailyRequirementPage;
class DayInputPage;
class MainWindow;

void installDayPages(MainWindow& mainWindow);

// The installed pages (nullptr before installDayPages).
DayInputPage* dayInputPage();
DailyRequirementPage* dailyRequirementPage();

// Shows the current day again (entries, body values, sums), e.g. after a recalculation.
void refreshShownDay();
// Recalculates the current day when its display is not current; false when that failed.
// Pages that read the day's stored sums call it before they do.
bool ensureDayCurrent();
