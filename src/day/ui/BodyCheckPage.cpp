/*
 * Shows a user's body check rows in a list with a check box per row and charts the ticked rows as
 * bars or lines. loadBodyCheck fills the list through the userId and userHeight callbacks and then
 * draws; drawBodyCheck rebuilds the whole chart from the ticked rows each time, with one series
 * per column of bodyCheckChart's data. A check box per chart column is created on first use and
 * kept, so clearing it leaves that column out of later drawings. m_filling stops redrawing while
 * row check states change in bulk. Printing hands the ticked rows, the chart view and a reload to
 * the print callback.
 */
#include "day/ui/BodyCheckPage.h"

#include "core/Startup.h"
#include "day/BodyCheckChart.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "widgets/ChartLabels.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QColor columnColour(int column)
{
    const QList<QRgb>& palette = chartPalette();
    // Colours cycle through the palette by column, so a column keeps its colour whichever others
    // are shown; with 8 colours column 9 takes the second. An empty palette gives dark grey.
    return palette.isEmpty() ? QColor(Qt::darkGray) : QColor(palette.at(column % palette.size()));
}
}  // namespace

BodyCheckPage::BodyCheckPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BodyCheckPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split, 1);

    bodycheck_lv = new TOstListview(split);
    bodycheck_lv->setObjectName(QStringLiteral("bodycheck_lv"));
    bodycheck_lv->setCheckboxes(true);
    bodycheck_lv->setHeaderLabels(bodyCheckHeaders());
    bodycheck_lv->setToolTip(QStringLiteral("Die angehakten Tage werden im Diagramm gezeigt und gedruckt"));

    auto* lower = new QWidget(split);
    auto* lowerBox = new QVBoxLayout(lower);
    lowerBox->setContentsMargins(0, 0, 0, 0);
    m_options = new QHBoxLayout;
    ComboBox_art = new QComboBox(lower);
    ComboBox_art->setObjectName(QStringLiteral("ComboBox_art"));
    ComboBox_art->setEditable(false);
    ComboBox_art->addItems({QStringLiteral("Balken"), QStringLiteral("Linien")});
    Legende = new QCheckBox(QStringLiteral("Legende"), lower);
    Legende->setObjectName(QStringLiteral("Legende"));
    Legende->setChecked(true);
    alleTage = new QCheckBox(QStringLiteral("alle Tage auswählen"), lower);
    alleTage->setObjectName(QStringLiteral("alleTage"));
    alleTage->setChecked(true);
    Ansicht3D = new QCheckBox(QStringLiteral("3D Ansicht"), lower);
    Ansicht3D->setObjectName(QStringLiteral("Ansicht3D"));
    Ansicht3D->setToolTip(QStringLiteral("Die Diagramme werden flach gezeichnet"));
    m_options->addWidget(ComboBox_art);
    m_options->addWidget(Legende);
    m_options->addWidget(alleTage);
    m_options->addWidget(Ansicht3D);
    // The check boxes of the drawn columns follow here.
    m_options->addStretch();
    Drucken = new QPushButton(QStringLiteral("Drucken"), lower);
    Drucken->setObjectName(QStringLiteral("Drucken"));
    Drucken->setToolTip(QStringLiteral("Körpercheck der angehakten Tage drucken"));
    m_options->addWidget(Drucken);
    lowerBox->addLayout(m_options);

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("BodyCheck"));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    bodycheck_chart = new QChartView(chart, lower);
    bodycheck_chart->setObjectName(QStringLiteral("bodycheck_chart"));
    bodycheck_chart->setRenderHint(QPainter::Antialiasing);
    bodycheck_chart->setMinimumHeight(220);
    lowerBox->addWidget(bodycheck_chart, 1);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    connect(bodycheck_lv, &QTreeWidget::itemClicked, this, &BodyCheckPage::drawBodyCheck);
    // Changing a row's check box redraws, except during bulk changes under m_filling.
    connect(bodycheck_lv, &QTreeWidget::itemChanged, this, [this] {
        if (!m_filling) drawBodyCheck();
    });
    connect(ComboBox_art, &QComboBox::currentIndexChanged, this, &BodyCheckPage::drawBodyCheck);
    connect(Legende, &QCheckBox::clicked, this, &BodyCheckPage::LegendeClick);
    connect(alleTage, &QCheckBox::clicked, this, &BodyCheckPage::alleTageClick);
    connect(Drucken, &QPushButton::clicked, this, &BodyCheckPage::DruckenClick);
}

QList<BodyCheckRow> BodyCheckPage::tickedRows() const
{
    QList<BodyCheckRow> ticked;
    // List rows and m_rows are matched by index; the loop stops at the shorter of the two.
    for (int i = 0; i < bodycheck_lv->count() && i < m_rows.size(); ++i)
        if (bodycheck_lv->row(i)->checkState(0) == Qt::Checked) ticked << m_rows.at(i);
    return ticked;
}

QCheckBox* BodyCheckPage::columnBox(const QString& header) const
{
    for (QCheckBox* box : m_columnBoxes)
        if (box->text() == header) return box;
    return nullptr;
}

void BodyCheckPage::loadBodyCheck()
{
    m_filling = true;
    bodycheck_lv->clear();
    m_rows.clear();
    // Both callbacks may be unset; without a user id, or with "0", the list stays empty, and
    // without a height callback 0 is passed.
    const QString uid = userId ? userId().trimmed() : QString();
    if (!uid.isEmpty() && uid != QLatin1String("0")) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_rows = ::loadBodyCheck(mainDatabase(), uid, userHeight ? userHeight() : 0.0);
        } catch (...) {
            // On an exception the cursor and m_filling are restored before it is passed on.
            QApplication::restoreOverrideCursor();
            m_filling = false;
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    for (const BodyCheckRow& r : m_rows) bodycheck_lv->addRow(r.date, r.cells());
    // After loading, every row is ticked and "alle Tage auswählen" is set to match.
    bodycheck_lv->SelectAllRows();
    alleTage->setChecked(true);
    bodycheck_lv->fitColumns();
    // m_filling is cleared first so the drawing and later changes react again.
    m_filling = false;
    drawBodyCheck();
}

QCheckBox* BodyCheckPage::ensureColumnBox(int column, const QString& header)
{
    // An existing box is returned with its current checked state, so a cleared column stays
    // cleared across redraws and reloads.
    if (QCheckBox* box = m_columnBoxes.value(column)) return box;
    auto* box = new QCheckBox(header, this);
    box->setObjectName(QStringLiteral("spalte_%1").arg(column));
    box->setChecked(true);
    // In a row right of "3D Ansicht", in the order of the columns.
    const int at = m_options->indexOf(Ansicht3D) + 1 + int(m_columnBoxes.size());
    m_options->insertWidget(at, box);
    m_columnBoxes.insert(column, box);
    connect(box, &QCheckBox::clicked, this, &BodyCheckPage::drawBodyCheck);
    return box;
}

void BodyCheckPage::drawBodyCheck()
{
    QChart* chart = bodycheck_chart->chart();
    chart->removeAllSeries();
    // Removed axes are deleted here because removing them from the chart returns their ownership
    // to the caller.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(QStringLiteral("BodyCheck"));
    const BodyCheckChartData data = bodyCheckChart(tickedRows());
    const bool bars = ComboBox_art->currentText() == QLatin1String("Balken");

    auto* axisX = new QBarCategoryAxis;
    axisX->append(data.dates);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Many days: upright dates, only as many as fit below the chart.
    if (data.dates.size() > 12) {
        uprightDateLabels(chart);
        thinDateLabels(chart, std::max(12, bodycheck_chart->width() / 24));
    }
    int drawn = 0;
    // This first pass creates the column boxes and counts the ticked columns, which the label room
    // below needs.
    for (const BodyCheckSeries& s : data.series)
        if (ensureColumnBox(s.column, s.title)->isChecked()) ++drawn;
    // The values are written at the bars or points only where they have room.
    const int plotWidth = std::max(200, bodycheck_chart->width() - 90);
    const int places = std::max(1, int(data.dates.size()) * (bars ? std::max(1, drawn) : 1));
    const bool valueLabels = plotWidth / places >= (bars ? 26 : 40);

    double top = 0;
    // One bar series holds every bar set so the columns stand side by side per date.
    QBarSeries* barSeries = bars ? new QBarSeries : nullptr;
    for (const BodyCheckSeries& s : data.series) {
        QCheckBox* box = ensureColumnBox(s.column, s.title);
        // A cleared column is not drawn.
        if (!box->isChecked()) continue;
        for (double v : s.values) top = std::max(top, v);
        const QColor colour = columnColour(s.column);
        if (bars) {
            auto* set = new QBarSet(s.title);
            set->setColor(colour);
            set->setBorderColor(colour.darker(130));
            for (double v : s.values) set->append(v);
            barSeries->append(set);
        } else {
            auto* line = new QLineSeries;
            line->setName(s.title);
            line->setColor(colour);
            line->setPointsVisible(true);
            line->setPointLabelsVisible(valueLabels);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            line->setPointLabelsClipping(false);
            // Points use the date's index as x, matching the category positions of the x axis.
            for (int i = 0; i < s.values.size(); ++i) line->append(i, s.values.at(i));
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    if (barSeries) {
        barSeries->setLabelsVisible(valueLabels);
        barSeries->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart->addSeries(barSeries);
        barSeries->attachAxis(axisX);
        barSeries->attachAxis(axisY);
    }
    // The y axis gets 12% headroom above the largest drawn value, e.g. 80 becomes 89.6 before nice
    // numbers round it; with no values the range is 0 to 1.
    axisY->setRange(0, top > 0 ? top * 1.12 : 1);
    axisY->applyNiceNumbers();
    chart->legend()->setVisible(Legende->isChecked());
    bodycheck_chart->setVisible(true);
}

void BodyCheckPage::alleTageClick()
{
    m_filling = true;
    if (alleTage->isChecked())
        bodycheck_lv->SelectAllRows();
    else
        bodycheck_lv->DeSelectAllRows();
    m_filling = false;
    drawBodyCheck();
}

void BodyCheckPage::LegendeClick() { bodycheck_chart->chart()->legend()->setVisible(Legende->isChecked()); }

void BodyCheckPage::DruckenClick()
{
    const QList<BodyCheckRow> ticked = tickedRows();
    // Printing needs at least one ticked day.
    if (ticked.isEmpty()) {
        messages().info(QStringLiteral("Bitte haken Sie mindestens einen Tag an."));
        return;
    }
    // Nothing happens without a print callback; the callback receives a reload of the list to use
    // afterwards.
    if (print) print(ticked, bodycheck_chart, [this] { loadBodyCheck(); });
}
