// Spreadsheet files: exact records of the writer, both number rules, reading our own files
// back, real .xls workbooks through FreeXL, and files that cannot be read.
#include "core/Spreadsheet.h"
#include "core/WorkbookCheck.h"
#include "SpreadsheetFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
// Spaces in the text are only there to make record layouts readable. They are removed before the
// hex is decoded.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
// exactBytes expects every written sheet to be exactly these first bytes, then the cell records,
// then kEofHex.
const char* kBofHex = "0908 0800 0000 1000 0000 0000";
const char* kEofHex = "0A00 0000";

// Returns an empty array when the file cannot be opened, so a missing file shows up as a byte
// mismatch.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncate replaces a file of the same name completely. The size check fails the test on a short
// write.
void writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}
}  // namespace

// Covers writing and reading .xls sheets, and the structure check that runs before FreeXL gets a
// workbook.
class TestSpreadsheet : public QObject {
    Q_OBJECT
private slots:
    void exactBytes_data();
    void exactBytes();
    void numberRule_data();
    void numberRule();
    void fileNameGetsXls_data();
    void fileNameGetsXls();
    void signedListLayout();
    void readOwnFileBack();
    void onlyA1GivesOneCell();
    void unreadableFileLeavesRowsUnchanged_data();
    void unreadableFileLeavesRowsUnchanged();
    void realWorkbookFirstSheet();
    void seedWorkbooksAreRead_data();
    void seedWorkbooksAreRead();
    void damagedWorkbookNeverReachesFreeXL_data();
    void damagedWorkbookNeverReachesFreeXL();
    void tooManyRowsIsRefused();
    void writeToMissingFolderFails();
};

// The cells column holds only the records between the first and last records, which exactBytes
// adds. An empty sheet has no cell records at all.
void TestSpreadsheet::exactBytes_data()
{
    QTest::addColumn<SheetRows>("rows");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QByteArray>("cells");

    const SheetRows sheet = {{QStringLiteral("Name"), QStringLiteral("2024")}, {QStringLiteral("12.5"), QStringLiteral("12")}};
    // Header "Name" LABEL, "2024" NUMBER; then 12.5 is text for the list views, a number for the writer.
    QTest::newRow("whole numbers only")
        << sheet << int(SheetNumbers::WholeNumbers)
        << hex("0402 0C00 0000 0000 0000 0400 4E616D65"
               "0302 0E00 0000 0100 0000 00000000 00A09F40"
               "0402 0C00 0100 0000 0000 0400 31322E35"
               "0302 0E00 0100 0100 0000 00000000 00002840");
    QTest::newRow("any number")
        << sheet << int(SheetNumbers::AnyNumber)
        << hex("0402 0C00 0000 0000 0000 0400 4E616D65"
               "0302 0E00 0000 0100 0000 00000000 00A09F40"
               "0302 0E00 0100 0000 0000 00000000 00002940"
               "0302 0E00 0100 0100 0000 00000000 00002840");
    // Texts are single bytes of Windows-1252; an empty cell is an empty LABEL.
    QTest::newRow("windows-1252 and empty cell")
        << SheetRows{{QStringLiteral("Müsli €"), QString()}} << int(SheetNumbers::AnyNumber)
        << hex("0402 0F00 0000 0000 0000 0700 4DFC736C6920 80"
               "0402 0800 0000 0100 0000 0000");
    QTest::newRow("empty sheet") << SheetRows{} << int(SheetNumbers::WholeNumbers) << QByteArray();
}

// The bytes are checked twice, once from biffSheetBytes in memory and once from the file
// writeWorksheet writes. Both are compared as hex text, so a mismatch prints readable bytes.
void TestSpreadsheet::exactBytes()
{
    QFETCH(SheetRows, rows);
    QFETCH(int, rule);
    QFETCH(QByteArray, cells);
    const QByteArray expected = hex(kBofHex) + cells + hex(kEofHex);
    QCOMPARE(biffSheetBytes(rows, SheetNumbers(rule)).toHex(' '), expected.toHex(' '));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("liste.xls"));
    QString error;
    QVERIFY2(writeWorksheet(name, rows, SheetNumbers(rule), &error), qPrintable(error));
    QVERIFY(isOwnerOnly(name));  // the lists hold customer data
    QCOMPARE(fileBytes(name).toHex(' '), expected.toHex(' '));
}

// WholeNumbers accepts only integer text, with blanks around it allowed. AnyNumber also accepts a
// decimal point and an exponent. A comma, a date, a trailing letter, the empty text and a value
// too large for a double ("1e999") are text under both rules.
void TestSpreadsheet::numberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeIsNumber");
    QTest::addColumn<bool>("anyIsNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "12" << true << true << 12.0;
    QTest::newRow("negative") << "-3" << true << true << -3.0;
    QTest::newRow("blanks around") << " 7 " << true << true << 7.0;
    QTest::newRow("decimal") << "12.5" << false << true << 12.5;
    QTest::newRow("exponent") << "1e3" << false << true << 1000.0;
    QTest::newRow("decimal comma") << "12,5" << false << false << 0.0;
    QTest::newRow("date") << "14.12.2026" << false << false << 0.0;
    QTest::newRow("trailing letter") << "7a" << false << false << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << false << 0.0;
    // More digits than a double holds exactly would come back changed: stays text.
    QTest::newRow("long digit run") << "1234567890123456789" << false << true << 1234567890123456789.0;
}

// v is reset to -1 before each call, so the comparison sees the value this call stored. The value
// is only checked when the text counts as a number.
void TestSpreadsheet::numberRule()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeIsNumber);
    QFETCH(bool, anyIsNumber);
    QFETCH(double, value);
    double v = -1;
    QCOMPARE(sheetNumberValue(text, SheetNumbers::WholeNumbers, &v), wholeIsNumber);
    if (wholeIsNumber) QCOMPARE(v, value);
    v = -1;
    QCOMPARE(sheetNumberValue(text, SheetNumbers::AnyNumber, &v), anyIsNumber);
    if (anyIsNumber) QCOMPARE(v, value);
}

// The last extension of the file part is replaced with .xls, or .xls is added when there is none.
// A dot in a folder name does not count, and with two dots only the last part changes.
void TestSpreadsheet::fileNameGetsXls_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    QTest::newRow("other extension") << "/tmp/a/liste.txt" << "/tmp/a/liste.xls";
    QTest::newRow("already xls") << "/tmp/a/liste.xls" << "/tmp/a/liste.xls";
    QTest::newRow("no extension") << "liste" << "liste.xls";
    QTest::newRow("dot in folder only") << "/tmp/x.y/liste" << "/tmp/x.y/liste.xls";
    QTest::newRow("two dots") << "/tmp/a.b.txt" << "/tmp/a.b.xls";
}

void TestSpreadsheet::fileNameGetsXls()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    QCOMPARE(spreadsheetFileName(given), written);
}

void TestSpreadsheet::signedListLayout()
{
    // Two columns and one row: three header cells (the last empty), the data row, and a
    // last row whose fourth cell holds the signature.
    const SheetRows sheet = signedListSheet({QStringLiteral("Name"), QStringLiteral("Menge")},
                                            {{QStringLiteral("Apfel"), QStringLiteral("120")}}, QStringLiteral("kalvera"));
    const SheetRows expected = {{QStringLiteral("Name"), QStringLiteral("Menge"), QString()},
                                {QStringLiteral("Apfel"), QStringLiteral("120")},
                                {QString(), QString(), QString(), QStringLiteral("created by Kalvera: kalvera")}};
    QCOMPARE(sheet, expected);
}

// Under both rules, texts come back trimmed, a character outside Windows-1252 becomes "?", and
// short rows are padded with empty cells to the widest row (three here). "0123" comes back as
// "123" because integer text is stored as a number. "12.50" stays text only under WholeNumbers.
void TestSpreadsheet::readOwnFileBack()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("liste.xls"));
    const SheetRows written = {{QStringLiteral("Lebensmittel"), QStringLiteral("Menge (g)"), QStringLiteral("Datum")},
                               {QStringLiteral("  Äpfel, roh  "), QStringLiteral("12.50"), QStringLiteral("14.12.2026")},
                               {QStringLiteral("Brot – Vollkorn €"), QStringLiteral("-3")},
                               {QStringLiteral("Reis 中"), QString(), QStringLiteral("0123")}};
    const SheetRows expectedWhole = {{QStringLiteral("Lebensmittel"), QStringLiteral("Menge (g)"), QStringLiteral("Datum")},
                                     {QStringLiteral("Äpfel, roh"), QStringLiteral("12.50"), QStringLiteral("14.12.2026")},
                                     {QStringLiteral("Brot – Vollkorn €"), QStringLiteral("-3"), QString()},
                                     {QStringLiteral("Reis ?"), QString(), QStringLiteral("123")}};
    SheetRows expectedAny = expectedWhole;
    expectedAny[1][1] = QStringLiteral("12.5");  // stored as the number 12.5

    // Each pass writes the same file name, so the second write has to replace the first file.
    for (SheetNumbers rule : {SheetNumbers::WholeNumbers, SheetNumbers::AnyNumber}) {
        QString error;
        QVERIFY2(writeWorksheet(name, written, rule, &error), qPrintable(error));
        SheetRows read;
        QVERIFY2(readWorksheet(name, read, &error), qPrintable(error));
        QCOMPARE(read, rule == SheetNumbers::WholeNumbers ? expectedWhole : expectedAny);
    }
}

// The written " x " comes back trimmed. A file that holds only the first and last records still
// gives one row with one empty cell, not zero rows.
void TestSpreadsheet::onlyA1GivesOneCell()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a1.xls"));
    QString error;
    SheetRows read;
    QVERIFY(writeWorksheet(name, {{QStringLiteral(" x ")}}, SheetNumbers::WholeNumbers, &error));
    QVERIFY2(readWorksheet(name, read, &error), qPrintable(error));
    QCOMPARE(read, SheetRows{{QStringLiteral("x")}});

    // A sheet without cells still gives the one row of A1.
    writeBytes(name, hex(kBofHex) + hex(kEofHex));
    QVERIFY2(readWorksheet(name, read, &error), qPrintable(error));
    QCOMPARE(read, SheetRows{{QString()}});
}

// "-" means no file is written at all. errorPart is a piece of the expected error message. Cutting
// the last three bytes breaks the closing record of a sheet that is otherwise good. A zip
// signature gets its own .xlsx message. The compound workbook from the fixture is cut to 700
// bytes.
void TestSpreadsheet::unreadableFileLeavesRowsUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("errorPart");
    const QByteArray good = biffSheetBytes({{QStringLiteral("Name"), QStringLiteral("12")}}, SheetNumbers::WholeNumbers);
    QTest::newRow("missing file") << QByteArray("-") << "nicht gefunden";
    QTest::newRow("cut off before the end") << good.left(good.size() - 3) << "beschädigt";
    QTest::newRow("label longer than record") << hex(kBofHex) + hex("0402 0900 0000 0000 0000 0500 41") + hex(kEofHex)
                                              << "beschädigt";
    QTest::newRow("last cell far away") << hex(kBofHex) + hex("0402 0900 FFFF FF00 0000 0100 41") + hex(kEofHex)
                                        << "zu groß";
    QTest::newRow("plain text") << QByteArray("Name;Menge\nApfel;12\n") << "keine Excel-Arbeitsmappe";
    QTest::newRow("empty file") << QByteArray() << "keine Excel-Arbeitsmappe";
    QTest::newRow("xlsx") << QByteArray("PK\x03\x04 rest of a zip") << ".xlsx";
    QByteArray brokenCompound = xlsWorkbookBytes({{QStringLiteral("T"), {{0, 0, QStringLiteral("a"), false}}}});
    brokenCompound.truncate(700);
    QTest::newRow("cut compound document") << brokenCompound << "Arbeitsmappe";
}

// rows is set in advance, so the test sees that a failed read leaves the caller's rows as they
// were, not emptied or partly filled.
void TestSpreadsheet::unreadableFileLeavesRowsUnchanged()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, errorPart);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("mappe.xls"));
    if (content != "-") writeBytes(name, content);
    const SheetRows before = {{QStringLiteral("bleibt")}};
    SheetRows rows = before;
    QString error;
    QVERIFY(!readWorksheet(name, rows, &error));
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    QCOMPARE(rows, before);
}

// Only the first of the two sheets is read. The cell at row 5, column 5 of the second sheet does
// not widen the result past four columns. Gaps (column 2 of the header, the whole of row 2) become
// empty cells, so the result is a rectangle. Numbers come back as short text such as "182" and
// "12.5". The number 46370.0 written with true in its last field comes back as "14.12.2026".
void TestSpreadsheet::realWorkbookFirstSheet()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kunden.xls"));
    const XlsSheet first{QStringLiteral("Kunden"),
                         {{0, 0, QStringLiteral("Name"), false},
                          {0, 1, QStringLiteral("Größe"), false},
                          {0, 3, QStringLiteral("Geburtstag"), false},
                          {1, 0, QStringLiteral("  Müller € "), false},
                          {1, 1, 182, false},
                          {1, 2, 12.5, false},
                          {1, 3, 46370.0, true},
                          {3, 0, QStringLiteral("Ende"), false}}};
    const XlsSheet second{QStringLiteral("Anderes"), {{0, 0, QStringLiteral("nicht lesen"), false}, {5, 5, 1, false}}};
    QVERIFY(writeXlsWorkbook(name, {first, second}));

    SheetRows rows;
    QString error;
    QVERIFY2(readWorksheet(name, rows, &error), qPrintable(error));
    const SheetRows expected = {
        {QStringLiteral("Name"), QStringLiteral("Größe"), QString(), QStringLiteral("Geburtstag")},
        {QStringLiteral("Müller €"), QStringLiteral("182"), QStringLiteral("12.5"), QStringLiteral("14.12.2026")},
        {QString(), QString(), QString(), QString()},
        {QStringLiteral("Ende"), QString(), QString(), QString()}};
    QCOMPARE(rows, expected);
}

// The workbooks the fuzzing starts from pass the structure check and read through FreeXL: one
// with the workbook in regular sectors, one in the mini stream.
void TestSpreadsheet::seedWorkbooksAreRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("regular sectors") << "workbook.xls";
    QTest::newRow("mini stream") << "workbook_mini.xls";
}

// Reads files from the source tree through KALVERA_SOURCE_DIR. Each file first has to pass the
// structure check on its bytes, then be read fully through readWorksheet.
void TestSpreadsheet::seedWorkbooksAreRead()
{
    QFETCH(QString, file);
    const QString name = QStringLiteral(KALVERA_SOURCE_DIR "/tests/fuzz/corpus/sheet/") + file;
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const WorkbookCheck check = checkWorkbookStructure(f.readAll());
    QVERIFY2(check.sound, qPrintable(check.problem));
    SheetRows rows;
    QString error;
    QVERIFY2(readWorksheet(name, rows, &error), qPrintable(error));
    const SheetRows expected = {{QStringLiteral("Name"), QStringLiteral("Größe")},
                                {QStringLiteral("182"), QStringLiteral("12.5")}};
    QCOMPARE(rows, expected);
}

// Damaged workbooks of the kinds FreeXL mishandles: each is refused by the structure check
// with the German message, the rows stay as they were.
void TestSpreadsheet::damagedWorkbookNeverReachesFreeXL_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    const QByteArray good = xlsWorkbookBytes(
        {{QStringLiteral("T"), {{0, 0, QStringLiteral("a"), false}, {0, 1, QStringLiteral("bc"), false}, {1, 0, 7, false}}}});
    // The sound workbook has to pass the check first, so each row below fails only because of its
    // own change.
    QVERIFY2(checkWorkbookStructure(good).sound, qPrintable(checkWorkbookStructure(good).problem));
    // Replaces the one occurrence of from in the sound workbook.
    auto damaged = [&](const QByteArray& from, const QByteArray& to) {
        const qsizetype at = good.indexOf(from);
        if (at < 0 || good.indexOf(from, at + 1) >= 0) qFatal("fixture pattern not unique");
        QByteArray b = good;
        b.replace(at, from.size(), to);
        return b;
    };
    // Shared string "a": 1 character, UTF-16; the count now runs far past the record.
    QTest::newRow("shared string past its record") << damaged(hex("0100 01 6100 0200"), hex("FF7F 01 6100 0200"))
                                                   << "shared strings";
    // Shared string "a" with the phonetic flag, whose size FreeXL reads only half of.
    QTest::newRow("phonetic block") << damaged(hex("0100 01 6100 0200"), hex("0100 05 6100 0200")) << "shared strings";
    // Sheet name "T" of one character claiming 200.
    QTest::newRow("sheet name past its record") << damaged(hex("0000 01 01 5400"), hex("0000 C8 01 5400")) << "sheet name";
    // Code page 1200 replaced by one no converter knows.
    QTest::newRow("unknown code page") << damaged(hex("4200 0200 B004"), hex("4200 0200 3412")) << "code page";
    // Shared string index 1 of the cell B1 pointing past the table.
    QTest::newRow("shared string index") << damaged(hex("FD00 0A00 0000 0100 0F00 01000000"),
                                                    hex("FD00 0A00 0000 0100 0F00 09000000"))
                                         << "index";
    QByteArray header = good;
    header[0x30] = char(0x7F);  // first directory sector far outside the file
    QTest::newRow("directory outside the file") << header << "chain";
    QByteArray loop = good;
    qToLittleEndian<quint32>(0xFFFFFFFE, loop.data() + 0x2C);  // allocation table of 4 billion sectors
    QTest::newRow("allocation table size") << loop << "allocation table";
}

// The structure check alone refuses the bytes with a message that contains the row's problem word.
// readWorksheet then gives one fixed German message that names only the file, not its folder, and
// leaves the rows unchanged.
void TestSpreadsheet::damagedWorkbookNeverReachesFreeXL()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const WorkbookCheck check = checkWorkbookStructure(content);
    QVERIFY(!check.sound);
    QVERIFY2(check.problem.contains(problem), qPrintable(check.problem));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kaputt.xls"));
    writeBytes(name, content);
    const SheetRows before = {{QStringLiteral("bleibt")}};
    SheetRows rows = before;
    QString error;
    QVERIFY(!readWorksheet(name, rows, &error));
    QCOMPARE(error, QStringLiteral("Die Arbeitsmappe „kaputt.xls“ ist beschädigt und kann nicht gelesen werden."));
    QCOMPARE(rows, before);
}

// 65537 rows are refused with the limit in the message, and no file is left behind. 65536 rows,
// one fewer, are written and read back in full, so the limit itself is accepted.
void TestSpreadsheet::tooManyRowsIsRefused()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("gross.xls"));
    SheetRows rows(65537, QStringList{QStringLiteral("x")});
    QString error;
    QVERIFY(!writeWorksheet(name, rows, SheetNumbers::WholeNumbers, &error));
    QVERIFY2(error.contains(QStringLiteral("65536")), qPrintable(error));
    QVERIFY(!QFile::exists(name));
    rows.removeLast();
    QVERIFY2(writeWorksheet(name, rows, SheetNumbers::WholeNumbers, &error), qPrintable(error));
    SheetRows back;
    QVERIFY(readWorksheet(name, back, &error));
    QCOMPARE(back.size(), 65536);
    QCOMPARE(back.last(), QStringList{QStringLiteral("x")});
}

// The folder "fehlt" does not exist in the temporary folder. writeWorksheet fails with a message
// instead of creating it.
void TestSpreadsheet::writeToMissingFolderFails()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!writeWorksheet(dir.filePath(QStringLiteral("fehlt/liste.xls")), {{QStringLiteral("a")}},
                            SheetNumbers::AnyNumber, &error));
    QVERIFY2(error.contains(QStringLiteral("kann nicht geschrieben werden")), qPrintable(error));
}

QTEST_APPLESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
