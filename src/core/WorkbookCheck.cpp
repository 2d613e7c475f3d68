/*
 * Decides whether an .xls file is sound enough to hand to FreeXL, without reading cell values.
 * workbookStream loads the compound document header and allocation table (loadCompound), walks the
 * directory (readDirectory) and copies the Workbook or Book stream out of regular sectors or the
 * mini stream, while Compound keeps the first failure text through fail. checkRecords then cuts
 * the stream into BIFF records and checks minimum lengths, string bounds, sheet offsets and shared
 * string indexes, and it refuses encrypted workbooks. checkWorkbookStructure chains the two and
 * returns the first problem found.
 */
#include "core/WorkbookCheck.h"

#include <QSet>
#include <QtEndian>

#include <vector>

namespace {

// A chain ends only at this value; every other entry is taken as the next sector number and
// bounds-checked.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
// Largest record body accepted; a longer length word fails the record scan.
constexpr int kMaxBiffRecord = 8224;

quint16 u16(const QByteArray& d, qsizetype pos)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.constData()) + pos);
}

quint32 u32(const QByteArray& d, qsizetype pos)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(d.constData()) + pos);
}

// ---- Compound document ----

struct Compound {
    const QByteArray& file;
    qsizetype sectorSize = 512;
    // Trailing bytes short of a whole sector are not counted, so no chain may reach them.
    quint32 sectors = 0;         // whole sectors after the header
    std::vector<quint32> fat;    // next sector of each sector
    QString problem;

    bool fail(const QString& why)
    {
        if (problem.isEmpty()) problem = why;
        return false;
    }
    // The header takes the first sector-sized block, so sector 0 starts at 512 in a version 3 file
    // and sector 3 at 2048.
    qsizetype offset(quint32 sector) const { return (qsizetype(sector) + 1) * sectorSize; }

    // The sectors of a chain, each once, all inside the file and ending at end-of-chain.
    bool chain(const std::vector<quint32>& table, quint32 limit, quint32 start, std::vector<quint32>& out)
    {
        out.clear();
        // seen catches loops, and a free-sector or other special value is at least limit and fails
        // as leaving the file. For fat[3] = 7 and fat[7] = end-of-chain, start 3 gives 3, 7.
        QSet<quint32> seen;
        quint32 s = start;
        while (s != kEndOfChain) {
            if (s >= limit || s >= table.size()) return fail(QStringLiteral("chain leaves the file"));
            if (seen.contains(s)) return fail(QStringLiteral("chain loops"));
            seen.insert(s);
            out.push_back(s);
            s = table[s];
        }
        return true;
    }

    bool readStream(quint32 start, quint64 size, QByteArray& out)
    {
        std::vector<quint32> ids;
        if (!chain(fat, sectors, start, ids)) return false;
        // The chain must hold at least size bytes; the last sector is then cut, so size 1000 with
        // 512-byte sectors reads 1024 bytes and keeps 1000.
        if (quint64(ids.size()) * quint64(sectorSize) < size) return fail(QStringLiteral("stream longer than its chain"));
        out.clear();
        out.reserve(qsizetype(size));
        for (quint32 id : ids) out.append(file.constData() + offset(id), sectorSize);
        out.truncate(qsizetype(size));
        return true;
    }
};

bool loadCompound(Compound& c)
{
    const QByteArray& f = c.file;
    // A file under 512 bytes cannot hold the header, so it fails before any field is read.
    if (f.size() < 512 || !f.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return c.fail(QStringLiteral("no compound document header"));
    const quint16 major = u16(f, 0x1A);
    const quint16 shift = u16(f, 0x1E);
    // Only two layouts pass: version 3 with shift 9 (512-byte sectors) and version 4 with shift 12
    // (4096). The word at 0x20 must be 6, matching the 64-byte mini sectors read below.
    if (u16(f, 0x1C) != 0xFFFE || u16(f, 0x20) != 6 || !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return c.fail(QStringLiteral("unknown compound document version"));
    c.sectorSize = qsizetype(1) << shift;
    // For version 4 the header block itself is 4096 bytes, longer than the 512 checked above.
    if (f.size() < c.sectorSize) return c.fail(QStringLiteral("file shorter than its header"));
    c.sectors = quint32((f.size() - c.sectorSize) / c.sectorSize);
    const quint32 perSector = quint32(c.sectorSize / 4);

    // Sectors of the allocation table: 109 in the header, more in the DIFAT chain.
    const quint32 fatSectors = u32(f, 0x2C);
    // Every allocation table sector must be one of the file's own sectors, so their count cannot
    // exceed the sector count.
    if (fatSectors == 0 || fatSectors > c.sectors) return c.fail(QStringLiteral("bad allocation table size"));
    std::vector<quint32> fatIds;
    for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(f, 0x4C + 4 * i));
    quint32 difat = u32(f, 0x44);
    QSet<quint32> seenDifat;
    // Each DIFAT sector gives perSector - 1 table sector numbers and names the next DIFAT sector
    // in its last word, so a 512-byte sector gives 127 numbers; seenDifat stops a looping DIFAT
    // chain.
    while (fatIds.size() < fatSectors) {
        if (difat >= c.sectors || seenDifat.contains(difat)) return c.fail(QStringLiteral("bad DIFAT chain"));
        seenDifat.insert(difat);
        const qsizetype at = c.offset(difat);
        for (quint32 i = 0; i + 1 < perSector && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(f, at + 4 * i));
        difat = u32(f, at + 4 * (perSector - 1));
    }
    c.fat.reserve(size_t(fatSectors) * perSector);
    for (quint32 id : fatIds) {
        if (id >= c.sectors) return c.fail(QStringLiteral("allocation table sector outside the file"));
        const qsizetype at = c.offset(id);
        // The table sectors are joined in order, so fat[n] is the entry of sector n across sector
        // boundaries.
        for (quint32 i = 0; i < perSector; ++i) c.fat.push_back(u32(f, at + 4 * i));
    }
    return true;
}

struct DirEntry {
    QString name;
    int type = 0;
    quint32 start = 0;
    quint64 size = 0;
};

bool readDirectory(Compound& c, std::vector<DirEntry>& entries)
{
    QByteArray dir;
    std::vector<quint32> ids;
    // The directory chain starts at the sector named at 0x30; its sectors are joined into one
    // array of 128-byte entries.
    if (!c.chain(c.fat, c.sectors, u32(c.file, 0x30), ids)) return false;
    for (quint32 id : ids) dir.append(c.file.constData() + c.offset(id), c.sectorSize);
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        DirEntry e;
        const quint16 nameBytes = u16(dir, at + 0x40);
        e.type = uchar(dir[at + 0x42]);
        // Empty entries (type 0) are not checked; the others need an even name length of at most
        // 64 bytes, terminator included.
        if (e.type != 0 && (nameBytes > 64 || nameBytes % 2 != 0))
            return c.fail(QStringLiteral("bad directory entry name"));
        if (e.type != 0 && nameBytes >= 2)
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at), nameBytes / 2 - 1);
        e.start = u32(dir, at + 0x74);
        e.size = u32(dir, at + 0x78);
        entries.push_back(e);
    }
    // The first entry must be the root (type 5); workbookStream reads the mini stream from it.
    if (entries.empty() || entries.front().type != 5) return c.fail(QStringLiteral("no root entry"));
    return true;
}

// ---- BIFF records ----

struct Record {
    quint16 type = 0;
    qsizetype body = 0;    // offset of the body in the stream
    qsizetype length = 0;
};

// Known code pages of the CODEPAGE record: the ones FreeXL converts.
bool knownCodePage(quint16 cp)
{
    static const QSet<quint16> pages = {367,  437,  720,  737,  775,  850,  852,  855,  857,  858,  860,  861,
                                        862,  863,  864,  865,  866,  869,  874,  932,  936,  949,  950,  1200,
                                        1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000, 32768,
                                        32769};
    return pages.contains(cp);
}

// A BIFF8 string of cch characters with its flag byte at pos, inside [pos, end): true when
// characters, rich-text runs and phonetic block all lie inside.
bool biff8StringFits(const QByteArray& s, qsizetype pos, qsizetype end, quint32 cch, bool withExtras)
{
    // The flag byte itself must fit before any of its bits are read.
    if (pos + 1 > end) return false;
    const uchar flags = uchar(s[pos]);
    // Outside the shared strings only the width bit is expected.
    if (!withExtras && (flags & 0xFE)) return false;
    if (withExtras && (flags & 0x04)) return false;  // see sharedStringsSound
    qsizetype at = pos + 1;
    quint32 runs = 0, phonetic = 0;
    if (withExtras && (flags & 0x08)) {
        if (at + 2 > end) return false;
        runs = u16(s, at);
        at += 2;
    }
    if (withExtras && (flags & 0x04)) {
        if (at + 4 > end) return false;
        phonetic = u32(s, at);
        at += 4;
    }
    // Characters take one or two bytes by bit 0, and each formatting run takes 4 bytes: 5
    // characters of 16-bit text with no extras need 10 bytes after the flag byte.
    const quint64 need = quint64(cch) * ((flags & 0x01) ? 2 : 1) + quint64(runs) * 4 + phonetic;
    return quint64(end - at) >= need;
}

// The shared string table: total and unique counts, then unique strings whose characters may
// continue in the following CONTINUE records (each continuation starts with a new flag byte).
bool sharedStringsSound(const QByteArray& s, const std::vector<Record>& parts, quint32* count)
{
    size_t part = 0;
    // Strings start after the 8 bytes of counts (total, then unique); only the unique count is
    // passed out for the LABELSST index check.
    qsizetype at = parts[0].body + 8;
    auto end = [&] { return parts[part].body + parts[part].length; };
    // Moves to the next part when the current one is used up; false when there is none.
    auto ensure = [&](qsizetype need) {
        if (at + need <= end()) return true;
        // A field may not be split: a part is left only when at sits exactly on its end.
        if (at != end() || part + 1 >= parts.size()) return false;
        ++part;
        at = parts[part].body;
        return at + need <= end();
    };
    if (parts[0].length < 8) return false;
    const quint32 unique = u32(s, parts[0].body + 4);
    *count = unique;
    for (quint32 i = 0; i < unique; ++i) {
        if (!ensure(3)) return false;
        const quint32 cch = u16(s, at);
        uchar flags = uchar(s[at + 2]);
        at += 3;
        // FreeXL takes only half of the phonetic block's 32-bit size and skips by whatever
        // else lies in its variable: strings with that block are not handed to it.
        if (flags & 0x04) return false;
        quint32 runs = 0, phonetic = 0;
        if (flags & 0x08) {
            if (!ensure(2)) return false;
            runs = u16(s, at);
            at += 2;
        }
        if (flags & 0x04) {
            if (!ensure(4)) return false;
            phonetic = u32(s, at);
            at += 4;
        }
        quint32 left = cch;
        // Characters fill what remains of each part: 10 single-byte characters with 4 bytes left
        // take 4 here and 6 after the flag byte of the next CONTINUE, whose width bit may differ.
        while (left > 0) {
            const qsizetype width = (flags & 0x01) ? 2 : 1;
            const qsizetype room = (end() - at) / width;
            const quint32 take = quint32(std::min<qsizetype>(room, left));
            at += take * width;
            left -= take;
            if (left == 0) break;
            if (at != end()) return false;  // half a character before the break
            // Characters go on in the next CONTINUE, which opens with its own flag byte.
            if (part + 1 >= parts.size()) return false;
            ++part;
            at = parts[part].body;
            if (at + 1 > end()) return false;
            flags = uchar(s[at]);
            at += 1;
        }
        // Formatting runs and the phonetic block may also run on into the next record.
        quint64 extra = quint64(runs) * 4 + phonetic;
        // Unlike characters, continued runs and phonetic bytes get no new flag byte at the start
        // of a CONTINUE.
        while (extra > 0) {
            const qsizetype room = end() - at;
            const qsizetype take = qsizetype(std::min<quint64>(quint64(room), extra));
            at += take;
            extra -= quint64(take);
            if (extra == 0) break;
            if (part + 1 >= parts.size()) return false;
            ++part;
            at = parts[part].body;
        }
    }
    return true;
}

struct MinLength {
    quint16 type;
    int length;
};

// Smallest bodies of the records FreeXL reads (BIFF5 and BIFF8 alike).
constexpr MinLength kMinLengths[] = {
    {0x0042, 2},   // CODEPAGE
    {0x0022, 2},   // DATEMODE
    {0x0200, 10},  // DIMENSION
    {0x00E0, 16},  // XF
    {0x0203, 14},  // NUMBER
    {0x027E, 10},  // RK
    {0x0205, 8},   // BOOLERR
    {0x0006, 20},  // FORMULA
    {0x0201, 6},   // BLANK
    {0x00FD, 10},  // LABELSST
    {0x0204, 8},   // LABEL
    {0x00D6, 8},   // RSTRING
    {0x0085, 7},   // BOUNDSHEET
    {0x041E, 3},   // FORMAT
    {0x00BD, 6},   // MULRK
    {0x00BE, 6},   // MULBLANK
};

QString recordProblem(const QString& what, const Record& r)
{
    // The position printed is that of the record header, 4 bytes before its body, in decimal; the
    // type is shown as 4 hex digits.
    return QStringLiteral("%1 (record 0x%2 at %3)").arg(what).arg(r.type, 4, 16, QLatin1Char('0')).arg(r.body - 4);
}

WorkbookCheck checkRecords(const QByteArray& s)
{
    WorkbookCheck out;
    auto fail = [&](const QString& why) {
        out.problem = why;
        return out;
    };
    std::vector<Record> records;
    QSet<qsizetype> bofAt;
    qsizetype pos = 0;
    while (pos + 4 <= s.size()) {
        Record r{u16(s, pos), pos + 4, u16(s, pos + 2)};
        // Every record must lie fully inside the stream, so field reads within a body stay in
        // bounds once its minimum length is checked.
        if (r.length > kMaxBiffRecord || r.body + r.length > s.size()) return fail(recordProblem(QStringLiteral("record runs past the stream"), r));
        // Header positions of BOF records are kept, because BOUNDSHEET stores the stream position
        // of a sheet's BOF.
        if (r.type == 0x0809) bofAt.insert(pos);
        records.push_back(r);
        pos = r.body + r.length;
    }
    if (records.empty() || records.front().type != 0x0809 || records.front().length < 4)
        return fail(QStringLiteral("workbook stream does not open with BOF"));
    const quint16 version = u16(s, records.front().body);
    // 0x0600 marks BIFF8 and 0x0500 the BIFF5 form; every later BOF must repeat the same version.
    if (version != 0x0600 && version != 0x0500) return fail(QStringLiteral("unknown BIFF version"));
    const bool biff8 = version == 0x0600;

    quint32 sharedCount = 0;
    bool haveShared = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const qsizetype end = r.body + r.length;
        // Minimum lengths are checked before the switch, so the fixed offsets read there lie
        // inside the body.
        for (const MinLength& m : kMinLengths)
            if (m.type == r.type && r.length < m.length) return fail(recordProblem(QStringLiteral("record too short"), r));
        switch (r.type) {
        case 0x0809:
            if (r.length < 4 || u16(s, r.body) != version) return fail(recordProblem(QStringLiteral("BOF of another version"), r));
            break;
        case 0x0042:
            if (!knownCodePage(u16(s, r.body))) return fail(recordProblem(QStringLiteral("unknown code page"), r));
            break;
        case 0x00BD:
        case 0x00BE:
            // Both records have 6 fixed bytes; MULRK then holds 6-byte entries and MULBLANK 2-byte
            // ones, so a MULRK of length 18 gives two entries.
            if ((r.length - 6) % (r.type == 0x00BD ? 6 : 2) != 0) return fail(recordProblem(QStringLiteral("bad cell list"), r));
            break;
        case 0x0085: {
            if (!bofAt.contains(qsizetype(u32(s, r.body)))) return fail(recordProblem(QStringLiteral("sheet offset not on a BOF"), r));
            const quint32 cch = uchar(s[r.body + 6]);
            // The name length byte is at 6; BIFF8 puts a flag byte at 7 before the characters,
            // while BIFF5 starts its single-byte characters there.
            const bool fits = biff8 ? biff8StringFits(s, r.body + 7, end, cch, false) : r.body + 7 + qsizetype(cch) <= end;
            if (!fits) return fail(recordProblem(QStringLiteral("sheet name runs past its record"), r));
            break;
        }
        case 0x0204:
        case 0x00D6: {
            const quint32 cch = u16(s, r.body + 6);
            // The 16-bit length is at 6 and the text at 8, behind a flag byte in BIFF8.
            const bool fits = biff8 ? biff8StringFits(s, r.body + 8, end, cch, false) : r.body + 8 + qsizetype(cch) <= end;
            if (!fits) return fail(recordProblem(QStringLiteral("cell text runs past its record"), r));
            break;
        }
        case 0x041E: {
            bool fits;
            if (biff8)
                fits = r.length >= 5 && biff8StringFits(s, r.body + 4, end, u16(s, r.body + 2), false);
            else
                fits = r.body + 3 + qsizetype(uchar(s[r.body + 2])) <= end;
            if (!fits) return fail(recordProblem(QStringLiteral("number format runs past its record"), r));
            break;
        }
        case 0x00FC: {
            // A shared string table is taken only in BIFF8 and only once; a LABELSST before it
            // fails because haveShared is still false.
            if (!biff8 || haveShared) return fail(recordProblem(QStringLiteral("unexpected shared string table"), r));
            std::vector<Record> parts{r};
            // Its continuation is every CONTINUE record that directly follows it.
            for (size_t j = i + 1; j < records.size() && records[j].type == 0x003C; ++j) parts.push_back(records[j]);
            if (!sharedStringsSound(s, parts, &sharedCount)) return fail(recordProblem(QStringLiteral("shared strings run past their records"), r));
            haveShared = true;
            break;
        }
        case 0x00FD:
            if (!haveShared || u32(s, r.body + 6) >= sharedCount) return fail(recordProblem(QStringLiteral("shared string index out of range"), r));
            break;
        case 0x002F:
            return fail(QStringLiteral("workbook is encrypted"));
        default:
            break;
        }
    }
    out.sound = true;
    return out;
}

}  // namespace

QByteArray workbookStream(const QByteArray& file, QString* problem)
{
    Compound c{file};
    std::vector<DirEntry> entries;
    QByteArray stream;
    if (loadCompound(c) && readDirectory(c, entries)) {
        const DirEntry* book = nullptr;
        // The first stream entry named Workbook or Book, in any case, is taken.
        for (const DirEntry& e : entries)
            if (e.type == 2 && (e.name.compare(QStringLiteral("Workbook"), Qt::CaseInsensitive) == 0 ||
                                e.name.compare(QStringLiteral("Book"), Qt::CaseInsensitive) == 0)) {
                book = &e;
                break;
            }
        // The cutoff at 0x38 decides: sizes at or above it use regular sectors.
        const quint32 cutoff = u32(file, 0x38);
        if (!book) {
            c.fail(QStringLiteral("no workbook stream"));
        } else if (book->size >= cutoff) {
            c.readStream(book->start, book->size, stream);
        } else {
            // Small streams live in the mini stream (the root entry's stream), in 64-byte
            // sectors chained by the mini allocation table.
            QByteArray mini, miniFatBytes;
            std::vector<quint32> miniFat, ids;
            const DirEntry& root = entries.front();
            if (c.readStream(root.start, root.size, mini) &&
                c.readStream(u32(file, 0x3C), quint64(u32(file, 0x40)) * quint64(c.sectorSize), miniFatBytes)) {
                for (qsizetype at = 0; at + 4 <= miniFatBytes.size(); at += 4) miniFat.push_back(u32(miniFatBytes, at));
                const quint32 miniSectors = quint32(mini.size() / 64);
                // Mini sector n lies at n * 64 in the mini stream, so start 2 begins at byte 128.
                if (c.chain(miniFat, miniSectors, book->start, ids)) {
                    if (quint64(ids.size()) * 64 < book->size) {
                        c.fail(QStringLiteral("stream longer than its chain"));
                    } else {
                        for (quint32 id : ids) stream.append(mini.constData() + qsizetype(id) * 64, 64);
                        stream.truncate(qsizetype(book->size));
                    }
                }
            }
        }
    }
    // Any recorded problem discards a partly built stream, so callers get either a whole stream or
    // none.
    if (!c.problem.isEmpty()) stream.clear();
    if (problem) *problem = c.problem;
    return stream;
}

WorkbookCheck checkWorkbookStructure(const QByteArray& file)
{
    QString problem;
    const QByteArray stream = workbookStream(file, &problem);
    if (!problem.isEmpty()) return {false, problem};
    if (stream.isEmpty()) return {false, QStringLiteral("empty workbook stream")};
    return checkRecords(stream);
}
