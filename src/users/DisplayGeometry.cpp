/*
 * Lays out and paints the calculator's BMI colour bar, its share bar and its display fields. The
 * BMI bar is drawn into an image column by column from an eight-stop gradient, then gets a marker
 * and a label at the BMI's column. The share bar is first turned by shareBarLayout into segments,
 * which paintShareBar then draws; this lets the layout be computed without a painter. The last two
 * functions convert between a display field's text and its number.
 */
#include "users/DisplayGeometry.h"

#include "db/Values.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace display {

namespace {
// Eight stops make seven sections; bmiGradientColor blends stop i with stop i + 1.
const QColor kBmiColors[8] = {QColor(255, 0, 0),    QColor(252, 110, 32), QColor(252, 254, 92), QColor(0, 192, 0),
                              QColor(252, 254, 92), QColor(255, 186, 1),  QColor(252, 110, 32), QColor(255, 0, 0)};

// Linear blend of one channel, rounded half away from zero. Example: 255 to 252 at t = 0.5 gives
// 253.5, which becomes 254.
int blend(int a, int b, double t) { return int(std::lround(a + (b - a) * t)); }
int roundHalfEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

// pos maps x onto 0..7, and i is capped at 6 so the last column still has a next stop. Example: x
// = 190 of 380 gives pos 3.5, i 3, t 0.5, halfway between green (0,192,0) and yellow (252,254,92),
// which is (126,223,46). A width of 0 or less gives the first colour.
QColor bmiGradientColor(int x, int width)
{
    if (width <= 0) return kBmiColors[0];
    const double pos = qBound(0.0, double(x) * 7.0 / double(width), 7.0);
    const int i = qMin(int(pos), 6);
    const double t = pos - i;
    const QColor& a = kBmiColors[i];
    const QColor& b = kBmiColors[i + 1];
    return QColor(blend(a.red(), b.red(), t), blend(a.green(), b.green(), t), blend(a.blue(), b.blue(), t));
}

// A BMI that is not a number or infinite puts the marker at column 0. Example: BMI 24.5 rounds to
// 24, giving column 168.
int bmiMarkerX(double bmi)
{
    if (!std::isfinite(bmi)) return 0;
    return kBmiPixelsPerUnit * roundHalfEven(bmi);
}

int bmiGradientHeight(int height) { return qMax(0, height - 13); }
int bmiMarkerBottom(int height) { return qMax(0, height - 14); }
QPoint bmiLabelPosition(double bmi) { return QPoint(bmiMarkerX(bmi) - 7, 27); }
QString bmiLabelText(double bmi) { return QStringLiteral("Ihr BMI ") + numberText(bmi); }

// The marker column is clamped into the image. In the default 380-pixel bar, any BMI that rounds
// to 55 or more (7 × 55 = 385) sits on the last column, 379.
QImage renderBmiBar(double bmi, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const int gh = bmiGradientHeight(size.height());
    for (int x = 0; x < size.width(); ++x) {
        p.setPen(bmiGradientColor(x, size.width()));
        // With a height of 13 or less, gh is 0 and only the white fill remains.
        if (gh > 0) p.drawLine(x, 0, x, gh - 1);
    }
    const int mx = qBound(0, bmiMarkerX(bmi), size.width() - 1);
    p.setPen(Qt::black);
    p.drawLine(mx, 0, mx, bmiMarkerBottom(size.height()));
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    const QString text = bmiLabelText(bmi);
    const QFontMetrics fm(f);
    QPoint pos = bmiLabelPosition(bmi);
    // Keep the label readable at both ends of the scale.
    pos.setX(qBound(0, pos.x(), qMax(0, size.width() - fm.horizontalAdvance(text) - 1)));
    p.drawText(QRect(pos, QSize(fm.horizontalAdvance(text) + 1, fm.height())), Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    return img;
}

// Widths are percents of the full width, not of the remaining space. A negative value gives width
// 0, and end is clamped to the width, so values that run past 100 only shorten later segments.
// Example: width 300 with values 30 and 70 gives 90 and 210 pixels; the first fill covers columns
// 0..88 and its separator is at 89.
QList<ShareSegment> shareBarLayout(QSize size, const QList<double>& values, const QList<QColor>& colors,
                                   const std::function<int(const QString&)>& textWidth, int textHeight)
{
    QList<ShareSegment> out;
    const int width = size.width();
    double sum = 0;
    for (double v : values) sum += v;
    int x = 0;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i];
        int w = roundHalfEven(double(width) / 100.0 * v);
        if (w < 0) w = 0;
        const bool last = i == values.size() - 1;
        int end = qMin(width, x + w);
        // When the values reach 100 together, the last segment is stretched to the right edge, so
        // rounding leaves no gap there.
        if (last && sum >= 100) end = width;
        ShareSegment s;
        // A missing colour defaults to white.
        s.color = colors.value(i, Qt::white);
        s.text = round2Text(v) + QLatin1Char('%');
        s.fill = QRect(x, 0, qMax(0, end - x - 1), size.height());
        s.separatorX = qMax(x, end - 1);
        const int tw = textWidth ? textWidth(s.text) : 0;
        int right = end - 2;
        if (right > width - 2) right = width - 2;  // the last label stays inside
        // The label's right edge is two pixels left of the segment end. A label wider than its
        // segment reaches left past the segment's start.
        s.label = QRect(right - tw, 1, tw, textHeight);
        out << s;
        x = end;
    }
    return out;
}

void paintShareBar(QPainter& painter, QSize size, const QList<double>& values, const QList<QColor>& colors,
                   const QColor& background, const QFont& font)
{
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    const QFontMetrics fm(font);
    const auto segments = shareBarLayout(
        size, values, colors, [&fm](const QString& t) { return fm.horizontalAdvance(t); }, fm.height());
    painter.setFont(font);
    for (const ShareSegment& s : segments) {
        // A segment of 0 or 1 pixel has an empty fill and its separator at its start, so it is
        // skipped, label included.
        if (s.fill.width() <= 0 && s.separatorX <= s.fill.left()) continue;
        painter.fillRect(s.fill, s.color);
        painter.setPen(Qt::black);
        painter.drawLine(s.separatorX, 0, s.separatorX, size.height() - 1);
        painter.drawText(s.label, Qt::AlignRight | Qt::AlignTop, s.text);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

// Uses integer division; a text larger than the area gives negative offsets.
QRect centeredTextRect(QSize area, QSize text)
{
    return QRect((area.width() - text.width()) / 2, (area.height() - text.height()) / 2, text.width(), text.height());
}

void paintDisplayField(QPainter& painter, QSize size, const QString& text, const QString& unit,
                       const QColor& background, const QFont& font)
{
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    painter.setFont(font);
    const QFontMetrics fm(font);
    const QString shown = text + unit;
    const QRect r = centeredTextRect(size, QSize(fm.horizontalAdvance(shown), fm.height()));
    painter.setPen(Qt::black);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

double displayTextAsDouble(const QString& text)
{
    // Surrounding blanks are ignored, so a field of blanks counts as empty.
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    if (!isNumeric(t)) return -1;
    return toFloat(t);
}

QString displayTextOfDouble(double value) { return std::isfinite(value) ? numberText(value) : QStringLiteral("0"); }

}  // namespace display
