// Spreadsheet files as the lists import them: our own BIFF files, and compound-document
// workbooks, which go through the workbook check before FreeXL sees them.
#include "FuzzSupport.h"

#include "core/Spreadsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SheetRows rows;
    QString error;
    if (readWorksheet(fuzz::inputFile(QStringLiteral("liste.xls"), data, size), rows, &error)) {
        fuzz::require(!rows.isEmpty() && !rows.first().isEmpty(), "a read sheet has at least one cell");
        fuzz::require(error.isEmpty(), "no error text on success");
    } else {
        fuzz::require(!error.isEmpty(), "a refused file has a reason");
    }
    return 0;
}
