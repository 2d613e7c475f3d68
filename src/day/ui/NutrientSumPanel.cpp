/*
 * Shows the stored sums of a day or a plan. The mode, fixed at construction, chooses object names,
 * gauge layout, and whether the pie box sits inside the panel. showSums reads a SumDisplay from
 * the main database and passes it to showDisplay. showDisplay keeps it in m_display, draws the
 * gauges, rebuilds the one-line sum row in m_sumRow and redraws the pie. renderSumRow copies
 * m_sumRow into anzeige each time. The E and G buttons convert m_sumRow's units in place and swap
 * which button is visible, and every showDisplay resets them so E is offered again.
 */
#include "day/ui/NutrientSumPanel.h"

#include "widgets/TStatusImage.h"
#include "db/Database.h"
#include "db/Values.h"
#include "widgets/THelpPopUp.h"
#include "widgets/TOstListview.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The same colours serve the share gauges and the pie slices, so each macronutrient looks the same
// in both.
const QColor kEnergyColour(9, 145, 54);
const QColor kCarbColour(246, 255, 101);
const QColor kProteinColour(0, 170, 0);
const QColor kFatColour(135, 206, 235);
const QColor kWaterColour(0, 0, 128);
const QColor kEnergyOver(250, 176, 0);
const QColor kMaxLine(255, 87, 87);

// Builds a percentage gauge with its caption on top. Values above the maximum are drawn red.
TStatusImage* shareGauge(QWidget* parent, const QString& name, const QString& caption, const QColor& colour)
{
    auto* g = new TStatusImage(parent);
    g->setObjectName(name);
    g->Caption = caption;
    g->Einheit = QStringLiteral("%");
    g->procentValue = true;
    g->captionPosTop = true;
    g->isPosColor = colour;
    g->overHeadColor = Qt::red;
    g->maxPosLineColor = kMaxLine;
    return g;
}
}  // namespace

NutrientSumPanel::NutrientSumPanel(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    const bool day = mode == DayMode;
    // Each mode has its own names, so a day panel and a plan panel can exist side by side with
    // distinct object names.
    setObjectName(day ? QStringLiteral("daySums") : QStringLiteral("planSums"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* rowLine = new QHBoxLayout;
    anzeige = new TOstListview(this);
    anzeige->setObjectName(day ? QStringLiteral("anzeige") : QStringLiteral("anzeige2"));
    anzeige->setRootIsDecorated(false);
    // The fixed height set below includes the scroll bar extent, so the bar is always shown. This
    // keeps the header and line from being covered.
    anzeige->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for the header, one line and the scroll bar.
    anzeige->setFixedHeight(std::max(anzeige->header()->sizeHint().height(), anzeige->fontMetrics().height() + 10) +
                            anzeige->fontMetrics().height() * 2 + 8 +
                            anzeige->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * anzeige->frameWidth());
    rowLine->addWidget(anzeige, 1);
    auto* unitButtons = new QVBoxLayout;
    easyButton = new QPushButton(QStringLiteral("E"), this);
    easyButton->setObjectName(day ? QStringLiteral("EasyButton") : QStringLiteral("EasyButton2"));
    easyButton->setToolTip(QStringLiteral("Große Werte in g bzw. mg anzeigen"));
    storedButton = new QPushButton(QStringLiteral("G"), this);
    storedButton->setObjectName(day ? QStringLiteral("StoredUnitButton") : QStringLiteral("StoredUnitButton2"));
    storedButton->setToolTip(QStringLiteral("Werte in den gespeicherten Einheiten anzeigen"));
    // Only one of E and G is visible at a time; stored units are shown at the start.
    storedButton->setVisible(false);
    for (QPushButton* b : {easyButton, storedButton}) {
        b->setFixedWidth(28);
        b->setProperty("kvKeepEnabled", true);
        unitButtons->addWidget(b);
    }
    unitButtons->addWidget(new THelpPopUp(anzeige, this), 0, Qt::AlignHCenter);
    unitButtons->addStretch();
    rowLine->addLayout(unitButtons);
    layout->addLayout(rowLine);

    // Day mode: the gauges side by side in one row, the pie in a box of its own that the
    // day page places beside its lists. Plan mode: the gauges above each other beside the pie.
    auto* lower = new QHBoxLayout;
    // The cast gives both branches of the conditional the common type QBoxLayout.
    QBoxLayout* gauges = day ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    // maxKcalImg exists only in day mode and stays nullptr in plan mode. The later uses check for
    // that.
    if (day) {
        maxKcalImg = new TStatusImage(this);
        maxKcalImg->setObjectName(QStringLiteral("maxKcalImg"));
        maxKcalImg->Einheit = QStringLiteral(" KCal");
        maxKcalImg->isPosColor = kEnergyColour;
        maxKcalImg->overHeadColor = kEnergyOver;
        maxKcalImg->maxPosLineColor = kMaxLine;
        gauges->addWidget(maxKcalImg);
    }
    // Plan-mode gauges get a "1" suffix, for example "kh_status1".
    const QString suffix = day ? QString() : QStringLiteral("1");
    kh_status = shareGauge(this, QStringLiteral("kh_status") + suffix, QStringLiteral("Kohlenhydrate"), kCarbColour);
    eiw_status = shareGauge(this, QStringLiteral("eiw_status") + suffix, QStringLiteral("Proteine"), kProteinColour);
    fett_status = shareGauge(this, QStringLiteral("fett_status") + suffix, QStringLiteral("Fette"), kFatColour);
    gauges->addWidget(kh_status);
    gauges->addWidget(eiw_status);
    gauges->addWidget(fett_status);
    // The stretch keeps the stacked plan gauges at the top of their column.
    if (!day) gauges->addStretch();
    lower->addLayout(gauges, 3);

    pieBox = new QWidget(this);
    pieBox->setObjectName(day ? QStringLiteral("pieBox") : QStringLiteral("pieBox2"));
    auto* pieLayout = new QVBoxLayout(pieBox);
    pieLayout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; the QChartView it is passed to below takes ownership of it.
    m_chart = new QChart;
    // drawPie relies on this being the chart's only series, at index 0.
    m_chart->addSeries(new QPieSeries(m_chart));
    // The legend is a list below the pie: the chart's own legend cut its texts short.
    m_chart->legend()->setVisible(false);
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    titelgraph = new QChartView(m_chart, pieBox);
    titelgraph->setObjectName(day ? QStringLiteral("titelgraph") : QStringLiteral("titelgraph2"));
    titelgraph->setRenderHint(QPainter::Antialiasing);
    titelgraph->setMinimumSize(day ? QSize(220, 150) : QSize(260, 180));
    pieLayout->addWidget(titelgraph, 1);
    pieLegend = new QLabel(pieBox);
    pieLegend->setObjectName(day ? QStringLiteral("pieLegend") : QStringLiteral("pieLegend2"));
    pieLegend->setTextFormat(Qt::RichText);
    pieLegend->setWordWrap(true);
    pieLayout->addWidget(pieLegend);
    CheckBox1 = new QCheckBox(QStringLiteral("Wasseranteil berücksichtigen"), pieBox);
    CheckBox1->setObjectName(day ? QStringLiteral("CheckBox1") : QStringLiteral("CheckBox2"));
    pieLayout->addWidget(CheckBox1);
    // In day mode the pie box is parented to the panel but added to no layout, so the day page can
    // place it elsewhere.
    if (!day) lower->addWidget(pieBox, 2);
    // In plan mode the lower part takes the remaining height; in day mode it keeps its natural
    // size.
    layout->addLayout(lower, day ? 0 : 1);

    // clicked is not emitted by setChecked, so only a user's click forwards waterToggled.
    connect(CheckBox1, &QCheckBox::clicked, this, &NutrientSumPanel::waterToggled);
    connect(easyButton, &QPushButton::clicked, this, &NutrientSumPanel::EasyEinheitClick);
    connect(storedButton, &QPushButton::clicked, this, &NutrientSumPanel::easyEinheitBackClick);
}

bool NutrientSumPanel::withWater() const { return CheckBox1->isChecked(); }

void NutrientSumPanel::setNutrientColumns(const QStringList& captions)
{
    // The columns of shown sums stay with their line.
    if (m_sumRow.columnCaptions() == captions) return;
    // Columns are rebuilt only when the captions differ, so the same captions keep the current
    // line and units.
    m_sumRow.delAllColumns();
    for (const QString& c : captions) m_sumRow.addColumn(c);
    m_sumRow.status = 1;
    renderSumRow();
}

void NutrientSumPanel::showSums(const QString& key, const DayTargets& targets, double energyLimit)
{
    // The source follows the mode. The water choice is read from the box on each call, so a click
    // changes nothing until showSums runs again.
    const SumDisplay d = sumDisplay(mainDatabase(), m_mode == DayMode ? SumSource::Day : SumSource::Plan, key,
                                    nutrients().ActiveNutrients, withWater());
    showDisplay(d, targets, energyLimit);
}

void NutrientSumPanel::showDisplay(const SumDisplay& display, const DayTargets& targets, double energyLimit)
{
    // Kept for redrawEnergyGauge and drawPie, which draw from it later.
    m_display = display;
    // Targets first, with nothing reached; the reached shares only with an energy above 0.
    const EnergyShares reached = display.sharesShown ? display.shares : EnergyShares{};
    // Each gauge gets the target share through round2, and the reached share, which is zero when
    // the display has no shares to show.
    eiw_status->printGraph(round2(targets.proteinShare), reached.protein);
    kh_status->printGraph(round2(targets.carbShare), reached.carbs);
    fett_status->printGraph(round2(targets.fatShare), reached.fat);
    // With no energy in the display, the gauge shows 0 against the limit.
    if (maxKcalImg) maxKcalImg->printGraph(round2(energyLimit), display.hasEnergy ? round2(display.kcal) : 0.0);

    // The sum row: one line, values matched to the columns by nutrient number.
    if (m_sumRow.columnCaptions() != display.captions) {
        // The columns are replaced only when the display's captions differ from the current ones.
        m_sumRow.delAllColumns();
        for (const QString& c : display.captions) m_sumRow.addColumn(c);
    }
    // The row holds at most one line, so old lines are always cleared first.
    m_sumRow.clearLines();
    m_sumRow.status = 1;
    // The first value becomes the line caption and the rest fill the columns. With three values,
    // the first is the caption and the other two fill the next two columns.
    if (!display.values.isEmpty()) m_sumRow.addLine(display.values.first(), display.values.mid(1));
    renderSumRow();
    // The fresh line is in the display's units, so E is offered again and G is hidden.
    easyButton->setVisible(true);
    storedButton->setVisible(false);
    drawPie();
}

void NutrientSumPanel::redrawEnergyGauge(double limit)
{
    // Redraws from the last shown display; only the limit changes.
    if (maxKcalImg) maxKcalImg->printGraph(round2(limit), m_display.hasEnergy ? round2(m_display.kcal) : 0.0);
}

void NutrientSumPanel::renderSumRow()
{
    // Clearing and setting the column count to 0 removes the old header, so the new labels fully
    // replace it.
    anzeige->clear();
    anzeige->setColumnCount(0);
    anzeige->setHeaderLabels(m_sumRow.columnCaptions());
    // Only the first line of m_sumRow is shown.
    if (m_sumRow.lineCount() > 0) anzeige->addRow(m_sumRow.lineCaption(0), m_sumRow.subItems(0));
    anzeige->fitColumnsTitle();
}

void NutrientSumPanel::drawPie()
{
    auto* series = qobject_cast<QPieSeries*>(m_chart->series().value(0));
    // Removes the previous slices, so each call draws only m_display's slices.
    series->clear();
    m_chart->setTitle(m_display.pieTitle);
    QStringList legend;
    for (const PieSlice& s : m_display.slices) {
        const QString text = s.label + QStringLiteral(" ") + numberText(s.value);
        QPieSlice* slice = series->append(text, s.value);
        // A slice whose kind matches no case keeps the series' default colour.
        switch (s.kind) {
        case PieSlice::Fat: slice->setColor(kFatColour); break;
        case PieSlice::Protein: slice->setColor(kProteinColour); break;
        case PieSlice::Carbs: slice->setColor(kCarbColour); break;
        case PieSlice::Water: slice->setColor(kWaterColour); break;
        }
        // The label text is HTML-escaped because the legend is rich text. The square takes the
        // slice's own colour.
        legend << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                      .arg(slice->color().name(), text.toHtmlEscaped());
    }
    // With no slices the legend is empty.
    pieLegend->setText(legend.join(QStringLiteral("<br>")));
}

void NutrientSumPanel::EasyEinheitClick()
{
    // Converts m_sumRow in place; renderSumRow then shows the converted values.
    EasyEinheit(m_sumRow);
    renderSumRow();
    easyButton->setVisible(false);
    storedButton->setVisible(true);
}

void NutrientSumPanel::easyEinheitBackClick()
{
    easyEinheitBack(m_sumRow);
    renderSumRow();
    easyButton->setVisible(true);
    storedButton->setVisible(false);
}
