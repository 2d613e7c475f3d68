/*
 * Ties the four blood sheets of the main window (input, year chart, analysis, print preview) to
 * the blood-value routines. BloodPages builds the sub-pages into the given sheets and wires their
 * widgets to its slots. It shares two pieces of state between them: the BloodValueSet m_set,
 * loaded once by startup(), and the analysis rows m_rows, which feed the analysis list, its range
 * chart and the report. The date combo box ComboBox1 is the hub: its text is the shown date, its
 * item data the test id, and most actions refill it with loadDates() and then load the shown test
 * with ComboBox1Change(). installBloodPages creates the object as a child of the main window and
 * gives it its callbacks. It also registers startup() as a startup step and refreshForUser() for
 * user changes.
 */
#include "blood/ui/BloodPages.h"

#include "core/AppEvents.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "blood/ui/BloodSubPages.h"
#include "widgets/TMinMax.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportData.h"
#include "reports/ui/ChartPictures.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QCalendarWidget>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer, so bloodPages() returns null once the installed object has been destroyed.
QPointer<BloodPages>& installedPages()
{
    static QPointer<BloodPages> pages;
    return pages;
}

// The Qt spelling of the interface's "dd.mm.yyyy", used both to show and to parse dates.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString todayText() { return appClock().today().toString(kDateFormat); }

// Without a current user this is false, so the general (men's) ranges are used.
bool currentUserIsFemale() { return hasCurrentUser() && !currentUser().Maennlich; }

// The icons of the analysis list: in range, too low, too high, no result.
QIcon ratingIcon(const QColor& colour, const QString& sign)
{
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

// The index into the icon list set in the constructor: 0 in range, 1 too low, 2 too high, 3
// missing; NoRange shares icon 0.
int iconOf(BloodRating rating)
{
    switch (rating) {
    case BloodRating::TooLow: return 1;
    case BloodRating::TooHigh: return 2;
    case BloodRating::Missing: return 3;
    case BloodRating::InRange:
    case BloodRating::NoRange: break;
    }
    return 0;
}

// A null container adds nothing, leaving the page without a layout home; the destructor deletes
// any page that has no parent.
void put(QWidget* container, QWidget* page)
{
    if (!container) return;
    if (!container->layout()) new QVBoxLayout(container);
    container->layout()->addWidget(page);
}

}  // namespace

BloodPages* bloodPages() { return installedPages(); }

BloodPages::BloodPages(QWidget* inputSheet, QWidget* chartSheet, QWidget* analysisSheet, QWidget* previewSheet,
                       QObject* parent)
    : QObject(parent)
{
    m_input = new BloodInputPage(inputSheet);
    m_chart = new BloodChartPage(chartSheet);
    m_analysis = new BloodAnalysisPage(analysisSheet);
    m_preview = new ReportPreview(QStringLiteral("blut_preview"), previewSheet);
    put(inputSheet, m_input);
    put(chartSheet, m_chart);
    put(analysisSheet, m_analysis);
    put(previewSheet, m_preview);
    // The order of these icons must match iconOf: tick, down arrow, up arrow, dash.
    m_analysis->blut_lv->setSmallImages({ratingIcon(QColor(9, 145, 54), QStringLiteral("✓")),
                                         ratingIcon(QColor(9, 91, 149), QStringLiteral("↓")),
                                         ratingIcon(QColor(200, 30, 30), QStringLiteral("↑")),
                                         ratingIcon(QColor(135, 144, 150), QStringLiteral("–"))});

    connect(m_input->ComboBox1, &QComboBox::activated, this, &BloodPages::ComboBox1Change);
    connect(m_input->speichern, &QPushButton::clicked, this, &BloodPages::speichernClick);
    connect(m_input->neu, &QPushButton::clicked, this, &BloodPages::neuClick);
    connect(m_input->tagLoeschen, &QPushButton::clicked, this, &BloodPages::tagLoeschenClick);
    connect(m_input->blut_datum, &QCalendarWidget::clicked, this, &BloodPages::calendarClicked);
    connect(m_input->dat_blut, &QLineEdit::editingFinished, this, &BloodPages::dat_blutExit);
    connect(m_input->heute, &QPushButton::clicked, this, &BloodPages::heuteClick);
    // itemChanged also fires when a check box is toggled; startup() blocks the list's signals
    // while filling it so that no chart is drawn then.
    connect(m_chart->blut_check, &QListWidget::itemChanged, this, [this] { yearChart(); });
    connect(m_chart->blut_jahr, &QComboBox::activated, this, &BloodPages::yearChart);
    connect(m_chart->wertesichtbar, &QCheckBox::clicked, this, &BloodPages::yearChart);
    // The button does nothing until setChartPrintHandler has given a handler.
    connect(m_chart->drucken, &QPushButton::clicked, this, [this] {
        if (m_printChart) m_printChart();
    });
    connect(m_analysis->prozentual, &QCheckBox::clicked, this, &BloodPages::analyse);
    connect(m_analysis->blut_lv, &QTreeWidget::itemSelectionChanged, this, &BloodPages::analysisRowClicked);
    connect(m_analysis->drucken, &QPushButton::clicked, this, &BloodPages::report);
}

BloodPages::~BloodPages()
{
    // Sub-pages built without a container belong to this object.
    for (QWidget* page : {static_cast<QWidget*>(m_input), static_cast<QWidget*>(m_chart),
                          static_cast<QWidget*>(m_analysis), static_cast<QWidget*>(m_preview)})
        if (page && !page->parent()) delete page;
}

void BloodPages::setChartPrintHandler(std::function<void()> handler)
{
    // An empty handler disables the chart's print button.
    m_printChart = std::move(handler);
    m_chart->drucken->setEnabled(bool(m_printChart));
}

// This may be a typed or calendar date for which no test is stored.
QString BloodPages::shownDate() const { return m_input->ComboBox1->currentText().trimmed(); }

int BloodPages::itemOfDate(const QString& date) const
{
    // The match is exact, so "1.2.2024" does not find "01.02.2024"; -1 also for an empty date.
    return date.isEmpty() ? -1 : m_input->ComboBox1->findText(date, Qt::MatchExactly);
}

void BloodPages::setShownDate(const QString& date)
{
    QComboBox* list = m_input->ComboBox1;
    const int index = itemOfDate(date);
    list->setCurrentIndex(index);
    // A date without a stored test leaves no item selected and only shows the text.
    if (index < 0) list->setEditText(date);
}

// Has to run before the other slots, since they all read m_set; it finally loads the test of the
// shown date through ComboBox1Change.
void BloodPages::startup()
{
    m_set = BloodValueSet::load(mainDatabase());
    fillValueTable();
    loadDates();
    const QDate today = appClock().today();
    m_input->blut_datum->setSelectedDate(today);
    m_input->dat_blut->setText(todayText());
    m_chart->blut_chart->chart()->setTitle(QString());
    QListWidget* check = m_chart->blut_check;
    // Blocked so that filling and unchecking the items does not draw the year chart through
    // itemChanged.
    const QSignalBlocker quiet(check);
    check->clear();
    for (const BloodValue& v : m_set.byName()) {
        auto* item = new QListWidgetItem(v.name, check);
        item->setData(Qt::UserRole, v.shortName);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Wide enough for the longest name; the chart keeps the rest of the width.
    const int wanted = check->sizeHintForColumn(0) + 2 * check->frameWidth() + check->verticalScrollBar()->sizeHint().width() + 8;
    // E.g. a name hint of 300, frames 2×2, a scroll bar of 16 and 8 gives 328; anything above 360
    // pixels is capped.
    check->setMinimumWidth(std::min(wanted, 360));
    ComboBox1Change();
}

// Column 0 holds the caption with the short name as UserRole, column 1 the typed text; either way
// every result cell ends up empty.
void BloodPages::fillValueTable()
{
    QTableWidget* t = m_input->bluteditor;
    // An unchanged row count is taken to mean the same values, so only the results are cleared.
    if (t->rowCount() != m_set.values().size()) {
        t->setRowCount(0);
        t->setRowCount(int(m_set.values().size()));
        int r = 0;
        for (const BloodValue& v : m_set.values()) {
            auto* key = new QTableWidgetItem(v.caption());
            key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            key->setData(Qt::UserRole, v.shortName);  // the value's key; captions are never matched
            t->setItem(r, 0, key);
            t->setItem(r, 1, new QTableWidgetItem(QString()));
            ++r;
        }
    } else {
        for (int r = 0; r < t->rowCount(); ++r) t->item(r, 1)->setText(QString());
    }
    // Rows sort by caption; the code that reads or fills them goes by the UserRole short name, so
    // the order does not matter to it.
    t->sortItems(0, Qt::AscendingOrder);
}

// Refills the dates (with the test id as data) and the years; keeps the shown date, else takes the
// first test date, else today. Signals stay blocked, so callers run ComboBox1Change themselves.
void BloodPages::loadDates()
{
    if (!hasCurrentUser()) {
        // No user (the last one was deleted): no tests to offer.
        const QSignalBlocker quietDates(m_input->ComboBox1);
        const QSignalBlocker quietYears(m_chart->blut_jahr);
        m_input->ComboBox1->clear();
        m_chart->blut_jahr->clear();
        return;
    }
    // Read before clear(), which would empty the text.
    const QString remembered = shownDate();
    QComboBox* list = m_input->ComboBox1;
    {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const BloodTestDate& d : bloodTestDates(currentUser().UserId)) list->addItem(d.date, d.id);
    }
    QComboBox* years = m_chart->blut_jahr;
    {
        const QSignalBlocker quiet(years);
        years->clear();
        years->addItems(bloodTestYears(currentUser().UserId));
        // The first, i.e. earliest, year, since the years come ascending.
        years->setCurrentIndex(years->count() > 0 ? 0 : -1);
    }
    QString date = remembered;
    if (date.isEmpty()) date = list->count() > 0 ? list->itemText(0) : todayText();
    const QSignalBlocker quiet(list);
    setShownDate(date);
}

// Empties the results and resets the analysis tab caption. When the shown date has a stored test,
// it loads that test by id, fills each row's result with round2Text, and names the date in the
// caption. The calendar follows any valid date.
void BloodPages::ComboBox1Change()
{
    fillValueTable();
    const QString date = shownDate();
    if (setAnalysisCaption) setAnalysisCaption(QStringLiteral("Analyse"));
    if (date.isEmpty()) return;
    const int index = itemOfDate(date);
    if (index >= 0) {
        // A typed date that equals a stored one thus selects its item.
        m_input->ComboBox1->setCurrentIndex(index);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        std::optional<BloodTest> test;
        // The wait cursor is restored before an exception from loading travels on, so it does not
        // stay set.
        try {
            test = loadBloodTest(m_set, m_input->ComboBox1->itemData(index).toLongLong());
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        if (test) {
            QTableWidget* t = m_input->bluteditor;
            for (int r = 0; r < t->rowCount(); ++r) {
                // A value the test does not hold leaves the cell empty.
                const std::optional<double> v = test->value(t->item(r, 0)->data(Qt::UserRole).toString());
                t->item(r, 1)->setText(v ? round2Text(*v) : QString());
            }
            if (setAnalysisCaption) setAnalysisCaption(QStringLiteral("Analyse vom ") + date);
        }
    }
    const QDate day = QDate::fromString(date, kDateFormat);
    if (day.isValid()) m_input->blut_datum->setSelectedDate(day);
}

QList<BloodEntry> BloodPages::typedEntries() const
{
    QList<BloodEntry> entries;
    const QTableWidget* t = m_input->bluteditor;
    for (int r = 0; r < t->rowCount(); ++r)
        entries.append({t->item(r, 0)->data(Qt::UserRole).toString(), t->item(r, 1)->text()});
    return entries;
}

// Saves under the date of dat_blut, not of the combo box; e.g. "1.2.2024" is normalized to
// "01.02.2024" and written back to the field before anything is stored.
void BloodPages::speichernClick()
{
    if (!hasCurrentUser()) return;
    const QString typed = m_input->dat_blut->text().trimmed();
    if (typed.isEmpty()) {
        showError(QStringLiteral("Bitte wählen Sie erst ein Datum aus dem Kalender aus."));
        return;
    }
    const QString date = normalizeTestDate(typed);
    if (date.isEmpty()) {
        showError(wrongDateMessage(typed));
        return;
    }
    m_input->dat_blut->setText(date);
    const QString uid = currentUser().UserId;
    // Declining the overwrite question stores nothing and leaves the typed values in place.
    if (hasBloodTest(uid, date) && !askYesNo(bloodOverwriteQuestion(date))) return;
    const BloodSaveResult r = saveBloodTest(m_set, uid, date, typedEntries());
    if (!r.ok) {
        showError(r.error);
        return;
    }
    showInfo(QStringLiteral("Erfolgreich gespeichert."));
    // loadDates keeps the previously shown date, so the saved one is set afterwards. This is done
    // with signals blocked, so the table keeps the typed values instead of reloading them.
    loadDates();
    // The list shows the test just saved.
    const QSignalBlocker quiet(m_input->ComboBox1);
    setShownDate(date);
    if (setAnalysisCaption) setAnalysisCaption(QStringLiteral("Analyse vom ") + date);
}

void BloodPages::neuClick()
{
    // Only clears results and resets the save date; the combo box keeps its shown date.
    fillValueTable();
    m_input->blut_datum->setSelectedDate(appClock().today());
    m_input->dat_blut->setText(todayText());
}

void BloodPages::tagLoeschenClick()
{
    const QString date = shownDate();
    // Only a date that has an item, i.e. a stored test, is deleted.
    if (!hasCurrentUser() || itemOfDate(date) < 0) return;
    if (!askYesNo(bloodDeleteQuestion(date))) return;
    QString error;
    if (!deleteBloodTest(currentUser().UserId, date, &error)) {
        showError(error);
        return;
    }
    // The deleted date stays the combo's text (loadDates remembers it), so ComboBox1Change finds
    // no test and leaves the table empty.
    loadDates();
    ComboBox1Change();
}

void BloodPages::calendarClicked(const QDate& date)
{
    // The day is shown in the combo box with no item selected; ComboBox1Change then selects the
    // stored test of that day if there is one.
    const QString text = date.toString(kDateFormat);
    {
        const QSignalBlocker quiet(m_input->ComboBox1);
        m_input->ComboBox1->setCurrentIndex(-1);
        m_input->ComboBox1->setEditText(text);
    }
    ComboBox1Change();
    m_input->dat_blut->setText(text);
}

void BloodPages::dat_blutExit()
{
    // The message box takes the focus, which ends the editing once more.
    if (m_checkingDate) return;
    // A valid date is rewritten in normalized form; an invalid one is reported but left in the
    // field.
    const QString typed = m_input->dat_blut->text().trimmed();
    if (typed.isEmpty()) return;
    const QString date = normalizeTestDate(typed);
    if (date.isEmpty()) {
        m_checkingDate = true;
        showError(wrongDateMessage(typed));
        m_checkingDate = false;
        return;
    }
    m_input->dat_blut->setText(date);
}

void BloodPages::heuteClick()
{
    // Unlike neuClick, the typed results are kept.
    m_input->dat_blut->setText(todayText());
    m_input->blut_datum->setSelectedDate(appClock().today());
}

void BloodPages::yearChart()
{
    QChart* chart = m_chart->blut_chart->chart();
    // Without any test year the message is shown and the chart keeps what it shows.
    if (m_chart->blut_jahr->count() == 0) {
        showError(QStringLiteral("Sie haben noch keine Blutbild-Werte eingegeben."));
        return;
    }
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes()) {
        // removeAxis gives the axis back without deleting it, so it is deleted here.
        chart->removeAxis(a);
        delete a;
    }
    chart->setTitle(QString());
    // Without a user the chart stays empty.
    if (!hasCurrentUser()) return;
    QStringList chosen;
    for (int i = 0; i < m_chart->blut_check->count(); ++i) {
        const QListWidgetItem* item = m_chart->blut_check->item(i);
        if (item->checkState() == Qt::Checked) chosen << item->data(Qt::UserRole).toString();
    }
    const QList<BloodYearSeries> series =
        bloodYearSeries(m_set, currentUser().UserId, m_chart->blut_jahr->currentText().toInt(), chosen);
    const QList<QRgb>& palette = chartPalette();
    for (int i = 0; i < series.size(); ++i) {
        auto* line = new QLineSeries(chart);
        line->setName(series.at(i).title + QStringLiteral(" (") + series.at(i).unit + QLatin1Char(')'));
        line->setPointsVisible(true);
        line->setPointLabelsVisible(m_chart->wertesichtbar->isChecked());
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        line->setPointLabelsClipping(false);
        chart->addSeries(line);
        // The palette's grey and yellow stand last: they read worst on the chart's background.
        const QColor colour = palette.isEmpty() ? QColor() : QColor(palette.at((i + 2) % palette.size()));
        db_putingraph(chart, series.at(i).points, i, colour, true);
    }
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) a->setLabelsAngle(-90);
}

// Resets the list, the three range series, the min-max graph, the axis labels and m_rows. For the
// shown stored test it then computes the rows for the current user's sex. Each row gets a list
// item (short name as ListRole::Id, icon index) and points at x = i; the largest plotted value
// sets the y range.
void BloodPages::analyse()
{
    BloodAnalysisPage* page = m_analysis;
    page->blut_lv->clear();
    page->minSeries->clear();
    page->maxSeries->clear();
    page->reachedSeries->clear();
    page->blut_minmax->printGraph(QString(), 0, 0, 0);
    m_rows.clear();
    // The range chart is expected to carry a category axis horizontally and a value axis
    // vertically; x and y are used without a check.
    auto* x = qobject_cast<QCategoryAxis*>(page->rangeChart->chart()->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(page->rangeChart->chart()->axes(Qt::Vertical).value(0));
    for (const QString& label : x->categoriesLabels()) x->remove(label);
    const QString date = shownDate();
    const int index = itemOfDate(date);
    // An empty list, an empty date or a date without a stored test leaves everything empty.
    if (m_input->ComboBox1->count() == 0 || date.isEmpty() || index < 0) return;
    const std::optional<BloodTest> test = loadBloodTest(m_set, m_input->ComboBox1->itemData(index).toLongLong());
    if (!test) return;
    m_rows = analyseBloodTest(m_set, *test, currentUserIsFemale());
    const bool percent = page->prozentual->isChecked();
    // The y axis reaches at least 100 in percent mode and at least 1 otherwise.
    double top = percent ? 100.0 : 1.0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const BloodAnalysisRow& r = m_rows.at(i);
        QTreeWidgetItem* item =
            page->blut_lv->addRow(QString(), {r.caption, r.resultText(), r.lowerText(), r.upperText(), ratingText(r.rating)});
        item->setData(0, ListRole::Id, r.shortName);
        const int icon = iconOf(r.rating);
        item->setData(0, ListRole::ImageIndex, icon);
        item->setIcon(0, page->blut_lv->smallImages().value(icon));
        const RangeChartPoints p = rangeChartPoints(r, percent);
        if (p.lower) page->minSeries->append(i, *p.lower);
        if (p.upper) page->maxSeries->append(i, *p.upper);
        if (p.result) page->reachedSeries->append(i, *p.result);
        for (const std::optional<double>& v : {p.lower, p.upper, p.result})
            if (v) top = std::max(top, *v);
        x->append(r.shortName, i);  // short names keep the axis readable; the list has the captions
    }
    x->setStartValue(-0.5);
    // With 5 rows the range is -0.5 to 4.5, centring each category on its index; with none it is
    // -0.5 to 0.5.
    x->setRange(-0.5, std::max<qsizetype>(1, m_rows.size()) - 0.5);
    // Ten percent headroom: a top of 120 gives 132 before applyNiceNumbers rounds the axis.
    y->setRange(0, top * 1.1);
    y->applyNiceNumbers();
    y->setTitleText(percent ? QStringLiteral("%") : QString());
    page->blut_lv->fitColumns();
    // Selecting the first row fires itemSelectionChanged, which draws its min-max graph.
    if (page->blut_lv->count() > 0) page->blut_lv->setCurrentItem(page->blut_lv->row(0));
}

// Finds the row by the short name in ListRole::Id. A missing lower bound counts as 0, and a
// missing result is drawn at the lower bound with "kein Wert" in the caption.
void BloodPages::analysisRowClicked()
{
    QTreeWidgetItem* item = m_analysis->blut_lv->currentItem();
    if (!item) return;
    const QString key = item->data(0, ListRole::Id).toString();
    for (const BloodAnalysisRow& r : m_rows) {
        if (r.shortName != key) continue;
        const double lower = r.range.lower.value_or(0);
        QString caption = r.caption;
        if (!r.result) caption += QStringLiteral(" – kein Wert");
        const double reached = r.result.value_or(lower);
        // An empty upper bound means no upper limit, not a limit at the lower bound.
        if (r.range.upper)
            m_analysis->blut_minmax->printGraph(caption, lower, *r.range.upper, reached);
        else
            m_analysis->blut_minmax->printGraphWithoutMaximum(caption, lower, reached);
        return;
    }
}

void BloodPages::report()
{
    // The first call computes the rows when the analysis tab has not been shown yet.
    if (m_rows.isEmpty()) analyse();
    if (m_rows.isEmpty()) {
        showInfo(QStringLiteral("Bitte wählen Sie erst ein gespeichertes Blutbild aus."));
        return;
    }
    BloodAnalysisReport r;
    r.userName = hasCurrentUser() ? currentUser().Username : QString();
    r.date = shownDate();
    r.rows = bloodAnalysisTable(m_rows);
    // The range chart as a picture beside the report, named after the user.
    QDir().mkpath(tempDir());
    // With no user the picture is named GR_0.png; a failing save leaves the report without a
    // picture.
    const QString picture = tempDir() + QStringLiteral("GR_") + (hasCurrentUser() ? currentUser().UserId : QStringLiteral("0")) +
                            QStringLiteral(".png");
    if (chartPicture(m_analysis->rangeChart, Qt::white).save(picture, "PNG")) r.chartPicture = picture;
    // An empty result from showReport stops before the preview page is shown.
    if (m_preview->showReport(bloodAnalysisHtml(r, currentReportFrame())).isEmpty()) return;
    if (showPreview) showPreview();
}

void BloodPages::refreshForUser()
{
    {
        const QSignalBlocker quiet(m_input->ComboBox1);
        m_input->ComboBox1->clear();
        m_input->ComboBox1->setEditText(QString());
    }
    loadDates();
    ComboBox1Change();
    // Dropping the rows makes report() analyse anew for the new user.
    m_rows.clear();
    m_analysis->blut_lv->clear();
}

void installBloodPages(MainWindow& main)
{
    QWidget* inputSheet = main.pageContainer(QString::fromLatin1(KalveraPages::BlutEingabe));
    QWidget* chartSheet = main.pageContainer(QString::fromLatin1(KalveraPages::BlutDiagramm));
    QWidget* analysisSheet = main.pageContainer(QString::fromLatin1(KalveraPages::BlutAnalyse));
    QWidget* previewSheet = main.pageContainer(QString::fromLatin1(KalveraPages::BlutDruckVorschau));
    // A child of the main window; installedPages only watches it.
    auto* pages = new BloodPages(inputSheet, chartSheet, analysisSheet, previewSheet, &main);
    installedPages() = pages;

    MainWindow* window = &main;
    pages->showPreview = [window] {
        window->showPage(MainWindow::PageBlutbild, QString::fromLatin1(KalveraPages::BlutDruckVorschau));
    };
    QTabWidget* subPages = main.pageControl(QStringLiteral("PageControl10"));
    // Caption changes are dropped when there is no tab control named PageControl10.
    pages->setAnalysisCaption = [subPages, analysisSheet](const QString& caption) {
        if (subPages) subPages->setTabText(subPages->indexOf(analysisSheet), caption);
    };
    if (subPages)
        QObject::connect(subPages, &QTabWidget::currentChanged, pages, [pages, subPages, analysisSheet](int) {
            if (subPages->currentWidget() == analysisSheet) pages->analyse();
        });
    // "Drucken" of the year chart: the chart printing of the reports.
    pages->setChartPrintHandler([pages] {
        if (ReportPrinter* printer = ReportPrinter::instance()) printer->printCharts({pages->chart()->blut_chart});
    });
    // startup() runs as the main window's BloodValues step rather than here, so m_set stays empty
    // until then.
    main.addStartupStep(MainWindow::StartupStep::BloodValues, [pages] { pages->startup(); });
    QObject::connect(&AppEvents::instance(), &AppEvents::userChanged, pages, &BloodPages::refreshForUser);
}
