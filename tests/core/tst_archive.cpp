// ZIP archives: round trips, run bits, refused entry names, damaged entries.
#include "core/Archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {
// An archive entry as raw bytes: the name exactly as stored and the content uncompressed.
struct RawEntry {
    QByteArray name;
    QByteArray data;
};

// Writes an archive with libzip directly, names taken as they are (also the ones the
// program refuses to write).
bool writeRaw(const QString& file, const QList<RawEntry>& entries, bool deflate)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) return false;
    // Entries are added in list order, so a test controls which entry the unpacker meets first.
    for (const RawEntry& e : entries) {
        zip_source_t* s = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(z, e.name.constData(), s, ZIP_FL_ENC_RAW);
        if (i < 0) {
            zip_source_free(s);
            // After a failed add the archive is discarded, so no half-written file is left.
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& data)
{
    // Parent folders are created first, so a path such as ziel/clash/drin.txt works on an empty
    // folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // QVERIFY returns only from this helper; the calling test goes on after a failed open.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every file and folder below dir, relative, sorted (hidden ones included).
QStringList tree(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}
}  // namespace

// Each slot is one test case; a _data slot supplies the rows for the slot of the same name.
class TestArchive : public QObject {
    Q_OBJECT
private slots:
    void entryPaths_data();
    void entryPaths();
    void roundTripKeepsContentAndRunBits();
    void packOneFile();
    void existingFilesAreReplaced();
    void refusedNamesWriteNothing_data();
    void refusedNamesWriteNothing();
    void linkOutOfTargetIsRefused();
    void refusedTargetLeavesFolderAsItWas_data();
    void refusedTargetLeavesFolderAsItWas();
    void unpackedSizeIsLimited();
    void damagedEntryGivesCrcErrorAndNoFile_data();
    void damagedEntryGivesCrcErrorAndNoFile();
    void unreadableArchives();
};

void TestArchive::entryPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // These rows show the normalising rules: backslashes become slashes, "." parts and doubled
    // separators drop out, and a trailing slash marks a folder.
    QTest::newRow("plain") << "a.txt" << "a.txt";
    QTest::newRow("nested") << "templates/druck.htm" << "templates/druck.htm";
    QTest::newRow("folder") << "templates/" << "templates/";
    QTest::newRow("backslash separator") << "templates\\druck.htm" << "templates/druck.htm";
    QTest::newRow("dot parts dropped") << "./a//b/./c" << "a/b/c";
    // Parent parts, a leading root, a drive letter and control characters all give an empty path,
    // meaning the name is refused.
    QTest::newRow("parent") << "../x" << "";
    QTest::newRow("parent inside") << "a/../../x" << "";
    QTest::newRow("parent by backslash") << "..\\x" << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("absolute by backslash") << "\\etc\\passwd" << "";
    QTest::newRow("drive letter") << "C:/Windows/x" << "";
    QTest::newRow("drive relative") << "c:x" << "";
    // The drive check applies to the first part left after dot parts and doubled separators are
    // dropped, so "./C:/x" is refused while "a/c:x" keeps its colon.
    QTest::newRow("drive letter after dot part") << "./C:/x" << "";
    QTest::newRow("drive letter after doubled separator") << ".//c:x" << "";
    QTest::newRow("colon later is a name") << "a/c:x" << "a/c:x";
    QTest::newRow("only dots") << "./." << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("control character") << "a\nb" << "";
}

void TestArchive::entryPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(safeEntryPath(name), path);
}

void TestArchive::roundTripKeepsContentAndRunBits()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("paket.cpr"));
    QByteArray big;
    // 200000 bytes cycling through 23 letters: large enough to compress, and above the 1000-byte
    // cap used below.
    for (int i = 0; i < 200000; ++i) big.append(char('a' + i % 23));
    const QList<ArchiveMember> members = {{QStringLiteral("kalvera"), QByteArray("\x7f" "ELF program"), true},
                                          {QStringLiteral("templates/Übersicht.htm"), QByteArray("<p>Größe</p>"), false},
                                          {QStringLiteral("leer.txt"), QByteArray(), false},
                                          {QStringLiteral("daten/gross.bin"), big, false}};
    QString error;
    QVERIFY2(writeArchive(archive, members, &error), qPrintable(error));

    const QString target = dir.filePath(QStringLiteral("ziel"));
    QVERIFY2(unpackArchive(archive, target, &error), qPrintable(error));
    QCOMPARE(tree(target), (QStringList{QStringLiteral("daten"), QStringLiteral("daten/gross.bin"), QStringLiteral("kalvera"),
                                        QStringLiteral("leer.txt"), QStringLiteral("templates"),
                                        QStringLiteral("templates/Übersicht.htm")}));
    for (const ArchiveMember& m : members) {
        const QString file = target + u'/' + m.name;
        QCOMPARE(readAll(file), m.data);
        // The run bit must survive the round trip in both directions, and every unpacked file
        // stays readable for others.
        QCOMPARE(QFileInfo(file).isExecutable(), m.executable);
        QVERIFY(QFile::permissions(file) & QFileDevice::ReadOther);
    }

    // The same members read in memory; member names ignore letter case.
    QList<ArchiveMember> back;
    QVERIFY2(readArchive(archive, back, &error), qPrintable(error));
    QCOMPARE(back.size(), members.size());
    // readArchive returns the members in the order they were written.
    for (int i = 0; i < members.size(); ++i) {
        QCOMPARE(back[i].name, members[i].name);
        QCOMPARE(back[i].data, members[i].data);
        QCOMPARE(back[i].executable, members[i].executable);
    }
    QByteArray one;
    QVERIFY2(readArchiveMember(archive, QStringLiteral("TEMPLATES/übersicht.htm"), one, &error), qPrintable(error));
    QCOMPARE(one, QByteArray("<p>Größe</p>"));
    // The last argument caps the member's size, so the 200000-byte member fails against a cap of
    // 1000.
    QVERIFY(!readArchiveMember(archive, QStringLiteral("daten/gross.bin"), one, &error, 1000));
    QVERIFY(!readArchiveMember(archive, QStringLiteral("fehlt.txt"), one, &error));
    // The error names the member that was not found.
    QVERIFY2(error.contains(QStringLiteral("fehlt.txt")), qPrintable(error));

    // A member name the unpacker would refuse is not written either.
    QVERIFY(!writeArchive(dir.filePath(QStringLiteral("boese.zip")), {{QStringLiteral("../x"), "x", false}}, &error));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("boese.zip"))));
}

void TestArchive::packOneFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quelle/Daten.mdb"));
    writeFile(file, "SQLite format 3 ...");
    const QString archive = dir.filePath(QStringLiteral("sicherung.zip"));
    // An older archive at the same place is replaced, not extended.
    QVERIFY(writeArchive(archive, {{QStringLiteral("alt.txt"), "alt", false}}));

    // packArchive stores the one file under its base name only; the Quelle/ folder is dropped.
    QVERIFY(packArchive(file, archive));
    QStringList names;
    QVERIFY(archiveEntryNames(archive, names));
    QCOMPARE(names, QStringList{QStringLiteral("Daten.mdb")});
    QString error;
    const QString target = dir.filePath(QStringLiteral("ziel"));
    QVERIFY2(unpackArchive(archive, target, &error), qPrintable(error));
    QCOMPARE(readAll(target + QStringLiteral("/Daten.mdb")), QByteArray("SQLite format 3 ..."));

    // A missing source leaves no archive behind, and a target folder that does not exist makes
    // packing fail.
    QVERIFY(!packArchive(dir.filePath(QStringLiteral("fehlt.txt")), dir.filePath(QStringLiteral("neu.zip"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("neu.zip"))));
    QVERIFY(!packArchive(file, dir.filePath(QStringLiteral("kein/ordner/neu.zip"))));
}

void TestArchive::existingFilesAreReplaced()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ziel"));
    // The old content is longer than the new, so a leftover tail would show that the file was not
    // truncated.
    writeFile(target + QStringLiteral("/a.txt"), "alter Inhalt, länger als der neue");
    writeFile(target + QStringLiteral("/bleibt.txt"), "bleibt");
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeArchive(archive, {{QStringLiteral("a.txt"), "neu", false}}));
    QString error;
    QVERIFY2(unpackArchive(archive, target, &error), qPrintable(error));
    QCOMPARE(readAll(target + QStringLiteral("/a.txt")), QByteArray("neu"));
    // Files that are not in the archive stay.
    QCOMPARE(tree(target), (QStringList{QStringLiteral("a.txt"), QStringLiteral("bleibt.txt")}));
}

void TestArchive::refusedNamesWriteNothing_data()
{
    QTest::addColumn<QByteArray>("badName");
    QTest::newRow("parent") << QByteArray("../x");
    QTest::newRow("parent deeper") << QByteArray("sub/../../x");
    QTest::newRow("parent by backslash") << QByteArray("..\\x");
    QTest::newRow("absolute") << QByteArray("/tmp/kalvera-absolute-entry-test");
    QTest::newRow("drive letter") << QByteArray("C:\\x");
}

void TestArchive::refusedNamesWriteNothing()
{
    QFETCH(QByteArray, badName);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("boese.zip"));
    // A harmless entry first: it must not be written either.
    QVERIFY(writeRaw(archive, {{"gut.txt", "gut"}, {"sub/", ""}, {badName, "boese"}}, true));
    // The target is two levels down, so a "../x" entry would land inside dir and show up in the
    // tree taken over all of dir.
    const QString target = dir.filePath(QStringLiteral("a/ziel"));
    QVERIFY(QDir().mkpath(target));
    const QStringList before = tree(dir.path());

    QString error;
    QVERIFY(!unpackArchive(archive, target, &error));
    // The error names the refused entry and states that nothing was unpacked.
    QVERIFY2(error.contains(QString::fromUtf8(badName)), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("nichts entpackt")), qPrintable(error));
    QCOMPARE(tree(dir.path()), before);
    // The absolute row points outside the temporary folder, so its path is checked on its own.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/kalvera-absolute-entry-test")));
}

void TestArchive::linkOutOfTargetIsRefused()
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("aussen"));
    const QString target = dir.filePath(QStringLiteral("ziel"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(target));
    // verweis is a symbolic link inside the target that points at a sibling folder outside it.
    QVERIFY(QFile::link(outside, target + QStringLiteral("/verweis")));
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeArchive(archive, {{QStringLiteral("verweis/x.txt"), "x", false}}));
    QString error;
    // An entry whose path runs through the link is refused, and nothing appears in the outside
    // folder.
    QVERIFY(!unpackArchive(archive, target, &error));
    QVERIFY2(error.contains(QStringLiteral("verweis")), qPrintable(error));
    QVERIFY(tree(outside).isEmpty());
}

// A target that cannot be taken refuses the archive before any file is replaced.
void TestArchive::refusedTargetLeavesFolderAsItWas_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<bool>("existingFolder");  // "clash" is a folder in the target already
    // In each row the clash comes after ok.txt, so a replaced ok.txt would show that writing began
    // before every target was checked.
    QTest::newRow("file, then a folder of the same name") << QList<QByteArray>{"ok.txt", "clash", "clash/inner"} << false;
    QTest::newRow("folder, then a file of the same name") << QList<QByteArray>{"ok.txt", "clash/inner", "clash"} << false;
    QTest::newRow("file over an existing folder") << QList<QByteArray>{"ok.txt", "clash"} << true;
}

void TestArchive::refusedTargetLeavesFolderAsItWas()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(bool, existingFolder);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ziel"));
    writeFile(target + QStringLiteral("/ok.txt"), "alt");
    // With existingFolder set, clash is a folder holding a file, which a file entry cannot
    // replace.
    if (existingFolder) writeFile(target + QStringLiteral("/clash/drin.txt"), "drin");
    const QStringList before = tree(target);
    QList<RawEntry> entries;
    // Every entry carries the content "neu", so an ok.txt that was written would read "neu"
    // instead of "alt".
    for (const QByteArray& n : names) entries.append({n, "neu"});
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeRaw(archive, entries, true));

    QString error;
    QVERIFY(!unpackArchive(archive, target, &error));
    QVERIFY2(error.contains(QStringLiteral("clash")), qPrintable(error));
    QCOMPARE(readAll(target + QStringLiteral("/ok.txt")), QByteArray("alt"));
    QCOMPARE(tree(target), before);
}

// A small archive of highly compressible entries does not fill the disk.
void TestArchive::unpackedSizeIsLimited()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("bombe.zip"));
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    // Three entries of 4 MiB of zeros, 12582912 bytes in all, must compress to under 100 KiB.
    QVERIFY(writeRaw(archive, {{"a.bin", zeros}, {"b.bin", zeros}, {"c.bin", zeros}}, true));
    QVERIFY(QFileInfo(archive).size() < 100 * 1024);
    const QString target = dir.filePath(QStringLiteral("ziel"));
    QString error;
    // 10 MiB is below the 12 MiB total, so unpacking fails and the target tree stays empty.
    QVERIFY(!unpackArchive(archive, target, &error, 10 * 1024 * 1024));
    QVERIFY2(error.contains(QStringLiteral("größer als erlaubt")), qPrintable(error));
    QCOMPARE(tree(target), QStringList());
    // Within the limit it is unpacked.
    QVERIFY2(unpackArchive(archive, target, &error, 12 * 1024 * 1024), qPrintable(error));
    QCOMPARE(QFileInfo(target + QStringLiteral("/c.bin")).size(), qint64(zeros.size()));
}

void TestArchive::damagedEntryGivesCrcErrorAndNoFile_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::newRow("stored") << false;
    QTest::newRow("deflated") << true;
}

void TestArchive::damagedEntryGivesCrcErrorAndNoFile()
{
    QFETCH(bool, deflate);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("kaputt.zip"));
    QByteArray content;
    // Numbers in a scrambled order give content that still takes some room when deflated.
    for (int i = 0; i < 5000; ++i) content += QByteArray::number(i * 7919 % 10007) + ';';
    QVERIFY(writeRaw(archive, {{"eins.txt", "gut"}, {"zwei.txt", content}}, deflate));

    // Change one byte in the middle of the second entry's data.
    QByteArray bytes = readAll(archive);
    // The first "zwei.txt" in the file is the name in that entry's local header, which comes
    // before its data.
    const qsizetype header = bytes.indexOf("zwei.txt");
    QVERIFY(header > 0);
    // Adding 8 skips the name; a quarter of the rest of the file lands inside the entry's data,
    // and XOR 0x21 changes two bits of that byte.
    const qsizetype at = header + 8 + (bytes.size() - header) / 4;
    bytes[at] = char(bytes[at] ^ 0x21);
    writeFile(archive, bytes);

    const QString target = dir.filePath(QStringLiteral("ziel"));
    writeFile(target + QStringLiteral("/zwei.txt"), "vorher");
    QString error;
    QVERIFY(!unpackArchive(archive, target, &error));
    QCOMPARE(error, QStringLiteral("CRC Error in \"zwei.txt\"."));
    // Nothing is written: the older zwei.txt keeps its content, and eins.txt, though intact, does
    // not appear either.
    QCOMPARE(tree(target), QStringList{QStringLiteral("zwei.txt")});
    QCOMPARE(readAll(target + QStringLiteral("/zwei.txt")), QByteArray("vorher"));

    QByteArray data;
    // Reading the damaged member on its own gives the same error, while the intact member still
    // reads.
    QVERIFY(!readArchiveMember(archive, QStringLiteral("zwei.txt"), data, &error));
    QCOMPARE(error, QStringLiteral("CRC Error in \"zwei.txt\"."));
    QVERIFY(readArchiveMember(archive, QStringLiteral("eins.txt"), data, &error));
    QCOMPARE(data, QByteArray("gut"));
}

void TestArchive::unreadableArchives()
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.zip"));
    writeFile(text, "kein Archiv");
    QString error;
    QVERIFY(!unpackArchive(text, dir.filePath(QStringLiteral("ziel")), &error));
    QVERIFY2(error.contains(QStringLiteral("kein lesbares ZIP-Archiv")), qPrintable(error));
    // A file that is not an archive fails before the target folder is created.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ziel"))));
    QVERIFY(!unpackArchive(dir.filePath(QStringLiteral("fehlt.zip")), dir.filePath(QStringLiteral("ziel")), &error));
    QVERIFY2(error.contains(QStringLiteral("nicht gefunden")), qPrintable(error));
}

// No QApplication is created, because these tests only work with files.
QTEST_APPLESS_MAIN(TestArchive)
#include "tst_archive.moc"
