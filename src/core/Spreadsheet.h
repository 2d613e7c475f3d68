#pragma once
// Spreadsheet files of the lists: a worksheet of BIFF records (BOF, one NUMBER or LABEL
// record per cell, EOF; all numbers 16-bit little-endian words, texts single-byte
// Windows-1252) written by the program, and a reader of the first worksheet of our own
// files and of real .xls workbooks.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A worksheet as rows of cell texts; row r, column c of the list is sheet cell (r, c).
using SheetRows = QList<QStringList>;

// Which cell texts become NUMBER records (all others become LABEL records).
enum class SheetNumbers {
    WholeNumbers,  // only integers: digits with an optional sign (the list views' export)
    AnyNumber      // every text for which isNumeric holds once trimmed (the list writer)
};

// Record-level writer of one worksheet. Cells are written in the order they are added.
class BiffSheetWriter {
public:
    BiffSheetWriter();
    void addNumber(quint16 row, quint16 column, double value);
    // Characters outside Windows-1252 become "?"; texts longer than one record can hold
    // are cut at that length.
    void addLabel(quint16 row, quint16 column, const QString& text);
    // NUMBER or LABEL according to the rule.
    void addCell(quint16 row, quint16 column, const QString& text, SheetNumbers rule);
    // BOF, the cells, EOF.
    QByteArray bytes() const;

private:
    QByteArray m_cells;
};

// True when the cell text is written as a NUMBER record under the rule; value gets the number.
bool sheetNumberValue(const QString& text, SheetNumbers rule, double* value = nullptr);

// The whole file content for the rows (row 0 usually the headers).
// Returns an empty array with an error text when the sheet has more rows or columns than
// the 16-bit row and column words can address.
QByteArray biffSheetBytes(const SheetRows& rows, SheetNumbers rule, QString* error = nullptr);

// Writes the rows as a worksheet file, replacing an existing file only when the new one is
// complete. The lists written hold customer data: the file is readable by its owner only.
// Returns false with a German error text.
bool writeWorksheet(const QString& fileName, const SheetRows& rows, SheetNumbers rule, QString* error = nullptr);

// The file name with its extension replaced by ".xls" (added when it has none).
QString spreadsheetFileName(const QString& fileName);

// The sheet the list writer produces from a list: the header row, one row per list row
// (caption first, then its sub-items), and the signature: one empty header is appended,
// and one last row of empty cells with "created by Kalvera: " + programFileName in the
// column after the appended one.
SheetRows signedListSheet(const QStringList& headers, const SheetRows& rows, const QString& programFileName);

// Reads the first worksheet, from A1 to its last used cell, as rows of trimmed cell texts
// (at least one row of one cell). Our own BIFF files are read here, other .xls workbooks
// through FreeXL. Numbers come out in their shortest decimal form with a full stop, dates
// as "dd.mm.yyyy". Returns false with a German error text; rows is then left unchanged.
bool readWorksheet(const QString& fileName, SheetRows& rows, QString* error = nullptr);

// Windows-1252 conversion of the LABEL texts.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);
