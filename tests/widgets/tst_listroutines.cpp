// Fillers of trees, list boxes and combo boxes; the spreadsheet export and import of lists.
#include "core/Spreadsheet.h"
#include "widgets/ListRoutines.h"
#include "TestSupport.h"

#include "db/DataRoutines.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {
// One cell record of a written sheet, decoded here independently of the program's reader.
struct Cell {
    int row, column;
    bool number;
    QString text;  // label text, or the number in shortest form
    bool operator==(const Cell& o) const
    {
        return row == o.row && column == o.column && number == o.number && text == o.text;
    }
};
// Decodes the records of a written sheet without the program's reader. Each record is a 16-bit id
// and a 16-bit payload length, both little-endian, followed by the payload. Records with the two
// ids handled below become Cells, and all others are passed over, so the result lists the cells in
// file order.
QList<Cell> cellRecords(const QByteArray& d)
{
    QList<Cell> out;
    auto word = [&](qsizetype p) { return int(qFromLittleEndian<quint16>(d.constData() + p)); };
    // The loop needs a full four-byte header at p. A trailing fragment shorter than that ends the
    // scan.
    for (qsizetype p = 0; p + 4 <= d.size();) {
        const int id = word(p), len = word(p + 2);
        // In this record, row and column sit at offsets 4 and 6, and the 8-byte double starts at
        // 10, skipping the two bytes at 8.
        if (id == 0x0203) {
            double v;
            std::memcpy(&v, d.constData() + p + 10, 8);
            out << Cell{word(p + 4), word(p + 6), true, QString::number(v)};
        } else if (id == 0x0204) {
            // Here the text length is the word at offset 10, and the Latin-1 bytes follow from
            // offset 12.
            out << Cell{word(p + 4), word(p + 6), false, QString::fromLatin1(d.mid(p + 12, word(p + 10)))};
        }
        // Advancing by header plus payload length keeps every later record aligned, whatever the
        // id.
        p += 4 + len;
    }
    return out;
}

// Adds a top-level row when no parent is given, otherwise a child of parent.
QTreeWidgetItem* item(QTreeWidget* tree, const QStringList& texts, QTreeWidgetItem* parent = nullptr)
{
    auto* i = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
    return i;
}
}  // namespace

class TestListRoutines : public QObject {
    Q_OBJECT
private slots:
    void selectNodeByCaption_data();
    void selectNodeByCaption();
    void fillBoxes();
    void idCombo();
    void saveList();
    void saveListSignatureLayout();
    void saveListFailure();
    void readIntoList();
    void readOnlyA1();
    void readFailureLeavesList();
};

void TestListRoutines::selectNodeByCaption_data()
{
    QTest::addColumn<QString>("caption");
    // A caption that is not found leaves the current item at 15.12.2026, which is why the last two
    // rows expect that path.
    QTest::addColumn<QString>("path");  // captions from the top, "/"-joined; the previous one when none matches
    QTest::newRow("top level") << "2025" << "2025";
    QTest::newRow("first in tree order") << "Dezember" << "2026/Dezember";
    QTest::newRow("nested and collapsed") << "14.12.2025" << "2025/Dezember/14.12.2025";
    QTest::newRow("none matches") << "fehlt" << "2026/Dezember/15.12.2026";
    QTest::newRow("letter case counts") << "dezember" << "2026/Dezember/15.12.2026";
}

void TestListRoutines::selectNodeByCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, path);
    QTreeWidget tree;
    // The 2026 branch is added before 2025, so its "Dezember" is the first one met in tree order.
    QTreeWidgetItem* y26 = item(&tree, {QStringLiteral("2026")});
    QTreeWidgetItem* d26 = item(&tree, {QStringLiteral("Dezember")}, y26);
    QTreeWidgetItem* start = item(&tree, {QStringLiteral("15.12.2026")}, d26);
    QTreeWidgetItem* y25 = item(&tree, {QStringLiteral("2025")});
    item(&tree, {QStringLiteral("14.12.2025")}, item(&tree, {QStringLiteral("Dezember")}, y25));
    tree.setCurrentItem(start);
    // Collapsing after setting the current item lets the nested case show that the match's parent
    // gets expanded again.
    tree.collapseAll();

    ::selectNodeByCaption(caption, &tree);
    QStringList captions;
    // Walks from the current item up to the top, prepending each caption, to build the "/"-joined
    // path.
    for (QTreeWidgetItem* i = tree.currentItem(); i; i = i->parent()) captions.prepend(i->text(0));
    QCOMPARE(captions.join(u'/'), path);
    QVERIFY(tree.currentItem()->isSelected());
    if (caption == QLatin1String("14.12.2025")) QVERIFY(tree.currentItem()->parent()->isExpanded());
}

void TestListRoutines::fillBoxes()
{
    QListWidget list;
    list.addItem(QStringLiteral("alt"));
    // The earlier "alt" item is gone afterwards: filling replaces the contents rather than
    // appending.
    fillListBox({QStringLiteral("a"), QStringLiteral("b")}, &list);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(1)->text(), QStringLiteral("b"));

    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("alt"));
    fillComboBox({QStringLiteral("Frühstück"), QStringLiteral("Mittag")}, &combo);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("Frühstück"));
    // An empty list leaves the combo with no items and no current index, not with a blank entry.
    fillComboBox({}, &combo);
    QCOMPARE(combo.count(), 0);
    QCOMPARE(combo.currentIndex(), -1);
}

void TestListRoutines::idCombo()
{
    DbTable table;
    table.columns = {QStringLiteral("Bezeichnung"), QStringLiteral("index")};
    // The ids arrive as an int and as padded text, and captions carry spaces. The checks below
    // expect both trimmed to "Laufen", "7" and "12".
    table.rows = {{QStringLiteral("  Laufen "), 7}, {QStringLiteral("Schwimmen"), QStringLiteral(" 12 ")}};
    QComboBox combo;
    combo.addItem(QStringLiteral("bleibt"), QStringLiteral("1"));
    combo.setCurrentIndex(-1);
    // With no current item, the id is an empty string.
    QCOMPARE(selectedComboId(&combo), QString());

    // With false, the existing "bleibt" entry stays in front of the two table rows (3 items), and
    // its id "1" is still the selection.
    fillIdCombo(table, &combo, false);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(selectedComboId(&combo), QStringLiteral("1"));

    // With true, the old entry is dropped and the first table row becomes current.
    fillIdCombo(table, &combo, true);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("Laufen"));
    QCOMPARE(selectedComboId(&combo), QStringLiteral("7"));
    combo.setCurrentIndex(1);
    QCOMPARE(combo.currentText(), QStringLiteral("Schwimmen"));
    QCOMPARE(selectedComboId(&combo), QStringLiteral("12"));
}

void TestListRoutines::saveList()
{
    QTemporaryDir dir;
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("2024")});
    item(&list, {QStringLiteral("12.5"), QStringLiteral("12,5")});
    // Leading and trailing spaces test which cells are parsed as numbers: " -3 " becomes the
    // number -3, while " 14.12.2026" stays text with its space.
    item(&list, {QStringLiteral(" 14.12.2026"), QStringLiteral(" -3 ")});

    QString error, written;
    QVERIFY2(saveListAsSpreadsheet(&list, dir.filePath(QStringLiteral("liste.txt")), &error, &written), qPrintable(error));
    // The ".txt" suffix is replaced, so the written path comes back through the out parameter.
    QCOMPARE(written, dir.filePath(QStringLiteral("liste.xls")));
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString signature = QStringLiteral("created by Kalvera: ") + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The header row has one empty cell beyond the two columns. "2024" and "12.5" are stored as
    // numbers, but "12,5" with a comma stays a label. A last row of three empty labels puts the
    // signature in column 3.
    const QList<Cell> expected = {{0, 0, false, "Name"},     {0, 1, true, "2024"},       {0, 2, false, ""},
                                  {1, 0, true, "12.5"},      {1, 1, false, "12,5"},      {2, 0, false, " 14.12.2026"},
                                  {2, 1, true, "-3"},        {3, 0, false, ""},          {3, 1, false, ""},
                                  {3, 2, false, ""},         {3, 3, false, signature}};
    QCOMPARE(cellRecords(f.readAll()), expected);
    // The list itself keeps its columns and rows.
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.topLevelItemCount(), 2);
}

void TestListRoutines::saveListSignatureLayout()
{
    // Two columns and one row: three header cells (the last empty), the data row, and a
    // last row whose fourth cell holds the signature, read back as a workbook.
    QTemporaryDir dir;
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Lebensmittel"), QStringLiteral("Menge")});
    item(&list, {QStringLiteral("Apfel"), QStringLiteral("120")});
    QString error;
    // A name without suffix gets ".xls" appended, which is the file read back below.
    QVERIFY2(saveListAsSpreadsheet(&list, dir.filePath(QStringLiteral("l")), &error), qPrintable(error));
    SheetRows rows;
    QVERIFY2(readWorksheet(dir.filePath(QStringLiteral("l.xls")), rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 3);
    // The reader pads every row to the widest row, four cells because of the signature row.
    QCOMPARE(rows[0], (QStringList{QStringLiteral("Lebensmittel"), QStringLiteral("Menge"), QString(), QString()}));
    QCOMPARE(rows[1], (QStringList{QStringLiteral("Apfel"), QStringLiteral("120"), QString(), QString()}));
    QVERIFY(rows[2][3].startsWith(QStringLiteral("created by Kalvera: ")));
}

void TestListRoutines::saveListFailure()
{
    QTemporaryDir dir;
    QTreeWidget list;
    item(&list, {QStringLiteral("a")});
    // The "fehlt" directory does not exist inside the temporary dir, so the file cannot be
    // created.
    const QString target = dir.filePath(QStringLiteral("fehlt/liste.xls"));
    QString error;
    QVERIFY(!saveListAsSpreadsheet(&list, target, &error));
    QVERIFY2(error.contains(QStringLiteral("kann nicht geschrieben werden")), qPrintable(error));

    // Without an error text wanted, the message is shown.
    RecordingMessages shown;
    // With no error pointer, the failure is reported as a message whose text names the target
    // file.
    QVERIFY(!saveListAsSpreadsheet(&list, target));
    QCOMPARE(shown.errors.size(), 1);
    QVERIFY(shown.errors.first().contains(QStringLiteral("liste.xls")));
}

void TestListRoutines::readIntoList()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mappe.xls"));
    SheetRows sheet;
    for (int r = 0; r < 40; ++r)
        sheet << QStringList{QStringLiteral(" Zeile %1 ").arg(r), QString::number(r * 1.5), QStringLiteral("x")};
    QString error;
    QVERIFY(writeWorksheet(file, sheet, SheetNumbers::AnyNumber, &error));

    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("vorhanden")});
    // The existing row and column stay. Each read row is appended below with its cells moved one
    // column right, so column 0 of the new rows is empty.
    item(&list, {QStringLiteral("erste")});
    QProgressBar bar;
    QSignalSpy moved(&bar, &QProgressBar::valueChanged);
    // 120 cells, the counter starting at 90: the bar moves at cells 10 and 110.
    QVERIFY2(readSpreadsheet(&list, file, &bar, 90, &error), qPrintable(error));
    // One existing row plus 40 read rows. Four columns are the old one plus the three sheet
    // columns, the added header caption being empty.
    QCOMPARE(list.topLevelItemCount(), 41);
    QCOMPARE(list.columnCount(), 4);
    QCOMPARE(list.headerItem()->text(3), QString());
    // Index 6 is sheet row 5, because index 0 is the pre-existing "erste". Its " Zeile 5 " comes
    // back trimmed, and 5 × 1.5 reads back as "7.5".
    QTreeWidgetItem* row5 = list.topLevelItem(6);
    QCOMPARE(row5->text(0), QString());
    QCOMPARE(row5->text(1), QStringLiteral("Zeile 5"));
    QCOMPARE(row5->text(2), QStringLiteral("7.5"));
    QCOMPARE(row5->text(3), QStringLiteral("x"));
    QCOMPARE(bar.maximum(), 40);
    QList<int> values;
    for (const auto& args : moved) values << args.first().toInt();
    // At three cells per row, cells 10 and 110 fall in rows 4 and 37 counted from one. Only the
    // first two signals are compared, since the reset at the end emits another.
    QCOMPARE(values.mid(0, 2), (QList<int>{4, 37}));  // moved twice
    // QProgressBar::reset sets the value to minimum() - 1.
    QCOMPARE(bar.value(), bar.minimum() - 1);           // and reset at the end
}

void TestListRoutines::readOnlyA1()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a1.xls"));
    QVERIFY(writeWorksheet(file, {{QStringLiteral("nur A1")}}, SheetNumbers::WholeNumbers));
    QTreeWidget list;
    // Called without a progress bar or error pointer.
    QVERIFY(readSpreadsheet(&list, file));
    QCOMPARE(list.topLevelItemCount(), 1);
    // A single cell on an empty list still yields two columns, the text landing in column 1.
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("nur A1"));
}

void TestListRoutines::readFailureLeavesList()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kaputt.xls"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text with the .xls name, so opening succeeds but reading as a worksheet fails.
        f.write("kein Arbeitsblatt");
    }
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("a"), QStringLiteral("b")});
    item(&list, {QStringLiteral("1"), QStringLiteral("2")});
    QString error;
    QVERIFY(!readSpreadsheet(&list, file, nullptr, 0, &error));
    QVERIFY(!error.isEmpty());
    // A failed read must leave the list's rows and columns as they were.
    QCOMPARE(list.topLevelItemCount(), 1);
    QCOMPARE(list.columnCount(), 2);

    RecordingMessages shown;
    // A missing file without an error pointer is reported as exactly one shown message, and the
    // list is again untouched.
    QVERIFY(!readSpreadsheet(&list, dir.filePath(QStringLiteral("fehlt.xls"))));
    QCOMPARE(shown.errors.size(), 1);
    QCOMPARE(list.topLevelItemCount(), 1);
}

// QTEST_MAIN creates the application object that the tree, list, combo and progress widgets need.
QTEST_MAIN(TestListRoutines)
#include "tst_listroutines.moc"
