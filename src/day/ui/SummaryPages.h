#pragma once
// The day summaries in the main window: the sub-pages "BodyCheck" and "Übersicht" of
// "Tageseingabe", the menu commands "Datei" > "Exportieren" > "Tagesprotokolle -> Excel" and
// "Nährwertanalysen" > "Tagesdurchschnitt", the body check printout and the picture menu of
// its chart. Installed after the report pages, whose printer it uses.
class BodyCheckPage;
class DayOverviewPage;
class MainWindow;

void installSummaryPages(MainWindow& mainWindow);

// The installed pages (nullptr before installSummaryPages).
DayOverviewPage* dayOverviewPage();
BodyCheckPage* bodyCheckPage();

// "Tagesdurchschnitt": the averages dialog for the current user, its period preset and
// computed. False without a user (the message was shown).
bool openAveragesDialog();
