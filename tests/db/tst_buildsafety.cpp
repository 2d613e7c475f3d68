// Building the shipped database from damaged input and over an existing database: a clear
// message naming the file and record, nothing half-built left, user data never overwritten
// unless asked.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

namespace {
using Entries = QList<QPair<QString, QByteArray>>;

// Every build in these tests reads the real data folder, except the cases that must damage a data
// file. Those cases work on a copy made by copyDataDir, so this folder is only ever read.
QString realDataDir() { return QStringLiteral(KALVERA_SOURCE_DIR "/data"); }

// Yields a record that builds cleanly. Its uid matches the file name 01001, and it has one measure
// and three nutrients, so butter and apple together give the 2 foods and 6 nutrient values that
// fixtureBuilds expects.
QByteArray butterRecord()
{
    return "<food uid=\"01001\" fcf=\"8.79\" name=\"Butter, salted\"><measure amount=\"1.0\" name=\"tbsp\" grams=\"14.2\"/>"
           "<nutrient amount=\"717.0\" name=\"Energy\"/><nutrient amount=\"0.85\" name=\"Protein\"/>"
           "<nutrient amount=\"81.11\" name=\"Fat\"/></food>";
}

// The record-level faults in badInput all damage this record. It is entries[2], which is why those
// messages must name usda_sr24/09003.xml. Its measure "cup, chopped" is the label that the
// nomeasure case leaves without a German form.
QByteArray appleRecord()
{
    return "<food uid=\"09003\" name=\"Apples, raw, with skin\"><measure amount=\"0.5\" name=\"cup, chopped\" grams=\"62.5\"/>"
           "<nutrient amount=\"52.0\" name=\"Energy\"/><nutrient amount=\"13.81\" name=\"Carbs\"/>"
           "<nutrient amount=\"2.4\" name=\"Fiber\"/></food>";
}

// The index holds one "number|English name" line per food and ends its lines with CRLF.
// fixtureBuilds shows that the builder accepts CRLF, while the badindex case rewrites the index
// with LF. badInput addresses the entries by position: 0 is the index, 1 is butter and 2 is apple.
Entries goodEntries()
{
    return {{QStringLiteral("usda_sr24/foods.index"), QByteArray("01001|Butter, salted\r\n09003|Apples, raw, with skin\r\n")},
            {QStringLiteral("usda_sr24/01001.xml"), butterRecord()},
            {QStringLiteral("usda_sr24/09003.xml"), appleRecord()}};
}

// Writes a ZIP archive; with store the entries are not compressed (so that a test can damage
// their bytes in place).
void writeJar(const QString& path, const Entries& entries, bool store = false)
{
    int err = 0;
    // ZIP_TRUNCATE discards any archive already at the path, so a reused path starts empty. A
    // QVERIFY failure in this helper returns only from the helper, but the failure is still
    // recorded for the running test.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& e : entries) {
        // With freep 0, libzip neither copies nor frees the buffer, so the bytes must stay valid
        // until zip_close. That holds here because entries is a const reference that outlives the
        // whole call.
        zip_source_t* src = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        // ZIP_FL_OVERWRITE replaces an entry that has the same name, so when names repeat the last
        // one wins instead of the add failing.
        const zip_int64_t i = zip_file_add(z, e.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
        QVERIFY(i >= 0);
        // A stored entry keeps its bytes as they are inside the archive file. The crc case depends
        // on this to find the plain text "Apples, raw" in the raw file and change one byte of it.
        if (store) zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    // libzip writes the archive only at zip_close, so the file on disk is complete only once this
    // returns 0.
    QCOMPARE(zip_close(z), 0);
}

// Missing or unreadable files give an empty hash, so two missing files compare equal. The tests
// use the SHA-256 hash to prove that a file was left byte for byte unchanged.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString& dir)
{
    QStringList out;
    // Hidden files are listed too, so any leftover a failed build writes beside the database, even
    // a hidden one, makes the later list comparisons fail.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
    // Sorting makes the list independent of directory order, so it can be compared with a fixed
    // expected list.
    out.sort();
    return out;
}

// A copy of the data folder whose table file gets one line replaced.
void copyDataDir(const QString& target)
{
    QDirIterator it(realDataDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = QDir(realDataDir()).relativeFilePath(from);
        // cache/ holds the downloaded source archive, which the builds here never read from the
        // copied folder, so it is left out.
        if (rel.startsWith(QLatin1String("cache/"))) continue;
        // Creates the subfolder of each file, for example tables or templates, before copying into
        // it. QFile::copy does not create folders.
        QDir(target).mkpath(QFileInfo(rel).path());
        QVERIFY(QFile::copy(from, QDir(target).filePath(rel)));
    }
}

void replaceInFile(const QString& path, const QString& from, const QString& to)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // The test fails when the text to replace is absent. A shipped table whose wording changed
    // then stops the test instead of letting it run on undamaged data. Every occurrence is
    // replaced.
    QVERIFY2(text.contains(from), qPrintable(from));
    text.replace(from, to);
    // Reopening with Truncate drops the old contents, so a shorter replacement leaves no trailing
    // bytes.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Unless told otherwise, the build refuses to replace an existing database and installs no extra
// files, so the output folder should hold only the database afterwards.
BuildOutcome build(const QString& source, const QString& dataDir, const QString& out,
                   BuildRequest::Existing existing = BuildRequest::Existing::Refuse, bool installFiles = false)
{
    BuildRequest r;
    r.sourceFile = source;
    r.dataDir = dataDir;
    r.outFile = out;
    r.existing = existing;
    r.installFiles = installFiles;
    r.allowMissingNames = true;  // a name file that exists must still be complete
    return buildShippedDatabase(r);
}
}  // namespace

class TestBuildSafety : public QObject {
    Q_OBJECT

private slots:
    void fixtureBuilds();
    void badInput_data();
    void badInput();
    void existingDatabase_data();
    void existingDatabase();
    void installedFilesOfAKeptDatabase();
};

// The output path lies in a folder "program" that does not exist yet, so the build must create it.
// Two foods with three nutrients each give stats of 2 foods and 6 values.
void TestBuildSafety::fixtureBuilds()
{
    QTemporaryDir dir;
    const QString jar = dir.filePath(QStringLiteral("source.jar"));
    writeJar(jar, goodEntries());
    const QString out = dir.filePath(QStringLiteral("program/Daten.mdb"));
    const BuildOutcome o = build(jar, realDataDir(), out);
    QVERIFY2(o.status == BuildOutcome::Built, qPrintable(o.message));
    QCOMPARE(o.stats.foods, 2);
    QCOMPARE(o.stats.nutrientValues, qint64(6));
    QVERIFY(o.message.contains(QLatin1String("2 Lebensmittel")));
    // installFiles is false, so the folder may hold the database and nothing more: no template, no
    // stylesheet and no leftover temporary file.
    QCOMPARE(filesIn(dir.filePath(QStringLiteral("program"))), QStringList({QStringLiteral("Daten.mdb")}));
    // A fresh build holds only shipped data. That is the state in which a later Refuse build may
    // still rebuild the file (see the "shipped" row of existingDatabase).
    QCOMPARE(inspectExistingDatabase(out).kind, ExistingDatabase::ShippedOnly);
}

void TestBuildSafety::badInput_data()
{
    // Each row names a fault for badInput to inject, and the fragments the failure message must
    // contain: the German wording, plus the file, record, line, value or name concerned.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("expected");  // fragments of the message
    QTest::newRow("source missing") << "missing" << QStringList{QStringLiteral("fehlt"), QStringLiteral("nosuch.jar")};
    QTest::newRow("not an archive") << "garbage" << QStringList{QStringLiteral("beschädigt"), QStringLiteral("source.jar")};
    QTest::newRow("list missing") << "noindex" << QStringList{QStringLiteral("usda_sr24/foods.index"), QStringLiteral("fehlt")};
    // The damaged line is "xx|broken", the second line of the rewritten index, so lines are
    // counted from 1.
    QTest::newRow("list line damaged") << "badindex"
                                       << QStringList{QStringLiteral("foods.index"), QStringLiteral("Zeile 2")};
    // The index gains the number 01002, for which the archive has no record.
    QTest::newRow("record missing") << "norecord" << QStringList{QStringLiteral("usda_sr24/01002.xml"), QStringLiteral("fehlt")};
    QTest::newRow("record cut off") << "truncated"
                                    << QStringList{QStringLiteral("usda_sr24/09003.xml"), QStringLiteral("fehlerhaft")};
    // "7,5" uses a comma as decimal separator, and the message must quote the raw value with its
    // quotes.
    QTest::newRow("amount not a number") << "badamount"
                                         << QStringList{QStringLiteral("usda_sr24/09003.xml"), QStringLiteral("\"7,5\"")};
    // The message must also name NUTR_DEF.tsv of the data folder, the table in which a nutrient
    // name has to be defined.
    QTest::newRow("unknown nutrient") << "unknownnutrient"
                                      << QStringList{QStringLiteral("usda_sr24/09003.xml"), QStringLiteral("Unobtainium"),
                                                     QStringLiteral("NUTR_DEF.tsv")};
    // The record's uid is changed to 09004 while the file and the index still say 09003, so the
    // uid must match the record it was read for.
    QTest::newRow("record of another food") << "wrongnumber"
                                            << QStringList{QStringLiteral("usda_sr24/09003.xml"), QStringLiteral("09004")};
    QTest::newRow("entry damaged (CRC)") << "crc"
                                         << QStringList{QStringLiteral("usda_sr24/09003.xml"), QStringLiteral("beschädigt")};
    // Tagesdosis.tsv gets the label Calcium a second time. The message names the file, the word
    // "doppelt" and the repeated label.
    QTest::newRow("daily dose label twice") << "doselabel"
                                            << QStringList{QStringLiteral("Tagesdosis.tsv"), QStringLiteral("doppelt"),
                                                           QStringLiteral("Calcium")};
    QTest::newRow("activity value not a number") << "activityvalue"
                                                 << QStringList{QStringLiteral("Verbrauch.tsv"), QStringLiteral("Zeile"),
                                                                QStringLiteral("\"viel\"")};
    QTest::newRow("template missing") << "notemplate" << QStringList{QStringLiteral("tmpl_kv.tpl"), QStringLiteral("fehlt")};
    QTest::newRow("food without German name") << "nogerman"
                                              << QStringList{QStringLiteral("09003"), QStringLiteral("Apples, raw, with skin"),
                                                             QStringLiteral("keinen deutschen Namen"),
                                                             QStringLiteral("food_names_de.tsv")};
    // The two German names differ only in the case of their first letter, yet they are reported as
    // not unique. The message lists both numbers and quotes the lower-case name.
    QTest::newRow("German name twice") << "samegerman"
                                       << QStringList{QStringLiteral("nicht eindeutig"), QStringLiteral("01001"),
                                                      QStringLiteral("09003"), QStringLiteral("butter, gesalzen")};
    // Only "cup" is translated, not "cup, chopped", so the plain label does not stand in for the
    // longer one.
    QTest::newRow("measure without German form") << "nomeasure"
                                                 << QStringList{QStringLiteral("cup, chopped"),
                                                                QStringLiteral("measure_names.tsv"),
                                                                QStringLiteral("usda_sr24/09003.xml")};
}

// Each fault is checked twice. First a build into an empty folder must fail and leave nothing
// behind. Then a build with Overwrite over a good database must fail and leave that database byte
// for byte as it was.
void TestBuildSafety::badInput()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QString jar = dir.filePath(QStringLiteral("source.jar"));
    QString dataDir = realDataDir();
    Entries entries = goodEntries();
    bool store = false;
    if (fault == u"missing") {
        // The path is never created, and the writeJar step below is skipped for this fault.
        jar = dir.filePath(QStringLiteral("nosuch.jar"));
    } else if (fault == u"noindex") {
        entries.removeFirst();
    } else if (fault == u"badindex") {
        entries[0].second = "01001|Butter, salted\nxx|broken\n";
    } else if (fault == u"norecord") {
        entries[0].second += "01002|Butter, whipped\n";
    } else if (fault == u"truncated") {
        // Cutting 30 bytes removes the closing tag and part of the last nutrient element, so the
        // XML ends unclosed.
        entries[2].second.chop(30);
    } else if (fault == u"badamount") {
        entries[2].second.replace("\"13.81\"", "\"7,5\"");
    } else if (fault == u"unknownnutrient") {
        entries[2].second.replace("name=\"Fiber\"", "name=\"Unobtainium\"");
    } else if (fault == u"wrongnumber") {
        entries[2].second.replace("uid=\"09003\"", "uid=\"09004\"");
    } else if (fault == u"crc") {
        // Nothing is changed in the entries yet. The archive is only stored uncompressed here and
        // is damaged after it is written.
        store = true;
    } else if (fault == u"nogerman" || fault == u"samegerman" || fault == u"nomeasure") {
        // These faults need edited name files, so they work on a writable copy of the data folder.
        dataDir = dir.filePath(QStringLiteral("data"));
        copyDataDir(dataDir);
        // A failing QVERIFY inside the lambda returns from the lambda only, but the test still
        // records it.
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dataDir + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // Butter always gets a German name. Apple gets one only in samegerman and nomeasure, so
        // nogerman leaves 09003 without one.
        QByteArray foods = "NDB_No\t#english\tgerman\n01001\tButter, salted\tButter, gesalzen\n";
        if (fault == u"samegerman") foods += "09003\tApples, raw, with skin\tbutter, gesalzen\n";
        else if (fault == u"nomeasure") foods += "09003\tApples, raw, with skin\tApfel, roh, mit Schale\n";
        write(QStringLiteral("food_names_de.tsv"), foods);
        // tbsp covers butter's measure. An empty third column leaves the plural blank. "cup,
        // chopped" is left out only for nomeasure.
        write(QStringLiteral("measure_names.tsv"), "english\tgerman\tgerman_plural\ntbsp\tEsslöffel\t\n"
                                                   "cup\tTasse\tTassen\n" +
                                                       QByteArray(fault == u"nomeasure" ? "" : "cup, chopped\tTasse, gehackt\t\n"));
    } else if (fault == u"doselabel" || fault == u"activityvalue" || fault == u"notemplate") {
        dataDir = dir.filePath(QStringLiteral("data"));
        copyDataDir(dataDir);
        // The label of the iron row (303) is replaced by Calcium, which then appears twice in the
        // table.
        if (fault == u"doselabel")
            replaceInFile(dataDir + QStringLiteral("/tables/Tagesdosis.tsv"), QStringLiteral("\tEisen\t303\t"),
                          QStringLiteral("\tCalcium\t303\t"));
        else if (fault == u"activityvalue")
            replaceInFile(dataDir + QStringLiteral("/tables/Verbrauch.tsv"), QStringLiteral("Schlafen\t0.95"),
                          QStringLiteral("Schlafen\tviel"));
        else
            QVERIFY(QFile::remove(dataDir + QStringLiteral("/templates/tmpl_kv.tpl")));
    }
    // A plain text file at the archive path, which the builder must report as damaged rather than
    // missing.
    if (fault == u"garbage") {
        QFile f(jar);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not an archive");
    } else if (fault != u"missing") {
        writeJar(jar, entries, store);
    }
    if (fault == u"crc") {
        QFile f(jar);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // "Apples, raw" appears after name=" only inside the apple record, not in the index.
        // Offset 6 lands on the A of Apples.
        const qsizetype at = bytes.indexOf("name=\"Apples, raw") + 6;
        QVERIFY(at > 0);
        // The changed byte no longer matches the CRC that the archive holds for the entry, so
        // reading it must fail and name the entry.
        bytes[at] = 'X';
        f.seek(0);
        f.write(bytes);
    }

    // Into an empty folder: no database and nothing else is left.
    const QString outDir = dir.filePath(QStringLiteral("out"));
    // The output folder exists and is empty, so anything found in it afterwards was written by the
    // failed build.
    QVERIFY(QDir().mkpath(outDir));
    const QString out = outDir + QStringLiteral("/Daten.mdb");
    // installFiles is true here, so even the template and stylesheet must not be left behind by a
    // build that fails.
    BuildOutcome o = build(jar, dataDir, out, BuildRequest::Existing::Refuse, true);
    QCOMPARE(o.status, BuildOutcome::Failed);
    QVERIFY(!o.ok());
    for (const QString& e : expected) QVERIFY2(o.message.contains(e), qPrintable(o.message));
    // Every failure message starts with this fixed sentence; the details follow it.
    QVERIFY2(o.message.startsWith(QLatin1String("Daten.mdb wurde nicht erstellt.")), qPrintable(o.message));
    QCOMPARE(filesIn(outDir), QStringList());

    // Over a complete database: it stays as it was.
    const QString goodJar = dir.filePath(QStringLiteral("good.jar"));
    // The good database is built with the real data folder and a good archive under Refuse, which
    // succeeds because the output folder holds no database yet.
    writeJar(goodJar, goodEntries());
    QCOMPARE(build(goodJar, realDataDir(), out).status, BuildOutcome::Built);
    const QByteArray before = fileHash(out);
    // Overwrite is allowed to replace the file, yet the failing build must not delete or change
    // the old database before a new one is complete.
    o = build(jar, dataDir, out, BuildRequest::Existing::Overwrite);
    QCOMPARE(o.status, BuildOutcome::Failed);
    QCOMPARE(fileHash(out), before);
    QCOMPARE(filesIn(outDir), QStringList({QStringLiteral("Daten.mdb")}));
}

// Each row gives the content placed at the output path first, the mode for an existing database,
// and the expected status.
void TestBuildSafety::existingDatabase_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("existing");  // BuildRequest::Existing
    QTest::addColumn<int>("status");    // BuildOutcome::Status
    const int refuse = int(BuildRequest::Existing::Refuse), keep = int(BuildRequest::Existing::Keep),
              overwrite = int(BuildRequest::Existing::Overwrite);
    QTest::newRow("none") << "none" << refuse << int(BuildOutcome::Built);
    // A database holding only shipped data is rebuilt even under Refuse, since no user data would
    // be lost.
    QTest::newRow("shipped data only is rebuilt") << "shipped" << refuse << int(BuildOutcome::Built);
    QTest::newRow("another user, refuse") << "user" << refuse << int(BuildOutcome::Refused);
    QTest::newRow("another user, keep") << "user" << keep << int(BuildOutcome::Kept);
    QTest::newRow("another user, force") << "user" << overwrite << int(BuildOutcome::Built);
    // Adding a day to the shipped user already counts as user data: Refuse refuses and Keep keeps.
    QTest::newRow("day of the shipped user, refuse") << "day" << refuse << int(BuildOutcome::Refused);
    QTest::newRow("day of the shipped user, keep") << "day" << keep << int(BuildOutcome::Kept);
    QTest::newRow("own food, refuse") << "ownfood" << refuse << int(BuildOutcome::Refused);
    // A file that is not a database is refused under Keep too. Only Overwrite replaces it.
    QTest::newRow("not a database, refuse") << "garbage" << refuse << int(BuildOutcome::Refused);
    QTest::newRow("not a database, keep") << "garbage" << keep << int(BuildOutcome::Refused);
    QTest::newRow("not a database, force") << "garbage" << overwrite << int(BuildOutcome::Built);
}

void TestBuildSafety::existingDatabase()
{
    QFETCH(QString, content);
    QFETCH(int, existing);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString jar = dir.filePath(QStringLiteral("source.jar"));
    writeJar(jar, goodEntries());
    const QString out = dir.filePath(QStringLiteral("Daten.mdb"));
    if (content == u"garbage") {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, but someone's file");
    } else if (content != u"none") {
        // The user cases start from a real shipped database and add one row each through a named
        // connection.
        QCOMPARE(build(jar, realDataDir(), out).status, BuildOutcome::Built);
        const QString marker = QStringLiteral("marker");
        QString error;
        QVERIFY2(openDatabaseConnection(out, marker, &error), qPrintable(error));
        {
            // The handle lives in its own block, so no QSqlDatabase copy is left when the
            // connection is closed below.
            const QSqlDatabase db = QSqlDatabase::database(marker);
            // US_ALL of a shipped database holds only the shipped user, so the day and own-food
            // rows are tied to that user through pindex.
            if (content == u"user")
                db_query(db, QStringLiteral("INSERT INTO US_ALL (uname) VALUES ('Anna')"));
            else if (content == u"day")
                db_query(db, QStringLiteral("INSERT INTO DAY_ALL (uid, datum) SELECT pindex, '2024-03-01' FROM US_ALL"));
            else if (content == u"ownfood")
                db_query(db, QStringLiteral("INSERT INTO ABBREV (NDB_NO, uid) SELECT '300010', pindex FROM US_ALL"));
        }
        closeDatabaseConnection(marker);
    }
    // For "none" the path does not exist, so the hash is empty.
    const QByteArray before = fileHash(out);
    const BuildOutcome o = build(jar, realDataDir(), out, BuildRequest::Existing(existing));
    QCOMPARE(int(o.status), status);
    QVERIFY(!o.message.isEmpty());
    // A rebuilt file must be fully replaced, so it again holds only shipped data.
    if (o.status == BuildOutcome::Built) {
        QCOMPARE(inspectExistingDatabase(out).kind, ExistingDatabase::ShippedOnly);
    } else {
        // Left exactly as it was, and the message says why.
        QCOMPARE(fileHash(out), before);
        // A refused or kept database must name its path in the message and point to the --force
        // option.
        QVERIFY2(o.message.contains(out), qPrintable(o.message));
        QVERIFY2(o.message.contains(QLatin1String("--force")), qPrintable(o.message));
    }
    // ok() is true for Built and Kept, and false for Refused.
    QCOMPARE(o.ok(), status == BuildOutcome::Built || status == BuildOutcome::Kept);
    // Only the database and the archive remain in the folder: no backup and no temporary file of
    // the replaced or refused database.
    QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("Daten.mdb"), QStringLiteral("source.jar")}));
}

// installFiles puts templates/tmpl_kv.tpl and style.dll beside the database. A kept database must
// keep the user's edits to these files, while missing ones are installed again.
void TestBuildSafety::installedFilesOfAKeptDatabase()
{
    QTemporaryDir dir;
    const QString jar = dir.filePath(QStringLiteral("source.jar"));
    writeJar(jar, goodEntries());
    const QString out = dir.filePath(QStringLiteral("Daten.mdb"));
    const QString tpl = dir.filePath(QStringLiteral("templates/tmpl_kv.tpl"));
    const QString style = dir.filePath(QStringLiteral("style.dll"));
    // Nothing is at the output path yet, so Refuse builds the database and installs the files.
    QCOMPARE(build(jar, realDataDir(), out, BuildRequest::Existing::Refuse, true).status, BuildOutcome::Built);
    // The database will hold health data: readable by its owner only.
    QCOMPARE(QFile::permissions(out) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // The installed files are byte copies of the files in the data folder.
    QCOMPARE(fileHash(tpl), fileHash(realDataDir() + QStringLiteral("/templates/tmpl_kv.tpl")));
    QCOMPARE(fileHash(style), fileHash(realDataDir() + QStringLiteral("/style.dll")));

    // The user edits the template and has data: a kept database keeps the edit; the missing
    // stylesheet comes back.
    {
        // The template is overwritten with the user's own text, and its hash is recorded to prove
        // below that the Keep build leaves it alone.
        QFile f(tpl);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<p>eigene Vorlage</p>");
    }
    const QByteArray edited = fileHash(tpl);
    QVERIFY(QFile::remove(style));
    QString error;
    // The added user row makes the database hold user data, so Keep does not rebuild it.
    QVERIFY2(openDatabaseConnection(out, QStringLiteral("marker"), &error), qPrintable(error));
    db_query(QSqlDatabase::database(QStringLiteral("marker")), QStringLiteral("INSERT INTO US_ALL (uname) VALUES ('Anna')"));
    closeDatabaseConnection(QStringLiteral("marker"));
    // Keep leaves the database and the edited template alone but still installs the stylesheet
    // that was removed.
    BuildOutcome o = build(jar, realDataDir(), out, BuildRequest::Existing::Keep, true);
    QCOMPARE(o.status, BuildOutcome::Kept);
    QCOMPARE(fileHash(tpl), edited);
    QCOMPARE(fileHash(style), fileHash(realDataDir() + QStringLiteral("/style.dll")));

    // A forced rebuild installs the shipped files again.
    o = build(jar, realDataDir(), out, BuildRequest::Existing::Overwrite, true);
    // Overwrite rebuilds the database and replaces the edited template with the shipped one.
    QCOMPARE(o.status, BuildOutcome::Built);
    QCOMPARE(fileHash(tpl), fileHash(realDataDir() + QStringLiteral("/templates/tmpl_kv.tpl")));
}

QTEST_APPLESS_MAIN(TestBuildSafety)
#include "tst_buildsafety.moc"
