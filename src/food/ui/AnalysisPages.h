#pragma once
// The nutrient overviews and analyses in the main window: the grouped overview of a food
// (the food information of every food list), of a day (the day page's "Info") and of a plan
// (the plan page's "Info"), and the menu "Nährwertanalysen" > "Höchster Gehalt" and
// "Nährwertinformation".
#include <QString>

class MainWindow;

void installAnalysisPages(MainWindow& mainWindow);

// The grouped overview of a food for the amount (100 g when 0) of the current user.
void showGroupedFoodInfo(const QString& number, const QString& name, bool dish, double amount);
// The grouped overview of the current user's day; "Für diesen Tag liegen noch keine Daten
// vor." when the day has no row. False when it was not shown.
bool showDayInfo(const QString& date);
// The grouped overview of a plan of the current user; "Für diesen Plan liegen noch keine
// Daten vor." when there is no such plan. False when it was not shown.
bool showEplanInfo(const QString& planId, const QString& planName);
