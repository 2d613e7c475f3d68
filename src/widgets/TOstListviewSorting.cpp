/*
 * Sorts the top-level rows of a list view by the text of one column. sortByColumn decides the
 * direction and hands over to sortRows. sortRows builds one key per row, stable-sorts the row
 * indices and gives the new order to replaceRows. replaceRows reinserts the same items and keeps
 * the current item and the selection. sortByColumnNumeric is a separate path that always puts the
 * largest integer value first.
 */
#include "widgets/TOstListview.h"

#include "db/Values.h"

#include <QCollator>
#include <QHeaderView>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>

// Sorting of the list views: a header click sorts by its column, the same column again
// inverts the direction that all list views share.

namespace {

// File-wide, so a direction flipped in one list view applies to the next sort in any other.
bool g_sortAscending = true;

// Sorting: case-insensitive, German collation for texts.
QCollator& textCollator()
{
    // Built once on first call and reused for every text key afterwards.
    static QCollator c = [] {
        QCollator col(QLocale(QLocale::German, QLocale::Germany));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return c;
}

// The enum order is the order across kinds: ascending puts empty cells first, then numbers, then
// texts.
enum CellClass { EmptyCell = 0, NumberCell = 1, TextCell = 2 };

struct SortKey {
    CellClass cls;
    double number = 0;
    std::optional<QCollatorSortKey> text;
};

// A trimmed empty cell becomes EmptyCell. A cell that passes isNumeric and parses in the C locale
// (dot as decimal point) becomes NumberCell. Anything else, including a numeric-looking cell the C
// locale rejects, gets a collator text key.
SortKey sortKeyOf(const QString& cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty()) return {EmptyCell};
    if (isNumeric(t)) {
        bool ok = false;
        const double v = QLocale::c().toDouble(t, &ok);
        if (ok) return {NumberCell, v};
    }
    return {TextCell, 0, textCollator().sortKey(t)};
}

// Example ascending: "", "3", "10", "Apfel" stay in that order, because 3 and 10 compare as
// numbers and not as text. Two empty cells compare equal.
bool keyLess(const SortKey& a, const SortKey& b)
{
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == NumberCell) return a.number < b.number;
    // text is always set for TextCell keys, because sortKeyOf fills it in that case.
    if (a.cls == TextCell) return a.text->compare(*b.text) < 0;
    return false;
}

}  // namespace

bool TOstListview::sortAscending() { return g_sortAscending; }
void TOstListview::setSortAscending(bool ascending) { g_sortAscending = ascending; }

// --- sorting ----------------------------------------------------------------------------

void TOstListview::sortByColumn(int column)
{
    // std::max lets column 0 through even when columnCount() is 0.
    if (column < 0 || column >= std::max(1, columnCount())) return;
    // A new column keeps the current direction rather than resetting it to ascending.
    if (column == m_sortColumn)
        g_sortAscending = !g_sortAscending;
    else
        m_sortColumn = column;
    sortRows(column, g_sortAscending);
}

void TOstListview::setSortIndicatorFor(int column, bool ascending)
{
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TOstListview::replaceRows(const QList<QTreeWidgetItem*>& rows)
{
    // Current item and selection are read before takeChildren detaches the items. The same items
    // are re-added without being deleted, and the saved state is then restored onto them.
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Keeps the previous blocking state so it can be put back at the end; no selection signals
    // fire during the rebuild.
    const bool blocked = blockSignals(true);
    invisibleRootItem()->takeChildren();
    addTopLevelItems(rows);
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* it : selected) it->setSelected(true);
    blockSignals(blocked);
}

void TOstListview::sortRows(int column, bool ascending)
{
    const int n = count();
    // With fewer than two rows or a negative column nothing moves, but a valid column still gets
    // its header indicator.
    if (n < 2 || column < 0) {
        if (column >= 0 && column < columnCount()) setSortIndicatorFor(column, ascending);
        return;
    }
    QList<QTreeWidgetItem*> items;
    // Keys are computed once per row, not on every comparison.
    std::vector<SortKey> keys;
    items.reserve(n);
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        items << it;
        keys.push_back(sortKeyOf(it->text(column)));
    }
    // Sorting indices keeps each key paired with its item. Descending swaps the arguments instead
    // of reversing the result, so rows with equal keys keep their previous order in both
    // directions.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? keyLess(keys[size_t(a)], keys[size_t(b)]) : keyLess(keys[size_t(b)], keys[size_t(a)]);
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(n);
    for (int i : order) sorted << items.at(i);
    replaceRows(sorted);
    if (column < columnCount()) setSortIndicatorFor(column, ascending);
}

void TOstListview::sortByColumnNumeric(int subItem)
{
    // Example: subItem -1 maps to column 0, and subItem 0 maps to column 1.
    const int column = subItem < 0 ? 0 : subItem + 1;
    const int n = count();
    std::vector<std::pair<int, QTreeWidgetItem*>> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        rows.emplace_back(toInt(it->text(column)), it);  // raises before anything moves
    }
    // Example: values 5, 12, 5 become 12, 5, 5, with the two 5s in their earlier order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(n);
    for (const auto& r : rows) sorted << r.second;
    replaceRows(sorted);
}
