#pragma once
// Geometry and drawing of the calculator's display pieces: the BMI colour bar, the share
// bar of the diet targets and the image-based display field. The widgets only call these.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace display {

// ---- BMI bar ----
inline const QSize kBmiBarSize(380, 40);
inline constexpr int kBmiPixelsPerUnit = 7;
// Colour of the gradient at column x: seven equal sections from red over orange, yellow,
// green, yellow, amber, orange back to red, each blended channel by channel.
QColor bmiGradientColor(int x, int width);
// Column of the marker: 7 pixels per BMI unit, the BMI rounded to a whole number first.
int bmiMarkerX(double bmi);
// Gradient from the top to 13 pixels above the bottom (exclusive).
int bmiGradientHeight(int height);
// The marker runs from the top to 14 pixels above the bottom (inclusive).
int bmiMarkerBottom(int height);
// Top-left corner of the label "Ihr BMI " + value.
QPoint bmiLabelPosition(double bmi);
QString bmiLabelText(double bmi);
// The whole bar as a picture (white background, gradient, marker and label).
QImage renderBmiBar(double bmi, QSize size = kBmiBarSize);

// ---- Share bar ----
struct ShareSegment {
    QRect fill;          // the coloured part
    int separatorX = 0;  // the one-pixel black line at the end of the segment
    QRect label;         // where the label text goes (right-aligned at the segment's end)
    QString text;        // value rounded to two decimals + "%"
    QColor color;
};
// Segments from left to right: each width / 100 × value pixels (halves to even), its last
// pixel the separator; with a sum of 100 or more the last one reaches the right edge.
// textWidth gives the pixel width of a label text.
QList<ShareSegment> shareBarLayout(QSize size, const QList<double>& values, const QList<QColor>& colors,
                                   const std::function<int(const QString&)>& textWidth, int textHeight);
void paintShareBar(QPainter& painter, QSize size, const QList<double>& values, const QList<QColor>& colors,
                   const QColor& background, const QFont& font);

// ---- Display field ----
// Rectangle of a text of the given size centred in the area.
QRect centeredTextRect(QSize area, QSize text);
void paintDisplayField(QPainter& painter, QSize size, const QString& text, const QString& unit,
                       const QColor& background, const QFont& font);
// The number a display field's text stands for: "" counts as 0, a text that is not a
// number as -1.
double displayTextAsDouble(const QString& text);
// Shortest decimal form; "0" for a value that cannot be shown (infinite, not a number).
QString displayTextOfDouble(double value);

}  // namespace display
