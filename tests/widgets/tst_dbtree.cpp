// The database tree: filling level by level, id lookups, refused ids.
#include "TestSupport.h"

#include "widgets/TTreeView_DB.h"

#include <QtTest>

namespace {

// The tree as text: "caption[id]" with children in parentheses, siblings separated by ",".
QString shape(const QTreeWidgetItem* parent)
{
    // Walks the children in order and recurses into each one that has children, so the text lists
    // the tree depth first; a parent without children yields an empty string, which the "no rows"
    // case expects.
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* c = parent->child(i);
        QString s = c->text(0) + u'[' + c->data(0, TreeRole::Id).toString() + u']';
        if (c->childCount() > 0) s += u'(' + shape(c) + u')';
        parts << s;
    }
    return parts.join(u',');
}

}  // namespace

// Each slot runs between init and cleanup, so every test starts from the same three freshly
// created tables.
class TestDbTree : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fillTree_data();
    void fillTree();
    void refusedIndex();
    void lookupsAndEditing();

private:
    TestDatabase* m_db = nullptr;
};

void TestDbTree::init()
{
    m_db = new TestDatabase;
    m_db->exec("CREATE TABLE jahre (id TEXT, jahr TEXT)");
    m_db->exec("CREATE TABLE tage (id INTEGER, jid TEXT, tag TEXT)");
    m_db->exec("CREATE TABLE eintraege (tid INTEGER, essen TEXT)");
    // The first year's text has spaces around it; the expected captions read "2025", so the tree
    // trims captions, and in the one-column case the ids too.
    m_db->exec("INSERT INTO jahre VALUES ('1',' 2025 '),('2','2026')");
    // Year 1 gets one day and year 2 gets two; day 10 has no entries, so it stays a leaf even with
    // three levels.
    m_db->exec("INSERT INTO tage VALUES (10,'1','01.03.2025'),(11,'2','02.01.2026'),(12,'2','03.01.2026')");
    m_db->exec("INSERT INTO eintraege VALUES (11,'Apfel'),(11,'Ei'),(12,'Brot')");
}

void TestDbTree::cleanup()
{
    delete m_db;
    m_db = nullptr;
}

void TestDbTree::fillTree_data()
{
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QString>("expected");
    const QString years = QStringLiteral("SELECT id, jahr FROM jahre ORDER BY id");
    // $INDEX$ stands for the id of the parent node; it is quoted here because jid is text, and
    // left bare in the entries level because tid is an integer.
    const QString days = QStringLiteral("SELECT id, tag FROM tage WHERE jid='$INDEX$' ORDER BY id");
    // Entry ids are built as tid-essen, e.g. "11-Apfel", so the leaf level carries ids that are
    // not numbers.
    const QString entries = QStringLiteral("SELECT tid || '-' || essen AS k, essen FROM eintraege WHERE tid=$INDEX$ ORDER BY essen");
    QTest::newRow("one level is a flat list") << QStringList{years} << "2025[1],2026[2]";
    QTest::newRow("two levels") << QStringList{years, days}
                                << "2025[1](01.03.2025[10]),2026[2](02.01.2026[11],03.01.2026[12])";
    QTest::newRow("three levels, depth first")
        << QStringList{years, days, entries}
        << "2025[1](01.03.2025[10]),2026[2](02.01.2026[11](Apfel[11-Apfel],Ei[11-Ei]),03.01.2026[12](Brot[12-Brot]))";
    // An empty first level still counts as success and leaves the tree empty, which also shows
    // that the old node was removed.
    QTest::newRow("no rows") << QStringList{"SELECT id, jahr FROM jahre WHERE id='9'"} << "";
    QTest::newRow("one column: caption and id alike") << QStringList{"SELECT jahr FROM jahre ORDER BY id"}
                                                      << "2025[2025],2026[2026]";
}

void TestDbTree::fillTree()
{
    QFETCH(QStringList, levels);
    QFETCH(QString, expected);
    RecordingMessages msgs;
    TTreeView_DB tree;
    // A stale node added before filling; none of the expected shapes contain it, so fillTree
    // clears the tree first.
    tree.addNodeDB(nullptr, QStringLiteral("alt"), QStringLiteral("99"), QStringLiteral("x"));
    for (const QString& l : levels) tree.addSQL(l);
    QVERIFY(tree.fillTree());
    QCOMPARE(shape(tree.invisibleRootItem()), expected);
    QVERIFY(tree.updatesEnabled());
    QVERIFY(msgs.all.isEmpty());
}

void TestDbTree::refusedIndex()
{
    RecordingMessages msgs;
    // An id that is not a number, which lands in the bare $INDEX$ of the second level below.
    m_db->exec("INSERT INTO jahre VALUES ('3 OR 1=1','böse')");
    TTreeView_DB tree;
    tree.addSQL(QStringLiteral("SELECT id, jahr FROM jahre ORDER BY id"));
    tree.addSQL(QStringLiteral("SELECT id, tag FROM tage WHERE jid=$INDEX$"));
    // fillTree reports false for the refused id, yet it still fills every other branch.
    QVERIFY(!tree.fillTree());
    // The other years are filled; the one with a non-number id has no children.
    QCOMPARE(shape(tree.invisibleRootItem()),
             QStringLiteral("2025[1](01.03.2025[10]),2026[2](02.01.2026[11],03.01.2026[12]),böse[3 OR 1=1]"));
    // Exactly one error message is recorded, and it names the refused id.
    QCOMPARE(msgs.errors.size(), 1);
    QVERIFY(msgs.errors.first().contains(QStringLiteral("3 OR 1=1")));

    // A failing statement reaches the caller; updates are on again.
    tree.clearSQL();
    tree.addSQL(QStringLiteral("SELECT id, jahr FROM gibtsnicht"));
    // A statement on a missing table throws DbError out of fillTree instead of returning false.
    QVERIFY_THROWS_EXCEPTION(DbError, tree.fillTree());
    QVERIFY(tree.updatesEnabled());
}

void TestDbTree::lookupsAndEditing()
{
    TTreeView_DB tree;
    tree.addSQL(QStringLiteral("SELECT id, jahr FROM jahre ORDER BY id"));
    tree.addSQL(QStringLiteral("SELECT id, tag FROM tage WHERE jid='$INDEX$' ORDER BY id"));
    // getSQL takes a zero-based level index; an index past either end gives an empty string.
    QCOMPARE(tree.getSQL(1), QStringLiteral("SELECT id, tag FROM tage WHERE jid='$INDEX$' ORDER BY id"));
    QCOMPARE(tree.getSQL(2), QString());
    QCOMPARE(tree.getSQL(-1), QString());
    QVERIFY(tree.fillTree());
    // count covers the nodes on every level: two years plus three days.
    QCOMPARE(tree.count(), 5);

    QTreeWidgetItem* day = tree.getNodeByDB_ID(QStringLiteral("12"));
    QVERIFY(day);
    QCOMPARE(day->text(0), QStringLiteral("03.01.2026"));
    QCOMPARE(tree.getDB_ID_FromNode(day), QStringLiteral("12"));
    // The Bereich of a node is the caption column name of its level's statement: "tag" for days
    // and "jahr" for years.
    QCOMPARE(tree.getDB_Bereich_FromNode(day), QStringLiteral("tag"));
    QCOMPARE(tree.getDB_Bereich_FromNode(day->parent()), QStringLiteral("jahr"));
    QCOMPARE(tree.getDB_ID_FromNode(nullptr), QString());
    QVERIFY(!tree.getNodeByDB_ID(QStringLiteral("77")));

    tree.setNodeSelectedByDB_ID(QStringLiteral("11"));
    QCOMPARE(tree.currentItem()->text(0), QStringLiteral("02.01.2026"));
    tree.selectNodeInTreeByCaption(QStringLiteral("01.03.2025"));
    QCOMPARE(tree.getDB_ID_FromNode(tree.currentItem()), QStringLiteral("10"));
    tree.selectNodeInTreeByCaption(QStringLiteral("31.12.1999"));  // none: selection stays
    QCOMPARE(tree.getDB_ID_FromNode(tree.currentItem()), QStringLiteral("10"));
    QCOMPARE(tree.findNodebyCaption(QStringLiteral("2026")), tree.topLevelItem(1));

    QTreeWidgetItem* year = tree.topLevelItem(1);
    QTreeWidgetItem* added = tree.addChildNodeDB(year, QStringLiteral("04.01.2026"), QStringLiteral("13"), QStringLiteral("tag"));
    // The new child is appended after the two existing days, at index 2.
    QCOMPARE(year->indexOfChild(added), 2);
    QTreeWidgetItem* top = tree.addNodeDB(nullptr, QStringLiteral("2027"), QStringLiteral("3"), QStringLiteral("jahr"));
    QCOMPARE(tree.indexOfTopLevelItem(top), 2);
    QCOMPARE(tree.count(), 7);
    tree.deleteNodeDBChildren(year);
    QCOMPARE(year->childCount(), 0);
    // Deleted children are gone from the id lookup as well.
    QVERIFY(!tree.getNodeByDB_ID(QStringLiteral("12")));
    tree.deleteNodeDB(top);
    // Removing the three children of year 2 and the top node leaves year 1, its day and year 2.
    QCOMPARE(tree.count(), 3);
    tree.clearAll();
    QCOMPARE(tree.count(), 0);
    // clearAll drops the nodes but keeps the level statements; only clearSQL removes those.
    QCOMPARE(tree.getSQL(0), QStringLiteral("SELECT id, jahr FROM jahre ORDER BY id"));
    tree.clearSQL();
    QCOMPARE(tree.getSQL(0), QString());
}

QTEST_MAIN(TestDbTree)
#include "tst_dbtree.moc"
