#pragma once
// The popup menus that save charts and bars as JPEG pictures: every chart of the day and
// plan pages carries "Diagramm speichern [JPG]" and "Balken+Kreisdiagramm speichern [JPG]",
// every energy-share bar "Grafik speichern [JPG]" and "Balken+Kreisdiagramm speichern [JPG]".
// The pictures get the background colour of the settings; the brand stamp as described
// for each command.
#include <QString>

class NutrientSumPanel;
class QChartView;

// The sum display whose bars and pie the combined picture shows: the plan page's for a
// control of the plan page, else the day page's.
void installChartImageMenu(QChartView* chart, NutrientSumPanel* panel);
// The menus of a sum display: its pie and its bars.
void installSumPanelMenus(NutrientSumPanel* panel);

// The commands themselves (also for tests). Each asks for the file name, writes the picture
// and tells "Diagramme gespeichert." ("Diagramm gespeichert." for the combined picture).
// False when cancelled or failed.
bool saveChartImage(QChartView* chart);        // "grf", stamped
bool saveStatusBarImage(NutrientSumPanel* panel);  // "tp", stamped
bool saveCombinedImage(NutrientSumPanel* panel);   // "gbl", stamped with the lettering option
