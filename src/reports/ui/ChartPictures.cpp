/*
 * Renders the charts and gauges on screen into QImages and draws the body check charts off screen.
 * chartPicture temporarily resizes the live chart and changes its background, renders its scene
 * and then restores both. statusBarPicture collects the gauges' images for statusBarImage, and
 * barsAndPiePicture stacks that picture above the panel's pie. The body check pies and bars each
 * build a new QChart, which offscreenChart takes over and deletes after rendering.
 */
#include "reports/ui/ChartPictures.h"

#include "day/ui/NutrientSumPanel.h"
#include "widgets/TStatusImage.h"
#include "reports/ChartImages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <memory>
#include <tuple>

namespace {
QImage gaugePicture(TStatusImage* gauge)
{
    if (!gauge) return QImage();
    // A gauge on a page that was never shown has no useful size yet.
    if (gauge->width() < 150 || gauge->height() < 20) gauge->resize(gauge->sizeHint());
    return gauge->image();
}

// A chart drawn off screen into a picture of the given size.
QImage offscreenChart(QChart* chart, const QSize& size)
{
    // The unique_ptr owns the chart, so the chart is deleted when the function returns.
    std::unique_ptr<QChart> owner(chart);
    QGraphicsScene scene;
    scene.addItem(owner.get());
    chart->setBackgroundRoundness(0);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    chart->setAnimationOptions(QChart::NoAnimation);
    QImage image(size, QImage::Format_RGB32);
    // The white fill shows wherever the chart leaves areas unpainted.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Source and target rectangles are equal, so the scene is drawn one to one without scaling.
    scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    p.end();
    // The chart is taken out of the scene before the scene is destroyed, so the scene does not
    // delete it a second time alongside the unique_ptr.
    scene.removeItem(owner.get());
    return image;
}

QImage pie(const QString& aName, double a, const QColor& aColour, const QString& bName, double b,
           const QColor& bColour, const QSize& size)
{
    auto* chart = new QChart;
    auto* series = new QPieSeries;
    for (const auto& [name, value, colour] : {std::tuple{aName, a, aColour}, std::tuple{bName, b, bColour}}) {
        // The label shows the mass with two decimals, while the slice size is clamped at zero. A
        // negative or zero part therefore gets an empty slice and a hidden label.
        QPieSlice* s = series->append(QString::number(value, 'f', 2) + QStringLiteral(" kg"), std::max(0.0, value));
        s->setColor(colour);
        s->setLabelVisible(value > 0);
        s->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        // The perceived brightness picks the label colour. Yellow (255,255,0) gives about 226, so
        // its text is black, while the teal (0,128,128) gives about 90, so its text is white.
        const double luminance = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
        s->setLabelColor(luminance > 150 ? Qt::black : Qt::white);
    }
    series->setPieSize(0.8);
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The legend names the parts; the slices carry their masses.
    const QStringList names{aName, bName};
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    // The markers follow the slice order, so marker i gets names[i] in place of the slice's kg
    // text.
    for (int i = 0; i < markers.size() && i < names.size(); ++i) markers.at(i)->setLabel(names.at(i));
    return offscreenChart(chart, size);
}
}  // namespace

QImage chartPicture(QChartView* view, const QColor& background, const QSize& minimum)
{
    if (!view || !view->chart() || !view->scene()) return QImage();
    QChart* chart = view->chart();
    // A chart on a page that is not shown has the size its layout gave it, often too small:
    // it is drawn from the scene at a readable size, then put back.
    const QSize size = view->isVisible() ? view->viewport()->size() : view->size().expandedTo(minimum);
    const QRectF oldGeometry = chart->geometry();
    const QBrush oldBrush = chart->backgroundBrush();
    const bool oldVisible = chart->isBackgroundVisible();
    chart->setBackgroundBrush(background);
    chart->setBackgroundVisible(true);
    // Only the size changes. The source rectangle below starts at the same top-left, so the chart
    // fills the picture exactly.
    chart->setGeometry(QRectF(oldGeometry.topLeft(), QSizeF(size)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    view->scene()->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(oldGeometry.topLeft(), QSizeF(size)));
    p.end();
    // The old geometry and background are put back, so the chart on screen looks as before.
    chart->setGeometry(oldGeometry);
    chart->setBackgroundBrush(oldBrush);
    chart->setBackgroundVisible(oldVisible);
    return image;
}

QImage statusBarPicture(NutrientSumPanel* panel, const QColor& background)
{
    StatusBarParts parts;
    parts.background = background;
    parts.carbs = gaugePicture(panel->kh_status);
    parts.protein = gaugePicture(panel->eiw_status);
    parts.fat = gaugePicture(panel->fett_status);
    // The energy gauge is optional. The other three are passed straight to gaugePicture, which
    // gives an empty image for a null gauge.
    if (panel->maxKcalImg) parts.energy = gaugePicture(panel->maxKcalImg);
    return statusBarImage(parts);
}

QImage barsAndPiePicture(NutrientSumPanel* panel, const QColor& background)
{
    // The pie is drawn at least 360x240 when its page is hidden.
    return stackedImage(statusBarPicture(panel, background), chartPicture(panel->titelgraph, background, QSize(360, 240)),
                        background);
}

QImage bodyCheckFatPie(const BodyCheckRow& newest, const QSize& size)
{
    return pie(QStringLiteral("Fettmasse"), newest.fatKg, QColor(Qt::yellow), QStringLiteral("fettfreie Masse"),
               newest.fatFree, QColor(0, 128, 128), size);
}

QImage bodyCheckWaterPie(const BodyCheckRow& newest, const QSize& size)
{
    // Solids are the weight minus the body water. For example, 80 kg with 48 kg of water gives
    // 32.00 kg.
    return pie(QStringLiteral("Feststoffe"), newest.weight - newest.waterKg, QColor(Qt::gray),
               QStringLiteral("Körperwasser"), newest.waterKg, QColor(Qt::blue), size);
}

QImage bodyCheckDiffBars(const BodyCheckRow& newest, const BodyCheckRow& oldest, const QSize& size)
{
    auto* chart = new QChart;
    // One bar per category: the weight bars in grey, the fat mass bars in yellow.
    auto* series = new QStackedBarSeries;
    const QStringList names = {QStringLiteral("Akutelles Gewicht"), QStringLiteral("Erstes Gewicht"),
                               QStringLiteral("Akutelle Fettmasse"), QStringLiteral("Erstes Fettmasse")};
    const QList<double> values = {newest.weight, oldest.weight, newest.fatKg, oldest.fatKg};
    auto* weight = new QBarSet(QStringLiteral("Gewicht"));
    auto* fat = new QBarSet(QStringLiteral("Fettmasse"));
    weight->setColor(Qt::gray);
    fat->setColor(Qt::yellow);
    *weight << values.at(0) << values.at(1) << 0 << 0;
    *fat << 0 << 0 << values.at(2) << values.at(3);
    series->append(weight);
    series->append(fat);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(names);
    x->setLabelsVisible(false);
    auto* y = new QValueAxis;
    // The axis runs from 0 to 110% of the larger weight, and to at least 1.1. For example, weights
    // of 82 and 90 give 0 to 99. The fat values do not widen the range.
    y->setRange(0, std::max({1.0, values.at(0), values.at(1)}) * 1.1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    QFont f = chart->font();
    f.setPixelSize(9);
    y->setLabelsFont(f);
    chart->legend()->setFont(f);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    return offscreenChart(chart, size);
}

QImage noPhotoPicture()
{
    // The placeholder is a fixed 150x180 picture. It shows a head ellipse, a shoulder chord (the
    // upper half of a 100x110 ellipse, with angles in sixteenths of a degree) and the caption
    // "kein Foto".
    QImage image(150, 180, QImage::Format_RGB32);
    image.fill(QColor(239, 239, 239));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(135, 144, 150), 2));
    p.setBrush(QColor(226, 235, 250));
    p.drawEllipse(QPoint(75, 65), 32, 36);
    p.drawChord(QRect(25, 110, 100, 110), 0, 180 * 16);
    p.setPen(QColor(135, 144, 150));
    // The rectangle is shrunk by one pixel so that the border line falls inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    p.drawText(QRect(0, 155, 150, 22), Qt::AlignCenter, QStringLiteral("kein Foto"));
    return image;
}
