#pragma once
// A tree whose nodes carry a database id and the name of the column (area) the id
// belongs to, filled level by level from a list of statements.
#include "db/DataRoutines.h"

#include <QString>
#include <QTreeWidget>

namespace TreeRole {
inline constexpr int Id = Qt::UserRole;          // database id of the node
inline constexpr int Bereich = Qt::UserRole + 1;  // column (area) the id belongs to
}  // namespace TreeRole

class TTreeView_DB : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTreeView_DB(QWidget* parent = nullptr);

    // Number of nodes on all levels.
    int count() const;

    // Adds a node after the last sibling under parent (top level when parent is null).
    QTreeWidgetItem* addNodeDB(QTreeWidgetItem* parent, const QString& caption, const QString& id,
                               const QString& bereich);
    // Adds a node as the last child of node.
    QTreeWidgetItem* addChildNodeDB(QTreeWidgetItem* node, const QString& caption, const QString& id,
                                    const QString& bereich);

    QString getDB_ID_FromNode(const QTreeWidgetItem* node) const;       // "" for no node
    QString getDB_Bereich_FromNode(const QTreeWidgetItem* node) const;  // "" for no node
    // First node in tree order with the id; null when none.
    QTreeWidgetItem* getNodeByDB_ID(const QString& id) const;
    void setNodeSelectedByDB_ID(const QString& id);
    // First node in tree order whose caption equals the text; null when none.
    QTreeWidgetItem* findNodebyCaption(const QString& text) const;
    // Selects and shows that node; nothing when none.
    void selectNodeInTreeByCaption(const QString& text);

    void deleteNodeDB(QTreeWidgetItem* node);
    void deleteNodeDBChildren(QTreeWidgetItem* node);
    void clearAll();

    // Level statements of fillTree: statement i fills level i. "$INDEX$" in a statement
    // stands for the id of the parent node; params are bound to its placeholders.
    void addSQL(const QString& sql, const SqlParams& params = {});
    QString getSQL(int level) const;  // "" when out of range
    void clearSQL();
    int sqlCount() const { return int(m_levels.size()); }

    // Rebuilds the tree: level 0 rows become top-level nodes (id = column 0, caption =
    // column 1, area = name of column 1), each followed by its children from the next
    // level's statement (depth first). An id that is not a whole number is not put into a
    // statement: that node gets no children and the result is false (an error is shown).
    // A failing statement raises DbError; the nodes filled so far stay.
    bool fillTree();

private:
    struct Level {
        QString sql;
        SqlParams params;
    };
    bool fillLevel(int level, QTreeWidgetItem* parent, const QString& parentId, QStringList& refused);

    QList<Level> m_levels;
};
