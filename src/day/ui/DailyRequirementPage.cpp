/*
 * Shows the current day's nutrient amounts against the doses of a chosen reference standard. Each
 * click on one of the four standards, like a click on "Prozentual", reruns fillTagesDosis. It asks
 * dailyRequirement for the day's rows, fills the list lv4 with one verdict icon per row and gives
 * three scatter series one point per row at x = row index, then sets up the axes. m_rows is the
 * state all the rest reads: hover tooltips, axis labels, the check of whether the value labels
 * fit, and lv4Click, which passes the row's band to MinMax1. A resize of the chart view queues a
 * new fit check.
 */
#include "day/ui/DailyRequirementPage.h"

#include "app/ui/MainWindow.h"
#include "widgets/StatusWindow.h"
#include "widgets/TMinMax.h"
#include "db/Database.h"
#include "db/Values.h"
#include "widgets/THelpPopUp.h"
#include "widgets/TOstListview.h"

#include <QCategoryAxis>
#include <QCursor>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Icons 3 (reached), 4 (too low) and 5 (too high) of the list's image list.
QIcon verdictIcon(const QColor& colour, const QString& sign)
{
    // A 16×16 transparent pixmap with a filled circle inset by one pixel and the sign centred in
    // bold white 11‑pixel type.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    return QIcon(pm);
}

QScatterSeries* pointSeries(QChart* chart, const QString& name, const QColor& colour)
{
    // The series is parented to the chart; its point labels show the y value and may draw outside
    // the plot area.
    auto* s = new QScatterSeries(chart);
    s->setName(name);
    s->setColor(colour);
    s->setBorderColor(colour.darker());
    s->setMarkerSize(9);
    s->setPointLabelsVisible(false);  // only where they fit (see showValueLabels)
    s->setPointLabelsFormat(QStringLiteral("@yPoint"));
    s->setPointLabelsClipping(false);
    chart->addSeries(s);
    return s;
}

}  // namespace

DailyRequirementPage::DailyRequirementPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DailyRequirementPage"));
    auto* layout = new QVBoxLayout(this);

    auto* choice = new QGroupBox(QStringLiteral("Referenzstandard"), this);
    auto* choiceLine = new QHBoxLayout(choice);
    tdis = new QRadioButton(QStringLiteral("internationaler Standard"), choice);
    tdis->setObjectName(QStringLiteral("tdis"));
    tddge = new QRadioButton(QStringLiteral("DGE Standard"), choice);
    tddge->setObjectName(QStringLiteral("tddge"));
    // DGE is preselected, and standard() also falls back to DGE when none of the other three is
    // checked.
    tddge->setChecked(true);
    tddri = new QRadioButton(QStringLiteral("DRI Report"), choice);
    tddri->setObjectName(QStringLiteral("tddri"));
    RadioButton12 = new QRadioButton(QStringLiteral("EFSA"), choice);
    RadioButton12->setObjectName(QStringLiteral("RadioButton12"));
    // Each button gets its help popup beside it, and all four share one slot; clicked fires on a
    // user click, not on setChecked.
    for (QRadioButton* b : {tdis, tddge, tddri, RadioButton12}) {
        choiceLine->addWidget(b);
        choiceLine->addWidget(new THelpPopUp(b, choice));
        connect(b, &QRadioButton::clicked, this, &DailyRequirementPage::tddgeClick);
    }
    choiceLine->addStretch();
    CheckBox10 = new QCheckBox(QStringLiteral("Prozentual"), choice);
    CheckBox10->setObjectName(QStringLiteral("CheckBox10"));
    choiceLine->addWidget(CheckBox10);
    connect(CheckBox10, &QCheckBox::clicked, this, &DailyRequirementPage::CheckBox10Click);
    Drucken = new QPushButton(QStringLiteral("Drucken"), choice);
    Drucken->setObjectName(QStringLiteral("DruckenTagesbedarf"));
    Drucken->setEnabled(false);  // until a printout is installed
    choiceLine->addWidget(Drucken);
    connect(Drucken, &QPushButton::clicked, this, [this] {
        if (printRequirement) printRequirement();
    });
    layout->addWidget(choice);

    lv4 = new TOstListview(this);
    lv4->setObjectName(QStringLiteral("lv4"));
    // The list's help popup sits in the standard row, after the "Drucken" button.
    choiceLine->addWidget(new THelpPopUp(lv4, choice));
    lv4->setRootIsDecorated(false);
    lv4->setHeaderLabels({QString(), QStringLiteral("Bezeichnung"), QStringLiteral("erreichte Menge (mg)"),
                          QStringLiteral("min. Menge (mg)"), QStringLiteral("max. Menge (mg)"),
                          QStringLiteral("Auswertung")});
    // Only indices 3 to 5 hold icons; the others stay null, so a verdict index outside 3 to 5
    // shows no icon.
    QList<QIcon> icons(6);
    icons[3] = verdictIcon(QColor(9, 145, 54), QStringLiteral("✓"));
    icons[4] = verdictIcon(QColor(9, 91, 149), QStringLiteral("↓"));
    icons[5] = verdictIcon(QColor(200, 30, 30), QStringLiteral("↑"));
    lv4->setSmallImages(icons);
    layout->addWidget(lv4, 2);
    connect(lv4, &QTreeWidget::itemSelectionChanged, this, &DailyRequirementPage::lv4Click);

    MinMax1 = new TMinMax(this);
    MinMax1->setObjectName(QStringLiteral("MinMax1"));
    MinMax1->Einheit = QStringLiteral(" mg");
    layout->addWidget(MinMax1);

    // Created without a parent; the chart view built below takes ownership of it.
    m_chart = new QChart;
    m_chart->setBackgroundRoundness(0);
    minSeries = pointSeries(m_chart, QStringLiteral("Min. Dosis"), QColor(9, 91, 149));
    maxSeries = pointSeries(m_chart, QStringLiteral("Max. Dosis"), QColor(253, 125, 11));
    reachedSeries = pointSeries(m_chart, QStringLiteral("erreichte Dosis"), QColor(9, 145, 54));
    // Each category label sits on the integer x of its row, turned vertical and never truncated.
    auto* x = new QCategoryAxis(m_chart);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    auto* y = new QValueAxis(m_chart);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    for (QScatterSeries* s : {minSeries, maxSeries, reachedSeries}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    Chart10 = new QChartView(m_chart, this);
    Chart10->setObjectName(QStringLiteral("Chart10"));
    Chart10->setRenderHint(QPainter::Antialiasing);
    Chart10->setMinimumHeight(260);
    // Resizes of the view reach eventFilter, which rechecks whether the value labels fit.
    Chart10->installEventFilter(this);
    layout->addWidget(Chart10, 3);

    // Every value on hover: the nutrient, the series and the amount.
    for (QScatterSeries* s : {minSeries, maxSeries, reachedSeries}) {
        connect(s, &QScatterSeries::hovered, this, [this, s](const QPointF& point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            // A point's x is its row index, so rounding finds the row; an index outside m_rows
            // gives an empty name.
            const int i = int(std::lround(point.x()));
            const QString label = i >= 0 && i < m_rows.size() ? m_rows.at(i).label : QString();
            // The unit follows the check box, whose clicks refill the series in the matching unit.
            const QString unit = CheckBox10->isChecked() ? QStringLiteral(" %") : QStringLiteral(" mg");
            QToolTip::showText(QCursor::pos(), label + QStringLiteral("\n") + s->name() + QStringLiteral(": ") +
                                                   round2Text(point.y()) + unit,
                               Chart10);
        });
    }
}

bool DailyRequirementPage::valueLabelsShown() const { return reachedSeries->pointLabelsVisible(); }

void DailyRequirementPage::showValueLabels()
{
    // The reached amounts are written at their points when each category has room for one
    // label; otherwise they would overlap, and the values show on hover.
    const int points = int(m_rows.size());
    // Room per category is the plot width divided by the row count, e.g. 600 px for 20 rows gives
    // 30 px; a widest label of 25 px needs 25 + 8 = 33 px, so the labels stay hidden.
    const double room = points > 0 ? m_chart->plotArea().width() / points : 0;
    int widest = 0;
    const QFontMetrics fm(reachedSeries->pointLabelsFont());
    for (const RequirementRow& r : std::as_const(m_rows))
        widest = std::max(widest, fm.horizontalAdvance(round2Text(r.chartReached(CheckBox10->isChecked()))));
    reachedSeries->setPointLabelsVisible(points > 0 && room >= widest + 8);
}

bool DailyRequirementPage::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the check runs after this event has been handled rather than inside the filter.
    if (watched == Chart10 && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &DailyRequirementPage::showValueLabels, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

ReferenceStandard DailyRequirementPage::standard() const
{
    if (tdis->isChecked()) return ReferenceStandard::International;
    if (tddri->isChecked()) return ReferenceStandard::DRI;
    // The fourth button maps to ReferenceStandard::RQ.
    if (RadioButton12->isChecked()) return ReferenceStandard::RQ;
    return ReferenceStandard::DGE;
}

void DailyRequirementPage::pageOpened()
{
    // Opening always fills with absolute values.
    fillTagesDosis(false);
    // Selecting row 0 may emit no signal when it is already selected, so lv4Click is called
    // directly to fill the gauge.
    if (lv4->count() > 0) {
        lv4->setCurrentItem(lv4->row(0));
        lv4->row(0)->setSelected(true);
        lv4Click();
    }
}

void DailyRequirementPage::tddgeClick() { fillTagesDosis(CheckBox10->isChecked()); }

void DailyRequirementPage::CheckBox10Click() { fillTagesDosis(CheckBox10->isChecked()); }

void DailyRequirementPage::fillTagesDosis(bool percent)
{
    // Without a main window no status popup is shown.
    TStatusWindow* popup = MainWindow::instance() ? MainWindow::instance()->StatusPopup : nullptr;
    const QString date = currentDate ? currentDate() : QString();
    if (popup) {
        popup->BoxText = QStringLiteral("Tagesdosis vom ") + date + QStringLiteral(" wird berechnet... ");
        popup->showPopupDirect();
    }
    // Everything is cleared before the query, so the page stays empty when the query throws.
    minSeries->clear();
    maxSeries->clear();
    reachedSeries->clear();
    lv4->clear();
    // The gauge is reset to an empty name and zero values.
    MinMax1->printGraph(QString(), 0, 0, 0);
    m_rows.clear();
    try {
        const QString dayId = currentDayId ? currentDayId() : QString();
        m_rows = dailyRequirement(mainDatabase(), dayId, standard());
    } catch (...) {
        if (popup) popup->closePopUp();
        throw;
    }
    // Rows are appended in the order returned, which fixes each row's x position in the chart.
    for (const RequirementRow& r : m_rows) putintagesdosis(r, percent);
    layoutAxes(percent);
    showValueLabels();
    // Sorting reorders only the list; the chart keeps the order of m_rows, and lv4Click finds rows
    // by name.
    lv4->sortRows(1, true);
    lv4->fitColumns();
    if (popup) popup->closePopUp();
}

void DailyRequirementPage::putintagesdosis(const RequirementRow& r, bool percent)
{
    // Column 0 has no text, only the verdict icon; the reached amount shows the row's own text,
    // while minimum and maximum are formatted here.
    QTreeWidgetItem* item = lv4->addRow(QString(), {r.label, r.reachedText, numberText(r.minimum),
                                                    numberText(r.maximum), verdictText(r.verdict)});
    const int icon = verdictIcon(r.verdict);
    item->setData(0, ListRole::ImageIndex, icon);
    item->setIcon(0, lv4->smallImages().value(icon));
    item->setData(0, ListRole::Id, r.label);
    // x is the count before appending, so all three series place row i at x = i.
    const qreal x = minSeries->count();
    minSeries->append(x, r.chartMinimum(percent));
    maxSeries->append(x, r.chartMaximum(percent));
    reachedSeries->append(x, r.chartReached(percent));
}

void DailyRequirementPage::layoutAxes(bool percent)
{
    auto* x = qobject_cast<QCategoryAxis*>(m_chart->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(m_chart->axes(Qt::Vertical).value(0));
    // The old row labels are removed before the new ones are appended.
    for (const QString& label : x->categoriesLabels()) x->remove(label);
    // The floor of 100 % or 1 mg keeps the y range nonzero for an empty or all‑zero day.
    double top = percent ? 100.0 : 1.0;
    // Short names keep the axis readable (the whole name is in the list and on hover);
    // names must differ, else the whole one is used.
    QStringList used;
    for (int i = 0; i < m_rows.size(); ++i) {
        QString name = m_rows.at(i).shortLabel();
        // When two rows share a short name, the later row uses its full label.
        if (used.contains(name)) name = m_rows.at(i).label;
        used << name;
        x->append(name, i);
        top = std::max({top, m_rows.at(i).chartMaximum(percent), m_rows.at(i).chartReached(percent)});
    }
    // Half a category of margin on each side: 3 rows give −0.5 to 2.5, and no rows give −0.5 to
    // 0.5.
    x->setRange(-0.5, std::max<qsizetype>(1, m_rows.size()) - 0.5);
    // 10 % headroom above the largest maximum or reached value, e.g. 200 mg gives 220.
    y->setRange(0, top * 1.1);
    y->setTitleText(percent ? QStringLiteral("% der max. Dosis") : QStringLiteral("mg"));
}

void DailyRequirementPage::lv4Click()
{
    QTreeWidgetItem* item = lv4->currentItem();
    if (!item) return;
    // The row is found by the text of the "Bezeichnung" column, and the first row with that label
    // wins.
    const QString label = item->text(1);
    for (const RequirementRow& r : m_rows)
        if (r.label == label) {
            MinMax1->printGraph(r.label, r.minimum, r.maximum, r.reached);
            return;
        }
}
