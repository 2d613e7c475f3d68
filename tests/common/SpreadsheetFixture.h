#pragma once
// Builds small real .xls workbooks (BIFF8 inside a compound document, as Excel 97-2003
// writes them) for tests of the workbook readers: texts go to the shared string table,
// integers become RK cells, other numbers NUMBER cells, dates NUMBER cells with a date format.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct XlsCell {
    int row = 0;
    int column = 0;
    QVariant value;     // QString, int or double
    bool date = false;  // a double (Excel day number) shown with a date format
};

struct XlsSheet {
    QString name;
    QList<XlsCell> cells;
};

QByteArray xlsWorkbookBytes(const QList<XlsSheet>& sheets);
bool writeXlsWorkbook(const QString& fileName, const QList<XlsSheet>& sheets);
