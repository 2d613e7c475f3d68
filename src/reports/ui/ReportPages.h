#pragma once
// Puts the chart and report pages into the main window: the chart sub-pages and the
// "Druck-Vorschau" of "Tageseingabe", the "Druck-Vorschau" of "Ernährungspläne", the
// "Template Verwaltung" of "Optionen"; connects "Datei" > "Drucken", the "Drucken" buttons
// of the calculator, day and daily requirement pages and the picture menus of the day page.
class NutrientHistoryPage;
class PlanPreviewPage;
class MainWindow;
class TemplatePage;
class TimeChartPage;
class WaterChartPage;
class WeightChartPage;

void installReportPages(MainWindow& mainWindow);

// The installed pages (nullptr before installReportPages).
NutrientHistoryPage* nutrientHistoryPage();
WeightChartPage* weightChartPage();
TimeChartPage* timeChartPage();
WaterChartPage* waterChartPage();
PlanPreviewPage* planPreviewPage();
TemplatePage* templatePage();
