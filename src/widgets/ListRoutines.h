#pragma once
// Fillers and helpers shared by all windows for trees, list boxes and combo boxes, and the
// spreadsheet export and import of lists. The program's list views derive from
// QTreeWidget: the caption is column 0, sub-item j is column j + 1.
#include <QString>
#include <QStringList>

class DbTable;
class QComboBox;
class QListWidget;
class QProgressBar;
class QTreeWidget;

// Selects and scrolls to the first item, in tree order, whose caption equals the text;
// nothing changes when none does.
void selectNodeByCaption(const QString& caption, QTreeWidget* tree);

// Clear the box and add the texts in order; the combo box then shows its first entry.
void fillListBox(const QStringList& texts, QListWidget* box);
void fillComboBox(const QStringList& texts, QComboBox* box);

// Adds one entry per table row: shown text = first column, hidden id (item data) = second
// column, both trimmed; clears the box first when clear is set; then shows and selects the
// first entry.
void fillIdCombo(const DbTable& table, QComboBox* box, bool clear);
// Hidden id of the selected entry; empty when none is selected.
QString selectedComboId(const QComboBox* box);

// Writes the list as a worksheet: file name with the extension ".xls", header row, one row
// per item, every number (isNumeric) as a number cell, plus an empty header cell and a last
// row with the signature "created by Kalvera: " + program file name. The list itself is not
// changed. On failure false with a German error text in *error, or shown through
// messages() when error is null. writtenFile gets the name actually written.
bool saveListAsSpreadsheet(QTreeWidget* list, const QString& fileName, QString* error = nullptr,
                           QString* writtenFile = nullptr);

// Appends the first worksheet of a workbook (our own files or .xls) to the list: one item
// per sheet row with an empty caption and sheet column c (from 1) in list column c; columns
// are added as needed. The cell counter starts at counterStart; every 100 cells the progress
// bar moves and pending events run. A file that cannot be read leaves the list unchanged and
// gives false with the error in *error, or shown through messages() when error is null.
bool readSpreadsheet(QTreeWidget* list, const QString& fileName, QProgressBar* progress = nullptr, int counterStart = 0,
                     QString* error = nullptr);
