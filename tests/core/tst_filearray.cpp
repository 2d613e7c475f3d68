// File search: patterns, hidden files, subfolders, the stop flag, sorting and totals.
#include "core/FileArray.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates any missing parent folders first, so nested paths such as kbilder/7/foto.jpg can be
// written in one call, then fills the file with size bytes of 'x' so the byte totals in the test
// rows can be worked out by hand. A failing QVERIFY here leaves only this helper, not the calling
// test.
void makeFile(const QString& path, int size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}
}  // namespace

// Qt Test calls init before every test function, so each slot starts from a fresh tree and the
// files removed in deleteFiles are back for the next test.
class TestFileArray : public QObject {
    Q_OBJECT
private slots:
    void init();
    void find_data();
    void find();
    void stopFlagEndsSearch();
    void missingFolderAddsNothing();
    void deleteFiles();

private:
    // Replacing this pointer in init destroys the previous QTemporaryDir, which by default removes
    // its folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Has a trailing slash, so cutting root().size() characters from a full path leaves the path
    // relative to the folder, and folder entries can be compared as they are listed.
    QString root() const { return m_dir->path() + u'/'; }
};

// Top-level file sizes 10+20+3+4 give the 37 bytes in find_data; kbilder holds 150 bytes over two
// levels; the 1000 bytes under .cache would show up in any total that entered a dot folder.
void TestFileArray::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    makeFile(root() + QStringLiteral("b.jpg"), 10);
    makeFile(root() + QStringLiteral("A.JPG"), 20);
    makeFile(root() + QStringLiteral("liesmich"), 3);
    makeFile(root() + QStringLiteral(".versteckt.txt"), 4);
    makeFile(root() + QStringLiteral("kbilder/7/foto.jpg"), 100);
    makeFile(root() + QStringLiteral("kbilder/foto.bmp"), 50);
    makeFile(root() + QStringLiteral(".cache/x.jpg"), 1000);
    QVERIFY(QDir().mkpath(root() + QStringLiteral("leer")));
    // If the search followed this link, the kbilder files would be listed a second time and the
    // subfolder total would go above 180.
    QVERIFY(QFile::link(root() + QStringLiteral("kbilder"), root() + QStringLiteral("verweis")));
}

// Worked totals: all top files 37, the two jpg files 10+20=30, and with subfolders 30+100+50=180,
// which leaves out .cache and the duplicate under verweis.
void TestFileArray::find_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("files");  // relative to the folder, in list order
    QTest::addColumn<qint64>("bytes");

    QTest::newRow("all files of the folder")
        << QStringList() << false
        << QStringList{".versteckt.txt", "A.JPG", "b.jpg", "liesmich"} << qint64(37);
    // liesmich has no dot, yet the expected list still holds it under the "*.*" pattern.
    QTest::newRow("star dot star also takes names without a dot")
        << QStringList{"*.*"} << false << QStringList{".versteckt.txt", "A.JPG", "b.jpg", "liesmich"} << qint64(37);
    QTest::newRow("pattern ignores letter case")
        << QStringList{"*.jpg"} << false << QStringList{"A.JPG", "b.jpg"} << qint64(30);
    // b.jpg matches both patterns; the total stays 30 rather than 40, so each file is counted
    // once.
    QTest::newRow("overlapping patterns list a file once")
        << QStringList{"*.jpg", "b*"} << false << QStringList{"A.JPG", "b.jpg"} << qint64(30);
    // Dot folders and linked folders are not entered.
    QTest::newRow("with subfolders")
        << QStringList{"*.jpg", "*.bmp"} << true
        << QStringList{"A.JPG", "b.jpg", "kbilder/7/foto.jpg", "kbilder/foto.bmp"} << qint64(180);
}

void TestFileArray::find()
{
    QFETCH(QStringList, patterns);
    QFETCH(bool, subfolders);
    QFETCH(QStringList, files);
    QFETCH(qint64, bytes);
    TFileArray list;
    QStringList status;
    // The null pointer passes no stop flag; each status message the search reports is collected
    // for the folder count below.
    list.findFiles(m_dir->path(), patterns, nullptr, subfolders, [&](const QString& s) { status << s; });
    QStringList found;
    for (const TFile& f : list.files()) {
        QCOMPARE(f.PathFilename, f.Path + f.Filename);
        QVERIFY(f.Path.endsWith(u'/'));
        found << f.PathFilename.mid(root().size());
    }
    QCOMPARE(found, files);
    QCOMPARE(list.Count(), files.size());
    QCOMPARE(list.Bytes(), bytes);
    // One status message is expected for each folder in folders(), and the first one names the
    // start folder.
    QCOMPARE(status.first(), QStringLiteral("Scan ") + root());
    QCOMPARE(list.folders().size(), status.size());
    if (subfolders) QVERIFY(list.folders().contains(root() + QStringLiteral("kbilder/7/")));
    // Only .versteckt.txt carries the Hidden attribute, so the count is 1 in rows that list it and
    // 0 in the rest.
    const int hidden = int(std::count_if(list.files().begin(), list.files().end(),
                                         [](const TFile& f) { return f.Attr & TFile::Hidden; }));
    QCOMPARE(hidden, files.contains(QStringLiteral(".versteckt.txt")) ? 1 : 0);
}

void TestFileArray::stopFlagEndsSearch()
{
    TFileArray list;
    bool stop = false;
    // The callback sets the flag at the first status message. The search still lists the four
    // files of the start folder but enters no subfolder.
    list.findFiles(m_dir->path(), {}, &stop, true, [&](const QString&) { stop = true; });
    QCOMPARE(list.folders(), QStringList{root()});
    QCOMPARE(list.Count(), 4);
}

void TestFileArray::missingFolderAddsNothing()
{
    TFileArray list;
    // A folder that does not exist is not recorded in folders() either.
    list.findFiles(root() + QStringLiteral("fehlt"), {}, nullptr, true);
    QCOMPARE(list.Count(), 0);
    QVERIFY(list.folders().isEmpty());
}

void TestFileArray::deleteFiles()
{
    TFileArray list;
    list.findFiles(root() + QStringLiteral("kbilder"), {}, nullptr, true);
    // The search in kbilder with subfolders finds foto.jpg and foto.bmp, so two deletions are
    // expected, and files outside that folder stay.
    QCOMPARE(list.deleteFiles(), 2);
    QVERIFY(!QFile::exists(root() + QStringLiteral("kbilder/7/foto.jpg")));
    QVERIFY(QFile::exists(root() + QStringLiteral("b.jpg")));
    // Already gone: nothing more to delete, no failure.
    QCOMPARE(list.deleteFiles(), 0);
}

// No application object is created, because only the file system is used.
QTEST_APPLESS_MAIN(TestFileArray)
#include "tst_filearray.moc"
