/*
 * Draws and saves chart pictures: a status-bar picture of gauge images under captions, two
 * pictures stacked, a brand stamp, and JPEG output. statusBarLayout computes the positions as
 * plain numbers and statusBarImage paints at them. In the same way stackedImage places its two
 * pictures where stackedLayout puts them.
 */
#include "reports/ChartImages.h"

#include <QFont>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace {
QFont captionFont()
{
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPixelSize(10);
    return f;
}

void drawCaption(QPainter& p, const QPoint& at, const QString& text)
{
    p.setPen(Qt::black);
    p.setFont(captionFont());
    // The box is wide and 12 pixels high, aligned left and top, so the caption starts exactly at
    // the given point.
    p.drawText(QRect(at, QSize(1000, 12)), Qt::AlignLeft | Qt::AlignTop, text);
}
}  // namespace

StatusBarLayout statusBarLayout(const QSize& barSize, bool withEnergy)
{
    StatusBarLayout l;
    const int w = barSize.width();
    const int h = barSize.height();
    // Each bar starts 3 pixels below the one above it. e.g. bars of 200x20 give a size of 230x120,
    // carbs at y 13..32, protein at 36..55 and fat at 59..78.
    l.size = QSize(w + 30, 6 * h);
    l.caption = QPoint(1, 1);
    l.carbs = QRect(QPoint(10, 13), barSize);
    l.protein = QRect(QPoint(10, l.carbs.bottom() + 1 + 3), barSize);
    l.fat = QRect(QPoint(10, l.protein.bottom() + 1 + 3), barSize);
    l.withEnergy = withEnergy;
    if (withEnergy) {
        // For the same 200x20 bars with energy, the caption goes at y 82 and the bar at 95..114,
        // so the height stays max(120, 118) = 120.
        l.energyCaption = QPoint(10, l.fat.bottom() + 1 + 3);
        l.energy = QRect(QPoint(10, l.energyCaption.y() + 13), barSize);
        // Room for the energy bar even with flat bars.
        l.size.setHeight(std::max(l.size.height(), l.energy.bottom() + 1 + 3));
    }
    return l;
}

QImage statusBarImage(const StatusBarParts& parts)
{
    // Every bar slot takes the largest width and the largest height among the gauges, starting
    // from the carbs gauge; a null protein, fat or energy gauge does not count.
    QSize bar = parts.carbs.size();
    for (const QImage* i : {&parts.protein, &parts.fat, &parts.energy})
        if (!i->isNull()) bar = bar.expandedTo(i->size());
    // A null energy gauge leaves out both the energy caption and the energy bar.
    const StatusBarLayout l = statusBarLayout(bar, !parts.energy.isNull());
    QImage image(l.size, QImage::Format_RGB32);
    image.fill(parts.background);
    QPainter p(&image);
    drawCaption(p, l.caption, QStringLiteral("Anteile auf Gesamt-KCal:"));
    p.drawImage(l.carbs.topLeft(), parts.carbs);
    p.drawImage(l.protein.topLeft(), parts.protein);
    p.drawImage(l.fat.topLeft(), parts.fat);
    if (l.withEnergy) {
        drawCaption(p, l.energyCaption, QStringLiteral("max. KCal Anzahl überschritten?"));
        p.drawImage(l.energy.topLeft(), parts.energy);
    }
    return image;
}

QList<QRect> stackedLayout(const QSize& top, const QSize& bottom)
{
    return {QRect(QPoint(0, 0), top), QRect(QPoint(0, top.height() + 3), bottom)};
}

QImage stackedImage(const QImage& top, const QImage& bottom, const QColor& background)
{
    const QList<QRect> at = stackedLayout(top.size(), bottom.size());
    // The height allows 10 extra pixels while the gap is only 3, so 7 rows of background stay
    // below the bottom picture.
    QImage image(std::max(top.width(), bottom.width()), top.height() + bottom.height() + 10, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.drawImage(at.at(0).topLeft(), top);
    p.drawImage(at.at(1).topLeft(), bottom);
    return image;
}

QImage stampedImage(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    QFont f(QStringLiteral("Trebuchet MS"));
    // The text size follows the image height, e.g. a height of 300 gives 12 pixels, and it stays
    // between 9 and 14.
    f.setPixelSize(std::clamp(out.height() / 25, 9, 14));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(135, 144, 150));
    p.drawText(out.rect().adjusted(0, 0, -4, -2), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Kalvera Vital"));
    return out;
}

bool saveJpeg(const QImage& image, const QString& fileName, QString* error)
{
    QImageWriter writer(fileName, "jpeg");
    // When the write fails, the writer's error text goes into error if one is given.
    writer.setQuality(99);
    if (writer.write(image)) return true;
    if (error)
        *error = QStringLiteral("Das Bild \"%1\" konnte nicht gespeichert werden:\n%2").arg(fileName, writer.errorString());
    return false;
}
