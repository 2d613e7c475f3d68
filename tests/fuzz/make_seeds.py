#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into tests/fuzz/corpus/<target>/.

The seeds are committed; this script documents how they were made and makes them again."""
import io
import os
import stat
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def zip_bytes(entries):
    """entries: (name, data, unix mode or None)"""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_DEFLATED
            if mode is not None:
                info.external_attr = mode << 16
            z.writestr(info, data)
    return buf.getvalue()


# ---- INI files ----
put("ini", "settings.ini", "[Programm]\r\nDatenbank=Daten.mdb\r\nisclient=0\r\n; Kommentar\r\n"
    "[Online]\r\nBenutzer=\"Jürgen\"\r\nPasswort=\r\n".encode("utf-8"))
put("ini", "latin1.ini", "[Größen]\nBreite = 1024\nName=Müller\n".encode("latin-1"))
put("ini", "bom.ini", b"\xef\xbb\xbf[A]\rkey=\"value\"\r[B\nx=y\n[]\n=leer\n")

# ---- own-food export files ----
member = ("[0_ABBREV]\r\nBezeichnung=Apfelmus\r\nBezeichnung_ENG=Apple sauce\r\nprotein=0.2\r\n"
          "lipid_tot=0.1\r\ncarbohydrt=17\r\nenerg_kcal=68\r\nwater=82\r\nfiber_td=1.2\r\n"
          "[0_NUT_DATA]\r\n203=    0.20\r\n208=   68.00\r\n401=    2.00\r\n").encode("utf-8")
put("exp", "one_food.exp", zip_bytes([("lm_export_anna.$$$", member, None)]))
put("exp", "two_members.exp", zip_bytes([("a.$$$", member, None), ("b.txt", b"x", None)]))
put("exp", "climbing_member.exp", zip_bytes([("../lm_export.$$$", member, None)]))
put("exp", "member_only.ini", member)

# ---- ZIP archives ----
put("zip", "plain.zip", zip_bytes([("liesmich.txt", b"Hallo", None), ("ordner/", b"", stat.S_IFDIR | 0o755),
                                   ("ordner/programm", b"#!/bin/sh\n", stat.S_IFREG | 0o755)]))
put("zip", "climbing.zip", zip_bytes([("../draussen.txt", b"x", None)]))
put("zip", "absolute.zip", zip_bytes([("/tmp/absolut.txt", b"x", None), ("C:\\windows.txt", b"x", None)]))
put("zip", "link.zip", zip_bytes([("verweis", b"/etc/passwd", stat.S_IFLNK | 0o777)]))
put("zip", "name_only.txt", b"a/./b//c\\..\\d")

# ---- spreadsheets ----
def rec(rtype, body):
    return struct.pack("<HH", rtype, len(body)) + body


own = rec(0x0809, struct.pack("<HHHH", 0, 0x10, 0, 0))
own += rec(0x0204, struct.pack("<HHHH", 0, 0, 0, 4) + b"Name")
own += rec(0x0203, struct.pack("<HHHd", 1, 0, 0, 12.5))
own += rec(0x0204, struct.pack("<HHHH", 1, 1, 0, 6) + "Müsli".encode("cp1252") + b"\x80")
own += rec(0x000A, b"")
put("sheet", "own.xls", own)


def biff8_workbook(filler=0):
    """A small BIFF8 workbook: code page, a date mode, one sheet, shared strings, cells."""
    def bof(kind):
        return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))

    strings = ["Name", "Größe"]
    sst = struct.pack("<II", len(strings), len(strings))
    for s in strings:
        sst += struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")
    sheet = bof(0x10) + rec(0x0200, struct.pack("<IIHHH", 0, 2, 0, 2, 0))
    sheet += rec(0x00FD, struct.pack("<HHHI", 0, 0, 15, 0)) + rec(0x00FD, struct.pack("<HHHI", 0, 1, 15, 1))
    sheet += rec(0x027E, struct.pack("<HHHI", 1, 0, 15, (182 << 2) | 2))
    sheet += rec(0x0203, struct.pack("<HHHd", 1, 1, 15, 12.5)) + rec(0x000A, b"")

    def globals_(offset):
        g = bof(0x05) + rec(0x0042, struct.pack("<H", 1200)) + rec(0x0022, struct.pack("<H", 0))
        g += b"".join(rec(0x00E0, struct.pack("<HHH", 0, 0, 0xFFF5) + bytes(14)) for _ in range(15))
        g += rec(0x00E0, struct.pack("<HHH", 0, 0, 1) + bytes(14))
        g += rec(0x0085, struct.pack("<IBBBB", offset, 0, 0, 6, 1) + "Blatt1".encode("utf-16-le"))
        g += rec(0x00FC, sst)
        if filler:  # WRITEACCESS padding, so that the stream needs regular sectors
            g += rec(0x005C, b" " * filler)
        g += rec(0x000A, b"")
        return g

    g = globals_(0)
    return globals_(len(g)) + sheet


def compound(stream, small):
    """A compound document holding the stream "Workbook"; small streams go to the mini stream."""
    sec = 512
    fat = {}
    sectors = []

    def alloc(data):
        first = len(sectors)
        n = max(1, (len(data) + sec - 1) // sec)
        for i in range(n):
            sectors.append(data[i * sec:(i + 1) * sec].ljust(sec, b"\0"))
            fat[first + i] = first + i + 1 if i + 1 < n else 0xFFFFFFFE
        return first

    def direntry(name, kind, start, size, child=0xFFFFFFFF):
        n = (name + "\0").encode("utf-16-le") if name else b""
        e = n.ljust(64, b"\0") + struct.pack("<HBB", len(n), kind, 1)
        e += struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + bytes(16) + bytes(4) + bytes(16)
        e += struct.pack("<III", start, size, 0)
        return e

    if small:
        mini = stream.ljust((len(stream) + 63) // 64 * 64, b"\0")
        nmini = len(mini) // 64
        minifat = b"".join(struct.pack("<I", i + 1 if i + 1 < nmini else 0xFFFFFFFE) for i in range(nmini))
        root_start = alloc(mini)
        minifat_start = alloc(minifat)
        book = direntry("Workbook", 2, 0, len(stream))
        root = direntry("Root Entry", 5, root_start, len(mini), child=1)
        minifat_count = 1
    else:
        book_start = alloc(stream)
        book = direntry("Workbook", 2, book_start, len(stream))
        root = direntry("Root Entry", 5, 0xFFFFFFFE, 0, child=1)
        minifat_start, minifat_count = 0xFFFFFFFE, 0
    dir_start = alloc((root + book).ljust(sec, b"\0"))
    fat_sector = len(sectors)
    fat[fat_sector] = 0xFFFFFFFD
    table = b"".join(struct.pack("<I", fat.get(i, 0xFFFFFFFF)) for i in range(sec // 4))
    sectors.append(table)
    header = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
    header += bytes(6) + struct.pack("<IIII", 0, 1, dir_start, 0) + struct.pack("<IIIII", 4096, minifat_start,
                                                                               minifat_count, 0xFFFFFFFE, 0)
    header += struct.pack("<I", fat_sector) + b"\xff" * (4 * 108)
    return header + b"".join(sectors)


put("sheet", "workbook_mini.xls", compound(biff8_workbook(), True))
put("sheet", "workbook.xls", compound(biff8_workbook(4200), False))
