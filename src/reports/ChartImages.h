#pragma once
// Saved chart pictures: the status-bar picture of the energy shares (with the energy bar on
// the day page), the picture of the bars above the pie chart, the brand stamp, and JPEG
// writing at quality 99. The layout is computed as numbers so that it can be checked
// without drawing.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where the parts of the status-bar picture go, for bars of the given size.
struct StatusBarLayout {
    QSize size;          // bars' width + 30, six bar heights
    QPoint caption;      // "Anteile auf Gesamt-KCal:" (top left of the text)
    QRect carbs, protein, fat;
    bool withEnergy = false;
    QPoint energyCaption;  // "max. KCal Anzahl überschritten?" 3 pixels under the fat bar
    QRect energy;          // 13 pixels under that text
};
StatusBarLayout statusBarLayout(const QSize& barSize, bool withEnergy);

struct StatusBarParts {
    QImage carbs, protein, fat;  // the three share gauges as drawn
    QImage energy;               // the energy gauge of the day page; null for the plan page
    QColor background = Qt::white;
};
QImage statusBarImage(const StatusBarParts& parts);

// The first picture at the top and the second 3 pixels under it, on the background colour;
// as wide as the wider of the two and as high as both plus 10 pixels.
QImage stackedImage(const QImage& top, const QImage& bottom, const QColor& background);
// The rectangles of both pictures in the stacked picture.
QList<QRect> stackedLayout(const QSize& top, const QSize& bottom);

// The brand stamp: "Kalvera Vital" in small grey letters at the bottom right.
QImage stampedImage(const QImage& image);

// Writes the picture as JPEG at quality 99; false with a German error text.
bool saveJpeg(const QImage& image, const QString& fileName, QString* error);
