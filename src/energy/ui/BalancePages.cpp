#include "energy/ui/BalancePages.h"

#include "db/Values.h"
#include "energy/Expenditure.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Bars carry their values only while they can be read, the axis its dates likewise.
constexpr int kMaxLabelledBars = 31;
constexpr int kMaxDateLabels = 120;

QLabel* legendText(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
    return l;
}

}  // namespace

QColor balanceTotalColour() { return QColor(253, 125, 11); }
QColor balanceIntakeColour() { return QColor(0, 128, 128); }
QColor balanceDifferenceColour() { return QColor(9, 91, 149); }

QChart* makeBalanceChart()
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Diagramm"));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    const QStringList names{QStringLiteral("Gesamtverbrauch (KCal)"), QStringLiteral("Einnahme Ernährung (KCal)"),
                            QStringLiteral("Differenz (Einnahme-Gesamtverbrauch)"), QString()};
    for (const QString& n : names) {
        auto* s = new QLineSeries(chart);
        s->setName(n);
        chart->addSeries(s);
    }
    for (const QString& n : names) {
        auto* s = new QBarSeries(chart);
        s->setName(n);
        chart->addSeries(s);
    }
    // One value axis for all of them.
    auto* values = new QValueAxis(chart);
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(values, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) s->attachAxis(values);
    return chart;
}

namespace {

// The date axis for the kind of series shown (the three of them from `first`): the dates as
// categories while they can be read; for a longer history a plain axis over the days, the
// period in the chart's title and each day's date in the tooltips. Laying out a thousand date labels would take the chart far longer
// than its filling.
void prepareDateAxis(QChart* chart, const QList<QAbstractSeries*>& series, int first, bool bars, int rows,
                     const BalanceChartData& data)
{
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) {
        chart->removeAxis(a);
        delete a;
    }
    QAbstractAxis* axis = nullptr;
    if (rows > kMaxDateLabels) {
        auto* days = new QValueAxis;
        days->setLabelsVisible(false);
        days->setTickCount(2);
        chart->setTitle(QStringLiteral("Diagramm: %1 – %2 (%3 Tage)")
                            .arg(data.total.text(0, 1), data.total.text(rows - 1, 1))
                            .arg(rows));
        axis = days;
    } else if (bars) {
        axis = new QBarCategoryAxis;
    } else {
        axis = new QCategoryAxis;
    }
    if (rows <= kMaxDateLabels) {
        axis->setLabelsAngle(-90);
        axis->setTruncateLabels(false);  // upright dates are narrow; elided they read as dots
    }
    chart->addAxis(axis, Qt::AlignBottom);
    for (int i = first; i < first + 3; ++i) series.at(i)->attachAxis(axis);
}

}  // namespace

void fillBalanceChart(QChart* chart, const QString& uid, bool bars)
{
    const QList<QAbstractSeries*> all = chart->series();
    for (QAbstractSeries* s : all) {
        if (auto* line = qobject_cast<QLineSeries*>(s)) line->clear();
        if (auto* bar = qobject_cast<QBarSeries*>(s)) bar->clear();
        s->setVisible(false);
    }
    chart->setTitle(QStringLiteral("Diagramm"));  // a long history adds its period
    const BalanceChartData data = balanceChartData(uid);
    const int rows = data.total.rowCount();
    const int first = bars ? 4 : 0;
    prepareDateAxis(chart, all, first, bars, rows, data);
    // The spare fourth line series, never shown, holds the lowest and highest value of all three:
    // the value axis fitted to the first series already spans the others, so that the chart
    // lays out its thousands of bars once instead of after every series.
    if (auto* keeper = qobject_cast<QLineSeries*>(all.at(3))) {
        double lo = 0, hi = 0;
        for (const DbTable* t : {&data.total, &data.intake, &data.difference})
            for (const QVariantList& row : t->rows) {
                lo = std::min(lo, row.value(0).toDouble());
                hi = std::max(hi, row.value(0).toDouble());
            }
        keeper->replace({QPointF(0, lo), QPointF(0, hi)});
    }
    db_putingraph(chart, data.total, first, balanceTotalColour());
    db_putingraph(chart, data.intake, first + 1, balanceIntakeColour());
    db_putingraph(chart, data.difference, first + 2, balanceDifferenceColour());
    chart->legend()->hide();
    if (auto* days = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0)))
        days->setRange(-0.5, std::max(rows, 1) - 0.5);
    for (int i = first; i < first + 3; ++i) {
        if (auto* bar = qobject_cast<QBarSeries*>(all.at(i))) {
            bar->setLabelsVisible(rows <= kMaxLabelledBars);
            bar->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
            for (QBarSet* set : bar->barSets()) {
                set->setLabelColor(Qt::black);
                set->setPen(Qt::NoPen);  // flat bars; outlines would only darken narrow ones
            }
        }
    }
}

QString balancePointText(const QAbstractSeries* series, int index, double value)
{
    const QStringList labels = series->property("pointLabels").toStringList();
    return QStringLiteral("%1: %2 KCal").arg(labels.value(index).trimmed(), round2Text(value));
}

BalanceChartPage::BalanceChartPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BalanceChartPage"));
    auto* layout = new QVBoxLayout(this);
    graph3 = new QChartView(makeBalanceChart(), this);
    graph3->setObjectName(QStringLiteral("graph3"));
    graph3->setRenderHint(QPainter::Antialiasing);
    // A refill replaces thousands of bars at once: one update of the whole view instead of
    // collecting each bar's area.
    graph3->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    layout->addWidget(graph3, 1);

    auto* legend = new QHBoxLayout;
    legend->addWidget(legendText(QStringLiteral("Gesamtverbrauch (KCal)"), balanceTotalColour(), this));
    legend->addSpacing(16);
    legend->addWidget(legendText(QStringLiteral("Einnahme Ernährung (KCal)"), balanceIntakeColour(), this));
    legend->addSpacing(16);
    legend->addWidget(legendText(QStringLiteral("Differenz (Einnahme-Gesamtverbrauch)"), balanceDifferenceColour(), this));
    legend->addStretch();
    layout->addLayout(legend);

    auto* options = new QHBoxLayout;
    CheckBox3d = new QCheckBox(QStringLiteral("3D - Ansicht"), this);
    CheckBox3d->setObjectName(QStringLiteral("CheckBox3d"));
    CheckBox3d->setToolTip(QStringLiteral("Diese Darstellung hat keine dreidimensionale Ansicht."));
    Balken = new QRadioButton(QStringLiteral("Balken"), this);
    Balken->setObjectName(QStringLiteral("Balken"));
    Balken->setChecked(true);
    Linie = new QRadioButton(QStringLiteral("Linie"), this);
    Linie->setObjectName(QStringLiteral("Linie"));
    drucken = new QPushButton(QStringLiteral("Drucken"), this);
    drucken->setObjectName(QStringLiteral("drucken"));
    drucken->setEnabled(false);
    options->addWidget(CheckBox3d);
    options->addSpacing(16);
    options->addWidget(Balken);
    options->addWidget(Linie);
    options->addStretch();
    options->addWidget(drucken);
    layout->addLayout(options);

    // The date and value of a point under the mouse.
    for (QAbstractSeries* s : chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(s)) {
            line->setPointsVisible(false);
            connect(line, &QLineSeries::hovered, this, [line](const QPointF& p, bool on) {
                if (on) QToolTip::showText(QCursor::pos(), balancePointText(line, qRound(p.x()), p.y()));
            });
        } else if (auto* bar = qobject_cast<QBarSeries*>(s)) {
            connect(bar, &QBarSeries::hovered, this, [bar](bool on, int index, QBarSet* set) {
                if (on) QToolTip::showText(QCursor::pos(), balancePointText(bar, index, set->at(index)));
            });
        }
    }

    connect(Balken, &QRadioButton::clicked, this, &BalanceChartPage::zeigegraph);
    connect(Linie, &QRadioButton::clicked, this, &BalanceChartPage::zeigegraph);
    connect(drucken, &QPushButton::clicked, this, [this] {
        if (m_print) m_print(graph3);
    });
}

QChart* BalanceChartPage::chart() const { return graph3->chart(); }

void BalanceChartPage::setPrintHandler(std::function<void(QChartView*)> handler)
{
    m_print = std::move(handler);
    drucken->setEnabled(bool(m_print));
}

void BalanceChartPage::zeigegraph()
{
    // Bars are upright rectangles: smoothing their edges only costs time with many of them.
    graph3->setRenderHint(QPainter::Antialiasing, !Balken->isChecked());
    fillBalanceChart(chart(), hasCurrentUser() ? currentUser().UserId : QStringLiteral("0"), Balken->isChecked());
}

BalanceOverviewPage::BalanceOverviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BalanceOverviewPage"));
    auto* layout = new QVBoxLayout(this);
    vverb = new QTableWidget(this);
    vverb->setObjectName(QStringLiteral("vverb"));
    vverb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vverb->setSelectionBehavior(QAbstractItemView::SelectRows);
    vverb->setShowGrid(true);
    vverb->verticalHeader()->hide();
    vverb->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(vverb);
}

void BalanceOverviewPage::fill()
{
    vverb->clear();
    const QStringList headers{QStringLiteral("Datum"),           QStringLiteral("Grundumsatz"), QStringLiteral("Verbrauch"),
                              QStringLiteral("Gesamtverbrauch"), QStringLiteral("Einnahme"),    QStringLiteral("Differenz")};
    vverb->setColumnCount(int(headers.size()));
    vverb->setHorizontalHeaderLabels(headers);
    vverb->setRowCount(0);
    if (!hasCurrentUser()) return;
    const auto table = balanceOverview(currentUser().UserId);
    vverb->setRowCount(table->rowCount());
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount() && c < headers.size(); ++c) {
            auto* item = new QTableWidgetItem(table->text(r, c));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vverb->setItem(r, c, item);
        }
}
