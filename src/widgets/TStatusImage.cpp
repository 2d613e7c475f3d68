/*
 * Draws a horizontal gauge: a bar for the actual value, a mark for the maximum, the overshoot in
 * its own colour, and value labels plus an optional caption. printGraph stores both values, caches
 * the bar and mark positions for the current width and schedules a repaint. paintOn recomputes the
 * geometry for whatever size it is given. Both the widget and image() draw through paintOn.
 */
#include "widgets/TStatusImage.h"

#include "widgets/GaugeGeometry.h"

#include <QFontMetrics>
#include <QPainter>

TStatusImage::TStatusImage(QWidget* parent) : QWidget(parent)
{
    // Labels use the widget's font at 8 points.
    LabelFont = font();
    LabelFont.setPointSize(8);
    setMinimumHeight(34);
}

void TStatusImage::printGraph(double maximum, double actual)
{
    m_maximum = maximum;
    m_actual = actual;
    // isPos and maxPos reflect the width at this call; after a resize they stay stale until
    // rePaintGraph.
    const StatusGaugeGeometry g = statusGaugeGeometry(width(), maximum, actual, procentValue);
    m_isPos = g.isPos;
    m_maxPos = g.maxPos;
    update();
}

void TStatusImage::rePaintGraph() { printGraph(m_maximum, m_actual); }

void TStatusImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOn(p, size());
}

void TStatusImage::paintOn(QPainter& p, const QSize& size) const
{
    const int w = size.width();
    const int h = size.height();
    const StatusGaugeGeometry g = statusGaugeGeometry(w, m_maximum, m_actual, procentValue);
    p.fillRect(0, 0, w, h, backGroundColor);
    // The mark is clamped to w-1 so its line stays visible at the right edge.
    const int barEnd = std::clamp(roundHalfEven(g.barEnd), 0, w);
    const int mark = std::clamp(roundHalfEven(g.markX), 0, w - 1);
    p.fillRect(0, 0, barEnd, h, isPosColor);
    if (g.over && barEnd > mark) p.fillRect(mark, 0, barEnd - mark, h, overHeadColor);
    p.setPen(maxPosLineColor);
    p.drawLine(mark, 0, mark, h - 1);
    p.setPen(Qt::black);
    // The bar ends in a black line on its last pixel; an empty bar gets none.
    if (barEnd > 0) p.drawLine(barEnd - 1, 0, barEnd - 1, h - 1);

    p.setFont(LabelFont);
    const QFontMetrics fm(LabelFont);
    const QString actualText = gaugeValueText(m_actual, Einheit);
    const int aw = fm.horizontalAdvance(actualText);
    p.drawText(fitLabelLeft(barEnd + 2, aw, w - 2), h - fm.descent() - 2, actualText);
    const QString maxText = gaugeValueText(m_maximum, Einheit);
    const int mw = fm.horizontalAdvance(maxText);
    int maxLeft = mark + 2;
    // Example: w=260, mark=240, mw=30 gives 242+30 > 258, so the label moves left of the mark to
    // 240-2-30=208.
    if (maxLeft + mw > w - 2) maxLeft = std::max(0, mark - 2 - mw);
    p.drawText(maxLeft, fm.ascent() + 1, maxText);
    if (!Caption.isEmpty()) {
        QFont bold = LabelFont;
        bold.setBold(true);
        const QFontMetrics bm(bold);
        const int cw = bm.horizontalAdvance(Caption);
        const int y = captionPosTop ? bm.ascent() + 1 : h - bm.descent() - 2;
        p.setFont(bold);
        // On the line of the maximum's label the caption gives way to it.
        const int left = captionPosTop ? captionLeft(w, cw, maxLeft, mw) : std::max(0, w - cw - 4);
        p.drawText(left, y, Caption);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // The frame is drawn last, over the bar and labels.
    p.drawRect(0, 0, w - 1, h - 1);
}

QImage TStatusImage::image() const
{
    // No alpha channel, which is harmless because paintOn fills the whole area with the background
    // first.
    QImage img(size(), QImage::Format_RGB32);
    QPainter p(&img);
    paintOn(p, size());
    return img;
}

// saveToBMP forces BMP; saveImg lets QImage choose the format from the extension. Both return
// false when writing fails.
bool TStatusImage::saveToBMP(const QString& fileName) const { return image().save(fileName, "BMP"); }

bool TStatusImage::saveImg(const QString& fileName) const { return image().save(fileName); }
