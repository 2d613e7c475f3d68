#pragma once
// Pictures of the charts and gauges as they are on the pages: a chart on the background
// colour for saved images, the status-bar picture of a sum display, and the charts of the
// body check printout drawn off screen.
#include "day/BodyCheck.h"

#include <QColor>
#include <QImage>
#include <QSize>

class NutrientSumPanel;
class QChartView;

// The chart as drawn, on the given background (the chart keeps its own afterwards). A
// chart that was never laid out is drawn at minimum, or at 640 x 400 pixels.
QImage chartPicture(QChartView* view, const QColor& background, const QSize& minimum = QSize(640, 400));
// The energy-share bars of the display (with the energy bar in day mode).
QImage statusBarPicture(NutrientSumPanel* panel, const QColor& background);
// The bars above the pie of the same display.
QImage barsAndPiePicture(NutrientSumPanel* panel, const QColor& background);

// Body check charts of a measurement (newest and oldest chosen rows).
QImage bodyCheckFatPie(const BodyCheckRow& newest, const QSize& size);    // "Fettmasse", "fettfreie Masse"
QImage bodyCheckWaterPie(const BodyCheckRow& newest, const QSize& size);  // "Feststoffe", "Körperwasser"
QImage bodyCheckDiffBars(const BodyCheckRow& newest, const BodyCheckRow& oldest, const QSize& size);
// The placeholder picture of a user without photo.
QImage noPhotoPicture();
