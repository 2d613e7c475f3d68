/*
 * Fills a QTreeWidget from a list of per-level SQL statements. fillTree clears the tree and calls
 * fillLevel, which adds one node per row and then recurses with the next level's statement. Before
 * that statement runs, the row's id replaces "$INDEX$" in it. Ids that are not whole numbers are
 * collected and the first one is reported. Each node keeps its id and area in item data roles. The
 * lookups walk every node in tree order.
 */
#include "widgets/TTreeView_DB.h"

#include "db/Database.h"
#include "db/Platform.h"

#include <QRegularExpression>
#include <QTreeWidgetItemIterator>

namespace {

QString kIndexMarker() { return QStringLiteral("$INDEX$"); }

bool isWholeNumber(const QString& id)
{
    // Accepts an optional minus sign and 1 to 18 digits, so any accepted id fits a signed 64-bit
    // integer. "42" and "-7" pass; "", "1.5" and "4a" fail.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,18}$"));
    return re.match(id).hasMatch();
}

// Restores the tree's updates however the fill ends.
struct UpdatesSuspended {
    QWidget* w;
    bool was;
    // Restores the earlier state rather than plain true, also when fillLevel leaves by an
    // exception.
    explicit UpdatesSuspended(QWidget* widget) : w(widget), was(widget->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { w->setUpdatesEnabled(was); }
};

}  // namespace

TTreeView_DB::TTreeView_DB(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
}

int TTreeView_DB::count() const
{
    int n = 0;
    // const_cast is needed because the iterator takes a non-const tree. Each call walks all
    // levels.
    for (QTreeWidgetItemIterator it(const_cast<TTreeView_DB*>(this)); *it; ++it) ++n;
    return n;
}

QTreeWidgetItem* TTreeView_DB::addNodeDB(QTreeWidgetItem* parent, const QString& caption, const QString& id,
                                         const QString& bereich)
{
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, TreeRole::Id, id);
    node->setData(0, TreeRole::Bereich, bereich);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

QTreeWidgetItem* TTreeView_DB::addChildNodeDB(QTreeWidgetItem* node, const QString& caption, const QString& id,
                                              const QString& bereich)
{
    return addNodeDB(node, caption, id, bereich);
}

QString TTreeView_DB::getDB_ID_FromNode(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, TreeRole::Id).toString() : QString();
}

QString TTreeView_DB::getDB_Bereich_FromNode(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, TreeRole::Bereich).toString() : QString();
}

QTreeWidgetItem* TTreeView_DB::getNodeByDB_ID(const QString& id) const
{
    for (QTreeWidgetItemIterator it(const_cast<TTreeView_DB*>(this)); *it; ++it)
        if ((*it)->data(0, TreeRole::Id).toString() == id) return *it;
    return nullptr;
}

void TTreeView_DB::setNodeSelectedByDB_ID(const QString& id)
{
    if (QTreeWidgetItem* node = getNodeByDB_ID(id)) {
        // Nothing changes when no node has the id.
        setCurrentItem(node);
        scrollToItem(node);
    }
}

QTreeWidgetItem* TTreeView_DB::findNodebyCaption(const QString& text) const
{
    for (QTreeWidgetItemIterator it(const_cast<TTreeView_DB*>(this)); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

void TTreeView_DB::selectNodeInTreeByCaption(const QString& text)
{
    if (QTreeWidgetItem* node = findNodebyCaption(text)) {
        setCurrentItem(node);
        scrollToItem(node);
    }
}

// Deleting a QTreeWidgetItem also removes it, with its children, from the tree.
void TTreeView_DB::deleteNodeDB(QTreeWidgetItem* node) { delete node; }

void TTreeView_DB::deleteNodeDBChildren(QTreeWidgetItem* node)
{
    // The node itself stays; a null node is ignored.
    if (node) qDeleteAll(node->takeChildren());
}

void TTreeView_DB::clearAll() { clear(); }

// The order of calls defines the level index.
void TTreeView_DB::addSQL(const QString& sql, const SqlParams& params) { m_levels.append({sql, params}); }

QString TTreeView_DB::getSQL(int level) const
{
    return level >= 0 && level < m_levels.size() ? m_levels.at(level).sql : QString();
}

void TTreeView_DB::clearSQL() { m_levels.clear(); }

bool TTreeView_DB::fillTree()
{
    clearAll();
    // With no statements the tree stays empty and the result is true.
    if (m_levels.isEmpty()) return true;
    QStringList refused;
    {
        // The scope ends before the error message, so updates are back on when it shows.
        UpdatesSuspended suspended(this);
        fillLevel(0, nullptr, QString(), refused);
    }
    if (!refused.isEmpty()) {
        messages().error(QStringLiteral("Die Kennung „%1“ ist keine Zahl; die Einträge darunter wurden nicht geladen.")
                             .arg(refused.first()));
        return false;
    }
    return true;
}

bool TTreeView_DB::fillLevel(int level, QTreeWidgetItem* parent, const QString& parentId, QStringList& refused)
{
    // A copy, so the stored statement keeps its marker for the next parent. At level 0 parentId is
    // empty, so a marker there is always refused.
    QString sql = m_levels.at(level).sql;
    if (sql.contains(kIndexMarker())) {
        if (!isWholeNumber(parentId)) {
            refused << parentId;
            return false;
        }
        sql.replace(kIndexMarker(), parentId);
    }
    const std::unique_ptr<DbTable> table = db_getTable(mainDatabase(), sql, m_levels.at(level).params);
    // A one-column result uses column 0 for both id and caption.
    const int captionColumn = table->columnCount() > 1 ? 1 : 0;
    const QString bereich = table->columns.value(captionColumn);
    const bool deeper = level + 1 < m_levels.size();
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString id = table->plainText(r, 0);
        QTreeWidgetItem* node = addNodeDB(parent, table->plainText(r, captionColumn), id, bereich);
        // Recursing before the next sibling makes the fill depth-first. Refusals reach fillTree
        // through refused, not through the return value.
        if (deeper) fillLevel(level + 1, node, id, refused);
    }
    return true;
}
