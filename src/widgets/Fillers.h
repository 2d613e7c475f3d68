#pragma once
// Routines that fill list views, key-value editors and chart series from query results,
// the statement pieces built from a list's first row, and the busy state of a window.
#include "db/DataRoutines.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QChart;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QWidget;
class TOstListview;

// --- list views -------------------------------------------------------------------------

// Fills the view: rows cleared first when clear is set; when the view has no columns, one
// column per result column (header = column name, "Menge" shown as "Menge(g)"); one row per
// result row (caption = first column, sub-items = the others; texts trimmed and
// unscrambled), its row id the value of idColumn (none when empty). countLabel (the search
// page's found count), when given, shows the number of rows. The columns are fitted.
void db_putinLV(const DbTable& table, TOstListview* view, const QString& idColumn = {}, bool clear = true,
                QLabel* countLabel = nullptr);
// As db_putinLV, but the id column (case ignored) is neither a column nor a cell, and the
// headers "uname" and "bname" are shown as "Benutzer" and "Bereich". No count label.
void db_putinLVid(const DbTable& table, TOstListview* view, const QString& idColumn, bool clear = true);
// Food and nutrient lists: the columns are rebuilt (valueColumns + 1 of them, headers from
// translateHeader, "uname" -> "Benutzer", "datum" -> "Tag"); the caption is the food name in
// the chosen language (language 1: German, otherwise English, the German name when the
// English one is empty) when the first column is a name column; value cells that are
// numbers are shown rounded as "%8.2f", an empty fibre value as 0.00. The row id is the
// value of idColumn. The finished list is sorted ascending by its first column, unless
// sortByName is false (word search results keep the order of their hits).
void db_putinFoodLV(const DbTable& table, TOstListview* view, int valueColumns, int language, bool clear,
                    const QString& idColumn, QLabel* countLabel = nullptr, bool sortByName = true);

// Column 0 of the result is the row id, column 1 the caption, the rest the sub-items.
// Headers (from column 1 on, with the unit replacements "Menge" -> "Menge(g)", ...,
// "uname" -> "Benutzer") only when the view has none.
void putinLVdb(const DbTable& table, TOstListview* view, bool clear);
// As putinLVdb without row ids (column 0 is the caption); the selected row index is
// selected again afterwards.
void putinLV(const DbTable& table, TOstListview* view, bool clear);
// As putinLV and putinLVdb, but rows and columns are always rebuilt, headers come from
// translateCol and values from calcEinheit, and the list is sorted by its captions.
void putinLM(const DbTable& table, TOstListview* view);
void putinLM_db(const DbTable& table, TOstListview* view);

// Appends one editor row per given column of every result row: key translateCol(column),
// value calcEinheit(column, value); a scrambled value keeps the column name as key and
// shows the readable text. The editor is a table of two columns (key, value).
void putinKeyValue(const DbTable& table, const QStringList& columns, bool clear, QTableWidget* editor);

// Every column gets the width of its content.
void resizeColumns(QTreeWidget* view);

// Statement pieces from the first row of the view (its sub-items, one fewer than the
// view's columns). The values are not written into the text: each becomes a "?" whose
// value is appended to params, in order.
//   makeInsertOfTNames: "(a,b) VALUES (?,?" + extra + ")"  (extra is statement text of the caller)
//   makeUpdateOfTNames: "a=?,b=?"  pairing column i with value i, the values being the
//   sub-items followed by the comma-separated extra values
QString makeInsertOfTNames(const QTreeWidget* view, const QStringList& columns, const QString& extra,
                           SqlParams& params);
QString makeUpdateOfTNames(const QTreeWidget* view, const QStringList& columns, const QString& extraValues,
                           SqlParams& params);

// --- charts -----------------------------------------------------------------------------

// The chart's automatic colour (the legacy colour value 536870911 means the same).
QColor autoChartColour();
inline constexpr int kAutoChartColourValue = 536870911;
// A legacy colour value (0x00BBGGRR) as a colour; kAutoChartColourValue gives autoChartColour().
QColor chartColourFromValue(int value);

// Fills series seriesIndex of the chart: the series is emptied, shown in the legend and
// given the colour (an invalid colour: the chart's automatic one); one point per row, in
// row order at equal distance: value = first column as a number, label = " " + each further
// column (trimmed, unscrambled). Line and point series take the points at x = 0, 1, 2, ...
// with the labels on a category axis at the bottom; bar series one bar set with the labels
// as categories; pie series one slice per row. The labels are also kept in the series'
// property "pointLabels" (QStringList). A series index that does not exist does nothing
// and gives false. A first column that is not a number raises ConversionError.
bool db_putingraph(QChart* chart, const DbTable& table, int seriesIndex, const QColor& colour);
bool putingraph(QChart* chart, const DbTable& table, const QColor& colour, int seriesIndex);

// --- busy state -------------------------------------------------------------------------

// enabled = false: wait cursor, and every push and tool button of the form is disabled;
// enabled = true: the buttons disabled that way are enabled again (buttons that were
// already disabled stay so) and the normal cursor returns. A button with the dynamic
// property "kvKeepEnabled" set to true is left alone.
void setBusy(QWidget* form, bool enabled);
