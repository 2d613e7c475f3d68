// The list views: sorting, check boxes, row ids, count label, HTML and spreadsheet exports.
#include "TestSupport.h"

#include "core/Spreadsheet.h"
#include "db/Values.h"
#include "widgets/TOstListview.h"

#include <QFile>
#include <QHeaderView>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Rows = QList<QStringList>;

// Rebuilds the view from scratch by dropping all columns, adding one header per entry, then one
// row per inner list. The first cell becomes the caption and the rest become sub-item texts. An
// empty inner list gives an empty caption through QList::value.
void fill(TOstListview& v, const QStringList& headers, const Rows& rows)
{
    v.delAllColumns();
    for (const QString& h : headers) v.addColumn(h);
    for (const QStringList& r : rows) v.addRow(r.value(0), r.mid(1));
}

// Reads column c of every top-level row in display order, so comparisons see the order left by
// sorting or deleting.
QStringList column(const TOstListview& v, int c)
{
    QStringList out;
    for (int i = 0; i < v.count(); ++i) out << v.topLevelItem(i)->text(c);
    return out;
}

// Strips the spaces before QByteArray::fromHex, so expected bytes can be written in readable
// groups: "0402 0800" yields the same bytes as "04020800".
QByteArray hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// Passes itself to setDocumentOpener on construction and nullptr on destruction, so an instance
// must live only as long as the test that uses it. open records each path and reports success
// without opening anything.
class RecordingOpener final : public IDocumentOpener {
public:
    RecordingOpener() { setDocumentOpener(this); }
    ~RecordingOpener() override { setDocumentOpener(nullptr); }
    bool open(const QString& f) override
    {
        opened << f;
        return true;
    }
    QStringList opened;
};

}  // namespace

class TestListview : public QObject {
    Q_OBJECT

private slots:
    void sorting_data();
    void sorting();
    void sharedDirectionAcrossViews();
    void numericSort();
    void checkBoxesAndCount();
    void columnWidths_data();
    void columnWidths();
    void fitColumnKeepsValuesVisible();
    void idsAndLookups();
    void html_data();
    void html();
    void htmlFileAndImages();
    void spreadsheetBytes_data();
    void spreadsheetBytes();
    void spreadsheetRoundTrip();
    void spreadsheetExecAndErrors();
    void columnCaptionsAndContentFiles();
};

// Each row gives the cell texts, how many times column 1 is clicked, and the expected order.
// Clicks alternate direction, so 1 and 3 end ascending and 2 ends descending. "numbers ascending"
// expects 2, 9, 10, 10.5, which text order would not give because "10" precedes "2" as text.
void TestListview::sorting_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("numbers ascending") << QStringList{"9", "10", "2", "10.5"} << 1 << QStringList{"2", "9", "10", "10.5"};
    QTest::newRow("numbers descending") << QStringList{"9", "10", "2"} << 2 << QStringList{"10", "9", "2"};
    QTest::newRow("formatted values") << QStringList{"   12.50", "    9.00", "  100.00"} << 1
                                      << QStringList{"    9.00", "   12.50", "  100.00"};
    QTest::newRow("text ignores case") << QStringList{"birne", "Apfel", "clementine", "Banane"} << 1
                                       << QStringList{"Apfel", "Banane", "birne", "clementine"};
    QTest::newRow("umlauts among their letters") << QStringList{"Zwiebel", "Äpfel", "Birne", "Apfel"} << 1
                                                 << QStringList{"Apfel", "Äpfel", "Birne", "Zwiebel"};
    QTest::newRow("empty, numbers, texts") << QStringList{"Kiwi", "", "5", "14.12.2026"} << 1
                                           << QStringList{"", "5", "14.12.2026", "Kiwi"};
    QTest::newRow("third click ascending again") << QStringList{"b", "c", "a"} << 3 << QStringList{"a", "b", "c"};
}

// Each row's caption is r plus its original index, so after sorting, row i must carry r<index of
// expected[i] in cells>. This proves that whole rows moved, not just the cell texts.
void TestListview::sorting()
{
    QFETCH(QStringList, cells);
    QFETCH(int, clicks);
    QFETCH(QStringList, expected);
    // The cells are in column 1 (a sub-item); the caption keeps the row's identity.
    TOstListview v;
    Rows rows;
    // cells.indexOf returns the first match, so the caption check below only holds while each data
    // row's cells are distinct.
    for (int i = 0; i < cells.size(); ++i) rows << QStringList{QStringLiteral("r%1").arg(i), cells.at(i)};
    fill(v, {"Name", "Wert"}, rows);
    // Calling sortByColumn repeatedly on the same column toggles the direction, which is how the
    // clicks count chooses ascending or descending.
    for (int i = 0; i < clicks; ++i) v.sortByColumn(1);
    QCOMPARE(column(v, 1), expected);
    // Rows move whole: the caption still belongs to its cell.
    for (int i = 0; i < v.count(); ++i)
        QCOMPARE(v.topLevelItem(i)->text(0), QStringLiteral("r%1").arg(cells.indexOf(expected.at(i))));
}

// The sort direction is read through the static TOstListview::sortAscending, so it is shared by
// every list view. Trace: a sorts a,b,c, then c,b,a. Constructing b resets the direction to
// ascending. Clicking a's same column flips it back to descending, and b's first click sorts in
// that descending direction, giving y,x.
void TestListview::sharedDirectionAcrossViews()
{
    TOstListview a;
    fill(a, {"Name"}, {{"b"}, {"a"}, {"c"}});
    // The first click on a column sorts ascending: a, b, c.
    a.sortByColumn(0);
    a.sortByColumn(0);  // descending now
    QCOMPARE(column(a, 0), (QStringList{"c", "b", "a"}));
    TOstListview b;  // creating a list view resets the direction to ascending
    fill(b, {"Name"}, {{"y"}, {"x"}});
    QVERIFY(TOstListview::sortAscending());
    a.sortByColumn(0);  // same column again: inverted to descending
    QCOMPARE(column(a, 0), (QStringList{"c", "b", "a"}));
    b.sortByColumn(0);  // other view's first click keeps the shared (descending) direction
    QCOMPARE(column(b, 0), (QStringList{"y", "x"}));

    // A header click is a sort.
    TListviewDB db;
    fill(db, {"Name", "Menge"}, {{"a", "9"}, {"b", "10"}});
    // Emitting sectionClicked stands in for a mouse click on header section 1. The result 9, 10 is
    // numeric ascending, since text order would put "10" first.
    emit db.header()->sectionClicked(1);
    QCOMPARE(db.sortColumn(), 1);
    QCOMPARE(column(db, 1), (QStringList{"9", "10"}));
}

void TestListview::numericSort()
{
    TOstListview v;
    fill(v, {"Name", "Anzahl"}, {{"a", "3"}, {"12", "20"}, {"c", "-4"}, {"d", ""}});
    // The argument counts sub-items, so 0 sorts by "Anzahl" and -1 by the caption. The result 20,
    // 3, "", -4 is descending, with the empty cell placed where zero would go.
    v.sortByColumnNumeric(0);
    QCOMPARE(column(v, 1), (QStringList{"20", "3", "", "-4"}));
    // A cell that is not an integer raises before anything moves.
    fill(v, {"Name", "Anzahl"}, {{"1", "1.5"}, {"2", "7"}});
    // "1.5" is not an integer, so the conversion fails and the check below confirms the rows kept
    // their order.
    QVERIFY_THROWS_EXCEPTION(ConversionError, v.sortByColumnNumeric(0));
    QCOMPARE(column(v, 0), (QStringList{"1", "2"}));
    v.sortByColumnNumeric(-1);  // by caption
    // A second numeric sort, here by caption, is also descending: "1","2" becomes "2","1".
    QCOMPARE(column(v, 0), (QStringList{"2", "1"}));
    fill(v, {"Name", "Wert"}, {{"a", "1.5"}, {"b", ""}, {"c", "   2.25"}});
    // sumCol also counts sub-items: 1.5 + empty + 2.25 = 3.75. The empty cell adds nothing and the
    // leading blanks before 2.25 are accepted.
    QCOMPARE(v.sumCol(0), 3.75);
    fill(v, {"Name", "Wert"}, {{"a", "1,5"}});
    // A decimal comma is not read as 1.5; the whole sum raises ConversionError instead.
    QVERIFY_THROWS_EXCEPTION(ConversionError, v.sumCol(0));
}

void TestListview::checkBoxesAndCount()
{
    // The widgets are built with object names and then looked up by name through findChild, the
    // way a generated form is used.
    QWidget form;
    auto* label = new QLabel(&form);
    label->setObjectName(QStringLiteral("anzahl"));
    auto* button = new QPushButton(QStringLiteral("Alle auswählen"), &form);
    button->setObjectName(QStringLiteral("alle"));
    auto* v = new TOstListview(&form);
    v->setObjectName(QStringLiteral("tp"));
    v->setCheckboxes(true);
    v->setCountLabel(form.findChild<QLabel*>(QStringLiteral("anzahl")));

    auto* list = form.findChild<TOstListview*>(QStringLiteral("tp"));
    auto* swap = form.findChild<QPushButton*>(QStringLiteral("alle"));
    // With no rows, swapAll neither checks anything nor relabels the button, so its original text
    // stays.
    list->swapAll(swap, QStringLiteral("ger"));  // empty list: nothing happens
    QCOMPARE(swap->text(), QStringLiteral("Alle auswählen"));

    fill(*list, {"Name"}, {{"a"}, {"b"}, {"c"}});
    // The count label is set as rows are added: three rows give "3".
    QCOMPARE(label->text(), QStringLiteral("3"));
    QCOMPARE(list->countSelectedRows(), 0);
    // swapAll checks every row when none is checked and relabels the button in the requested
    // language: "ger" gives the German caption, "eng" the English one.
    list->swapAll(swap, QStringLiteral("ger"));
    QCOMPARE(list->countSelectedRows(), 3);
    QCOMPARE(swap->text(), QStringLiteral("Alle abwählen"));
    list->swapAll(swap, QStringLiteral("eng"));
    QCOMPARE(list->countSelectedRows(), 0);
    QCOMPARE(swap->text(), QStringLiteral("Select all"));

    // Only row 1 is checked. swapSelection inverts every box, leaving rows 0 and 2 checked, so the
    // count is 2 and deleting checked rows leaves "b".
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->swapSelection();
    QCOMPARE(list->countSelectedRows(), 2);
    list->deleteCheckedRows();
    QCOMPARE(column(*list, 0), QStringList{"b"});
    QCOMPARE(label->text(), QStringLiteral("1"));
    // Matching the caption "b" with "B" shows the caption comparison ignores case. Deleting the
    // last row brings the label down to "0".
    list->delItemWhereCaption(QStringLiteral("B"));
    QVERIFY(list->isEmpty());
    QCOMPARE(label->text(), QStringLiteral("0"));
}

void TestListview::columnWidths_data()
{
    // The long case has 3000 rows, so width fitting must still find the widest cell when it is far
    // from the top.
    QTest::addColumn<int>("rows");
    QTest::newRow("short list") << 20;
    QTest::newRow("long list") << 3000;
}

void TestListview::columnWidths()
{
    // The widest cell sits somewhere in the middle; a wide header counts as well.
    QFETCH(int, rows);
    TOstListview v;
    v.resize(400, 300);
    v.show();
    const QString wide = QStringLiteral("Schokoladenpudding mit Sahne, tiefgefroren, zubereitet");
    const QString header = QStringLiteral("Kohlenhydrate je 100 Gramm verzehrbarer Anteil");
    v.addColumn(QStringLiteral("Name"));
    v.addColumn(header);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < rows; ++i)
        items << new QTreeWidgetItem(QStringList{i == rows * 2 / 3 ? wide : QStringLiteral("Ei %1").arg(i), "1.00"});
    v.addTopLevelItems(items);
    v.fitColumns();
    const QFontMetrics fm(v.font());
    // The content width must cover the widest cell but stay below twice its advance, so the fit is
    // bounded by text width.
    QVERIFY(v.columnWidth(0) >= fm.horizontalAdvance(wide));
    QVERIFY(v.columnWidth(0) < fm.horizontalAdvance(wide) * 2);
    // The long header counts as content, so column 1 is at least as wide as its caption even
    // though its cells only hold "1.00".
    QVERIFY(v.columnWidth(1) >= v.header()->fontMetrics().horizontalAdvance(header));
    v.fitColumnsTitle();
    // fitColumnsTitle sizes to the captions, so column 0 shrinks to about "Name" and falls below
    // the wide cell.
    QVERIFY(v.columnWidth(0) < fm.horizontalAdvance(wide));
    // A right click on the header toggles between header and content widths, headers first.
    v.fitColumns();
    // Emitting customContextMenuRequested stands in for a right click. Starting from content
    // widths, the first request switches to header widths and the second switches back.
    emit v.header()->customContextMenuRequested(QPoint(1, 1));
    QVERIFY(v.columnWidth(0) < fm.horizontalAdvance(wide));
    emit v.header()->customContextMenuRequested(QPoint(1, 1));
    QVERIFY(v.columnWidth(0) >= fm.horizontalAdvance(wide));
}

// A long name does not push the values out of sight: the name column takes what is left.
void TestListview::fitColumnKeepsValuesVisible()
{
    TOstListview v;
    v.resize(600, 300);
    // Column 0 becomes the column that absorbs the space left over by the others; the totals below
    // must equal the viewport width exactly.
    v.setFitColumn(0);
    const QString longName = QStringLiteral("Kaese, Cheddar, fettreduziert, mit zugesetztem Vitamin A und D, "
                                            "in Scheiben, abgepackt, aus dem Kuehlregal");
    fill(v, {"Bezeichnung", "Protein", "Kohlenhydrate", "Fett", "KCAL"},
         {{longName, "24.35", "1.30", "14.10", "248.00"}, {"Apfel", "0.26", "13.81", "0.17", "52.00"}});
    v.show();
    // The view is fitted only after the window is exposed, so the viewport width the totals are
    // compared with is the shown one.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.fitColumns();
    auto total = [&v] {
        int sum = 0;
        for (int c = 0; c < v.columnCount(); ++c) sum += v.columnWidth(c);
        return sum;
    };
    QCOMPARE(total(), v.viewport()->width());
    const int valueWidth = v.columnWidth(4);
    QVERIFY(valueWidth >= v.fontMetrics().horizontalAdvance(QStringLiteral("248.00")));
    // Even squeezed, the name column keeps at least 120 pixels while staying narrower than the
    // full long name.
    QVERIFY(v.columnWidth(0) >= 120);
    QVERIFY(v.columnWidth(0) < v.fontMetrics().horizontalAdvance(longName));
    // A wider list gives the name more room; the values keep their widths.
    v.resize(1600, 300);
    // Processing events delivers the resize, after which the view has refitted. The value column
    // keeps its width and only column 0 grows, here enough for the whole name.
    QCoreApplication::processEvents();
    QCOMPARE(total(), v.viewport()->width());
    QCOMPARE(v.columnWidth(4), valueWidth);
    QVERIFY(v.columnWidth(0) >= v.fontMetrics().horizontalAdvance(longName));
    // Too narrow for the values and the least name width: the list scrolls.
    v.resize(250, 300);
    QCoreApplication::processEvents();
    // At 250 pixels the value widths plus the 120-pixel name minimum exceed the viewport. The name
    // column keeps its minimum and the columns overflow into scrolling.
    QVERIFY(v.columnWidth(0) >= 120);
}

void TestListview::idsAndLookups()
{
    TListviewDB v;
    fill(v, {" Name ", "Menge", "KCal"}, {{"Apfel", "100", "52"}, {"Butter", "10", "717"}});
    QCOMPARE(v.get_IDSTR_From_Selected(), QString());
    // With no row ids set, the focused-item id reads as "0" while the selected id reads as an
    // empty string.
    QCOMPARE(v.getDBidFromFocusedItem(), QStringLiteral("0"));
    // addDBid sets only the first id of row 1. setRowIds sets both ids of row 0, so row 1's second
    // id stays empty.
    v.addDBid(1, QStringLiteral("01001"));
    v.setRowIds(0, QStringLiteral("09003"), QStringLiteral("7"));
    QCOMPARE(v.getDBid(1), QStringLiteral("01001"));
    QCOMPARE(v.get_IDSTR2(0), QStringLiteral("7"));
    QCOMPARE(v.get_IDSTR2(1), QString());
    // Making row 1 current makes both the focused and the selected lookups answer with row 1's
    // ids.
    v.setCurrentItem(v.topLevelItem(1));
    QCOMPARE(v.getDBidFromFocusedItem(), QStringLiteral("01001"));
    QCOMPARE(v.get_IDSTR_From_Selected(), QStringLiteral("01001"));
    QCOMPARE(v.get_IDSTR2_From_Selected(), QString());

    // Caption lookup ignores case and returns the row index, or -1 when nothing matches.
    QCOMPARE(v.findInCaption(QStringLiteral("BUTTER")), 1);
    QCOMPARE(v.existsInListView(QStringLiteral("Birne")), -1);
    // The row is found by any sub-item's text and its caption is returned. An empty query returns
    // an empty string.
    QCOMPARE(v.getCaptionWhereSubitem(QStringLiteral("717")), QStringLiteral("Butter"));
    QCOMPARE(v.getCaptionWhereSubitem(QString()), QString());
    // Header lookup ignores case and surrounding blanks on both sides: "name" finds " Name " and "
    // kcal" finds "KCal". An absent header gives -1.
    QCOMPARE(v.getColumnIndex(QStringLiteral("name")), 0);
    QCOMPARE(v.getColumnIndex(QStringLiteral(" kcal")), 2);
    QCOMPARE(v.getColumnIndex(QStringLiteral("Fett")), -1);
    // hideColumns blanks every header text but keeps all three columns. delAllColumns removes the
    // columns and the rows with them.
    v.hideColumns();
    QCOMPARE(v.headers(), (QStringList{"", "", ""}));
    v.delAllColumns();
    QCOMPARE(v.columnCount(), 0);
    QVERIFY(v.isEmpty());
}

void TestListview::html_data()
{
    // first is the first exported column. columns is the end index, exclusive, not a count: first
    // 1 with columns 3 exports Menge and KCal, and first 2 exports only KCal.
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("expected");
    const QString open = QStringLiteral(R"(<table border="1" cellspacing="1" style="border-collapse: collapse" width="99%">)");
    QTest::newRow("all columns with header")
        << 0 << true << 3
        << open + "\n<tr class=\"header\">\n<td>Name</td>\n<td>Menge &lt;g&gt;</td>\n<td>KCal</td>\n</tr>\n"
                  "<tr>\n<td>Ei &amp; Speck</td>\n<td>100</td>\n<td>&quot;viel&quot;</td>\n</tr>\n"
                  "<tr>\n<td>Apfel</td>\n<td>50</td>\n<td>26</td>\n</tr>\n</table>";
    QTest::newRow("without header")
        << 0 << false << 2
        << open + "\n<tr>\n<td>Ei &amp; Speck</td>\n<td>100</td>\n</tr>\n<tr>\n<td>Apfel</td>\n<td>50</td>\n</tr>\n</table>";
    QTest::newRow("from the second column")
        << 1 << true << 3
        << open + "\n<tr class=\"header\">\n<td>Menge &lt;g&gt;</td>\n<td>KCal</td>\n</tr>\n"
                  "<tr>\n<td>100</td>\n<td>&quot;viel&quot;</td>\n</tr>\n<tr>\n<td>50</td>\n<td>26</td>\n</tr>\n</table>";
    QTest::newRow("from the third column")
        << 2 << false << 3 << open + "\n<tr>\n<td>&quot;viel&quot;</td>\n</tr>\n<tr>\n<td>26</td>\n</tr>\n</table>";
}

void TestListview::html()
{
    QFETCH(int, first);
    QFETCH(bool, header);
    QFETCH(int, columns);
    QFETCH(QString, expected);
    TOstListview v;
    fill(v, {"Name", "Menge <g>", "KCal"}, {{"Ei & Speck", "100", "\"viel\""}, {"Apfel", "50", "26"}});
    // The result is compared exactly, so whitespace, attribute order and newlines are all part of
    // the expected output.
    QCOMPARE(v.getAsHTML(QString(), first, header, columns), expected);
}

void TestListview::htmlFileAndImages()
{
    QTemporaryDir dir;
    TOstListview v;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    v.setSmallImages({QIcon(red)});
    fill(v, {"Name", "Wert"}, {{"<b>", "1"}, {"x", "2"}});
    v.setRowImage(0, 0);
    // Index 5 is past the single small image, so row 1 gets no ImageIndex data at all rather than
    // an invalid entry.
    v.setItemImageIndex(5);  // no such image: nothing changes
    QVERIFY(!v.topLevelItem(1)->data(0, ListRole::ImageIndex).isValid());
    // The .txt name given is written as .htm, and each used image is saved beside it as
    // <base>_img<index>.bmp.
    QVERIFY(v.saveToHTML(dir.filePath("liste.txt")));
    QVERIFY(isOwnerOnly(dir.filePath("liste.htm")));  // the lists hold customer data
    QFile f(dir.filePath("liste.htm"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    const QString picture = dir.filePath("liste_img0.bmp");
    QVERIFY(QFile::exists(picture));
    // The image is referenced by its file URL inside the same cell, before the escaped caption. A
    // row without an image gets plain cells.
    QVERIFY2(html.contains(QStringLiteral("<td><img src=\"") + QUrl::fromLocalFile(picture).toString() +
                           QStringLiteral("\" border=\"0\">&lt;b&gt;</td>")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<tr>\n<td>x</td>\n<td>2</td>\n</tr>")));
}

void TestListview::spreadsheetBytes_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("cells");  // the records between BOF and EOF
    // LABEL: 04 02, length, row, column, 0, text length, text. NUMBER: 03 02 0E 00, row, column, 0, double.
    const char* emptyLabel20 = "0402 0800 0200 0000 0000 0000";  // row 2, column 0
    QTest::newRow("whole number is a number cell, 12.5 a label")
        << QStringList{"A"} << Rows{{"12"}, {"12.5"}}
        << hex("0402 0900 0000 0000 0000 0100 41"          // header "A"
               "0402 0800 0000 0100 0000 0000"             // appended empty header
               "0302 0e00 0100 0000 0000 0000000000002840"  // 12
               "0402 0c00 0200 0000 0000 0400 31322e35"     // "12.5"
               "0402 0800 0300 0000 0000 0000"              // appended row
               "0402 0800 0300 0100 0000 0000");
    QTest::newRow("signs, commas, dates and umlauts")
        << QStringList{"Name", "Wert"} << Rows{{"Äpfel", "-3"}}
        << hex("0402 0c00 0000 0000 0000 0400 4e616d65"
               "0402 0c00 0000 0100 0000 0400 57657274"
               "0402 0800 0000 0200 0000 0000"
               "0402 0d00 0100 0000 0000 0500 c470666 56c"
               "0302 0e00 0100 0100 0000 00000000000008c0"
               "0402 0800 0200 0000 0000 0000"
               "0402 0800 0200 0100 0000 0000"
               "0402 0800 0200 0200 0000 0000");
    // Even with no columns and no rows, the appended header cell and the appended row are written.
    QTest::newRow("empty list") << QStringList{} << Rows{}
                                << hex("0402 0800 0000 0000 0000 0000"  // the appended header
                                       "0402 0800 0100 0000 0000 0000");
    Q_UNUSED(emptyLabel20);
}

void TestListview::spreadsheetBytes()
{
    QFETCH(QStringList, headers);
    QFETCH(Rows, rows);
    QFETCH(QByteArray, cells);
    QTemporaryDir dir;
    TOstListview v;
    fill(v, headers, rows);
    const QString file = dir.filePath("liste.xls");
    QVERIFY(v.SaveToXLS(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every file is a fixed leading record, the cells, and a fixed trailing record. Comparing
    // spaced hex dumps makes a mismatch show the differing bytes.
    const QByteArray expected = hex("0908 0800 0000 1000 0000 0000") + cells + hex("0a00 0000");
    QCOMPARE(f.readAll().toHex(' '), expected.toHex(' '));
    // The view is as before.
    QCOMPARE(v.columnCount(), headers.size());
    QCOMPARE(v.count(), rows.size());
}

void TestListview::spreadsheetRoundTrip()
{
    QTemporaryDir dir;
    TOstListview out;
    fill(out, {"Name", "Menge", "Datum"}, {{"Äpfel & Birnen", "  120", "14.12.2026"}, {"Ei", "-2", "12,5"}});
    const QString file = dir.filePath("rund.xls");
    QVERIFY(out.SaveToXLS(file));

    TOstListview in;
    in.setCheckboxes(true);
    QProgressBar bar;
    // Loading puts each sheet row into a list row with an empty caption and the cells as sub-items
    // from column 1. Three headers plus the appended one give four sub-item columns, five with the
    // caption. The header row, two data rows and the appended row give four rows.
    QVERIFY(in.LoadXLS(file, &bar));
    // One row per sheet row (headers, two rows, the appended empty row), cells as sub-items.
    QCOMPARE(in.count(), 4);
    QCOMPARE(in.columnCount(), 5);
    QCOMPARE(column(in, 0), (QStringList{"", "", "", ""}));
    QCOMPARE(column(in, 1), (QStringList{"Name", "Äpfel & Birnen", "Ei", ""}));
    // "  120" comes back as "120", while the date and "12,5" return unchanged as text.
    QCOMPARE(column(in, 2), (QStringList{"Menge", "120", "-2", ""}));
    QCOMPARE(column(in, 3), (QStringList{"Datum", "14.12.2026", "12,5", ""}));
    // Check boxes are enabled on the loading view, but loaded rows start unchecked.
    QCOMPARE(in.topLevelItem(1)->checkState(0), Qt::Unchecked);
}

void TestListview::spreadsheetExecAndErrors()
{
    RecordingMessages msgs;
    RecordingOpener opener;
    QTemporaryDir dir;
    TOstListview v;
    fill(v, {"Name"}, {{"a"}});
    const QString file = dir.filePath("export.xls");
    QVERIFY(v.SaveToXLSandExec(file));
    // After a successful write the opener receives the absolute path once, and no message is
    // recorded.
    QCOMPARE(opener.opened, QStringList{QFileInfo(file).absoluteFilePath()});
    QVERIFY(msgs.all.isEmpty());

    // Writing into a directory that does not exist fails and records one error.
    QVERIFY(!v.SaveToXLS(dir.filePath("fehlt/export.xls")));
    QCOMPARE(msgs.errors.size(), 1);
    QVERIFY(!v.SaveToXLSandExec(dir.filePath("fehlt/export.xls")));
    // The failed write in the open-after-saving variant never reaches the opener, so the single
    // earlier path is still the only one.
    QCOMPARE(opener.opened.size(), 1);  // nothing opened after a failed write

    const int before = v.count();
    QVERIFY(!v.LoadXLS(dir.filePath("nicht-da.xls")));
    QCOMPARE(v.count(), before);
    QFile junk(dir.filePath("kaputt.xls"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("kein Arbeitsblatt");
    junk.close();
    QVERIFY(!v.LoadXLS(junk.fileName()));
    QCOMPARE(v.count(), before);
    // Each of the four failures records exactly one error: two writes, a missing file and a
    // non-spreadsheet file. Both failed loads leave the rows untouched.
    QCOMPARE(msgs.errors.size(), 4);
}

void TestListview::columnCaptionsAndContentFiles()
{
    RecordingMessages msgs;
    QTemporaryDir dir;
    TListviewDB v;
    v.setCheckboxes(true);
    fill(v, {"Name", "Menge"}, {{"Apfel", "100"}, {"Ei", "50"}});
    v.addDBid(0, QStringLiteral("09003"));
    v.topLevelItem(1)->setCheckState(0, Qt::Checked);

    // The suffix of the given name is replaced by .col, so spalten.txt is written as spalten.col.
    QVERIFY(v.saveColCaptions(dir.filePath("spalten.txt")));
    QVERIFY(QFile::exists(dir.filePath("spalten.col")));
    TOstListview w;
    fill(w, {"x", "y", "z"}, {});
    // Loading with another suffix reads the same .col file. Only the two saved captions are
    // applied, so the third header keeps "z".
    w.loadColCaptions(dir.filePath("spalten.abc"));  // same .col file
    QCOMPARE(w.headers(), (QStringList{"Name", "Menge", "z"}));
    // A missing caption file changes nothing and records no error, as the empty error list further
    // down confirms.
    w.loadColCaptions(dir.filePath("fehlt.txt"));  // missing file: nothing
    QCOMPARE(w.headers(), (QStringList{"Name", "Menge", "z"}));

    v.setFilename(dir.filePath("liste.dat"));
    // save writes to the name set with setFilename. Loading it restores headers, captions,
    // sub-items, the first id of row 0 and row 1's check mark.
    QVERIFY(v.save());
    TListviewDB back;
    back.setFilename(v.Filename());
    QVERIFY(back.load());
    QCOMPARE(back.headers(), v.headers());
    QCOMPARE(column(back, 0), column(v, 0));
    QCOMPARE(column(back, 1), column(v, 1));
    QCOMPARE(back.getDBid(0), QStringLiteral("09003"));
    QCOMPARE(back.countSelectedRows(), 1);
    QVERIFY(msgs.errors.isEmpty());

    // A caption file is not a saved list, so loading it fails with one error and the two loaded
    // rows stay.
    QVERIFY(!back.LoadListViewToFile(dir.filePath("spalten.col")));  // not a saved list
    QCOMPARE(back.count(), 2);
    QCOMPARE(msgs.errors.size(), 1);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestListview)
#include "tst_listview.moc"
