#pragma once
// Reading the reference data files of data/: UTF-8 text, one record a line, fields separated
// by tabs. Lines starting with "#" and empty lines are skipped; the first other line names the
// columns. In fields, "\n" stands for a line break, "\t" for a tab and "\\" for a backslash.
#include <QList>
#include <QString>
#include <QStringList>

struct TsvFile {
    QString fileName;
    QStringList columns;
    QList<QStringList> rows;   // every row has exactly columns.size() fields
    QList<int> lineNumbers;    // line of each row in the file (1-based)

    int rowCount() const { return int(rows.size()); }
    // Index of a column (exact name); -1 when absent.
    int columnIndex(const QString& name) const { return int(columns.indexOf(name)); }
    // Index of a column that must exist; raises BuildError naming the file otherwise.
    int requireColumn(const QString& name) const;
    // "file, Zeile n" for messages about a row.
    QString where(int row) const;
};

// Reads a file; a missing or unreadable file or a line with more fields than columns raises
// BuildError. Lines with fewer fields are filled up with empty fields.
TsvFile readTsvFile(const QString& fileName);
// The same for text already in memory (fileName is used in messages).
TsvFile parseTsvText(const QString& text, const QString& fileName);
