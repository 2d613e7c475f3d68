/*
 * Builds the four history chart pages and fills them from the ChartData queries. Each page keeps
 * its ChartPageContext and asks it for the user id at every refresh; the time chart also asks for
 * the shown day. When the user or day is missing, an empty DbTable is charted instead of querying
 * mainDatabase. All drawing goes through fill, which hands the rows and a series index to
 * db_putingraph, so each chart's series must be added in the index order its refresh code expects.
 * Month and year fields with arrows choose the period on the nutrient and weight pages, and
 * printing is handed to the context's printCharts callback.
 */
#include "reports/ui/HistoryChartPages.h"

#include "widgets/ChartLabels.h"

#include "db/Database.h"
#include "db/Platform.h"
#include "food/Nutrients.h"
#include "widgets/Fillers.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same pointer, typed as the caller's W, so a widget can
// be created, named and stored in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Common setup of every chart view here: square corners, no animation when refilled, antialiased
// drawing and a 200 x 150 minimum so a chart cannot shrink to nothing in the layouts.
QChartView* chartView(QWidget* parent, const char* name, QChart* chart)
{
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    // The view takes ownership of the chart, so the chart is deleted together with its view and
    // page.
    auto* view = named(new QChartView(chart, parent), name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(200, 150);
    return view;
}

// The series' position in chart->series() is the index fill uses, so the call order fixes the
// index: the first series added to a chart is 0, the next 1.
QLineSeries* addLineSeries(QChart* chart, const QString& name, const QColor& colour)
{
    auto* s = new QLineSeries(chart);
    s->setName(name);
    s->setColor(colour);
    s->setPointsVisible(true);
    chart->addSeries(s);
    return s;
}

ArrowField arrowField(QWidget* parent, const char* editName, const QString& text, int width)
{
    ArrowField f;
    f.edit = named(new QLineEdit(text, parent), editName);
    f.edit->setFixedWidth(width);
    f.edit->setAlignment(Qt::AlignCenter);
    f.up = new QToolButton(parent);
    // The arrow buttons are named after their edit with "_hoch" and "_runter", e.g. "Edit14_hoch"
    // for the month field of the nutrient page.
    f.up->setObjectName(QLatin1String(editName) + QStringLiteral("_hoch"));
    f.up->setArrowType(Qt::UpArrow);
    f.down = new QToolButton(parent);
    f.down->setObjectName(QLatin1String(editName) + QStringLiteral("_runter"));
    f.down->setArrowType(Qt::DownArrow);
    // Each arrow is 20 x 12, so the two, stacked without spacing, take 24 pixels of height beside
    // the edit.
    for (QToolButton* b : {f.up, f.down}) b->setFixedSize(20, 12);
    return f;
}

QHBoxLayout* arrowRow(const QString& caption, const ArrowField& f)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    auto* label = new QLabel(caption);
    // A fixed horizontal policy keeps the caption from taking the row's spare width; the edit
    // keeps the fixed width set in arrowField.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(label);
    row->addWidget(f.edit);
    // Up above down, with no gap, to the right of the edit.
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(f.up);
    arrows->addWidget(f.down);
    row->addLayout(arrows);
    return row;
}

// The series index picks which series of the chart receives the rows; after filling,
// uprightDateLabels and thinDateLabels run on the chart just filled.
void fill(QChart* chart, const DbTable& rows, int series, const QColor& colour)
{
    db_putingraph(chart, rows, series, colour);
    uprightDateLabels(chart);
    thinDateLabels(chart);
}

// An unset userId callback counts as no user: callers then chart an empty DbTable instead of
// querying.
QString userOf(const ChartPageContext& c) { return c.userId ? c.userId() : QString(); }

}  // namespace

// Each channel is drawn separately from the global generator, and bounded(256) yields 0 to 255,
// e.g. (12, 200, 87). Two series can still get near-identical colours.
QColor randomSeriesColour()
{
    auto* r = QRandomGenerator::global();
    return QColor(r->bounded(256), r->bounded(256), r->bounded(256));
}

// ---- "Diagramm" ---------------------------------------------------------------------------

NutrientHistoryPage::NutrientHistoryPage(const ChartPageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    // Left column: the single list and the check list share one place, with only one visible, and
    // the period and view controls sit below them. Right: graph and Chart4, likewise one at a
    // time.
    setObjectName(QStringLiteral("NutrientHistoryPage"));
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    ListBox3 = named(new QListWidget(this), "ListBox3");
    CheckListBox2 = named(new QListWidget(this), "CheckListBox2");
    // Starts in single-nutrient mode: the check list and Chart4 stay hidden until Mehrfachauswahl
    // is ticked.
    CheckListBox2->setVisible(false);
    left->addWidget(ListBox3, 1);
    left->addWidget(CheckListBox2, 1);

    auto* controls = new QGroupBox(QStringLiteral("Zeitraum und Ansicht"), this);
    auto* grid = new QVBoxLayout(controls);
    // Fixed start values "01" and "2008". The weight page instead starts on today's month and
    // year.
    month = arrowField(controls, "Edit14", QStringLiteral("01"), 32);
    year = arrowField(controls, "Edit28", QStringLiteral("2008"), 48);
    auto* period = new QHBoxLayout;
    period->addLayout(arrowRow(QStringLiteral("Monat:"), month));
    period->addSpacing(8);
    period->addLayout(arrowRow(QStringLiteral("Jahr:"), year));
    period->addStretch(1);
    grid->addLayout(period);
    Linien = named(new QRadioButton(QStringLiteral("Linien"), controls), "RadioButton_linien");
    Balken = named(new QRadioButton(QStringLiteral("Balken"), controls), "RadioButton_balken");
    // Lines are the default view, matching series index 0 in ListBox3Click.
    Linien->setChecked(true);
    auto* kind = new QHBoxLayout;
    kind->addWidget(Linien);
    kind->addWidget(Balken);
    kind->addStretch();
    grid->addLayout(kind);
    Ansicht3D = named(new QCheckBox(QStringLiteral("3D - Ansicht"), controls), "CheckBox_3d_diagramm");
    JahresAnsicht = named(new QCheckBox(QStringLiteral("Jahres - Ansicht"), controls), "CheckBox_jahresansicht");
    Mehrfachauswahl = named(new QCheckBox(QStringLiteral("Mehrfachauswahl"), controls), "CheckBox_mehrfachauswahl");
    grid->addWidget(Ansicht3D);
    grid->addWidget(JahresAnsicht);
    grid->addWidget(Mehrfachauswahl);
    Drucken = named(new QPushButton(QStringLiteral("Drucken"), controls), "Button_drucken_diagramm");
    grid->addWidget(Drucken);
    left->addWidget(controls);
    outer->addLayout(left, 1);

    auto* single = new QChart;
    single->legend()->setVisible(false);
    // Order matters: the line series is added first (index 0) and the bar series second (index 1).
    // These are the indices ListBox3Click passes to fill.
    lineSeries = addLineSeries(single, QString(), QColor(ChartColours::HistoryGreen));
    lineSeries->setPointLabelsVisible(true);
    // Each point shows its y value. With clipping off, labels of points at the plot edge are drawn
    // past it rather than cut.
    lineSeries->setPointLabelsFormat(QStringLiteral("@yPoint"));
    lineSeries->setPointLabelsClipping(false);
    barSeries = new QBarSeries(single);
    barSeries->setLabelsVisible(true);
    barSeries->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    single->addSeries(barSeries);
    graph = chartView(this, "graph", single);
    auto* multiple = new QChart;
    multiple->setTitle(QStringLiteral("Übersicht"));
    multiple->legend()->setVisible(true);
    multiple->legend()->setAlignment(Qt::AlignBottom);
    Chart4 = chartView(this, "Chart4", multiple);
    Chart4->setVisible(false);
    auto* charts = new QVBoxLayout;
    charts->addWidget(graph, 1);
    charts->addWidget(Chart4, 1);
    outer->addLayout(charts, 3);

    // Selecting a row redraws the single chart. Ticking or unticking a row of the check list fires
    // itemChanged and redraws Chart4.
    connect(ListBox3, &QListWidget::currentRowChanged, this, &NutrientHistoryPage::ListBox3Click);
    connect(CheckListBox2, &QListWidget::itemChanged, this, &NutrientHistoryPage::CheckListBox2Click);
    connect(Linien, &QRadioButton::clicked, this, &NutrientHistoryPage::redraw);
    connect(Balken, &QRadioButton::clicked, this, &NutrientHistoryPage::redraw);
    connect(JahresAnsicht, &QCheckBox::clicked, this, &NutrientHistoryPage::redraw);
    connect(Mehrfachauswahl, &QCheckBox::clicked, this, &NutrientHistoryPage::MehrfachauswahlClick);
    connect(Drucken, &QPushButton::clicked, this, &NutrientHistoryPage::printClick);
    connect(month.up, &QToolButton::clicked, this, [this] { step(month, true); });
    connect(month.down, &QToolButton::clicked, this, [this] { step(month, false); });
    connect(year.up, &QToolButton::clicked, this, [this] { step(year, true); });
    connect(year.down, &QToolButton::clicked, this, [this] { step(year, false); });
    // Typing a month or year redraws once editing finishes (Return or focus leaving), not on every
    // key.
    for (QLineEdit* e : {month.edit, year.edit}) connect(e, &QLineEdit::editingFinished, this, &NutrientHistoryPage::redraw);
}

void NutrientHistoryPage::setNutrientLines(const QStringList& captions)
{
    // Both lists' signals are blocked while refilling, so clearing and adding rows triggers no
    // redraw for each change; the charts keep what they showed.
    const QSignalBlocker a(ListBox3), b(CheckListBox2);
    ListBox3->clear();
    CheckListBox2->clear();
    ListBox3->addItems(captions);
    for (const QString& c : captions) {
        // Each caption also goes to the check list as checkable and unchecked, so a refill drops
        // all earlier ticks.
        auto* item = new QListWidgetItem(c, CheckListBox2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// The print target is always the chart that the Mehrfachauswahl state makes visible.
QChartView* NutrientHistoryPage::printedChart() const { return Mehrfachauswahl->isChecked() ? Chart4 : graph; }

ChartRange NutrientHistoryPage::range() const
{
    // Today's year and month are handed to yearOfText and monthOfText along with the field texts.
    const QDate today = appClock().today();
    const int y = yearOfText(year.edit->text(), today.year());
    // With JahresAnsicht the month field is ignored and the whole year y is charted.
    if (JahresAnsicht->isChecked()) return yearRange(y);
    return monthRange(monthOfText(month.edit->text(), today.month()), y);
}

void NutrientHistoryPage::step(ArrowField& field, bool up)
{
    const QDate today = appClock().today();
    // The two fields are told apart by address: only the month member matches &month.
    if (&field == &month) {
        const int m = monthOfText(month.edit->text(), today.month());
        month.edit->setText(monthText(up ? monthUp(m) : monthDown(m)));
    } else {
        const int y = yearOfText(year.edit->text(), today.year());
        // Years step by one with no bounds checked here, e.g. "2008" down gives "2007".
        year.edit->setText(QString::number(up ? y + 1 : y - 1));
    }
    // Every arrow click redraws whichever chart is active.
    redraw();
}

void NutrientHistoryPage::ListBox3Click()
{
    QChart* chart = graph->chart();
    // Both series are emptied first, so switching between Linien and Balken leaves no old data in
    // the series not being filled.
    lineSeries->clear();
    barSeries->clear();
    QListWidgetItem* item = ListBox3->currentItem();
    // With no selected row the chart stays empty and keeps its previous title.
    if (!item) return;
    const QString caption = item->text();
    const QString uid = userOf(m_context);
    const QString nutrient = nutrientNumberOfCaption(mainDatabase(), caption);
    // No query is made when the caption has no nutrient number or there is no user. The empty
    // table still goes through fill.
    const DbTable rows = nutrient.isEmpty() || uid.isEmpty() ? DbTable{} : nutrientHistory(mainDatabase(), uid, nutrient, range());
    const bool lines = Linien->isChecked();
    // Index 0 fills the line series and 1 the bar series, following the order set in the
    // constructor.
    fill(chart, rows, lines ? 0 : 1, QColor(ChartColours::HistoryGreen));
    (lines ? static_cast<QAbstractSeries*>(lineSeries) : static_cast<QAbstractSeries*>(barSeries))->setName(caption);
    // barSeries was cleared above, so the sets coloured here are the ones fill just added; their
    // value labels become black.
    for (QBarSet* set : barSeries->barSets()) set->setLabelColor(Qt::black);
    // Only the axis of the filled series is shown.
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
        a->setVisible(lines ? qobject_cast<QCategoryAxis*>(a) != nullptr : qobject_cast<QBarCategoryAxis*>(a) != nullptr);
    chart->setTitle(caption);
}

void NutrientHistoryPage::CheckListBox2Click()
{
    QChart* chart = Chart4->chart();
    // removeAllSeries deletes the previous series, so every redraw rebuilds Chart4 and the random
    // colours change each time.
    chart->removeAllSeries();
    const QString uid = userOf(m_context);
    for (int i = 0; i < CheckListBox2->count(); ++i) {
        QListWidgetItem* item = CheckListBox2->item(i);
        // Unticked rows add no series. With none ticked, Chart4 stays empty.
        if (item->checkState() != Qt::Checked) continue;
        QLineSeries* s = addLineSeries(chart, item->text(), randomSeriesColour());
        const QString nutrient = nutrientNumberOfCaption(mainDatabase(), item->text());
        const DbTable rows =
            nutrient.isEmpty() || uid.isEmpty() ? DbTable{} : nutrientHistory(mainDatabase(), uid, nutrient, range());
        // The new series is last in the chart, so its index equals the number of ticked rows
        // before it: with rows 1 and 3 ticked they get 0 and 1. Its own colour is passed so fill
        // uses the same colour.
        fill(chart, rows, int(chart->series().indexOf(s)), s->color());
    }
}

void NutrientHistoryPage::MehrfachauswahlClick()
{
    const bool multiple = Mehrfachauswahl->isChecked();
    // Swaps which list and which chart are visible.
    ListBox3->setVisible(!multiple);
    graph->setVisible(!multiple);
    CheckListBox2->setVisible(multiple);
    Chart4->setVisible(multiple);
    // Several nutrients are only drawn as lines, so Linien is forced on and Ansicht3D unticked.
    // All three stay disabled until single mode returns.
    if (multiple) {
        Linien->setChecked(true);
        Ansicht3D->setChecked(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Linien, Balken, Ansicht3D}) w->setEnabled(!multiple);
    // Draws the chart that has just become visible, for the current period.
    redraw();
}

void NutrientHistoryPage::redraw()
{
    // Single entry point for all period and view changes; it redraws only the visible chart.
    if (Mehrfachauswahl->isChecked())
        CheckListBox2Click();
    else
        ListBox3Click();
}

void NutrientHistoryPage::printClick()
{
    // Without a printCharts callback the button does nothing.
    if (m_context.printCharts) m_context.printCharts({printedChart()});
}

// ---- "Gewicht / Fettanteil" ---------------------------------------------------------------

WeightChartPage::WeightChartPage(const ChartPageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("WeightChartPage"));
    auto* outer = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    // Unlike the nutrient page, the fields start on today's month and year.
    const QDate today = appClock().today();
    month = arrowField(this, "Edit_gewicht_monat", QString::number(today.month()), 32);
    year = arrowField(this, "Edit_gewicht_jahr", QString::number(today.year()), 48);
    controls->addLayout(arrowRow(QStringLiteral("Monat:"), month));
    controls->addSpacing(8);
    controls->addLayout(arrowRow(QStringLiteral("Jahr:"), year));
    controls->addSpacing(16);
    Ansicht3D = named(new QCheckBox(QStringLiteral("3D-Ansicht"), this), "CheckBox_3d_gewicht");
    Jahresansicht = named(new QCheckBox(QStringLiteral("Jahresansicht"), this), "CheckBox_jahresansicht_gewicht");
    controls->addWidget(Ansicht3D);
    controls->addWidget(Jahresansicht);
    controls->addStretch(1);
    Drucken = named(new QPushButton(QStringLiteral("Drucken"), this), "Button_drucken_gewicht");
    controls->addWidget(Drucken);
    outer->addLayout(controls);

    auto* weight = new QChart;
    weight->setTitle(QStringLiteral("Gewicht"));
    weight->legend()->setVisible(false);
    // Each chart holds one series, index 0 for fill.
    addLineSeries(weight, QStringLiteral("Gewicht"), QColor(ChartColours::SeriesBlue));
    auto* fat = new QChart;
    fat->setTitle(QStringLiteral("Fettanteil"));
    fat->legend()->setVisible(false);
    addLineSeries(fat, QStringLiteral("Fettanteil"), QColor(ChartColours::SeriesBlue));
    Chart2 = chartView(this, "Chart2", weight);
    Chart3 = chartView(this, "Chart3", fat);
    auto* charts = new QHBoxLayout;
    charts->addWidget(Chart2, 1);
    charts->addWidget(Chart3, 1);
    outer->addLayout(charts, 1);

    // Toggling Jahresansicht switches between the fields' month and all days of the user.
    connect(Jahresansicht, &QCheckBox::clicked, this, &WeightChartPage::refresh);
    connect(Drucken, &QPushButton::clicked, this, &WeightChartPage::printClick);
    connect(month.up, &QToolButton::clicked, this, [this] { step(month, true); });
    connect(month.down, &QToolButton::clicked, this, [this] { step(month, false); });
    connect(year.up, &QToolButton::clicked, this, [this] { step(year, true); });
    connect(year.down, &QToolButton::clicked, this, [this] { step(year, false); });
    for (QLineEdit* e : {month.edit, year.edit}) connect(e, &QLineEdit::editingFinished, this, &WeightChartPage::refresh);
}

void WeightChartPage::step(ArrowField& field, bool up)
{
    const QDate today = appClock().today();
    if (&field == &month) {
        const int m = monthOfText(month.edit->text(), today.month());
        month.edit->setText(monthText(up ? monthUp(m) : monthDown(m)));
    } else {
        const int y = yearOfText(year.edit->text(), today.year());
        // Year down goes through weightYearDown rather than the plain y - 1 of the nutrient page.
        year.edit->setText(QString::number(up ? y + 1 : weightYearDown(y)));
    }
    // The arrows always show the month.
    Jahresansicht->setChecked(false);
    drawMonth();
}

void WeightChartPage::drawMonth()
{
    const QDate today = appClock().today();
    // The month range comes from the fields, with today's month and year handed to the parsers.
    const ChartRange r = monthRange(monthOfText(month.edit->text(), today.month()), yearOfText(year.edit->text(), today.year()));
    const QString uid = userOf(m_context);
    const QColor blue(ChartColours::SeriesBlue);
    // Both queries get the range by pointer, while refresh passes none to get all days. Weight
    // fills Chart2 and body fat fills Chart3, both in series 0.
    fill(Chart2->chart(), uid.isEmpty() ? DbTable{} : weightHistory(mainDatabase(), uid, &r), 0, blue);
    fill(Chart3->chart(), uid.isEmpty() ? DbTable{} : fatHistory(mainDatabase(), uid, &r), 0, blue);
}

void WeightChartPage::refresh()
{
    // Without Jahresansicht, the fields' month is drawn.
    if (!Jahresansicht->isChecked()) {
        drawMonth();
        return;
    }
    const QString uid = userOf(m_context);
    const QColor blue(ChartColours::SeriesBlue);
    // With no range argument the queries cover all days of the user, whatever the fields say.
    fill(Chart2->chart(), uid.isEmpty() ? DbTable{} : weightHistory(mainDatabase(), uid), 0, blue);
    fill(Chart3->chart(), uid.isEmpty() ? DbTable{} : fatHistory(mainDatabase(), uid), 0, blue);
}

void WeightChartPage::printClick()
{
    // Both charts go to the callback, weight first.
    if (m_context.printCharts) m_context.printCharts({Chart2, Chart3});
}

// ---- "Zeitdiagramm" -----------------------------------------------------------------------

TimeChartPage::TimeChartPage(const ChartPageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TimeChartPage"));
    auto* layout = new QVBoxLayout(this);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Zeitdiagramm"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Amount is series 0 in blue and energy is series 1 in green; refresh fills them by these
    // indices.
    addLineSeries(chart, QStringLiteral("Menge (gramm)"), QColor(ChartColours::SeriesBlue));
    addLineSeries(chart, QStringLiteral("KCal"), QColor(ChartColours::SeriesGreen));
    Chart1 = chartView(this, "Chart1", chart);
    layout->addWidget(Chart1, 1);
}

void TimeChartPage::refresh()
{
    const QString uid = userOf(m_context);
    // The day is read from shownDay at every refresh. An unset callback counts as no day.
    const QString day = m_context.shownDay ? m_context.shownDay() : QString();
    QChart* chart = Chart1->chart();
    chart->setTitle(QStringLiteral("Zeitdiagramm"));
    // A missing user or day empties both series, so the previous day's data does not remain.
    const bool none = uid.isEmpty() || day.isEmpty();
    fill(chart, none ? DbTable{} : timeOfDayAmounts(mainDatabase(), uid, day), 0, QColor(ChartColours::SeriesBlue));
    fill(chart, none ? DbTable{} : timeOfDayEnergy(mainDatabase(), uid, day), 1, QColor(ChartColours::SeriesGreen));
}

// ---- "Wasserhaushalt" ---------------------------------------------------------------------

WaterChartPage::WaterChartPage(const ChartPageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("WaterChartPage"));
    auto* layout = new QVBoxLayout(this);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Wasserhaushalt"));
    chart->legend()->setVisible(false);
    addLineSeries(chart, QStringLiteral("Wasser (g)"), QColor(ChartColours::PureBlue));
    Chart9 = chartView(this, "Chart9", chart);
    layout->addWidget(Chart9, 1);
}

void WaterChartPage::refresh()
{
    const QString uid = userOf(m_context);
    // All days of the user go into the single series.
    fill(Chart9->chart(), uid.isEmpty() ? DbTable{} : waterHistory(mainDatabase(), uid), 0, QColor(ChartColours::PureBlue));
}
