#include "energy/ui/BalancePages.h"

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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Bars carry their values only while they can be read.
constexpr int kMaxLabelledBars = 31;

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
    return chart;
}

void fillBalanceChart(QChart* chart, const QString& uid, bool bars)
{
    const QList<QAbstractSeries*> all = chart->series();
    for (QAbstractSeries* s : all) {
        if (auto* line = qobject_cast<QLineSeries*>(s)) line->clear();
        if (auto* bar = qobject_cast<QBarSeries*>(s)) bar->clear();
        s->setVisible(false);
    }
    chart->setTitle(QStringLiteral("Diagramm"));
    const BalanceChartData data = balanceChartData(uid);
    const int first = bars ? 4 : 0;
    db_putingraph(chart, data.total, first, balanceTotalColour());
    db_putingraph(chart, data.intake, first + 1, balanceIntakeColour());
    db_putingraph(chart, data.difference, first + 2, balanceDifferenceColour());
    chart->legend()->hide();
    const bool labelled = data.total.rowCount() <= kMaxLabelledBars;
    for (int i = first; i < first + 3; ++i) {
        if (auto* bar = qobject_cast<QBarSeries*>(all.at(i))) {
            bar->setLabelsVisible(labelled);
            bar->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
            for (QBarSet* set : bar->barSets()) set->setLabelColor(Qt::black);
        }
    }
    // Dates as axis labels while they can be read; always at an angle. The date axis of the
    // hidden kind of series is hidden with them.
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
        axis->setLabelsAngle(-90);
        axis->setLabelsVisible(data.total.rowCount() <= 120);
        bool used = false;
        for (QAbstractSeries* s : chart->series())
            if (s->isVisible() && s->attachedAxes().contains(axis)) used = true;
        axis->setVisible(used);
    }
}

BalanceChartPage::BalanceChartPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BalanceChartPage"));
    auto* layout = new QVBoxLayout(this);
    Chart1 = new QChartView(makeBalanceChart(), this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(Chart1, 1);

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

    connect(Balken, &QRadioButton::clicked, this, &BalanceChartPage::zeigegraph);
    connect(Linie, &QRadioButton::clicked, this, &BalanceChartPage::zeigegraph);
    connect(drucken, &QPushButton::clicked, this, [this] {
        if (m_print) m_print(Chart1);
    });
}

QChart* BalanceChartPage::chart() const { return Chart1->chart(); }

void BalanceChartPage::setPrintHandler(std::function<void(QChartView*)> handler)
{
    m_print = std::move(handler);
    drucken->setEnabled(bool(m_print));
}

void BalanceChartPage::zeigegraph()
{
    if (!hasCurrentUser()) {
        fillBalanceChart(chart(), QStringLiteral("0"), Balken->isChecked());
        return;
    }
    fillBalanceChart(chart(), currentUser().UserId, Balken->isChecked());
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
