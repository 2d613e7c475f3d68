#include "widgets/TOstListview.h"

#include "core/Spreadsheet.h"
#include "db/DatabaseFiles.h"
#include "db/Platform.h"
#include "db/Values.h"

#include <QAbstractButton>
#include <QCollator>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSaveFile>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTextStream>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

bool g_sortAscending = true;

class DesktopOpener final : public IDocumentOpener {
public:
    bool open(const QString& fileName) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); }
};

IDocumentOpener* g_opener = nullptr;

// Draws the cell, then its right and bottom grid line.
class GridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// Sorting: case-insensitive, German collation for texts.
QCollator& textCollator()
{
    static QCollator c = [] {
        QCollator col(QLocale(QLocale::German, QLocale::Germany));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return c;
}

enum CellClass { EmptyCell = 0, NumberCell = 1, TextCell = 2 };

struct SortKey {
    CellClass cls;
    double number = 0;
    std::optional<QCollatorSortKey> text;
};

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

bool keyLess(const SortKey& a, const SortKey& b)
{
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == NumberCell) return a.number < b.number;
    if (a.cls == TextCell) return a.text->compare(*b.text) < 0;
    return false;
}

QString replaceExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo fi(fileName);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return fileName.left(fileName.size() - name.size()) + base + extension;
}

// The lists hold customer data: what they write is readable by its owner only.
bool writeFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnlyPermissions()) || f.write(bytes) != bytes.size() ||
        !f.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(fileName, f.errorString());
        return false;
    }
    restrictToOwner(fileName);
    return true;
}

}  // namespace

IDocumentOpener& documentOpener()
{
    static DesktopOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void setDocumentOpener(IDocumentOpener* opener) { g_opener = opener; }

// ---------------------------------------------------------------------------------------

TOstListview::TOstListview(QWidget* parent) : QTreeWidget(parent)
{
    g_sortAscending = true;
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
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setStretchLastSection(false);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionClicked, this, qOverload<int>(&TOstListview::sortByColumn));
    connect(h, &QHeaderView::customContextMenuRequested, this, [this] { toggleColumnWidths(); });
    connect(h, &QHeaderView::sectionResized, this, &TOstListview::onSectionResized);

    connect(model(), &QAbstractItemModel::rowsInserted, this, &TOstListview::onRowsInserted);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { refreshCountLabel(); });
    connect(this, &QTreeWidget::itemChanged, this, [this] { refreshCountLabel(); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { refreshCountLabel(); });
}

TOstListview::~TOstListview() = default;

bool TOstListview::sortAscending() { return g_sortAscending; }
void TOstListview::setSortAscending(bool ascending) { g_sortAscending = ascending; }

QLabel* TOstListview::CountLabel() const { return m_countLabel.data(); }

void TOstListview::setCountLabel(QLabel* label)
{
    m_countLabel = label;
    refreshCountLabel();
}

void TOstListview::setCheckboxes(bool on)
{
    m_checkboxes = on;
    if (!on) return;
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        if (!it->data(0, Qt::CheckStateRole).isValid()) it->setCheckState(0, Qt::Unchecked);
    }
}

void TOstListview::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_checkboxes && !parent.isValid()) {
        for (int i = first; i <= last; ++i) {
            QTreeWidgetItem* it = topLevelItem(i);
            if (it && !it->data(0, Qt::CheckStateRole).isValid()) it->setCheckState(0, Qt::Unchecked);
        }
    }
    refreshCountLabel();
}

QTreeWidgetItem* TOstListview::addRow(const QString& caption, const QStringList& subItems)
{
    QStringList texts;
    texts.reserve(subItems.size() + 1);
    texts << caption << subItems;
    auto* it = new QTreeWidgetItem(texts);
    if (m_checkboxes) it->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(it);
    refreshCountLabel();
    return it;
}

QString TOstListview::getCaptionOfItemindex(int index) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    return it ? it->text(0) : QString();
}

QString TOstListview::getCaptionOfSubItemindex(int index, int subItem) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    return it && subItem >= 0 ? it->text(subItem + 1) : QString();
}

// --- columns ----------------------------------------------------------------------------

void TOstListview::fitColumns()
{
    // Small lists: the view measures every row. Long lists: only the cells with the longest
    // texts of each column are measured, which finds the widest cell without laying out
    // thousands of texts.
    constexpr int kMeasureAll = 200, kCandidates = 32;
    const int n = count();
    if (n <= kMeasureAll) {
        for (int i = 0; i < columnCount(); ++i) resizeColumnToContents(i);
        applyFitColumn();
        return;
    }
    executeDelayedItemsLayout();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    std::vector<std::pair<qsizetype, int>> lengths(static_cast<size_t>(n));
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < n; ++r) lengths[size_t(r)] = {topLevelItem(r)->text(c).size(), r};
        const auto mid = lengths.begin() + std::min<qsizetype>(kCandidates, n);
        std::partial_sort(lengths.begin(), mid, lengths.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        int width = header()->sectionSizeHint(c);
        for (auto it = lengths.begin(); it != mid; ++it) {
            const QModelIndex index = indexFromItem(topLevelItem(it->second), c);
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        setColumnWidth(c, width);
    }
    applyFitColumn();
}

void TOstListview::fitColumnsTitle()
{
    for (int i = 0; i < columnCount(); ++i) setColumnWidth(i, header()->sectionSizeHint(i));
    applyFitColumn();
}

void TOstListview::setFitColumn(int column)
{
    m_fitColumn = column;
    if (column >= 0) {
        header()->setStretchLastSection(false);
        setTextElideMode(Qt::ElideRight);
    }
    applyFitColumn();
}

void TOstListview::applyFitColumn()
{
    if (m_fitColumn < 0 || m_fitColumn >= columnCount() || m_fitting) return;
    m_fitting = true;
    int others = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (c != m_fitColumn && !isColumnHidden(c)) others += columnWidth(c);
    const int least = std::max(120, header()->sectionSizeHint(m_fitColumn));
    setColumnWidth(m_fitColumn, std::max(least, viewport()->width() - others));
    m_fitting = false;
}

void TOstListview::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    applyFitColumn();
}

bool TOstListview::viewportEvent(QEvent* event)
{
    // A text cut by its column shows whole as a tool tip.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = visualRect(index);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (!text.isEmpty() && needed > cell.width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), cell);
                return true;
            }
        }
    }
    return QTreeWidget::viewportEvent(event);
}

void TOstListview::toggleColumnWidths()
{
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
    clear();
    setColumnCount(0);
    m_sortColumn = -1;
}

void TOstListview::delColumn(int column)
{
    if (column < 0 || column >= columnCount()) return;
    const int n = columnCount();
    QStringList hs = headers();
    hs.removeAt(column);
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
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
    if (m_mouseResizing && m_resizeColumn < 0) {
        m_resizeColumn = column;
        emit OnBeginColumnResize(this, column, oldSize);
    }
    m_resizeWidth = newSize;
    emit OnColumnResize(this, column, newSize);
}

bool TOstListview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_mouseResizing = true;
            m_resizeColumn = -1;
        } else if (event->type() == QEvent::MouseButtonRelease && m_mouseResizing) {
            m_mouseResizing = false;
            if (m_resizeColumn >= 0) emit OnEndColumnResize(this, m_resizeColumn, m_resizeWidth);
            m_resizeColumn = -1;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

// --- sorting ----------------------------------------------------------------------------

void TOstListview::sortByColumn(int column)
{
    if (column < 0 || column >= std::max(1, columnCount())) return;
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
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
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
    if (n < 2 || column < 0) {
        if (column >= 0 && column < columnCount()) setSortIndicatorFor(column, ascending);
        return;
    }
    QList<QTreeWidgetItem*> items;
    std::vector<SortKey> keys;
    items.reserve(n);
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        items << it;
        keys.push_back(sortKeyOf(it->text(column)));
    }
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
    const int column = subItem < 0 ? 0 : subItem + 1;
    const int n = count();
    std::vector<std::pair<int, QTreeWidgetItem*>> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        rows.emplace_back(toInt(it->text(column)), it);  // raises before anything moves
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(n);
    for (const auto& r : rows) sorted << r.second;
    replaceRows(sorted);
}

// --- row ids ----------------------------------------------------------------------------

QString TOstListview::get_IDSTR(int index) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    return it ? it->data(0, ListRole::Id).toString() : QString();
}

QString TOstListview::get_IDSTR_From_Selected() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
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
    if (!id2.isNull()) it->setData(0, ListRole::Id2, id2);
}

// --- check boxes ------------------------------------------------------------------------

void TOstListview::SelectAllRows()
{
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
        it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TOstListview::swapAll(QAbstractButton* button, const QString& language)
{
    if (isEmpty()) return;
    const bool german = language == QLatin1String("ger");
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
    if (i >= 0) delete takeTopLevelItem(i);
}

int TOstListview::findInSubitems(const QString& text) const
{
    if (text.isEmpty()) return -1;
    for (int i = 0; i < count(); ++i) {
        const QTreeWidgetItem* it = topLevelItem(i);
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
    for (int i = 0; i < count(); ++i) sum += toFloat(topLevelItem(i)->text(subItem + 1).trimmed());
    return sum;
}

void TOstListview::setRowImage(int index, int imageIndex)
{
    QTreeWidgetItem* it = topLevelItem(index);
    if (!it || imageIndex < 0 || imageIndex >= m_smallImages.size()) return;
    it->setData(0, ListRole::ImageIndex, imageIndex);
    it->setIcon(0, m_smallImages.at(imageIndex));
}

void TOstListview::setItemImageIndex(int imageIndex)
{
    if (imageIndex < 0 || imageIndex >= m_smallImages.size()) return;
    for (int i = 0; i < count(); ++i) setRowImage(i, imageIndex);
}

void TOstListview::refreshCountLabel()
{
    if (m_countLabel) m_countLabel->setText(QString::number(count()));
}

void TOstListview::jumbToBottom()
{
    if (!isEmpty()) scrollToItem(topLevelItem(count() - 1));
}

void TOstListview::jumbToTop()
{
    if (!isEmpty()) scrollToItem(topLevelItem(0));
}

// --- column captions file ---------------------------------------------------------------

bool TOstListview::saveColCaptions(const QString& fileName) const
{
    QByteArray bytes;
    for (const QString& h : headers()) bytes += h.toUtf8() + '\n';
    QString error;
    if (!writeFileAtomically(replaceExtension(fileName, QStringLiteral(".col")), bytes, &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

void TOstListview::loadColCaptions(const QString& fileName)
{
    QFile f(replaceExtension(fileName, QStringLiteral(".col")));
    if (!f.open(QIODevice::ReadOnly)) return;
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line break
    for (int i = 0; i < columnCount() && i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r')) line.chop(1);
        headerItem()->setText(i, line);
    }
}

// --- HTML -------------------------------------------------------------------------------

QString TOstListview::getAsHTML(const QString& fileName, int firstColumn, bool header, int columnCount) const
{
    const int f = std::max(0, firstColumn);
    const int n = columnCount < 0 ? this->columnCount() : columnCount;
    QStringList lines;
    lines << QStringLiteral(R"(<table border="1" cellspacing="1" style="border-collapse: collapse" width="99%">)");
    if (header) {
        lines << QStringLiteral(R"(<tr class="header">)");
        for (int i = f; i < n && i < this->columnCount(); ++i)
            lines << QStringLiteral("<td>") + headerItem()->text(i).toHtmlEscaped() + QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    QSet<int> savedImages;
    const QFileInfo target(fileName);
    for (int r = 0; r < count(); ++r) {
        const QTreeWidgetItem* it = topLevelItem(r);
        lines << QStringLiteral("<tr>");
        if (f == 0) {
            QString img;
            const QVariant imageIndex = it->data(0, ListRole::ImageIndex);
            if (!m_smallImages.isEmpty() && imageIndex.isValid() && !fileName.isEmpty()) {
                const int k = imageIndex.toInt();
                if (k >= 0 && k < m_smallImages.size()) {
                    const QString picture =
                        target.absolutePath() + u'/' + target.completeBaseName() + QStringLiteral("_img%1.bmp").arg(k);
                    if (!savedImages.contains(k)) {
                        m_smallImages.at(k).pixmap(16, 16).save(picture, "BMP");
                        savedImages.insert(k);
                    }
                    img = QStringLiteral("<img src=\"") + QUrl::fromLocalFile(picture).toString().toHtmlEscaped() +
                          QStringLiteral("\" border=\"0\">");
                }
            }
            lines << QStringLiteral("<td>") + img + it->text(0).toHtmlEscaped() + QStringLiteral("</td>");
        }
        // Sub-item j sits in column j + 1.
        for (int j = std::max(f - 1, 0); j <= n - 2 && j + 1 < it->columnCount(); ++j)
            lines << QStringLiteral("<td>") + it->text(j + 1).toHtmlEscaped() + QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    return lines.join(u'\n');
}

bool TOstListview::saveToHTML(const QString& fileName, int firstColumn, int columnCount) const
{
    const QString target = replaceExtension(fileName, QStringLiteral(".htm"));
    QString error;
    if (!writeFileAtomically(target, getAsHTML(target, firstColumn, true, columnCount).toUtf8(), &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

// --- spreadsheets -----------------------------------------------------------------------

QList<QStringList> TOstListview::sheetRows() const
{
    const int n = columnCount();
    QList<QStringList> rows;
    rows.reserve(count() + 2);
    QStringList head = headers();
    head << QString();  // the appended empty column
    rows << head;
    for (int r = 0; r < count(); ++r) {
        const QTreeWidgetItem* it = topLevelItem(r);
        QStringList cells;
        cells.reserve(n);
        for (int c = 0; c < n; ++c) cells << it->text(c);
        rows << cells;
    }
    // The appended empty row: a caption and one sub-item for every column.
    QStringList last;
    for (int c = 0; c <= n; ++c) last << QString();
    rows << last;
    return rows;
}

bool TOstListview::SaveToXLS(const QString& fileName)
{
    QString error;
    if (!writeWorksheet(fileName, sheetRows(), SheetNumbers::WholeNumbers, &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

bool TOstListview::SaveToXLSandExec(const QString& fileName)
{
    if (!SaveToXLS(fileName)) return false;
    if (!documentOpener().open(QFileInfo(fileName).absoluteFilePath())) {
        messages().error(QStringLiteral("Die Datei „%1“ wurde gespeichert, konnte aber nicht geöffnet werden. "
                                        "Ist ein Tabellenprogramm installiert?")
                             .arg(fileName));
        return false;
    }
    return true;
}

bool TOstListview::LoadXLS(const QString& fileName, QProgressBar* progress)
{
    SheetRows rows;
    QString error;
    if (!readWorksheet(fileName, rows, &error)) {
        messages().error(error);
        return false;
    }
    if (progress) progress->setMaximum(int(rows.size()));
    int cells = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& sheetRow = rows.at(r);
        while (columnCount() < sheetRow.size() + 1) addColumn(QString());
        QStringList texts;
        texts.reserve(sheetRow.size() + 1);
        texts << QString();
        for (const QString& cell : sheetRow) {
            texts << cell.trimmed();
            if (++cells > 99) {
                cells = 0;
                if (progress) progress->setValue(r + 1);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        auto* it = new QTreeWidgetItem(texts);
        if (m_checkboxes) it->setCheckState(0, Qt::Unchecked);
        addTopLevelItem(it);
    }
    if (progress) progress->reset();
    refreshCountLabel();
    return true;
}

// --- whole content ----------------------------------------------------------------------

bool TOstListview::save() { return SaveListViewToFile(m_fileName); }
bool TOstListview::load() { return LoadListViewToFile(m_fileName); }

bool TOstListview::SaveListViewToFile(const QString& fileName) const
{
    if (fileName.isEmpty()) {
        messages().error(QStringLiteral("Für die Liste ist kein Dateiname angegeben."));
        return false;
    }
    QJsonArray columns;
    for (int i = 0; i < columnCount(); ++i)
        columns.append(QJsonObject{{QStringLiteral("header"), headerItem()->text(i)},
                                   {QStringLiteral("width"), columnWidth(i)}});
    QJsonArray rows;
    for (int r = 0; r < count(); ++r) {
        const QTreeWidgetItem* it = topLevelItem(r);
        QJsonArray cells;
        for (int c = 0; c < std::max(columnCount(), it->columnCount()); ++c) cells.append(it->text(c));
        QJsonObject row{{QStringLiteral("cells"), cells}};
        if (it->data(0, ListRole::Id).isValid()) row.insert(QStringLiteral("id"), it->data(0, ListRole::Id).toString());
        if (it->data(0, ListRole::Id2).isValid()) row.insert(QStringLiteral("id2"), it->data(0, ListRole::Id2).toString());
        if (it->data(0, Qt::CheckStateRole).isValid()) row.insert(QStringLiteral("check"), int(it->checkState(0)));
        if (it->data(0, ListRole::ImageIndex).isValid())
            row.insert(QStringLiteral("image"), it->data(0, ListRole::ImageIndex).toInt());
        rows.append(row);
    }
    const QJsonObject doc{{QStringLiteral("format"), QStringLiteral("kalvera-list-1")},
                          {QStringLiteral("columns"), columns},
                          {QStringLiteral("rows"), rows}};
    QString error;
    if (!writeFileAtomically(fileName, QJsonDocument(doc).toJson(QJsonDocument::Compact), &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

bool TOstListview::LoadListViewToFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        messages().error(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(fileName));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    const QJsonObject o = doc.object();
    if (parseError.error != QJsonParseError::NoError || o.value(QStringLiteral("format")).toString() != u"kalvera-list-1") {
        messages().error(QStringLiteral("Die Datei „%1“ enthält keine gespeicherte Liste.").arg(fileName));
        return false;
    }
    delAllColumns();
    const QJsonArray columns = o.value(QStringLiteral("columns")).toArray();
    for (const QJsonValue& c : columns) addColumn(c.toObject().value(QStringLiteral("header")).toString());
    QList<QTreeWidgetItem*> items;
    for (const QJsonValue& v : o.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = v.toObject();
        QStringList texts;
        for (const QJsonValue& c : row.value(QStringLiteral("cells")).toArray()) texts << c.toString();
        auto* it = new QTreeWidgetItem(texts);
        if (row.contains(QStringLiteral("id"))) it->setData(0, ListRole::Id, row.value(QStringLiteral("id")).toString());
        if (row.contains(QStringLiteral("id2"))) it->setData(0, ListRole::Id2, row.value(QStringLiteral("id2")).toString());
        if (row.contains(QStringLiteral("check")))
            it->setCheckState(0, Qt::CheckState(row.value(QStringLiteral("check")).toInt()));
        else if (m_checkboxes)
            it->setCheckState(0, Qt::Unchecked);
        const int image = row.value(QStringLiteral("image")).toInt(-1);
        if (image >= 0 && image < m_smallImages.size()) {
            it->setData(0, ListRole::ImageIndex, image);
            it->setIcon(0, m_smallImages.at(image));
        }
        items << it;
    }
    addTopLevelItems(items);
    for (int i = 0; i < columns.size() && i < columnCount(); ++i) {
        const int w = columns.at(i).toObject().value(QStringLiteral("width")).toInt(-1);
        if (w > 0) setColumnWidth(i, w);
    }
    refreshCountLabel();
    return true;
}

// ---------------------------------------------------------------------------------------

TListviewDB::TListviewDB(QWidget* parent) : TOstListview(parent) {}

void TListviewDB::addDBid(int index, const QString& id)
{
    if (QTreeWidgetItem* it = topLevelItem(index)) it->setData(0, ListRole::Id, id);
}

QString TListviewDB::getDBid(int index) const { return get_IDSTR(index); }

QString TListviewDB::getDBidFromFocusedItem() const
{
    const QTreeWidgetItem* it = currentItem();
    return it ? it->data(0, ListRole::Id).toString() : QStringLiteral("0");
}

void TListviewDB::hideColumns()
{
    for (int i = 0; i < columnCount(); ++i) headerItem()->setText(i, QString());
}
