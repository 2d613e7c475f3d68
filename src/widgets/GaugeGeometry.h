#pragma once
// Geometry of the two gauges of the day pages, as pure functions so that the painting
// widgets stay thin: the status gauge (a bar against a maximum mark) and the band gauge
// (a reached value against a minimum-maximum band).
#include "db/Values.h"

#include <QString>

// Status gauge of width W.
// Percent scale: bar end = W / 100 * actual, mark = W / 100 * maximum.
// Absolute scale: the mark sits at W / 2 and the bar end at (W / 2) / maximum * actual; when
// the bar would be wider than W, the mark starts at W and shrinks by a factor 1.1 (rounded)
// until the bar fits. Each step moves the mark at least one pixel, so the search always ends;
// when even a mark at one pixel leaves the bar too wide, the mark sits at 0 and the bar fills
// the gauge.
struct StatusGaugeGeometry {
    int isPos = 0;         // actual value, rounded
    int maxPos = 0;        // maximum, rounded
    double markX = 0;      // position of the maximum mark
    double barEnd = 0;     // end of the bar
    bool over = false;     // maxPos < isPos: the stretch markX..barEnd is drawn as "over"
    int shrinkSteps = 0;   // how often the absolute scale was shrunk
};
StatusGaugeGeometry statusGaugeGeometry(int width, double maximum, double actual, bool percentScale);

// Band gauge of width W: with both minimum and maximum below 1 the three values are drawn
// times 100; factor = W / (minimum + maximum rounded, 1 when that is 0).
struct MinMaxGeometry {
    double factor = 0;
    int bandStart = 0;     // minimum * factor, rounded
    int bandEnd = 0;       // maximum * factor, rounded
    int line = 0;          // reached * factor, rounded
};
MinMaxGeometry minMaxGeometry(int width, double minimum, double maximum, double reached);

// Left edge for a label of textWidth that should start at `wanted`, moved left so that it
// ends inside a gauge of the given width (never left of 0).
int fitLabelLeft(int wanted, int textWidth, int width);
// Left edge of a caption that belongs at the right end of a gauge of the given width, on
// the line of another label (left edge labelLeft, labelWidth wide): when they would
// overlap, the caption goes to the left end instead, if it is free there.
int captionLeft(int width, int captionWidth, int labelLeft, int labelWidth);

// A value in general number form followed by the unit text (" KCal", "%", ...).
QString gaugeValueText(double value, const QString& unit);
