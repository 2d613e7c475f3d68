#pragma once
// Structure check of .xls workbooks from outside, done before FreeXL reads them. FreeXL trusts
// sizes and counts in the file more than it should (its text conversion reads past a stack
// buffer on some damaged files), so a workbook is handed to it only when the compound
// document (header, allocation tables, directory, chains without loops, all inside the file)
// and the BIFF records of its workbook stream (every record and every string inside its
// record, shared strings across their CONTINUE records, known code page, sheet offsets on a
// BOF record) are sound. The check reads the whole file in memory and never follows a chain
// or count further than the file's own size allows.
#include <QByteArray>
#include <QString>

struct WorkbookCheck {
    bool sound = false;
    QString problem;  // what is wrong, for logs and tests (English, not shown to users)
};

// Checks the bytes of a compound-document workbook (Excel 5.0 to 2003).
WorkbookCheck checkWorkbookStructure(const QByteArray& file);

// The workbook stream ("Workbook" or "Book") of a compound document; empty with problem set
// when the document is unsound.
QByteArray workbookStream(const QByteArray& file, QString* problem = nullptr);
