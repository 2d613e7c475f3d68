/*
 * Writes an .xls file byte by byte. workbookStream lays out the BIFF8 records of the globals and
 * of every sheet, and xlsWorkbookBytes wraps that stream in a compound document: a header, one FAT
 * sector, one directory sector and the stream's sectors. Cells refer to the shared string table by
 * index. The sheet positions are known only once the size of the globals is, so the globals are
 * built twice.
 */
#include "SpreadsheetFixture.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

// Low byte first; for example, 0x0600 becomes the bytes 00 06.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
void putDouble(QByteArray& b, double v)
{
    // The double's bit pattern is copied out unchanged and written as two little-endian halves,
    // low half first.
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}
// A record is its id, the 16-bit body length and the body, so a body must stay under 65536 bytes.
void record(QByteArray& out, quint16 id, const QByteArray& body)
{
    put16(out, id);
    put16(out, quint16(body.size()));
    out.append(body);
}
QByteArray bof(quint16 type)
{
    QByteArray b;
    put16(b, 0x0600);  // BIFF8
    put16(b, type);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}
QByteArray xf(quint16 format, bool style)
{
    QByteArray b;
    put16(b, 0);       // font
    put16(b, format);  // number format
    put16(b, style ? 0xFFF5 : 0x0001);
    b.append(QByteArray(14, '\0'));
    return b;
}

// Workbook stream: globals (code page, formats, sheets, shared strings), then each sheet.
QByteArray workbookStream(const QList<XlsSheet>& sheets)
{
    // Texts from all sheets are collected without duplicates, in first-seen order; a text's
    // position here is the index its LABELSST cell stores.
    QStringList strings;
    for (const XlsSheet& s : sheets)
        for (const XlsCell& c : s.cells)
            if (c.value.typeId() == QMetaType::QString && !strings.contains(c.value.toString())) strings << c.value.toString();

    QList<QByteArray> sheetStreams;
    for (const XlsSheet& s : sheets) {
        QByteArray out;
        record(out, 0x0809, bof(0x0010));
        // The extent is one past the largest row and column used; a sheet without cells gets 0 and
        // 0.
        int rows = 0, cols = 0;
        for (const XlsCell& c : s.cells) {
            rows = std::max(rows, c.row + 1);
            cols = std::max(cols, c.column + 1);
        }
        QByteArray dim;
        put32(dim, 0);
        put32(dim, quint32(rows));
        put16(dim, 0);
        put16(dim, quint16(cols));
        put16(dim, 0);
        record(out, 0x0200, dim);
        for (const XlsCell& c : s.cells) {
            QByteArray b;
            put16(b, quint16(c.row));
            put16(b, quint16(c.column));
            if (c.value.typeId() == QMetaType::QString) {
                put16(b, 15);
                put32(b, quint32(strings.indexOf(c.value.toString())));
                record(out, 0x00FD, b);  // LABELSST
            } else if (c.value.typeId() == QMetaType::Int && !c.date) {
                put16(b, 15);
                // For example, 5 becomes (5 << 2) | 2 = 22.
                put32(b, (quint32(c.value.toInt()) << 2) | 0x02);
                record(out, 0x027E, b);  // RK, integer
            } else {
                put16(b, c.date ? 16 : 15);
                putDouble(b, c.value.toDouble());
                record(out, 0x0203, b);  // NUMBER
            }
        }
        record(out, 0x000A, {});
        sheetStreams << out;
    }

    // The offsets enter the globals only as fixed four-byte fields, so the globals have the same
    // size whatever offsets are passed.
    auto globals = [&](const QList<quint32>& offsets) {
        QByteArray g;
        record(g, 0x0809, bof(0x0005));
        QByteArray cp;
        put16(cp, 1200);
        record(g, 0x0042, cp);
        QByteArray dm;
        put16(dm, 0);
        record(g, 0x0022, dm);
        // 15 style XFs and the cell XF 15 (general), then XF 16 with the built-in date format 14.
        for (int i = 0; i < 15; ++i) record(g, 0x00E0, xf(0, true));
        record(g, 0x00E0, xf(0, false));
        record(g, 0x00E0, xf(14, false));
        for (int i = 0; i < sheets.size(); ++i) {
            QByteArray b;
            put32(b, offsets.value(i));
            b.append('\0');
            b.append('\0');
            const QString n = sheets.at(i).name;
            // The name length is a single byte counting UTF-16 code units, so a sheet name must
            // stay under 256 of them.
            b.append(char(n.size()));
            b.append(char(1));  // UTF-16
            for (QChar ch : n) put16(b, ch.unicode());
            record(g, 0x0085, b);
        }
        QByteArray sst;
        put32(sst, quint32(strings.size()));
        put32(sst, quint32(strings.size()));
        for (const QString& s : strings) {
            put16(sst, quint16(s.size()));
            sst.append(char(1));
            for (QChar ch : s) put16(sst, ch.unicode());
        }
        record(g, 0x00FC, sst);
        // Filler so that the stream lies in regular sectors (at least 4096 bytes).
        record(g, 0x005C, QByteArray(4200, ' '));
        record(g, 0x000A, {});
        return g;
    };
    QList<quint32> offsets;
    for (int i = 0; i < sheets.size(); ++i) offsets << 0;
    // The first pass, with zero offsets, only measures the globals; for example, globals of 4700
    // bytes and sheets of 300 and 200 bytes give the offsets 4700 and 5000.
    quint32 at = quint32(globals(offsets).size());
    for (int i = 0; i < sheets.size(); ++i) {
        offsets[i] = at;
        at += quint32(sheetStreams.at(i).size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray& s : sheetStreams) stream.append(s);
    return stream;
}

void dirEntry(QByteArray& d, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    // The name goes as UTF-16 into the first 64 bytes; the length field counts bytes including the
    // closing zero, so "Workbook" gives 2 × 9 = 18 and an unnamed entry gives 0.
    for (int i = 0; i < name.size(); ++i) qToLittleEndian<quint16>(name.at(i).unicode(), e.data() + 2 * i);
    qToLittleEndian<quint16>(quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)), e.data() + 64);
    e[66] = char(type);
    e[67] = char(1);
    qToLittleEndian<quint32>(0xFFFFFFFFu, e.data() + 68);
    qToLittleEndian<quint32>(0xFFFFFFFFu, e.data() + 72);
    qToLittleEndian<quint32>(child, e.data() + 76);
    qToLittleEndian<quint32>(start, e.data() + 116);
    qToLittleEndian<quint32>(size, e.data() + 120);
    d.append(e);
}

}  // namespace

QByteArray xlsWorkbookBytes(const QList<XlsSheet>& sheets)
{
    QByteArray stream = workbookStream(sheets);
    const quint32 streamSize = quint32(stream.size());
    // Pads the stream to whole 512-byte sectors; for example, 4700 bytes get 420 zeros and make 10
    // sectors, and a multiple of 512 gets none.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 streamSectors = quint32(stream.size() / 512);

    // Sector 0: FAT, sector 1: directory, sectors 2..: the workbook stream.
    QByteArray fat;
    put32(fat, 0xFFFFFFFDu);
    put32(fat, 0xFFFFFFFEu);
    // Each stream sector links to the next, and the last ends the chain; for example, 3 stream
    // sectors give 2→3, 3→4 and an end marker at 4. One FAT sector holds 128 entries, so this
    // layout fits at most 126 stream sectors.
    for (quint32 i = 0; i < streamSectors; ++i) put32(fat, i + 1 < streamSectors ? 2 + i + 1 : 0xFFFFFFFEu);
    while (fat.size() < 512) put32(fat, 0xFFFFFFFFu);

    QByteArray dir;
    // The root's child is entry 1, the Workbook stream, which starts at sector 2 and records the
    // size before padding.
    dirEntry(dir, QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFEu, 0);
    dirEntry(dir, QStringLiteral("Workbook"), 2, 0xFFFFFFFFu, 2, streamSize);
    // Two empty entries fill the directory sector: 4 × 128 = 512 bytes.
    dirEntry(dir, QString(), 0, 0xFFFFFFFFu, 0, 0);
    dirEntry(dir, QString(), 0, 0xFFFFFFFFu, 0, 0);

    QByteArray h;
    h.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.append(QByteArray(16, '\0'));
    put16(h, 0x003E);
    put16(h, 0x0003);
    put16(h, 0xFFFE);
    put16(h, 9);
    put16(h, 6);
    h.append(QByteArray(6, '\0'));
    put32(h, 0);            // directory sectors (version 3)
    put32(h, 1);            // FAT sectors
    put32(h, 1);            // first directory sector
    put32(h, 0);
    put32(h, 0x1000);       // mini stream cutoff
    put32(h, 0xFFFFFFFEu);  // no mini FAT
    put32(h, 0);
    put32(h, 0xFFFFFFFEu);  // no DIFAT sectors
    put32(h, 0);
    put32(h, 0);  // the FAT is sector 0
    while (h.size() < 512) put32(h, 0xFFFFFFFFu);
    return h + fat + dir + stream;
}

bool writeXlsWorkbook(const QString& fileName, const QList<XlsSheet>& sheets)
{
    QFile f(fileName);
    // Truncate so that an older, longer file leaves no bytes behind; returns false when the file
    // cannot be opened or not every byte is written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray b = xlsWorkbookBytes(sheets);
    return f.write(b) == b.size();
}
