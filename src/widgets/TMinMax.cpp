/*
 * A bar widget that draws a band from a lower to an upper value, a line at the reached value, and
 * the three values as labels. printGraph and printGraphWithoutMaximum store the values and request
 * a repaint. paintEvent then maps them to pixels through minMaxGeometry.
 */
#include "widgets/TMinMax.h"

#include "widgets/GaugeGeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TMinMax::TMinMax(QWidget* parent) : QWidget(parent)
{
    LabelFont = font();
    LabelFont.setPointSize(8);
    setMinimumHeight(44);
}

void TMinMax::printGraph(const QString& caption, double minimum, double maximum, double reached)
{
    Caption = caption;
    minPos = minimum;
    maxPos = maximum;
    isPos = reached;
    m_open = false;
    update();
}

void TMinMax::printGraphWithoutMaximum(const QString& caption, double minimum, double reached)
{
    Caption = caption;
    minPos = minimum;
    // maxPos is only set to the minimum here; because m_open is set, paintEvent derives the scale
    // end itself.
    maxPos = minimum;
    isPos = reached;
    m_open = true;
    update();
}

void TMinMax::rePaintGraph() { update(); }

void TMinMax::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), backGroundColor);
    // Without a maximum the scale leaves room right of the lower bound and of the result.
    const double scaleEnd = m_open ? std::max({minPos * 2, isPos * 1.25 - minPos, 1.0}) : maxPos;
    const MinMaxGeometry g = minMaxGeometry(w, minPos, scaleEnd, isPos);
    const int start = std::clamp(g.bandStart, 0, w - 1);
    // An open band runs to the right edge.
    const int end = m_open ? w - 1 : std::clamp(g.bandEnd, 0, w - 1);
    const int line = std::clamp(g.line, 0, w - 1);
    p.fillRect(start, 0, std::max(0, end - start), h, isPosColor);
    p.setPen(MinMaxPosLineColor);
    p.drawLine(line, 0, line, h - 1);
    p.setPen(Qt::black);
    p.drawLine(start, 0, start, h - 1);
    p.drawLine(end, 0, end, h - 1);

    p.setFont(LabelFont);
    const QFontMetrics fm(LabelFont);
    const int bottom = h - fm.descent() - 2;
    const int top = fm.ascent() + 2;
    const QString minText = gaugeValueText(minPos, Einheit);
    // The minimum label ends just left of the band start and is clipped at 0.
    p.drawText(std::max(0, start - fm.horizontalAdvance(minText) - 2), bottom, minText);
    const QString maxText = m_open ? QStringLiteral("ohne Obergrenze") : gaugeValueText(maxPos, Einheit);
    const int mw = fm.horizontalAdvance(maxText);
    p.drawText(fitLabelLeft(end + 4, mw, w - 2), bottom, maxText);
    const QString reachedText = gaugeValueText(isPos, Einheit);
    const int rw = fm.horizontalAdvance(reachedText);
    p.drawText(fitLabelLeft(line + 4, rw, w - 2), top, reachedText);
    if (!Caption.isEmpty()) {
        QFont bold = LabelFont;
        bold.setBold(true);
        p.setFont(bold);
        const int cw = QFontMetrics(bold).horizontalAdvance(Caption);
        // The caption is right-aligned one line below the reached-value label.
        p.drawText(std::max(0, w - cw - 4), top + fm.height(), Caption);
    }
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
}
