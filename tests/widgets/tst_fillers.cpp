// Filling list views, key-value editors and chart series from query results; statement
// pieces from a list row; the busy state of a window.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/Values.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Rows as "caption|cell|cell#id".
QStringList rowsOf(const TOstListview& v)
{
    // Reads every column of each row and adds the row id from get_IDSTR after '#', so a row
    // without an id ends in a bare '#'.
    QStringList out;
    for (int i = 0; i < v.count(); ++i) {
        QStringList cells;
        for (int c = 0; c < v.columnCount(); ++c) cells << v.topLevelItem(i)->text(c);
        out << cells.join(u'|') + u'#' + v.get_IDSTR(i);
    }
    return out;
}

// Runs the query on the main database and hands back the owned result, which callers dereference
// for the fillers.
std::unique_ptr<DbTable> table(const QString& sql) { return db_getTable(mainDatabase(), sql); }

}  // namespace

// Each slot gets a fresh database holding the small food catalogue from init, which cleanup
// removes again.
class TestFillers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void foodList_data();
    void foodList();
    void foodListKeepsRowsAndCounts();
    void plainLists();
    void idLists();
    void translatedLists();
    void keyValues();
    void statementPieces();
    void chartSeries();
    void chartColours();
    void busyState();

private:
    TestDatabase* m_db = nullptr;
};

void TestFillers::init()
{
    m_db = new TestDatabase;
    m_db->addMiniCatalogue();
    // Apples without fibre value, eggs without an English name.
    m_db->exec("UPDATE ABBREV SET fiber_td=NULL WHERE NDB_NO='09003'");
    // With the English name empty, the English search falls back to the German name for eggs.
    m_db->exec("UPDATE ABBREV SET Bezeichnung_ENG='' WHERE NDB_NO='01123'");
}

void TestFillers::cleanup()
{
    delete m_db;
    m_db = nullptr;
}

// valueColumns counts the columns after the caption that are shown; language 1 picks the German
// name column, and 0 picks the English one.
void TestFillers::foodList_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("valueColumns");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rows");
    const QString search = QStringLiteral(
        "SELECT A.Bezeichnung, A.protein, A.carbohydrt, A.lipid_tot, A.energ_kcal, A.water, A.fiber_td, A.NDB_NO, "
        "A.Bezeichnung_ENG FROM ABBREV A ORDER BY A.NDB_NO");
    const QStringList searchHeaders{"Bezeichnung", "protein", "Kohlenhydrate", "Fett", "KCAL", "Wasser", "Ballaststoffe"};
    // Headers are translated (carbohydrt becomes Kohlenhydrate, energ_kcal becomes KCAL), numbers
    // get two decimals right-aligned to eight characters, and rows are sorted by caption, so Äpfel
    // comes before Butter.
    QTest::newRow("German names, sorted, values rounded")
        << search << 6 << 1 << searchHeaders
        << QStringList{
               "Äpfel, roh, mit Schale|    0.26|   13.81|    0.17|   52.00|   85.56|    0.00#09003",
               "Butter, gesalzen|    0.85|    0.06|   81.11|  717.00|   15.87|    0.00#01001",
               "Ei, ganz, roh|   12.56|    0.72|    9.51|  143.00|   76.15|    0.00#01123",
           };
    QTest::newRow("English names, German when empty")
        << search << 2 << 0 << QStringList{"Bezeichnung", "protein", "Kohlenhydrate"}
        << QStringList{"Apples, raw, with skin|    0.26|   13.81#09003", "Butter, salted|    0.85|    0.06#01001",
                       "Ei, ganz, roh|   12.56|    0.72#01123"};
    // A day list: time first, the chosen name as a cell, the other name column empty.
    QTest::newRow("time first, names as cells")
        << QStringLiteral("SELECT '08:00' AS Uhrzeit, Bezeichnung, Bezeichnung_ENG, 2.5 AS Menge, NDB_NO FROM ABBREV "
                          "WHERE NDB_NO='01001'")
        << 3 << 1 << QStringList{"Uhrzeit", "Bezeichnung", "Bezeichnung", "Menge"}
        << QStringList{"08:00|Butter, gesalzen||    2.50#01001"};
    // The date is turned round into day.month.year, and datum and uname get German headers; the
    // negative integer and the dotted text stay as given.
    QTest::newRow("dates, users, negative numbers and texts")
        << QStringLiteral("SELECT Bezeichnung, '2026-12-14' AS datum, 'Anna' AS uname, -5 AS delta, '1.2.3' AS code, "
                          "NDB_NO FROM ABBREV WHERE NDB_NO='01001'")
        << 4 << 1 << QStringList{"Bezeichnung", "Tag", "Benutzer", "delta", "code"}
        << QStringList{"Butter, gesalzen|14.12.2026|Anna|-5|1.2.3#01001"};
    // The six value columns are capped at the two the result has, so NDB_NO is shown too,
    // formatted as the number 1001.00, while it still gives the row id.
    QTest::newRow("more value columns than the result has")
        << QStringLiteral("SELECT Bezeichnung, water, NDB_NO FROM ABBREV WHERE NDB_NO='01001'") << 6 << 1
        << QStringList{"Bezeichnung", "Wasser", "NDB_NO"} << QStringList{"Butter, gesalzen|   15.87| 1001.00#01001"};
}

void TestFillers::foodList()
{
    QFETCH(QString, sql);
    QFETCH(int, valueColumns);
    QFETCH(int, language);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rows);
    TListviewDB v;
    // A leftover column that the result's headers must replace.
    v.addColumn(QStringLiteral("alt"));
    db_putinFoodLV(*table(sql), &v, valueColumns, language, true, QStringLiteral("NDB_NO"));
    QCOMPARE(v.headers(), headers);
    QCOMPARE(rowsOf(v), rows);
}

void TestFillers::foodListKeepsRowsAndCounts()
{
    QWidget page;
    auto* found = new QLabel(&page);
    found->setObjectName(QStringLiteral("Label30"));
    auto* list = new TListviewDB(&page);
    list->setObjectName(QStringLiteral("lm"));
    const QString sql = QStringLiteral("SELECT Bezeichnung, energ_kcal, NDB_NO FROM ABBREV WHERE NDB_NO<>'%1'");

    // The list and the label are found again by object name, as on a real page.
    auto* lm = page.findChild<TListviewDB*>(QStringLiteral("lm"));
    auto* label = page.findChild<QLabel*>(QStringLiteral("Label30"));
    db_putinFoodLV(*table(sql.arg("01001")), lm, 1, 1, true, QStringLiteral("NDB_NO"), label);
    // The label receives the number of rows in the list.
    QCOMPARE(label->text(), QStringLiteral("2"));
    // Without the clear flag the new rows join the old ones; the whole list is sorted.
    db_putinFoodLV(*table(sql.arg("09003")), lm, 1, 1, false, QStringLiteral("NDB_NO"), label);
    // The count covers the whole list, old rows included; the egg row appears twice because both
    // results hold it.
    QCOMPARE(label->text(), QStringLiteral("4"));
    QCOMPARE(rowsOf(*lm), (QStringList{"Äpfel, roh, mit Schale|   52.00#09003", "Butter, gesalzen|  717.00#01001",
                                       "Ei, ganz, roh|  143.00#01123", "Ei, ganz, roh|  143.00#01123"}));
    // An empty result with the clear flag empties the list and keeps the columns.
    db_putinFoodLV(*table(sql.arg("x") + " AND 0"), lm, 1, 1, true, QStringLiteral("NDB_NO"), label);
    QVERIFY(lm->isEmpty());
    // Two columns remain: the caption and the one value column; the id column is not shown.
    QCOMPARE(lm->columnCount(), 2);
    // The filled list is sorted ascending by column 0; a click on that header turns it round.
    db_putinFoodLV(*table(sql.arg("x")), lm, 1, 1, true, QStringLiteral("NDB_NO"), label);
    // Emitting sectionClicked acts like a click on the first header and reverses the order, so the
    // egg row leads.
    emit lm->header()->sectionClicked(0);
    QCOMPARE(lm->topLevelItem(0)->text(0), QStringLiteral("Ei, ganz, roh"));
}

void TestFillers::plainLists()
{
    QWidget page;
    auto* found = new QLabel(&page);
    found->setObjectName(QStringLiteral("Label30"));
    TOstListview v;
    const QString sql = QStringLiteral("SELECT Bezeichnung, NDB_NO, 100 AS Menge FROM ABBREV ORDER BY NDB_NO");
    // The id column is named in lower case yet matches NDB_NO, which stays visible as a cell;
    // Menge gets the suffix (g).
    db_putinLV(*table(sql), &v, QStringLiteral("ndb_no"), true, page.findChild<QLabel*>(QStringLiteral("Label30")));
    QCOMPARE(v.headers(), (QStringList{"Bezeichnung", "NDB_NO", "Menge(g)"}));
    QCOMPARE(rowsOf(v), (QStringList{"Butter, gesalzen|01001|100#01001", "Ei, ganz, roh|01123|100#01123",
                                     "Äpfel, roh, mit Schale|09003|100#09003"}));
    QCOMPARE(found->text(), QStringLiteral("3"));
    // Existing columns stay; without id column the rows have an empty id; rows are appended.
    db_putinLV(*table("SELECT 'x' AS a, 'y' AS b"), &v, QString(), false);
    QCOMPARE(v.headers(), (QStringList{"Bezeichnung", "NDB_NO", "Menge(g)"}));
    QCOMPARE(rowsOf(v).last(), QStringLiteral("x|y|#"));
    QCOMPARE(found->text(), QStringLiteral("3"));  // only the label handed in counts

    TOstListview hidden;
    // The id column name is matched regardless of case and then hidden; uname and bname get the
    // headers Benutzer and Bereich.
    db_putinLVid(*table("SELECT 7 AS pindex, 'Anna' AS uname, 'Tag' AS bname, 2 AS Menge"), &hidden,
                 QStringLiteral("PINDEX"));
    QCOMPARE(hidden.headers(), (QStringList{"Benutzer", "Bereich", "Menge(g)"}));
    QCOMPARE(rowsOf(hidden), QStringList{"Anna|Tag|2#7"});
}

void TestFillers::idLists()
{
    TOstListview v;
    const QString sql = QStringLiteral("SELECT ' 42 ' AS id, 'Anna' AS uname, 120 AS Menge, 3 AS Eiweiss, 'x' AS notiz");
    // putinLVdb takes the first column as the hidden row id, trimmed from ' 42 ' to 42; uname
    // becomes Benutzer and Eiweiss gets (g).
    putinLVdb(*table(sql), &v, true);
    QCOMPARE(v.headers(), (QStringList{"Benutzer", "Menge(g)", "Eiweiss(g)", "notiz"}));
    QCOMPARE(rowsOf(v), QStringList{"Anna|120|3|x#42"});

    TOstListview plain;
    // putinLV keeps every column as a cell, still trims the id value, leaves uname untranslated
    // and sets no row id.
    putinLV(*table(sql), &plain, true);
    QCOMPARE(plain.headers(), (QStringList{"id", "uname", "Menge(g)", "Eiweiss(g)", "notiz"}));
    QCOMPARE(rowsOf(plain), QStringList{"42|Anna|120|3|x#"});
    // Refilled: headers stay as they are and the selected row index is selected again.
    plain.addRow(QStringLiteral("b"));
    plain.setCurrentItem(plain.topLevelItem(1));
    // The query now gives two rows again, so row index 1, which was current, can be selected anew.
    putinLV(*table(sql + " UNION ALL SELECT 'z','B',1,1,'y'"), &plain, true);
    QCOMPARE(plain.count(), 2);
    QCOMPARE(plain.indexOfTopLevelItem(plain.currentItem()), 1);
    QCOMPARE(plain.headers(), (QStringList{"id", "uname", "Menge(g)", "Eiweiss(g)", "notiz"}));
}

void TestFillers::translatedLists()
{
    m_db->exec("CREATE TABLE Werte (name TEXT, Fett REAL, eisen REAL, Notiz TEXT)");
    // The note of the second row is stored scrambled and must come back readable.
    m_db->exec("INSERT INTO Werte VALUES ('Butter', 81000, 200, 'a'), ('Apfel', 170, 120, ?)", {scramble("geheim")});
    TOstListview v;
    v.addColumn(QStringLiteral("alt"));
    v.addRow(QStringLiteral("alt"));
    // The old column and row are replaced; Fett 81000 shows as 81 and eisen 200 as 0.2, so these
    // values appear divided by 1000, and rows are sorted by name.
    putinLM(*table("SELECT name, Fett, eisen, Notiz FROM Werte"), &v);
    QCOMPARE(v.headers(), (QStringList{"name", "Fett(g)", "Eisen (mg)", "Notiz"}));
    QCOMPARE(rowsOf(v), (QStringList{"Apfel|0.17|0.12|geheim#", "Butter|81|0.2|a#"}));

    // With rowid first, it becomes the hidden row id: Apfel, inserted second, carries 2.
    putinLM_db(*table("SELECT rowid, name, Fett FROM Werte"), &v);
    QCOMPARE(v.headers(), (QStringList{"name", "Fett(g)"}));
    QCOMPARE(rowsOf(v), (QStringList{"Apfel|0.17#2", "Butter|81#1"}));
}

void TestFillers::keyValues()
{
    QTableWidget editor;
    editor.setObjectName(QStringLiteral("keyvalues"));
    const auto rows = db_getTable(mainDatabase(), "SELECT 1500 AS eisen, 2 AS Menge, ? AS Bezeichnung", {scramble("Äpfel")});
    // Only the named fields become rows, with the key in column 0 and the value in column 1; eisen
    // 1500 shows as Eisen (mg) 1.5, and the scrambled name as plain text.
    putinKeyValue(*rows, {"eisen", "Menge", "Bezeichnung"}, true, &editor);
    QCOMPARE(editor.rowCount(), 3);
    const QStringList expected{"Eisen (mg)=1.5", "Menge(g)=2", "Bezeichnung=Äpfel"};
    for (int r = 0; r < 3; ++r)
        QCOMPARE(editor.item(r, 0)->text() + u'=' + editor.item(r, 1)->text(), expected.at(r));
    QVERIFY(!(editor.item(0, 0)->flags() & Qt::ItemIsEditable));
    // Without the clear flag the one new row is added to the three: four.
    putinKeyValue(*rows, {"Menge"}, false, &editor);
    QCOMPARE(editor.rowCount(), 4);
    // With the clear flag the editor holds only the new row.
    putinKeyValue(*rows, {"Menge"}, true, &editor);
    QCOMPARE(editor.rowCount(), 1);
}

void TestFillers::statementPieces()
{
    m_db->exec("CREATE TABLE t (a REAL, b TEXT, c INTEGER)");
    TOstListview v;
    for (const char* h : {"Name", "a", "b"}) v.addColumn(QString::fromLatin1(h));
    // Column a gets 1.5 and column b a text full of quotes and statement syntax, so the test shows
    // that values travel only as bound parameters.
    v.addRow(QStringLiteral("x"), {QStringLiteral("1.5"), QStringLiteral("O'Brien\"); DROP TABLE t; --")});

    SqlParams params;
    // Names found among the list's headers become ? with their cell text in params; c is absent,
    // so the extra text ",7" is appended as written.
    const QString insert = makeInsertOfTNames(&v, {"a", "b", "c"}, QStringLiteral(",7"), params);
    QCOMPARE(insert, QStringLiteral("(a,b,c) VALUES (?,?,7)"));
    QCOMPARE(params, (SqlParams{"1.5", "O'Brien\"); DROP TABLE t; --"}));
    // The text is stored as given and read back unchanged below.
    db_query(mainDatabase(), "INSERT INTO t " + insert, params);

    params.clear();
    // For the update, the absent column c is bound to the given value 9 as a parameter instead.
    const QString update = makeUpdateOfTNames(&v, {"a", "b", "c"}, QStringLiteral("9"), params);
    QCOMPARE(update, QStringLiteral("a=?,b=?,c=?"));
    QCOMPARE(params, (SqlParams{"1.5", "O'Brien\"); DROP TABLE t; --", "9"}));
    db_query(mainDatabase(), "UPDATE t SET " + update, params);
    QCOMPARE(db_getSatz(mainDatabase(), "SELECT a, b, c FROM t", {"a", "b", "c"}),
             (QStringList{"1.5", "O'Brien\"); DROP TABLE t; --", "9"}));

    TOstListview empty;
    params.clear();
    // An empty list yields empty parentheses and no parameters.
    QCOMPARE(makeInsertOfTNames(&empty, {"a"}, QString(), params), QStringLiteral("(a) VALUES ()"));
    QVERIFY(params.isEmpty());
}

void TestFillers::chartSeries()
{
    QChartView view;
    QChart& chart = *view.chart();
    auto* line = new QLineSeries;
    auto* bars = new QBarSeries;
    auto* pie = new QPieSeries;
    chart.addSeries(line);
    chart.addSeries(bars);
    chart.addSeries(pie);
    view.show();
    // Three rows with the energy values 717, 143 and 52 in NDB_NO order; the other columns make
    // the labels.
    const auto rows = table("SELECT energ_kcal, NDB_NO, Bezeichnung FROM ABBREV ORDER BY NDB_NO");
    const QStringList labels{" 01001 Butter, gesalzen", " 01123 Ei, ganz, roh", " 09003 Äpfel, roh, mit Schale"};

    // Index 0 picks the chart's first series, the line; each row becomes a point with x as the row
    // number and y as the first column.
    QVERIFY(db_putingraph(&chart, *rows, 0, QColor(9, 91, 149)));
    QCOMPARE(line->points(), (QList<QPointF>{{0, 717}, {1, 143}, {2, 52}}));
    // Labels join the remaining columns, each preceded by a space, e.g. " 01001 Butter, gesalzen".
    QCOMPARE(line->property("pointLabels").toStringList(), labels);
    QCOMPARE(line->color(), QColor(9, 91, 149));
    auto* axis = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal, line).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->categoriesLabels(), labels);
    // The third label's category ends at 2, its row's x value.
    QCOMPARE(axis->endValue(labels.at(2)), 2.0);
    auto* values = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical, line).value(0));
    // The vertical axis is fitted so that it includes 0 and the largest value, 717.
    QVERIFY(values && values->min() <= 0 && values->max() >= 717);
    QVERIFY(chart.legend()->markers(line).value(0)->isVisible());
    // The same values again leave the fitted axis alone, but an axis changed meanwhile is fitted anew.
    const double fittedMax = values->max();
    QVERIFY(db_putingraph(&chart, *rows, 0, QColor(9, 91, 149)));
    QCOMPARE(values->max(), fittedMax);
    values->setRange(0, 5);
    QVERIFY(db_putingraph(&chart, *rows, 0, QColor(9, 91, 149)));
    // Even after the range was narrowed to 0..5, the refill brings back the fitted maximum.
    QCOMPARE(values->max(), fittedMax);

    // Filling again replaces the points and labels; repeated labels stay apart on the axis.
    QVERIFY(db_putingraph(&chart, *table("SELECT 1, 'a' UNION ALL SELECT 2, 'a'"), 0, QColor(Qt::red)));
    QCOMPARE(line->count(), 2);
    // Two rows with the same label 'a' still give two categories.
    QCOMPARE(axis->count(), 2);

    // Rows without a value leave a gap in a line when asked, and keep their place and label.
    const auto gaps = table("SELECT 4, 'a' UNION ALL SELECT NULL, 'b' UNION ALL SELECT 6, 'c'");
    QVERIFY(db_putingraph(&chart, *gaps, 0, QColor(Qt::red), true));
    // With gaps on, the NULL row is left out of the points, but x positions 0 and 2 and all three
    // labels stay.
    QCOMPARE(line->points(), (QList<QPointF>{{0, 4}, {2, 6}}));
    QCOMPARE(axis->count(), 3);
    QVERIFY(db_putingraph(&chart, *gaps, 0, QColor(Qt::red)));
    // Without the flag, the NULL value is drawn as 0.
    QCOMPARE(line->points(), (QList<QPointF>{{0, 4}, {1, 0}, {2, 6}}));

    // putingraph takes the series index last; index 1 is the bar series, filled as one set of
    // three values.
    QVERIFY(putingraph(&chart, *rows, QColor(253, 125, 11), 1));
    QCOMPARE(bars->count(), 1);
    QBarSet* set = bars->barSets().first();
    QCOMPARE(set->count(), 3);
    QCOMPARE(set->at(1), 143.0);
    QCOMPARE(set->color(), QColor(253, 125, 11));
    auto* categories = qobject_cast<QBarCategoryAxis*>(chart.axes(Qt::Horizontal, bars).value(0));
    QVERIFY(categories);
    QCOMPARE(categories->categories(), labels);

    QVERIFY(db_putingraph(&chart, *rows, 2, QColor(Qt::green)));
    QCOMPARE(pie->count(), 3);
    // Pie slice labels lack the leading space that the line labels carry.
    QCOMPARE(pie->slices().at(2)->label(), QStringLiteral("09003 Äpfel, roh, mit Schale"));
    QCOMPARE(pie->slices().at(0)->value(), 717.0);
    QCOMPARE(pie->slices().at(1)->color(), QColor(Qt::green));

    // For a missing fourth series and for a null chart the call returns false, while a value that
    // is not a number throws ConversionError.
    QVERIFY(!db_putingraph(&chart, *rows, 3, QColor()));
    QVERIFY(!db_putingraph(nullptr, *rows, 0, QColor()));
    QVERIFY_THROWS_EXCEPTION(ConversionError, db_putingraph(&chart, *table("SELECT 'viel', 1"), 0, QColor()));
}

void TestFillers::chartColours()
{
    QCOMPARE(chartColourFromValue(kAutoChartColourValue), autoChartColour());
    // The automatic colour is an invalid QColor, which the fillers take as keeping the theme's
    // colour.
    QVERIFY(!autoChartColour().isValid());
    QCOMPARE(chartColourFromValue(0x0000FF), QColor(255, 0, 0));  // legacy values are BGR
    // The low byte is red: 0x955B09 gives red 0x09, green 0x5B and blue 0x95, that is 9, 91 and
    // 149.
    QCOMPARE(chartColourFromValue(0x955B09), QColor(9, 91, 149));

    // The automatic colour keeps what the chart's theme gave: pie slices differ.
    QChartView view;
    QChart& chart = *view.chart();
    auto* line = new QLineSeries;
    auto* pie = new QPieSeries;
    chart.addSeries(line);
    chart.addSeries(pie);
    const QColor themed = line->color();
    const auto rows = table("SELECT energ_kcal, NDB_NO FROM ABBREV ORDER BY NDB_NO");
    // Passing the automatic colour leaves the line's themed colour untouched.
    QVERIFY(db_putingraph(&chart, *rows, 0, chartColourFromValue(kAutoChartColourValue)));
    QCOMPARE(line->color(), themed);
    QVERIFY(db_putingraph(&chart, *rows, 1, autoChartColour()));
    view.show();  // the theme colours the slices once the chart is drawn
    QCoreApplication::processEvents();
    // The slices keep distinct theme colours rather than one shared colour.
    QVERIFY(pie->slices().at(0)->color() != pie->slices().at(1)->color());
}

void TestFillers::busyState()
{
    QWidget form;
    auto* go = new QPushButton(QStringLiteral("Berechnen"), &form);
    go->setObjectName(QStringLiteral("SpeedButton10"));
    auto* tool = new QToolButton(&form);
    tool->setObjectName(QStringLiteral("zurueck"));
    auto* save = new QPushButton(QStringLiteral("Speichern"), &form);
    save->setObjectName(QStringLiteral("speichern"));
    save->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &form);
    cancel->setObjectName(QStringLiteral("abbrechen"));
    // This property keeps the cancel button enabled while the form is busy.
    cancel->setProperty("kvKeepEnabled", true);
    auto* box = new QCheckBox(&form);
    box->setObjectName(QStringLiteral("CheckBox10"));

    auto find = [&](const char* name) { return form.findChild<QWidget*>(QString::fromLatin1(name)); };
    // false puts the form into the busy state: push and tool buttons are disabled, the check box
    // is not, and a wait cursor is set.
    setBusy(&form, false);
    QVERIFY(!find("SpeedButton10")->isEnabled());
    QVERIFY(!find("zurueck")->isEnabled());
    QVERIFY(find("abbrechen")->isEnabled());
    QVERIFY(find("CheckBox10")->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setBusy(&form, false);  // twice busy, once done: still one cursor to restore

    // true ends the busy state: buttons the busy call disabled come back, and a single call
    // removes the wait cursor.
    setBusy(&form, true);
    QVERIFY(find("SpeedButton10")->isEnabled());
    QVERIFY(find("zurueck")->isEnabled());
    QVERIFY(!find("speichern")->isEnabled());  // was disabled before: stays so
    QVERIFY(!QGuiApplication::overrideCursor());
    // A further call to end the busy state, with no cursor left, changes nothing.
    setBusy(&form, true);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestFillers)
#include "tst_fillers.moc"
