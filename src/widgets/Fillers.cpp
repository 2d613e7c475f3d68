/*
 * Turns query result tables into list view rows, key-value editor rows, chart series and first-row
 * statement pieces, and switches a window's busy state. The list fillers share one pattern: clear
 * if asked, build headers only when needed, then create one item per result row inside a block
 * that suspends view updates and collects items in a RowAppender, whose destructor adds them in
 * one call. Fitting columns and refreshing the count label come after that block closes.
 * db_putingraph picks a series by index and branches on its kind, reusing or creating axes through
 * axisFor. setBusy keeps a file-level flag so that the override cursor is set and restored at most
 * once per busy period.
 */
#include "widgets/Fillers.h"

#include "db/Scramble.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "widgets/TOstListview.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kChunk = 100;  // rows between two runs of pending window messages

// Suspends a widget's updates for the duration of a fill, however it ends.
struct UpdatesSuspended {
    QWidget* w;
    bool was;
    // Remembers the earlier state before disabling, so a view already suspended by an outer caller
    // stays suspended when this object ends.
    explicit UpdatesSuspended(QWidget* widget) : w(widget), was(widget->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { w->setUpdatesEnabled(was); }
};

// Collects the rows of a fill and adds them to the view in one go at the end, so that the
// view lays its rows out once. Every 100 rows the count label shows the rows so far and
// pending window messages (without user input, so no second click lands mid-fill) run.
class RowAppender {
public:
    // m_existing starts at the view's current row count, so when clear was not set the label
    // counts the rows already present plus the pending ones; m_checkboxes is read once, here.
    RowAppender(TOstListview* view, QLabel* countLabel)
        : m_view(view), m_label(countLabel), m_existing(view->count()), m_checkboxes(view->Checkboxes())
    {
    }
    // Flushing in the destructor adds the items when the enclosing block ends, and that happens
    // before UpdatesSuspended (declared earlier in the same block) re-enables updates.
    ~RowAppender() { flush(); }
    void add(QTreeWidgetItem* item)
    {
        if (m_checkboxes) item->setCheckState(0, Qt::Unchecked);
        m_pending << item;
        // With 250 rows the label and the event run happen at the 100th and 200th add; the last 50
        // rows show only after flush.
        if (m_pending.size() % kChunk == 0) {
            if (m_label) m_label->setText(QString::number(m_existing + m_pending.size()));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // Can be called before the destructor, as the food and translated fillers do so that they can
    // sort the complete list; the destructor's later call then finds nothing pending and only
    // re-reads the count.
    void flush()
    {
        if (!m_pending.isEmpty()) {
            m_view->addTopLevelItems(m_pending);
            m_pending.clear();
        }
        m_existing = m_view->count();
        if (m_label) m_label->setText(QString::number(m_existing));
    }

private:
    TOstListview* m_view;
    QLabel* m_label;
    int m_existing;
    bool m_checkboxes;
    QList<QTreeWidgetItem*> m_pending;
};

// A case-insensitive match against the listed columns gives the listed spelling plus "(g)", so
// "fett" gives "Fett(g)"; "uname" becomes "Benutzer" only when withUser is set, and any other name
// is returned unchanged.
QString unitHeader(const QString& column, bool withUser)
{
    static const QStringList units{QStringLiteral("Menge"),  QStringLiteral("Eiweiss"), QStringLiteral("Kohlenhydrate"),
                                   QStringLiteral("Fett"),   QStringLiteral("Wasser"),  QStringLiteral("Ballaststoffe"),
                                   QStringLiteral("Mineralien")};
    for (const QString& u : units)
        if (column.compare(u, Qt::CaseInsensitive) == 0) return u + QStringLiteral("(g)");
    if (withUser && column.compare(u"uname", Qt::CaseInsensitive) == 0) return QStringLiteral("Benutzer");
    return column;
}

bool isNameColumn(const QString& column)
{
    return column.compare(u"Bezeichnung", Qt::CaseInsensitive) == 0 ||
           column.compare(u"Bezeichnung_ENG", Qt::CaseInsensitive) == 0;
}

// Food name in the chosen language: 1 German, otherwise English; German when that is empty.
QString chooseName(const DbTable& t, int row, int language)
{
    // A missing name column gives an index below 0 and is read as an empty name, so a table
    // without the English column always falls back to German.
    const int ger = t.columnIndex(QStringLiteral("Bezeichnung"));
    const int eng = t.columnIndex(QStringLiteral("Bezeichnung_ENG"));
    const QString german = ger >= 0 ? t.plainText(row, ger) : QString();
    // Language 1 returns the German name even when it is empty; there is no fallback to English.
    if (language == 1) return german;
    const QString english = eng >= 0 ? t.plainText(row, eng) : QString();
    return english.isEmpty() ? german : english;
}

// "%8.2f" of a number cell; other cells as their readable text. A text made of digits and
// full stops that is no number (a date such as 14.12.2026) stays as it is.
QString foodValueText(const DbTable& t, int row, int column)
{
    const QVariant v = t.value(row, column);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const double d = v.toDouble();
        // Negative and non-finite numbers skip the padded form and come back as numberText(d).
        if (d >= 0 && std::isfinite(d)) {
            // formatValue of the value's text, without the detour through text.
            char buf[64];
            // The value is rounded with round2 and then padded to width 8 with two decimals, so
            // 3.14159 gives "    3.14"; if snprintf fails or its output would not fit the buffer,
            // formatValue of the number's text is used instead.
            const int n = std::snprintf(buf, sizeof buf, "%8.2f", round2(d));
            if (n > 0 && n < int(sizeof buf)) return QString::fromLatin1(buf, n);
            return formatValue(numberText(d));
        }
        return numberText(d);
    }
    default: break;
    }
    const QString text = t.text(row, column).trimmed();
    // Text that fails either check is passed through unscramble rather than formatted.
    if (isNumber(text) && isNumeric(text)) return formatValue(text);
    return unscramble(text);
}

void clearRows(TOstListview* view) { view->clear(); }

}  // namespace

// --- list views -------------------------------------------------------------------------

void db_putinLV(const DbTable& table, TOstListview* view, const QString& idColumn, bool clear, QLabel* countLabel)
{
    if (!view) return;
    // The emptiness check skips clear() on a view that is already empty.
    if (clear && !view->isEmpty()) clearRows(view);
    // Headers are built only for a view without columns, so a refill that does not clear keeps the
    // old headers even when the table's columns differ.
    if (view->columnCount() == 0) {
        for (const QString& c : table.columns)
            view->addColumn(c.compare(u"Menge", Qt::CaseInsensitive) == 0 ? QStringLiteral("Menge(g)") : c);
    }
    // An empty or unknown idColumn gives -1, and every row then gets an empty id.
    const int idIndex = idColumn.isEmpty() ? -1 : table.columnIndex(idColumn);
    {
        // Closing this block flushes the rows before updates are restored, and both happen before
        // fitColumns, so the columns are sized against the complete list.
        UpdatesSuspended suspended(view);
        RowAppender rows(view, countLabel);
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList texts;
            texts.reserve(table.columnCount());
            for (int c = 0; c < table.columnCount(); ++c) texts << table.plainText(r, c);
            auto* item = new QTreeWidgetItem(texts);
            item->setData(0, ListRole::Id, idIndex >= 0 ? table.plainText(r, idIndex) : QString());
            rows.add(item);
        }
    }
    view->fitColumns();
    view->refreshCountLabel();
}

void db_putinLVid(const DbTable& table, TOstListview* view, const QString& idColumn, bool clear)
{
    if (!view) return;
    if (clear && !view->isEmpty()) clearRows(view);
    // Unlike db_putinLV, the id column is looked up even when its name is empty; when it is not
    // found idIndex is negative, every column is shown and every id is empty.
    const int idIndex = table.columnIndex(idColumn);
    QList<int> shown;
    for (int c = 0; c < table.columnCount(); ++c)
        if (c != idIndex) shown << c;
    if (view->columnCount() == 0) {
        for (int c : shown) {
            const QString name = table.columns.at(c);
            if (name.compare(u"uname", Qt::CaseInsensitive) == 0)
                view->addColumn(QStringLiteral("Benutzer"));
            else if (name.compare(u"bname", Qt::CaseInsensitive) == 0)
                view->addColumn(QStringLiteral("Bereich"));
            else if (name.compare(u"Menge", Qt::CaseInsensitive) == 0)
                view->addColumn(QStringLiteral("Menge(g)"));
            else
                view->addColumn(name);
        }
    }
    {
        UpdatesSuspended suspended(view);
        // No count label is passed here, so only refreshCountLabel reports the count.
        RowAppender rows(view, nullptr);
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList texts;
            texts.reserve(shown.size());
            for (int c : shown) texts << table.plainText(r, c);
            auto* item = new QTreeWidgetItem(texts);
            item->setData(0, ListRole::Id, idIndex >= 0 ? table.plainText(r, idIndex) : QString());
            rows.add(item);
        }
    }
    view->fitColumns();
    view->refreshCountLabel();
}

void db_putinFoodLV(const DbTable& table, TOstListview* view, int valueColumns, int language, bool clear,
                    const QString& idColumn, QLabel* countLabel, bool sortByName)
{
    if (!view) return;
    // Clears without first checking for an empty view, unlike the other fillers.
    if (clear) clearRows(view);
    // One caption column plus valueColumns, capped by the table's width: valueColumns 5 on a
    // 4-column table gives 4, and a negative valueColumns gives 1.
    const int shownColumns = std::min(std::max(valueColumns, 0) + 1, table.columnCount());
    // Headers are rebuilt only when rows arrived; an empty result keeps the previous headers.
    if (table.rowCount() > 0) {
        view->setColumnCount(0);
        for (int c = 0; c < shownColumns; ++c) {
            const QString name = table.columns.at(c);
            // These checks match a substring, not the whole column name as in the other fillers.
            if (name.contains(u"uname", Qt::CaseInsensitive))
                view->addColumn(QStringLiteral("Benutzer"));
            else if (name.contains(u"datum", Qt::CaseInsensitive))
                view->addColumn(QStringLiteral("Tag"));
            else
                view->addColumn(translateHeader(name));
        }
    }
    const int idIndex = idColumn.isEmpty() ? -1 : table.columnIndex(idColumn);
    const bool nameCaption = table.columnCount() > 0 && isNameColumn(table.columns.at(0));
    // Which of the two name columns shows the chosen name as a cell.
    const QString chosenColumn = language == 1 ? QStringLiteral("Bezeichnung") : QStringLiteral("Bezeichnung_ENG");
    QList<int> kind;  // per value column: 0 value, 1 fibre, 2 chosen name, 3 other name
    // kind covers the columns from 1 on, so cell c reads kind.at(c - 1).
    for (int c = 1; c < shownColumns; ++c) {
        const QString name = table.columns.at(c);
        if (isNameColumn(name))
            kind << (name.compare(chosenColumn, Qt::CaseInsensitive) == 0 ? 2 : 3);
        else
            kind << (name.compare(u"Fiber_TD", Qt::CaseInsensitive) == 0 ? 1 : 0);
    }
    {
        UpdatesSuspended suspended(view);
        RowAppender rows(view, countLabel);
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList texts;
            texts.reserve(shownColumns);
            texts << (nameCaption ? chooseName(table, r, language) : table.plainText(r, 0));
            for (int c = 1; c < shownColumns; ++c) {
                switch (kind.at(c - 1)) {
                case 1:
                    // An empty fibre cell goes straight to formatValue of an empty text instead of
                    // through foodValueText.
                    if (table.text(r, c).trimmed().isEmpty()) {
                        texts << formatValue(QString());
                        break;
                    }
                    texts << foodValueText(table, r, c);
                    break;
                case 2: texts << chooseName(table, r, language); break;
                case 3: texts << QString(); break;
                default: texts << foodValueText(table, r, c); break;
                }
            }
            auto* item = new QTreeWidgetItem(texts);
            // The Id data is set only when idColumn resolves; the other fillers store an empty id
            // instead.
            if (idIndex >= 0) item->setData(0, ListRole::Id, table.plainText(r, idIndex));
            rows.add(item);
        }
        // Items still pending in the appender are not yet in the view and would be left out of the
        // sort, so they are flushed first; the destructor's flush then adds nothing.
        rows.flush();
        if (sortByName && view->columnCount() > 0) {
            // Called through the class rather than on this view, then column 0 is sorted ascending
            // and recorded as the sort column.
            TOstListview::setSortAscending(true);
            view->sortRows(0, true);
            view->setSortColumn(0);
        }
    }
    view->fitColumns();
    view->refreshCountLabel();
}

namespace {

void fillWithIds(const DbTable& table, TOstListview* view, bool clear, bool withIds)
{
    if (!view) return;
    // The current row's position is read before clearing, because clear() removes the items; it is
    // restored by index only when withIds is false and the index still exists, so row 7 is not
    // reselected after a refill with 5 rows.
    const int previous = view->currentIndex().isValid() ? view->indexOfTopLevelItem(view->currentItem()) : -1;
    if (clear) clearRows(view);
    // With ids, column 0 is the row id and gets neither a header nor a cell.
    const int first = withIds ? 1 : 0;
    if (view->columnCount() == 0)
        for (int c = first; c < table.columnCount(); ++c) view->addColumn(unitHeader(table.columns.at(c), withIds));
    {
        UpdatesSuspended suspended(view);
        RowAppender rows(view, nullptr);
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList texts;
            texts.reserve(table.columnCount());
            for (int c = first; c < table.columnCount(); ++c) texts << table.plainText(r, c);
            auto* item = new QTreeWidgetItem(texts);
            if (withIds && table.columnCount() > 0) item->setData(0, ListRole::Id, table.plainText(r, 0));
            rows.add(item);
        }
    }
    if (!withIds && previous >= 0 && previous < view->count()) {
        view->setCurrentItem(view->topLevelItem(previous));
    }
    view->refreshCountLabel();
}

void fillTranslated(const DbTable& table, TOstListview* view, bool withIds)
{
    if (!view) return;
    // Columns are always deleted and rebuilt, so the headers follow the current table.
    view->delAllColumns();
    const int first = withIds ? 1 : 0;
    for (int c = first; c < table.columnCount(); ++c) view->addColumn(translateCol(table.columns.at(c)));
    {
        UpdatesSuspended suspended(view);
        RowAppender rows(view, nullptr);
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList texts;
            for (int c = first; c < table.columnCount(); ++c)
                texts << calcEinheit(table.columns.at(c), table.plainText(r, c));
            auto* item = new QTreeWidgetItem(texts);
            if (withIds && table.columnCount() > 0) item->setData(0, ListRole::Id, table.plainText(r, 0));
            rows.add(item);
        }
        // Flushed before sorting so that every row takes part; the sort runs while updates are
        // still suspended.
        rows.flush();
        view->sortRows(0, true);
    }
    view->refreshCountLabel();
}

}  // namespace

// The four public fillers differ only in the withIds flag they pass to the two shared helpers.
void putinLVdb(const DbTable& table, TOstListview* view, bool clear) { fillWithIds(table, view, clear, true); }
void putinLV(const DbTable& table, TOstListview* view, bool clear) { fillWithIds(table, view, clear, false); }
void putinLM(const DbTable& table, TOstListview* view) { fillTranslated(table, view, false); }
void putinLM_db(const DbTable& table, TOstListview* view) { fillTranslated(table, view, true); }

void putinKeyValue(const DbTable& table, const QStringList& columns, bool clear, QTableWidget* editor)
{
    if (!editor) return;
    if (clear) editor->setRowCount(0);
    // An editor with fewer than two columns is widened and gets the key and value headers; an
    // editor with two or more columns keeps its headers.
    if (editor->columnCount() < 2) {
        editor->setColumnCount(2);
        editor->setHorizontalHeaderLabels({QStringLiteral("Schlüssel"), QStringLiteral("Wert")});
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        for (const QString& column : columns) {
            // Each pair of result row and column appends its own editor row, so 3 result rows with
            // 4 columns give 12 editor rows, after any rows that were kept.
            const QString raw = table.text(r, column).trimmed();
            QString key, value;
            if (isScrambled(raw)) {
                key = column;
                value = unscramble(raw);
            } else {
                key = translateCol(column);
                value = calcEinheit(column, raw);
            }
            const int row = editor->rowCount();
            editor->insertRow(row);
            auto* keyItem = new QTableWidgetItem(key);
            // Only the key cell loses its editable flag; the value cell stays editable.
            keyItem->setFlags(keyItem->flags() & ~Qt::ItemIsEditable);
            editor->setItem(row, 0, keyItem);
            editor->setItem(row, 1, new QTableWidgetItem(value));
        }
    }
}

void resizeColumns(QTreeWidget* view)
{
    if (!view) return;
    for (int i = 0; i < view->columnCount(); ++i) view->resizeColumnToContents(i);
}

namespace {

QStringList firstRowSubItems(const QTreeWidget* view)
{
    QStringList out;
    // A null view or a view without rows yields an empty list; column 0, the caption, is skipped.
    const QTreeWidgetItem* it = view ? view->topLevelItem(0) : nullptr;
    if (!it) return out;
    for (int c = 1; c < view->columnCount(); ++c) out << it->text(c);
    return out;
}

}  // namespace

QString makeInsertOfTNames(const QTreeWidget* view, const QStringList& columns, const QString& extra, SqlParams& params)
{
    const QStringList values = firstRowSubItems(view);
    QStringList marks;
    // The number of placeholders follows the first row's sub-items, not the columns list.
    for (const QString& v : values) {
        marks << QStringLiteral("?");
        params << v;
    }
    // extra is joined right after the last placeholder, so columns a,b with two sub-items and an
    // empty extra give "(a,b) VALUES (?,?)".
    return u'(' + columns.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + extra + u')';
}

QString makeUpdateOfTNames(const QTreeWidget* view, const QStringList& columns, const QString& extraValues,
                           SqlParams& params)
{
    QStringList values = firstRowSubItems(view);
    // Extra values are split on commas, trimmed and appended after the sub-items.
    if (!extraValues.isEmpty())
        for (const QString& v : extraValues.split(u',')) values << v.trimmed();
    QStringList pairs;
    // The loop follows the columns: with columns a,b,c, sub-item x and extra "y" the text is
    // "a=?,b=?,c=?" and params get x, y and an empty string from values.value(2); values beyond
    // the column count are dropped.
    for (int i = 0; i < columns.size(); ++i) {
        pairs << columns.at(i) + QStringLiteral("=?");
        params << values.value(i);
    }
    return pairs.join(u',');
}

// --- charts -----------------------------------------------------------------------------

QColor autoChartColour() { return QColor(); }

QColor chartColourFromValue(int value)
{
    // Negative values and values above 0xFFFFFF also give the automatic colour.
    if (value == kAutoChartColourValue || value < 0 || value > 0xFFFFFF) return autoChartColour();
    // The low byte is red, then green, then blue, so 0x0000FF gives pure red and 0xFF0000 pure
    // blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

namespace {

// Category axes refuse a label they already hold: repeated labels get invisible marks.
QStringList uniqueLabels(const QStringList& labels)
{
    QStringList out;
    QSet<QString> seen;
    for (QString l : labels) {
        while (seen.contains(l)) l += QChar(0x200B);
        seen.insert(l);
        out << l;
    }
    return out;
}

QAbstractAxis* attachedAxis(QAbstractSeries* series, Qt::Orientation o)
{
    // The first attached axis of that orientation, or null when there is none.
    for (QAbstractAxis* a : series->attachedAxes())
        if (a->orientation() == o) return a;
    return nullptr;
}

template <class Axis>
Axis* axisFor(QChart* chart, QAbstractSeries* series, Qt::Orientation o, Qt::Alignment where)
{
    // An attached axis of the wanted type is reused as it is.
    if (auto* a = qobject_cast<Axis*>(attachedAxis(series, o))) return a;
    if (attachedAxis(series, o)) return nullptr;  // another kind of axis chosen by the page
    Axis* axis = nullptr;
    // Otherwise an axis of that type already on the chart in that orientation is shared, and only
    // when there is none is a new one created and added at where.
    for (QAbstractAxis* a : chart->axes(o))
        if ((axis = qobject_cast<Axis*>(a))) break;
    if (!axis) {
        axis = new Axis;
        chart->addAxis(axis, where);
    }
    series->attachAxis(axis);
    return axis;
}

// The value axis spans every series drawn against it, from 0 or below.
void fitValueAxis(QChart* chart, QValueAxis* axis)
{
    if (!axis) return;
    double lo = 0, hi = 0;
    bool any = false;
    // The first finite value seeds the range together with 0, so all-positive data starts at 0:
    // values 5 and 12 give lo 0 and hi 12.
    auto take = [&](double v) {
        if (!std::isfinite(v)) return;
        lo = any ? std::min(lo, v) : std::min(0.0, v);
        hi = any ? std::max(hi, v) : std::max(0.0, v);
        any = true;
    };
    for (QAbstractSeries* s : chart->series()) {
        // Only series attached to this axis count, so series that share it get one common range.
        if (!s->attachedAxes().contains(axis)) continue;
        if (auto* xy = qobject_cast<QXYSeries*>(s))
            for (const QPointF& p : xy->points()) take(p.y());
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            for (QBarSet* set : bars->barSets())
                for (int i = 0; i < set->count(); ++i) take(set->at(i));
    }
    // With no values, or only zeros, the range becomes lo to lo + 1.
    if (!any || hi <= lo) hi = lo + 1;
    // Adds 5% headroom before applyNiceNumbers rounds the ends: lo 0 and hi 12 are first set as 0
    // to 12.6.
    axis->setRange(lo, hi + (hi - lo) * 0.05);
    axis->applyNiceNumbers();
}

}  // namespace

bool db_putingraph(QChart* chart, const DbTable& table, int seriesIndex, const QColor& colour)
{
    if (!chart) return false;
    const QList<QAbstractSeries*> all = chart->series();
    // An index out of range returns false before anything is read or changed.
    if (seriesIndex < 0 || seriesIndex >= all.size()) return false;
    QAbstractSeries* series = all.at(seriesIndex);

    QList<double> values;
    QStringList labels;
    values.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        values << toFloat(table.text(r, 0).trimmed());
        QString label;
        // Each further column adds a leading space, so every label begins with a space; the pie
        // branch trims it off.
        for (int c = 1; c < table.columnCount(); ++c) label += u' ' + table.plainText(r, c);
        labels << label;
    }
    // The property is stored before the series kind is checked, so an unsupported series still
    // gets pointLabels while the call returns false.
    series->setProperty("pointLabels", labels);

    if (auto* xy = qobject_cast<QXYSeries*>(series)) {
        QList<QPointF> points;
        points.reserve(values.size());
        for (int i = 0; i < values.size(); ++i) points << QPointF(i, values.at(i));
        xy->clear();
        if (colour.isValid()) xy->setColor(colour);
        xy->replace(points);
        // span is at least 1, so an empty table still gives the range -0.5 to 0.5.
        const double span = std::max<double>(values.size(), 1);
        if (auto* cat = axisFor<QCategoryAxis>(chart, series, Qt::Horizontal, Qt::AlignBottom)) {
            // The old labels are removed one by one before the new ones are appended.
            for (const QString& l : cat->categoriesLabels()) cat->remove(l);
            // With labels on the value, label i sits at x = i under point i; the range from -0.5
            // to span - 0.5 leaves half a step at each side, so 4 rows give -0.5 to 3.5.
            cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            cat->setStartValue(-0.5);
            const QStringList unique = uniqueLabels(labels);
            for (int i = 0; i < unique.size(); ++i) cat->append(unique.at(i), i);
            cat->setRange(-0.5, span - 0.5);
        } else if (auto* x = qobject_cast<QValueAxis*>(attachedAxis(series, Qt::Horizontal))) {
            x->setRange(-0.5, span - 0.5);
        }
        fitValueAxis(chart, axisFor<QValueAxis>(chart, series, Qt::Vertical, Qt::AlignLeft));
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
        bars->clear();
        // The emptied bar series gets one new set named after the series.
        auto* set = new QBarSet(bars->name());
        for (double v : values) set->append(v);
        bars->append(set);
        if (colour.isValid()) set->setColor(colour);
        if (auto* cat = axisFor<QBarCategoryAxis>(chart, series, Qt::Horizontal, Qt::AlignBottom)) {
            cat->clear();
            cat->append(uniqueLabels(labels));
        }
        fitValueAxis(chart, axisFor<QValueAxis>(chart, series, Qt::Vertical, Qt::AlignLeft));
    } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
        pie->clear();
        for (int i = 0; i < values.size(); ++i) {
            QPieSlice* slice = pie->append(labels.at(i).trimmed(), values.at(i));
            if (colour.isValid()) slice->setColor(colour);
        }
    } else {
        return false;
    }
    // Every successful fill shows the series and its legend markers.
    series->setVisible(true);
    for (QLegendMarker* m : chart->legend()->markers(series)) m->setVisible(true);
    return true;
}

bool putingraph(QChart* chart, const DbTable& table, const QColor& colour, int seriesIndex)
{
    return db_putingraph(chart, table, seriesIndex, colour);
}

// --- busy state -------------------------------------------------------------------------

namespace {
bool g_waitCursor = false;
const char* const kBusyDisabled = "kvBusyDisabled";
}  // namespace

void setBusy(QWidget* form, bool enabled)
{
    if (form) {
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            // Only push and tool buttons are touched; other buttons such as check boxes are
            // skipped.
            if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
            if (b->property("kvKeepEnabled").toBool()) continue;
            if (!enabled) {
                // A button disabled explicitly before is neither changed nor marked, so it stays
                // disabled when the form leaves the busy state.
                if (!b->testAttribute(Qt::WA_ForceDisabled)) {
                    b->setEnabled(false);
                    b->setProperty(kBusyDisabled, true);
                }
            } else if (b->property(kBusyDisabled).toBool()) {
                b->setEnabled(true);
                b->setProperty(kBusyDisabled, QVariant());
            }
        }
    }
    // The flag lets two busy calls set the cursor only once, and the first call that ends the busy
    // state restores it; this part also runs for a null form.
    if (!enabled && !g_waitCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        g_waitCursor = true;
    } else if (enabled && g_waitCursor) {
        QGuiApplication::restoreOverrideCursor();
        g_waitCursor = false;
    }
}
