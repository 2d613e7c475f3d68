/*
 * Implements the report-style list view on QTreeWidget. Rows are top-level items: column 0 holds
 * the caption, further columns hold sub-items, and the id, second id and image index are stored as
 * item data on column 0 beside the check state. The constructor routes header clicks to sorting,
 * header right clicks to toggling column widths, and header resizes to the resize signals. It also
 * ties the model's row changes to the count label and to check boxes for inserted rows. Column
 * widths come from fitColumns or fitColumnsTitle; both end in applyFitColumn, which also runs on
 * every resize and gives the free width to the fit column.
 */
#include "widgets/TOstListview.h"

#include "db/Values.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace {

// Draws the cell, then its right and bottom grid line.
class GridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The standard delegate draws text, icon and selection first, so the grid lines lie on top of
    // them; they use the palette's Midlight colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // save/restore keeps the changed pen from carrying over into the painting of the next
        // cell.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------

TOstListview::TOstListview(QWidget* parent) : QTreeWidget(parent)
{
    // The direction is shared by all list views, so creating one sets it back to ascending for
    // every list.
    setSortAscending(true);
    // The view starts without columns; addColumn appends them one at a time.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setItemDelegate(new GridDelegate(this));

    QHeaderView* h = header();
    // Header clicks go to this class's sortByColumn(int), while QTreeWidget's own sorting stays
    // off, so the built-in sort indicator is hidden too.
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    // With no stretched last section, applyFitColumn alone decides which column takes the free
    // width.
    h->setStretchLastSection(false);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter on the header's viewport sees the mouse presses and releases that eventFilter
    // turns into the start and end of a user resize.
    h->viewport()->installEventFilter(this);
    // qOverload picks the one-argument sortByColumn, because the using declaration also brings
    // QTreeWidget's two-argument overload into the class.
    connect(h, &QHeaderView::sectionClicked, this, qOverload<int>(&TOstListview::sortByColumn));
    // A right click on the header switches between content widths and title widths; no menu is
    // shown.
    connect(h, &QHeaderView::customContextMenuRequested, this, [this] { toggleColumnWidths(); });
    connect(h, &QHeaderView::sectionResized, this, &TOstListview::onSectionResized);

    // Rows inserted through the model, including addTopLevelItem(s), reach onRowsInserted, which
    // adds missing check boxes and updates the count.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TOstListview::onRowsInserted);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { refreshCountLabel(); });
    // Check-box ticks and selection changes also refresh the label, though the label shows the
    // total row count.
    connect(this, &QTreeWidget::itemChanged, this, [this] { refreshCountLabel(); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { refreshCountLabel(); });
}

TOstListview::~TOstListview() = default;

// m_countLabel is a QPointer, so this returns null once the label has been destroyed, and
// refreshCountLabel then skips it.
QLabel* TOstListview::CountLabel() const { return m_countLabel.data(); }

void TOstListview::setCountLabel(QLabel* label)
{
    // The label is not owned; the QPointer only follows it.
    m_countLabel = label;
    refreshCountLabel();
}

void TOstListview::setCheckboxes(bool on)
{
    m_checkboxes = on;
    // Switching off leaves existing boxes in place. Switching on gives an unchecked box only to
    // rows that have no check state yet, so existing ticks stay.
    if (!on) return;
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        if (!it->data(0, Qt::CheckStateRole).isValid()) it->setCheckState(0, Qt::Unchecked);
    }
}

void TOstListview::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Only top-level rows (invalid parent) get boxes. Rows that already carry a state, such as
    // those from addRow or a loaded file, keep it.
    if (m_checkboxes && !parent.isValid()) {
        for (int i = first; i <= last; ++i) {
            QTreeWidgetItem* it = topLevelItem(i);
            if (it && !it->data(0, Qt::CheckStateRole).isValid()) it->setCheckState(0, Qt::Unchecked);
        }
    }
    refreshCountLabel();
}

// The caption goes to column 0 and subItems[i] to column i + 1; for example caption "A" with {"3",
// "kg"} gives the texts ["A", "3", "kg"].
QTreeWidgetItem* TOstListview::addRow(const QString& caption, const QStringList& subItems)
{
    QStringList texts;
    texts.reserve(subItems.size() + 1);
    texts << caption << subItems;
    auto* it = new QTreeWidgetItem(texts);
    // The box is set before insertion, so onRowsInserted finds a valid state and leaves it.
    if (m_checkboxes) it->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(it);
    refreshCountLabel();
    return it;
}

QString TOstListview::getCaptionOfItemindex(int index) const
{
    // topLevelItem gives null for an index out of range, and that yields an empty string.
    const QTreeWidgetItem* it = topLevelItem(index);
    return it ? it->text(0) : QString();
}

QString TOstListview::getCaptionOfSubItemindex(int index, int subItem) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    // Sub-item 0 is column 1; a column the item lacks reads as empty.
    return it && subItem >= 0 ? it->text(subItem + 1) : QString();
}

// --- columns ----------------------------------------------------------------------------

void TOstListview::fitColumns()
{
    // Small lists: the view measures every row. Long lists: only the cells with the longest
    // texts of each column are measured, which finds the widest cell without laying out
    // thousands of texts.
    constexpr int kMeasureAll = 200, kCandidates = 32;
    // Example: with 5000 rows, each column is filled with 5000 (length, row) pairs, the 32 longest
    // texts are moved to the front, and only those 32 cells are measured.
    const int n = count();
    if (n <= kMeasureAll) {
        for (int i = 0; i < columnCount(); ++i) resizeColumnToContents(i);
        applyFitColumn();
        return;
    }
    // Runs the view's pending item layout now, so the measurements below see the current items.
    executeDelayedItemsLayout();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // One entry per row holds the text length and row number; the vector is refilled for each
    // column.
    std::vector<std::pair<qsizetype, int>> lengths(static_cast<size_t>(n));
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < n; ++r) lengths[size_t(r)] = {topLevelItem(r)->text(c).size(), r};
        const auto mid = lengths.begin() + std::min<qsizetype>(kCandidates, n);
        // Only the front part is sorted, longest first; text length in characters serves as the
        // proxy for pixel width.
        std::partial_sort(lengths.begin(), mid, lengths.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        // The measurement starts from the header's hint, so a column is never set narrower than
        // its title.
        int width = header()->sectionSizeHint(c);
        for (auto it = lengths.begin(); it != mid; ++it) {
            const QModelIndex index = indexFromItem(topLevelItem(it->second), c);
            // The delegate's hint includes padding, icon and check box, not just the text.
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        setColumnWidth(c, width);
    }
    applyFitColumn();
}

void TOstListview::fitColumnsTitle()
{
    // Each column gets exactly its header's width, even when that cuts cell texts.
    for (int i = 0; i < columnCount(); ++i) setColumnWidth(i, header()->sectionSizeHint(i));
    applyFitColumn();
}

void TOstListview::setFitColumn(int column)
{
    m_fitColumn = column;
    // A fit column switches off last-section stretch so the two do not compete, and cut texts end
    // in an ellipsis; viewportEvent then shows them whole as a tool tip.
    if (column >= 0) {
        header()->setStretchLastSection(false);
        setTextElideMode(Qt::ElideRight);
    }
    applyFitColumn();
}

void TOstListview::applyFitColumn()
{
    // -1 or an index out of range does nothing; m_fitting keeps a call made while this one sets
    // the width from running again.
    if (m_fitColumn < 0 || m_fitColumn >= columnCount() || m_fitting) return;
    m_fitting = true;
    int others = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (c != m_fitColumn && !isColumnHidden(c)) others += columnWidth(c);
    const int least = std::max(120, header()->sectionSizeHint(m_fitColumn));
    // Example: viewport 800, other columns 500, header hint 60 gives least 120 and width max(120,
    // 300) = 300; with others at 750 it stays at 120 and the list scrolls sideways.
    setColumnWidth(m_fitColumn, std::max(least, viewport()->width() - others));
    m_fitting = false;
}

void TOstListview::resizeEvent(QResizeEvent* event)
{
    // The base class runs first, so viewport()->width() is already the new width.
    QTreeWidget::resizeEvent(event);
    applyFitColumn();
}

bool TOstListview::viewportEvent(QEvent* event)
{
    // A text cut by its column shows whole as a tool tip.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // Cells with their own tool tip keep it and go to the base class.
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = visualRect(index);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            // The delegate's full width with the view's option is compared to the visible cell
            // width.
            const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (!text.isEmpty() && needed > cell.width()) {
                // The tip is bound to the cell rectangle, so it closes when the mouse leaves the
                // cell; returning true keeps the base class from showing its own.
                QToolTip::showText(help->globalPos(), text, viewport(), cell);
                return true;
            }
        }
    }
    return QTreeWidget::viewportEvent(event);
}

void TOstListview::toggleColumnWidths()
{
    // m_fitToTitle starts false, so the first right click fits the titles and sets it true; the
    // next click fits the contents and sets it false again.
    if (m_fitToTitle)
        fitColumns();
    else
        fitColumnsTitle();
    m_fitToTitle = !m_fitToTitle;
}

void TOstListview::addColumn(const QString& text)
{
    const int n = columnCount();
    setColumnCount(n + 1);
    // Header texts are stored trimmed; getColumnIndex also trims and ignores case, so " Name" is
    // found as "name". With duplicate headers it returns the first.
    headerItem()->setText(n, text.trimmed());
}

int TOstListview::getColumnIndex(const QString& text) const
{
    const QString t = text.trimmed();
    for (int i = 0; i < columnCount(); ++i)
        if (headerItem()->text(i).trimmed().compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TOstListview::delAllColumns()
{
    // clear removes all rows; the header item stays and is cut down to no columns by the next
    // line.
    clear();
    setColumnCount(0);
    // The sort column no longer exists.
    m_sortColumn = -1;
}

void TOstListview::delColumn(int column)
{
    // QTreeWidget has no way to remove a column. So each row's texts right of the column move one
    // place left, then the last column is dropped and the headers are set again.
    if (column < 0 || column >= columnCount()) return;
    const int n = columnCount();
    QStringList hs = headers();
    hs.removeAt(column);
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        // Example: columns A, B, C with column 1 removed: each row's C text moves into 1, the
        // count becomes 2 and the headers are [A, C]. Only texts move.
        for (int c = column; c < n - 1; ++c) it->setText(c, it->text(c + 1));
    }
    setColumnCount(n - 1);
    setHeaderLabels(hs);
    if (m_sortColumn == column) m_sortColumn = -1;
}

void TOstListview::delColumnByName(const QString& text) { delColumn(getColumnIndex(text)); }

QStringList TOstListview::headers() const
{
    QStringList out;
    for (int i = 0; i < columnCount(); ++i) out << headerItem()->text(i);
    return out;
}

void TOstListview::onSectionResized(int column, int oldSize, int newSize)
{
    // This fires for every width change, by code or by mouse. The begin signal is sent only for
    // the first change after a left press in the header and carries the old width.
    if (m_mouseResizing && m_resizeColumn < 0) {
        m_resizeColumn = column;
        emit OnBeginColumnResize(this, column, oldSize);
    }
    // The latest width is kept for the end signal at release.
    m_resizeWidth = newSize;
    emit OnColumnResize(this, column, newSize);
}

bool TOstListview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        // A left press arms the tracking. A release after a resize emits the end signal with the
        // last width; a click without a drag emits nothing.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_mouseResizing = true;
            m_resizeColumn = -1;
        } else if (event->type() == QEvent::MouseButtonRelease && m_mouseResizing) {
            m_mouseResizing = false;
            if (m_resizeColumn >= 0) emit OnEndColumnResize(this, m_resizeColumn, m_resizeWidth);
            m_resizeColumn = -1;
        }
    }
    // The event is not consumed; the header still handles it.
    return QTreeWidget::eventFilter(watched, event);
}

// --- row ids ----------------------------------------------------------------------------

QString TOstListview::get_IDSTR(int index) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    // An empty string comes back for a missing row and for a row without an id.
    return it ? it->data(0, ListRole::Id).toString() : QString();
}

QString TOstListview::get_IDSTR_From_Selected() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    // Only the first entry of selectedItems() is used.
    return sel.isEmpty() ? QString() : sel.first()->data(0, ListRole::Id).toString();
}

QString TOstListview::get_IDSTR2(int index) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    return it ? it->data(0, ListRole::Id2).toString() : QString();
}

QString TOstListview::get_IDSTR2_From_Selected() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->data(0, ListRole::Id2).toString();
}

void TOstListview::setRowIds(int index, const QString& id, const QString& id2)
{
    QTreeWidgetItem* it = topLevelItem(index);
    if (!it) return;
    it->setData(0, ListRole::Id, id);
    // A null id2 (the default argument) keeps the stored second id; an empty but non-null string
    // replaces it.
    if (!id2.isNull()) it->setData(0, ListRole::Id2, id2);
}

// --- check boxes ------------------------------------------------------------------------

void TOstListview::SelectAllRows()
{
    // Rows without a box get one. Each setCheckState emits itemChanged, which refreshes the label.
    for (int i = 0; i < count(); ++i) topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TOstListview::DeSelectAllRows()
{
    for (int i = 0; i < count(); ++i) topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    refreshCountLabel();
}

int TOstListview::countSelectedRows() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked) ++n;
    return n;
}

void TOstListview::swapSelection()
{
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        // Anything not Checked, partially checked included, becomes Checked.
        it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TOstListview::swapAll(QAbstractButton* button, const QString& language)
{
    if (isEmpty()) return;
    const bool german = language == QLatin1String("ger");
    // The choice rests on row 0 alone: if row 0 is ticked and row 1 is not, both end up unticked.
    // Any language other than "ger" gives English captions.
    if (topLevelItem(0)->checkState(0) == Qt::Checked) {
        DeSelectAllRows();
        if (button) button->setText(german ? QStringLiteral("Alle auswählen") : QStringLiteral("Select all"));
    } else {
        SelectAllRows();
        if (button) button->setText(german ? QStringLiteral("Alle abwählen") : QStringLiteral("Deselect all"));
    }
}

void TOstListview::deleteCheckedRows()
{
    // Going backwards keeps takeTopLevelItem from shifting rows not yet visited; the taken item is
    // then freed.
    for (int i = count() - 1; i >= 0; --i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked) delete takeTopLevelItem(i);
    refreshCountLabel();
}

// --- finding ----------------------------------------------------------------------------

int TOstListview::findInCaption(const QString& text) const
{
    for (int i = 0; i < count(); ++i)
        if (topLevelItem(i)->text(0).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TOstListview::delItemWhereCaption(const QString& text)
{
    const int i = findInCaption(text);
    // Only the first matching row is removed.
    if (i >= 0) delete takeTopLevelItem(i);
}

int TOstListview::findInSubitems(const QString& text) const
{
    // An empty text would match any empty cell, so it is rejected at once.
    if (text.isEmpty()) return -1;
    for (int i = 0; i < count(); ++i) {
        const QTreeWidgetItem* it = topLevelItem(i);
        // Only sub-item columns are searched, case-sensitively and whole-text; the first row wins.
        for (int c = 1; c < it->columnCount(); ++c)
            if (it->text(c) == text) return i;
    }
    return -1;
}

QString TOstListview::getCaptionWhereSubitem(const QString& text) const
{
    const int i = findInSubitems(text);
    return i < 0 ? QString() : topLevelItem(i)->text(0);
}

double TOstListview::sumCol(int subItem) const
{
    double sum = 0;
    // Column subItem + 1 is read, so -1 sums the captions; texts are trimmed before toFloat.
    for (int i = 0; i < count(); ++i) sum += toFloat(topLevelItem(i)->text(subItem + 1).trimmed());
    return sum;
}

void TOstListview::setRowImage(int index, int imageIndex)
{
    QTreeWidgetItem* it = topLevelItem(index);
    // Out-of-range rows and image indexes are ignored; the index is stored so getAsHTML and
    // SaveListViewToFile can write it.
    if (!it || imageIndex < 0 || imageIndex >= m_smallImages.size()) return;
    it->setData(0, ListRole::ImageIndex, imageIndex);
    it->setIcon(0, m_smallImages.at(imageIndex));
}

void TOstListview::setItemImageIndex(int imageIndex)
{
    // The index is checked once here; each row then goes through setRowImage.
    if (imageIndex < 0 || imageIndex >= m_smallImages.size()) return;
    for (int i = 0; i < count(); ++i) setRowImage(i, imageIndex);
}

void TOstListview::refreshCountLabel()
{
    // The label shows count(), all rows, not just the ticked ones.
    if (m_countLabel) m_countLabel->setText(QString::number(count()));
}

void TOstListview::jumbToBottom()
{
    // An empty list does nothing.
    if (!isEmpty()) scrollToItem(topLevelItem(count() - 1));
}

void TOstListview::jumbToTop()
{
    if (!isEmpty()) scrollToItem(topLevelItem(0));
}

// ---------------------------------------------------------------------------------------

TListviewDB::TListviewDB(QWidget* parent) : TOstListview(parent) {}

void TListviewDB::addDBid(int index, const QString& id)
{
    // Uses the same role that setRowIds and get_IDSTR use, so getDBid reads it back.
    if (QTreeWidgetItem* it = topLevelItem(index)) it->setData(0, ListRole::Id, id);
}

QString TListviewDB::getDBid(int index) const { return get_IDSTR(index); }

QString TListviewDB::getDBidFromFocusedItem() const
{
    // The focused (current) item is used, not the selection.
    const QTreeWidgetItem* it = currentItem();
    return it ? it->data(0, ListRole::Id).toString() : QStringLiteral("0");
}

void TListviewDB::hideColumns()
{
    // Only the texts are emptied; the columns and their widths stay.
    for (int i = 0; i < columnCount(); ++i) headerItem()->setText(i, QString());
}
