#pragma once
// The page "Verbrauch" in the main window: its sub-pages "Eingabe", "Diagramm" and
// "Übersicht", the page and sub-page changes, the start-up step that fills the activity list,
// and the balance refresh after every day calculation.
class BalanceChartPage;
class BalanceOverviewPage;
class ExpenditureInputPage;
class MainWindow;

void installEnergyPages(MainWindow& mainWindow);

// The installed sub-pages (nullptr before installEnergyPages).
ExpenditureInputPage* expenditureInputPage();
BalanceChartPage* balanceChartPage();
BalanceOverviewPage* balanceOverviewPage();
