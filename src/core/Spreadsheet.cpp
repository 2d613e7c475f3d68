/*
 * Turns string rows into a small BIFF worksheet stream and reads such streams or .xls compound
 * workbooks back into rows. BiffSheetWriter collects NUMBER and LABEL records in memory and
 * bytes() wraps them between a BOF and an EOF record; biffSheetBytes and writeWorksheet drive it
 * row by row. readWorksheet picks a reader from the first bytes of the file: its own record walker
 * for a bare stream, or FreeXL after a structure check for a compound workbook. Both readers fill
 * a CellGrid that limits the used range and pads every row to the same width. Label text is stored
 * as Windows-1252 through toWindows1252 and fromWindows1252.
 */
#include "core/Spreadsheet.h"

#include "core/WorkbookCheck.h"
#include "db/DatabaseFiles.h"

#include "db/Values.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <freexl.h>

#include <cmath>
#include <cstring>

namespace {

// Each record is a little-endian 16-bit type, a 16-bit body length, and then the body; these four
// types are the only ones written.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kEof = 0x000A;
// The body length is a 16-bit word, and a label body spends 8 bytes (row, column, format word,
// text length) before its text, which leaves kMaxLabelBytes for the text.
constexpr int kMaxRecordBody = 0xFFFF;
constexpr int kMaxLabelBytes = kMaxRecordBody - 8;
// 16-bit row and column words address indices 0 to 65535, so biffSheetBytes refuses any list
// larger than this.
constexpr int kMaxCells = 65536;  // rows and columns are 16-bit words
// A used range larger than this is refused rather than expanded in memory (a damaged or
// crafted file may name a far-away last cell).
constexpr qint64 kMaxRangeCells = 4'000'000;
// Workbooks are checked in memory before they are read; larger files are refused.
constexpr qint64 kMaxWorkbookBytes = 256 * 1024 * 1024;

// Windows-1252 code points of the bytes 0x80..0x9F (0 = byte unassigned, kept as the C1 code).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Low byte first, matching the little-endian reads in wordAt.
void putWord(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void putHeader(QByteArray& out, quint16 record, quint16 length)
{
    putWord(out, record);
    putWord(out, length);
}

// There is no bounds check; readOwnBiff only calls this after confirming that the header and body
// lie inside data.
quint16 wordAt(const QByteArray& data, qsizetype pos)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(data.constData()) + pos);
}

QString fileLabel(const QString& fileName) { return QFileInfo(fileName).fileName(); }

QString damagedText(const QString& fileName)
{
    return QStringLiteral("Die Tabellendatei „%1“ ist beschädigt und kann nicht gelesen werden.").arg(fileLabel(fileName));
}

QString damagedWorkbookText(const QString& fileName)
{
    return QStringLiteral("Die Arbeitsmappe „%1“ ist beschädigt und kann nicht gelesen werden.").arg(fileLabel(fileName));
}

QString tooLargeText(const QString& fileName)
{
    return QStringLiteral("Das Arbeitsblatt in „%1“ ist zu groß zum Einlesen.").arg(fileLabel(fileName));
}

// Rows of cells collected from records, expanded to the used range afterwards.
struct CellGrid {
    // Cells are keyed by (row, column), and a later set on the same position overwrites the
    // earlier text. rows and columns are one past the highest index seen.
    QMap<QPair<int, int>, QString> cells;
    int rows = 0, columns = 0;
    // The product is taken in 64 bits, so, for example, 65536 × 65536 does not overflow int.
    bool tooLarge() const { return qint64(rows) * qint64(columns) > kMaxRangeCells; }
    void set(int r, int c, const QString& text)
    {
        cells.insert({r, c}, text.trimmed());
        rows = std::max(rows, r + 1);
        columns = std::max(columns, c + 1);
    }
    // Missing positions become empty strings, and an empty grid still yields one row with one
    // empty cell. For example, cells at (0,0) and (2,1) give 3 rows of 2 cells each.
    SheetRows toRows() const
    {
        const int nr = std::max(rows, 1), nc = std::max(columns, 1);
        SheetRows out;
        out.reserve(nr);
        for (int r = 0; r < nr; ++r) {
            QStringList row;
            row.reserve(nc);
            for (int c = 0; c < nc; ++c) row << cells.value({r, c});
            out << row;
        }
        return out;
    }
};

// Walks the records from the start. It gives up as damaged when a header or body runs past the
// end, when the first record is not BOF, or when a NUMBER or LABEL body is too short for its
// fields. It only succeeds on an EOF record; the range limit is checked there, after all cells
// have been collected. Unknown record types are skipped by their length.
bool readOwnBiff(const QByteArray& data, const QString& fileName, SheetRows& rows, QString* error)
{
    CellGrid grid;
    qsizetype pos = 0;
    bool first = true;
    while (true) {
        if (pos + 4 > data.size()) break;
        const quint16 record = wordAt(data, pos);
        const quint16 length = wordAt(data, pos + 2);
        const qsizetype body = pos + 4;
        if (body + length > data.size()) break;
        if (first) {
            if (record != kBof) break;
            first = false;
        } else if (record == kEof) {
            if (grid.tooLarge()) {
                if (error) *error = tooLargeText(fileName);
                return false;
            }
            rows = grid.toRows();
            return true;
        } else if (record == kNumber) {
            // A NUMBER body holds row, column and a format word (6 bytes), then an 8-byte double:
            // 14 bytes in all.
            if (length < 14) break;
            double v;
            // The little-endian bits are copied into a double with memcpy instead of being cast
            // through a pointer.
            quint64 bits = qFromLittleEndian<quint64>(reinterpret_cast<const uchar*>(data.constData()) + body + 6);
            std::memcpy(&v, &bits, sizeof v);
            grid.set(wordAt(data, body), wordAt(data, body + 2), numberText(v));
        } else if (record == kLabel) {
            if (length < 8) break;
            const quint16 n = wordAt(data, body + 6);
            // length is at least 8 at this point, so length - 8 cannot wrap; the text must fit
            // inside the body.
            if (n > length - 8) break;
            grid.set(wordAt(data, body), wordAt(data, body + 2), fromWindows1252(data.mid(body + 8, n)));
        }
        // Other records carry nothing the lists need.
        pos = body + length;
    }
    if (error) *error = damagedText(fileName);
    return false;
}

// Only the not-found message shows the full path; the others show the file name alone, and
// unlisted codes include the FreeXL code number.
QString freexlErrorText(int code, const QString& fileName)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("Die Datei „%1“ wurde nicht gefunden oder kann nicht gelesen werden.").arg(fileName);
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("Für die Tabellendatei „%1“ reicht der Speicher nicht.").arg(fileLabel(fileName));
    case FREEXL_INVALID_CFBF_HEADER:
        return QStringLiteral("Die Datei „%1“ ist keine Excel-Arbeitsmappe (.xls).").arg(fileLabel(fileName));
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("Die Arbeitsmappe „%1“ enthält kein Arbeitsblatt.").arg(fileLabel(fileName));
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("Die Zeichenkodierung der Arbeitsmappe „%1“ wird nicht unterstützt.").arg(fileLabel(fileName));
    default:
        return QStringLiteral("Die Arbeitsmappe „%1“ ist beschädigt oder geschützt und kann nicht gelesen werden (Fehler %2).")
            .arg(fileLabel(fileName))
            .arg(code);
    }
}

// Integers and doubles become text, with doubles going through numberText. Dates and date-times
// are turned from ISO form into day.month.year order. Text that does not parse in the expected
// form is returned unchanged, and other cell types give an empty string.
QString freexlCellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    case FREEXL_CELL_DATE: {
        const QString t = QString::fromUtf8(cell.value.text_value);
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : t;
    }
    case FREEXL_CELL_DATETIME: {
        const QString t = QString::fromUtf8(cell.value.text_value);
        const QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : t;
    }
    default:
        return QString();
    }
}

// Closer keeps a reference to handle, so it sees the value set by freexl_open and closes the
// workbook on every return path. Only the first worksheet is read, and an error on any single cell
// fails the whole read.
bool readWithFreeXL(const QString& fileName, SheetRows& rows, QString* error)
{
    const void* handle = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    int rc = freexl_open(path.constData(), &handle);
    struct Closer {
        const void*& h;
        ~Closer()
        {
            if (h) freexl_close(h);
        }
    } closer{handle};
    if (rc != FREEXL_OK) {
        if (error) *error = freexlErrorText(rc, fileName);
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        if (error) *error = freexlErrorText(FREEXL_BIFF_WORKBOOK_NOT_FOUND, fileName);
        return false;
    }
    rc = freexl_select_active_worksheet(handle, 0);
    unsigned int nrows = 0;
    unsigned short ncols = 0;
    if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &nrows, &ncols);
    if (rc != FREEXL_OK) {
        if (error) *error = freexlErrorText(rc, fileName);
        return false;
    }
    CellGrid grid;
    for (unsigned int r = 0; r < nrows; ++r) {
        for (unsigned short c = 0; c < ncols; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(handle, r, c, &cell);
            if (rc != FREEXL_OK) {
                if (error) *error = freexlErrorText(rc, fileName);
                return false;
            }
            // Null cells are not stored, so the grid's range ends at the last filled cell.
            if (cell.type != FREEXL_CELL_NULL) grid.set(int(r), int(c), freexlCellText(cell));
        }
    }
    // The used range runs to the last filled cell, as the sheet's own dimensions may
    // include formatted but empty cells.
    if (grid.tooLarge()) {
        if (error) *error = tooLargeText(fileName);
        return false;
    }
    rows = grid.toRows();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------

QByteArray toWindows1252(const QString& text)
{
    // Code points below 0x80, and those from 0xA0 to 0xFF, map to the byte with the same value;
    // for example, U+00E9 becomes byte 0xE9. Any other code point is looked up in kCp1252High: an
    // assigned slot gives its byte, an unassigned slot (0) accepts only the matching C1 code
    // point, and anything else becomes '?'. Working on UCS-4 makes a surrogate pair produce one
    // '?', not two.
    QByteArray out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (uint u : codes) {
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            const char16_t mapped = kCp1252High[i];
            if ((mapped != 0 && mapped == u) || (mapped == 0 && u == uint(0x80 + i))) {
                b = char(0x80 + i);
                break;
            }
        }
        out.append(b);
    }
    return out;
}

// This is the reverse of toWindows1252: bytes 0x80 to 0x9F with a table entry become that
// character, and every other byte becomes the code point of the same value.
QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const uchar b = uchar(ch);
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

BiffSheetWriter::BiffSheetWriter() = default;

// Appends a 14-byte NUMBER body: row, column, format word 0, and the double's bits in
// little-endian order. Records only pile up in m_cells until bytes() wraps them.
void BiffSheetWriter::addNumber(quint16 row, quint16 column, double value)
{
    putHeader(m_cells, kNumber, 14);
    putWord(m_cells, row);
    putWord(m_cells, column);
    putWord(m_cells, 0);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    uchar raw[8];
    qToLittleEndian<quint64>(bits, raw);
    m_cells.append(reinterpret_cast<const char*>(raw), 8);
}

void BiffSheetWriter::addLabel(quint16 row, quint16 column, const QString& text)
{
    QByteArray bytes = toWindows1252(text);
    // Truncation keeps bytes.size() + 8 within the 16-bit length, and the length word below states
    // the truncated size.
    if (bytes.size() > kMaxLabelBytes) bytes.truncate(kMaxLabelBytes);
    putHeader(m_cells, kLabel, quint16(bytes.size() + 8));
    putWord(m_cells, row);
    putWord(m_cells, column);
    putWord(m_cells, 0);
    putWord(m_cells, quint16(bytes.size()));
    m_cells.append(bytes);
}

// Text that sheetNumberValue accepts under rule becomes a number cell; everything else is stored
// as a label with its text unchanged.
void BiffSheetWriter::addCell(quint16 row, quint16 column, const QString& text, SheetNumbers rule)
{
    double v = 0;
    if (sheetNumberValue(text, rule, &v))
        addNumber(row, column, v);
    else
        addLabel(row, column, text);
}

// The BOF body is four words (8 bytes), and the EOF record has an empty body, so the reserve adds
// 12 + 4 = 16 bytes of framing. Even with no cells, the result is a non-empty, valid stream.
QByteArray BiffSheetWriter::bytes() const
{
    QByteArray out;
    out.reserve(m_cells.size() + 16);
    putHeader(out, kBof, 8);
    putWord(out, 0);
    putWord(out, 0x10);  // worksheet
    putWord(out, 0);
    putWord(out, 0);
    out.append(m_cells);
    putHeader(out, kEof, 0);
    return out;
}

// WholeNumbers accepts only an optional sign followed by digits, with at most 15 digits; for
// example, "+1234567890123456" has 16 digits and stays text. Otherwise isNumeric decides. Parsing
// uses the C locale, so only "." works as the decimal point, and infinite or NaN results stay
// text. value may be null.
bool sheetNumberValue(const QString& text, SheetNumbers rule, double* value)
{
    const QString t = text.trimmed();
    if (rule == SheetNumbers::WholeNumbers) {
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        // Longer digit runs would lose digits as a floating-point number: they stay text.
        const qsizetype digits = t.size() - ((t.startsWith(u'+') || t.startsWith(u'-')) ? 1 : 0);
        if (!whole.match(t).hasMatch() || digits > 15) return false;
    } else if (!isNumeric(t)) {
        return false;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

QByteArray biffSheetBytes(const SheetRows& rows, SheetNumbers rule, QString* error)
{
    // Returning an empty array is the failure signal, since any successful result holds at least
    // the BOF and EOF records.
    if (rows.size() > kMaxCells) {
        if (error)
            *error = QStringLiteral("Die Liste hat %1 Zeilen; eine Tabellendatei kann höchstens %2 aufnehmen.")
                         .arg(rows.size())
                         .arg(kMaxCells);
        return {};
    }
    BiffSheetWriter w;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        if (row.size() > kMaxCells) {
            if (error)
                *error = QStringLiteral("Die Liste hat %1 Spalten; eine Tabellendatei kann höchstens %2 aufnehmen.")
                             .arg(row.size())
                             .arg(kMaxCells);
            return {};
        }
        // The quint16 casts are safe because both counts were checked against kMaxCells, so the
        // largest index is 65535.
        for (int c = 0; c < row.size(); ++c) w.addCell(quint16(r), quint16(c), row.at(c), rule);
    }
    return w.bytes();
}

bool writeWorksheet(const QString& fileName, const SheetRows& rows, SheetNumbers rule, QString* error)
{
    QString why;
    const QByteArray bytes = biffSheetBytes(rows, rule, &why);
    if (bytes.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    // QSaveFile writes to a temporary file and only replaces fileName on commit, so a failed write
    // leaves any earlier file as it was. Permissions are set before any data is written.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnlyPermissions()) || f.write(bytes) != bytes.size() ||
        !f.commit()) {
        if (error)
            *error = QStringLiteral("Die Tabellendatei „%1“ kann nicht geschrieben werden: %2").arg(fileName, f.errorString());
        return false;
    }
    restrictToOwner(fileName);
    return true;
}

// Replaces the last extension of the file name with ".xls" and keeps the directory; dots in
// directory names are ignored. For example, "/tmp/a.b.csv" becomes "/tmp/a.b.xls", "daten" becomes
// "daten.xls", and ".liste" (dot at position 0) becomes ".liste.xls".
QString spreadsheetFileName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const qsizetype cut = fileName.size() - name.size();
    return fileName.left(cut) + base + QStringLiteral(".xls");
}

// The header row gets one extra empty cell, the data rows are copied unchanged, and the last row
// holds headers.size() + 1 empty cells followed by the signature text. With 3 headers, for
// example, the signature lands in column index 4.
SheetRows signedListSheet(const QStringList& headers, const SheetRows& rows, const QString& programFileName)
{
    SheetRows out;
    out.reserve(rows.size() + 2);
    out << (QStringList(headers) << QString());
    for (const QStringList& r : rows) out << r;
    QStringList last;
    for (int i = 0; i < headers.size() + 1; ++i) last << QString();
    last << QStringLiteral("created by Kalvera: ") + programFileName;
    out << last;
    return out;
}

bool readWorksheet(const QString& fileName, SheetRows& rows, QString* error)
{
    QFile f(fileName);
    if (!f.exists()) {
        if (error) *error = QStringLiteral("Die Datei „%1“ wurde nicht gefunden.").arg(fileName);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden: %2").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray head = f.peek(8);
    // Compares the first two bytes with kBof in little-endian order; such a file is treated as a
    // stream written by BiffSheetWriter.
    if (head.size() >= 2 && uchar(head[0]) == (kBof & 0xFF) && uchar(head[1]) == (kBof >> 8)) {
        const QByteArray data = f.readAll();
        return readOwnBiff(data, fileName, rows, error);
    }
    // A workbook is checked in memory before FreeXL opens it.
    QByteArray whole;
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        // The size is checked before readAll, so an oversized workbook is never loaded into
        // memory.
        if (f.size() > kMaxWorkbookBytes) {
            if (error) *error = tooLargeText(fileName);
            return false;
        }
        whole = f.readAll();
    }
    f.close();
    // The "PK" check runs only after the compound-document branch, and the file is already closed,
    // so the message is the only effect.
    if (head.startsWith("PK")) {
        if (error)
            *error = QStringLiteral("Die Arbeitsmappe „%1“ hat das neuere Format (.xlsx). Bitte in Excel als "
                                    "„Excel 97-2003-Arbeitsmappe (.xls)“ speichern und erneut einlesen.")
                         .arg(fileLabel(fileName));
        return false;
    }
    // Real workbooks are compound documents; anything else is not a workbook FreeXL can read.
    if (!head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        if (error) *error = freexlErrorText(FREEXL_INVALID_CFBF_HEADER, fileName);
        return false;
    }
    // FreeXL reads past its buffers on some damaged workbooks: only a sound one goes to it.
    if (!checkWorkbookStructure(whole).sound) {
        if (error) *error = damagedWorkbookText(fileName);
        return false;
    }
    // FreeXL opens the file again by name; the in-memory copy was only used for the structure
    // check.
    return readWithFreeXL(fileName, rows, error);
}
