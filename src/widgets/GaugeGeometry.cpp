/*
 * Computes the pixel positions of the status and band gauges from a width and values, without
 * painting. Values are passed through roundHalfEven and widths below 0 count as 0. The label
 * helpers keep text inside the gauge and move a caption to the left end when it would collide with
 * another label.
 */
#include "widgets/GaugeGeometry.h"

#include "db/Values.h"

#include <algorithm>
#include <cmath>

StatusGaugeGeometry statusGaugeGeometry(int width, double maximum, double actual, bool percentScale)
{
    StatusGaugeGeometry g;
    g.isPos = roundHalfEven(actual);
    g.maxPos = roundHalfEven(maximum);
    g.over = g.maxPos < g.isPos;
    const double w = std::max(0, width);
    if (percentScale) {
        g.barEnd = w / 100.0 * g.isPos;
        g.markX = roundHalfEven(w / 100.0 * g.maxPos);
        return g;
    }
    g.markX = w / 2.0;
    // The bar stays 0 when either value is not positive, which also keeps a zero maximum out of
    // the division.
    g.barEnd = (g.isPos > 0 && g.maxPos > 0) ? (w / 2.0) / g.maxPos * g.isPos : 0.0;
    if (g.barEnd <= w) return g;

    // With W 200, maximum 10 and actual 50 the bar would be 500; the mark goes 182, 165, 150 and
    // so on and stops at 36 with bar 180, after 18 steps.
    int mark = int(w);
    double bar = double(mark) / g.maxPos * g.isPos;
    while (bar >= w) {
        int next = roundHalfEven(mark / 1.1);
        if (next >= mark) next = mark - 1;  // rounding stalls at small marks: step one pixel
        ++g.shrinkSteps;
        if (next < 1) {
            g.markX = 0;
            g.barEnd = w;
            return g;
        }
        mark = next;
        bar = double(mark) / g.maxPos * g.isPos;
    }
    g.markX = mark;
    g.barEnd = bar;
    return g;
}

MinMaxGeometry minMaxGeometry(int width, double minimum, double maximum, double reached)
{
    if (minimum < 1 && maximum < 1) {
        minimum *= 100;
        maximum *= 100;
        reached *= 100;
    }
    MinMaxGeometry g;
    int span = roundHalfEven(minimum + maximum);
    if (span == 0) span = 1;
    g.factor = double(std::max(0, width)) / span;
    g.bandStart = roundHalfEven(minimum * g.factor);
    g.bandEnd = roundHalfEven(maximum * g.factor);
    g.line = roundHalfEven(reached * g.factor);
    return g;
}

int fitLabelLeft(int wanted, int textWidth, int width)
{
    int left = wanted;
    if (left + textWidth > width) left = width - textWidth;
    return std::max(0, left);
}

int captionLeft(int width, int captionWidth, int labelLeft, int labelWidth)
{
    const auto overlaps = [&](int left) { return left < labelLeft + labelWidth + 4 && labelLeft < left + captionWidth + 4; };
    const int right = std::max(0, width - captionWidth - 4);
    if (!overlaps(right)) return right;
    // When both ends collide, the caption stays at the right end.
    return overlaps(4) ? right : 4;
}

QString gaugeValueText(double value, const QString& unit) { return numberText(value) + unit; }
