/*
 * Paints a panel with a colored header band holding CaptionHeader and, below it, one text line for
 * each "|"-terminated part of CaptionInfo. The fonts, band height and line step are derived from
 * the widget font and the public properties. sizeHint adds them up so layouts can size the panel.
 * paintPanel does the drawing for both paintEvent and picture, so the saved JPEG and BMP images
 * match what is shown on screen.
 */
#include "food/ui/TNutDef.h"

#include "reports/ChartImages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

#include <algorithm>

TNutDef::TNutDef(QWidget* parent) : QWidget(parent)
{
    // The fixed vertical policy makes the height follow sizeHint, while the width stays free.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TNutDef::setCaptionHeader(const QString& text)
{
    m_header = text;
    // updateGeometry is needed because sizeHint depends on the texts.
    updateGeometry();
    update();
}

void TNutDef::setCaptionInfo(const QString& text)
{
    m_info = text;
    updateGeometry();
    update();
}

QStringList TNutDef::lines() const
{
    // For example, "Fett|Eiweiß|" splits into "Fett", "Eiweiß" and an empty part, and removing the
    // last part leaves two lines. "Fett|Eiweiß" leaves only "Fett", and an empty text leaves no
    // lines.
    QStringList parts = m_info.split(QLatin1Char('|'));
    parts.removeLast();  // the part after the last "|" (or all of a text without one)
    return parts;
}

QFont TNutDef::headerFont() const
{
    QFont f = font();
    f.setPointSize(HeaderFontSize);
    f.setBold(HeaderFontBold);
    return f;
}

QFont TNutDef::contentFont() const
{
    QFont f = font();
    f.setBold(false);
    // The content font is 3 pixels below the widget font's line height, with a minimum of 8. For
    // example, a height of 16 gives 13 pixels.
    f.setPixelSize(std::max(8, QFontMetrics(font()).height() - 3));
    return f;
}

int TNutDef::headerHeight() const { return QFontMetrics(headerFont()).height() + 6; }

// With 13-pixel content and LineSpacing 2, the step is 21.
int TNutDef::lineStep() const { return contentFont().pixelSize() + LineSpacing + 6; }

QSize TNutDef::sizeHint() const
{
    const QFontMetrics header(headerFont()), content(contentFont());
    int width = header.horizontalAdvance(m_header) + 16;
    const QStringList shown = lines();
    for (const QString& l : shown) width = std::max(width, content.horizontalAdvance(l) + 16);
    // The width is the widest of the header and the lines plus 16, but at least 160. For example,
    // a 20-pixel band and two lines give a height of 20+6+2·21+6 = 74.
    return {std::max(width, 160), headerHeight() + 6 + int(shown.size()) * lineStep() + 6};
}

QSize TNutDef::minimumSizeHint() const { return {120, sizeHint().height()}; }

void TNutDef::paintPanel(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, ContentColorBackgr);
    const QRect band(area.left(), area.top(), area.width(), headerHeight());
    painter.fillRect(band, HeaderColorBackgr);
    painter.setFont(headerFont());
    painter.setPen(HeaderFontColor);
    painter.drawText(band.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, m_header);
    painter.setFont(contentFont());
    painter.setPen(ContentFontColor);
    // The first line starts 6 pixels below the band.
    int y = band.bottom() + 6;
    for (const QString& l : lines()) {
        painter.drawText(QRect(area.left() + 8, y, area.width() - 12, lineStep()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += lineStep();
    }
    // The shaded frame is drawn last, so it lies over both fills.
    qDrawShadePanel(&painter, area, palette(), false, 1);
}

void TNutDef::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanel(painter, rect());
}

QImage TNutDef::picture() const
{
    // The real size is used only for a created, visible widget with a positive width; otherwise
    // the size hint is used, so a panel that was never shown still renders fully.
    const QSize size = testAttribute(Qt::WA_WState_Created) && width() > 0 && isVisible() ? this->size() : sizeHint();
    QImage image(size, QImage::Format_RGB32);
    image.fill(ContentColorBackgr);
    QPainter painter(&image);
    paintPanel(painter, QRect(QPoint(0, 0), size));
    return image;
}

bool TNutDef::savetoJPEG(const QString& fileName) const { return saveJpeg(picture(), fileName, nullptr); }

bool TNutDef::savetoBMP(const QString& fileName) const { return picture().save(fileName, "BMP"); }
