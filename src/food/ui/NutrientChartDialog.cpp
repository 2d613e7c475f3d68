/*
 * Ranks foods by one active nutrient and shows them as a paged horizontal bar chart and as a list.
 * Choosing a nutrient or switching the source calls nutrientChosen, which fetches the ranking into
 * m_rows and resets to the first page. showPage then derives the page from m_rows, Anzahl and
 * m_page, rewrites the list and rebuilds the chart's series and axes from scratch. The paging
 * buttons and the bar count only move m_page or change the page size before calling showPage
 * again. Printing goes to the printChart callback, and nothing happens when it is unset.
 */
#include "food/ui/NutrientChartDialog.h"

#include "core/Startup.h"
#include "db/Database.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {
QString shortName(const QString& name)
{
    // A name longer than 32 characters becomes its first 31 plus an ellipsis, so a 40-character
    // name ends up 32 characters long.
    return name.size() > 32 ? name.left(31) + QChar(0x2026) : name;
}
}  // namespace

NutrientChartDialog::NutrientChartDialog(int uid, bool germanNames, QWidget* parent)
    : QDialog(parent), m_uid(uid), m_german(germanNames)
{
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("Diagramm"));
    resize(980, 660);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The rows follow ActiveNutrients order, so in nutrientChosen a row index picks the number,
    // name and unit at the same index.
    ListBox1->addItems(nutrients().ActiveNutrients.names);
    ListBox1->setFixedWidth(230);
    left->addWidget(ListBox1, 1);
    persListe = new QRadioButton(QStringLiteral("persönliche Lebensmittelliste"), this);
    persListe->setObjectName(QStringLiteral("persListe"));
    persListe->setChecked(true);
    nachschlagewert = new QRadioButton(QStringLiteral("Nachschlagewert"), this);
    nachschlagewert->setObjectName(QStringLiteral("nachschlagewert"));
    nachschlagewert->setToolTip(QStringLiteral("Die %1 Lebensmittel des Nachschlagewerks mit dem höchsten Gehalt")
                                    .arg(kCatalogueRankingLimit));
    left->addWidget(persListe);
    left->addWidget(nachschlagewert);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Anzahl Balken:"), this));
    Anzahl = new QSpinBox(this);
    Anzahl->setObjectName(QStringLiteral("Anzahl"));
    // The bar count cannot exceed the catalogue ranking limit, so one page can hold a whole
    // catalogue ranking.
    Anzahl->setRange(1, kCatalogueRankingLimit);
    Anzahl->setValue(50);
    count->addWidget(Anzahl);
    count->addStretch();
    left->addLayout(count);
    auto* paging = new QHBoxLayout;
    zurueck = new QToolButton(this);
    zurueck->setObjectName(QStringLiteral("zurueck"));
    zurueck->setText(QStringLiteral("<"));
    vor = new QToolButton(this);
    vor->setObjectName(QStringLiteral("vor"));
    vor->setText(QStringLiteral(">"));
    Label_seite = new QLabel(rankingPageLabel(0, 1), this);
    Label_seite->setObjectName(QStringLiteral("Label_seite"));
    paging->addWidget(zurueck);
    paging->addWidget(Label_seite);
    paging->addWidget(vor);
    paging->addStretch();
    left->addLayout(paging);
    Ansicht3D = new QCheckBox(QStringLiteral("3D-Ansicht"), this);
    Ansicht3D->setObjectName(QStringLiteral("Ansicht3D"));
    Ansicht3D->setChecked(true);
    Ansicht3D->setToolTip(QStringLiteral("Die Diagramme werden flach gezeichnet"));
    left->addWidget(Ansicht3D);
    auto* buttons = new QHBoxLayout;
    Drucken = new QPushButton(QStringLiteral("Drucken"), this);
    Drucken->setObjectName(QStringLiteral("Drucken"));
    Schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    Schliessen->setObjectName(QStringLiteral("Schliessen"));
    buttons->addWidget(Drucken);
    buttons->addWidget(Schliessen);
    left->addLayout(buttons);
    layout->addLayout(left);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->setChildrenCollapsible(false);
    auto* chart = new QChart;
    chart->legend()->setVisible(false);
    Chart1 = new QChartView(chart, right);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    liste = new TOstListview(right);
    liste->setObjectName(QStringLiteral("liste"));
    liste->setHeaderLabels({QStringLiteral("Lebensmittel"), QStringLiteral("Wert")});
    liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    // The chart takes most of the height, the list below it the rest.
    Chart1->setMinimumHeight(260);
    right->setSizes({470, 150});
    layout->addWidget(right, 1);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &NutrientChartDialog::nutrientChosen);
    // toggled fires on both checking and unchecking persListe, so every source switch fetches the
    // ranking once.
    connect(persListe, &QRadioButton::toggled, this, [this](bool) { nutrientChosen(); });
    // A new bar count moves the page boundaries, so paging restarts at the first page without
    // fetching again.
    connect(Anzahl, &QSpinBox::valueChanged, this, [this] {
        m_page = 0;
        showPage();
    });
    connect(zurueck, &QToolButton::clicked, this, &NutrientChartDialog::zurueckClick);
    connect(vor, &QToolButton::clicked, this, &NutrientChartDialog::vorClick);
    connect(Drucken, &QPushButton::clicked, this, [this] {
        if (printChart) printChart(Chart1);
    });
    connect(Schliessen, &QPushButton::clicked, this, &QDialog::accept);
    // No nutrient is selected yet, so this draws an empty chart and labels the page for an empty
    // ranking.
    showPage();
}

void NutrientChartDialog::nutrientChosen()
{
    const int i = ListBox1->currentRow();
    const NutrientList& active = nutrients().ActiveNutrients;
    m_rows.clear();
    m_title.clear();
    // Without a selection (row -1), rows and title stay empty, and showPage draws an empty chart.
    if (i >= 0 && i < active.size()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_rows = nutrientRanking(mainDatabase(), m_uid, active.numbers.at(i),
                                     persListe->isChecked() ? RankingSource::PersonalList : RankingSource::Catalogue,
                                     m_german);
        } catch (...) {
            // The cursor is restored before rethrowing so a failed query does not leave the wait
            // cursor on; m_rows was cleared above and stays empty.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        m_title = active.names.at(i);
        // units.value(i) gives an empty unit when the unit list is shorter than the names.
        m_unit = active.units.value(i);
    }
    m_page = 0;
    showPage();
}

void NutrientChartDialog::zurueckClick()
{
    if (m_page > 0) --m_page;
    showPage();
}

void NutrientChartDialog::vorClick()
{
    // Paging forward stops at the last page; showPage still runs to refresh the label and buttons.
    if (m_page + 1 < rankingPageCount(int(m_rows.size()), Anzahl->value())) ++m_page;
    showPage();
}

void NutrientChartDialog::showPage()
{
    const int pages = rankingPageCount(int(m_rows.size()), Anzahl->value());
    // Keeps m_page among the pages that exist after the rows or the page size changed.
    m_page = qBound(0, m_page, pages - 1);
    const QList<RankedFood> shown = rankingPage(m_rows, m_page, Anzahl->value());
    Label_seite->setText(rankingPageLabel(m_page, pages));
    zurueck->setEnabled(m_page > 0);
    vor->setEnabled(m_page + 1 < pages);

    liste->clear();
    // The list shows every ranked row, not only the current page, with values rounded to two
    // places and followed by the unit.
    for (const RankedFood& r : m_rows) liste->addRow(r.name, {numberText(round2(r.value)) + QLatin1Char(' ') + m_unit});

    QChart* chart = Chart1->chart();
    // Old series and axes are removed first. The axes are deleted explicitly, because removeAxis
    // only detaches them.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(m_title);
    // With nothing to show, the chart keeps only its title.
    if (shown.isEmpty()) return;
    // One set per bar with its value at its own place: every bar gets a colour of its own.
    // The first row of the page stands at the top.
    const QList<QRgb>& palette = chartPalette();
    auto* series = new QHorizontalStackedBarSeries;
    QStringList categories;
    double top = 0;
    const int n = int(shown.size());
    // Category texts must differ: each bar is named with its rank.
    const int first = m_page * Anzahl->value();
    for (int k = 0; k < n; ++k)
        categories << QStringLiteral("%1. ").arg(first + n - k) + shortName(shown.at(n - 1 - k).name);
    for (int k = 0; k < n; ++k) {
        const RankedFood& r = shown.at(n - 1 - k);
        auto* set = new QBarSet(r.name);
        // Colours cycle through the palette by bar position. qMax avoids a modulo by zero, and an
        // empty palette falls back to value's default colour.
        set->setColor(QColor(palette.value(k % qMax<qsizetype>(1, palette.size()), qRgb(1, 129, 233))));
        // Each set holds its value only at its own category and zeros elsewhere, so the stacked
        // series draws one visible bar per row in that set's colour.
        for (int j = 0; j < n; ++j) set->append(j == k ? r.value : 0.0);
        series->append(set);
        top = qMax(top, r.value);
    }
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    // The (shortened) names stand whole beside their bars, in a small font.
    QFont small = names->labelsFont();
    // More than 30 bars get 8-pixel labels and fewer get 10-pixel labels, so the rank labels still
    // fit.
    small.setPixelSize(n > 30 ? 8 : 10);
    names->setLabelsFont(small);
    names->setTruncateLabels(false);
    auto* values = new QValueAxis;
    // Leaves 5% headroom above the highest value, so a top of 200 gives 210 before nice numbers.
    // When no value is above 0, the range 0–1 avoids an empty axis.
    values->setRange(0, top > 0 ? top * 1.05 : 1);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(names, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    // The series is attached only after both axes were added to the chart.
    series->attachAxis(names);
    series->attachAxis(values);
}
