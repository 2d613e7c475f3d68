// The own-food export file: the INI member, export and import round trip, a second import,
// files that are refused, and hostile content.
#include "FoodFixture.h"

#include "core/Archive.h"
#include "core/Spreadsheet.h"
#include "db/Scramble.h"
#include "food/Dishes.h"
#include "food/ExpFile.h"

#include <QtTest>
#include <zip.h>

namespace {
// An archive with the given entries, written without the name checks of our own writer.
void rawZip(const QString& file, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    // ZIP_TRUNCATE replaces any archive already at the path, so a test can call rawZip again on
    // the same file to change the member, as secondImportImportsNothing does. A failing QVERIFY or
    // QCOMPARE inside this helper returns from rawZip only.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& [name, data] : entries) {
        // libzip gets a heap copy of each entry because the buffer source frees it later. The
        // extra byte keeps the malloc size above zero when an entry is empty.
        void* copy = malloc(size_t(data.size()) + 1);
        memcpy(copy, data.constData(), size_t(data.size()));
        // The final 1 hands ownership of the copy to libzip, which frees it once the source is no
        // longer used. The copy must not be freed here.
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        // Names are added exactly as given, with no check. This lets the refusal cases write
        // entries such as "../x.$$$" and "sub/x.$$$", which the program's own writer would not
        // produce.
        QVERIFY(zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // The archive is written to disk only by zip_close. A result of 0 means the whole file was
    // written.
    QCOMPARE(zip_close(z), 0);
}

// Builds the member text for a food at index 0. It has an [0_ABBREV] summary with CRLF line ends
// and an [0_NUT_DATA] section. The protein goes in twice, as Protein and as nutrient 203. `extra`
// is inserted after Fiber_TD, so it can add more ABBREV keys before the nutrient section.
QByteArray oneFood(const QByteArray& name, const QByteArray& protein, const QByteArray& extra = {})
{
    return "[0_ABBREV]\r\nBezeichnung=" + name + "\r\nBezeichnung_ENG=Test\r\nProtein=" + protein +
           "\r\nCarbohydrt=1\r\nLipid_Tot=2\r\nEnerg_Kcal=30\r\nWater=4\r\nFiber_TD=\r\n" + extra +
           "[0_NUT_DATA]\r\n203=" + protein + "\r\n401=    2.50\r\n";
}

}  // namespace

class TestExpFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iniDocumentRoundTrip();
    void exportThenImportElsewhere();
    void secondImportImportsNothing();
    void refusedFiles_data();
    void refusedFiles();
    void hostileContent();
    void importRefusesWhatTheEditorRefuses_data();
    void importRefusesWhatTheEditorRefuses();
};

// The name is scrambled before it is stored, as an export stores it. It contains '=', ';', '(' and
// '%', so the round trip also shows that such characters survive toBytes and fromBytes inside a
// value.
void TestExpFile::iniDocumentRoundTrip()
{
    ExpIniDocument doc;
    ExpIniDocument::Section& a = doc.addSection(QStringLiteral("0_ABBREV"));
    a.add(QStringLiteral("Bezeichnung"), scramble(QStringLiteral("Käse = lecker; (40%)")));
    a.add(QStringLiteral("Protein"), QStringLiteral("25.5"));
    doc.addSection(QStringLiteral("0_NUT_DATA")).add(QStringLiteral("203"), QStringLiteral("   25.50"));
    const ExpIniDocument back = ExpIniDocument::fromBytes(doc.toBytes());
    QCOMPARE(back.sections().size(), 2);
    // Looking up "0_abbrev" and "BEZEICHNUNG" in a different case than was written still finds
    // them. So section and key lookup ignore case.
    QCOMPARE(unscramble(back.section(QStringLiteral("0_abbrev"))->value(QStringLiteral("BEZEICHNUNG"))),
             QStringLiteral("Käse = lecker; (40%)"));
    // The value was written as "   25.50" and is read back as "25.50". Leading spaces of a value
    // are dropped on reading.
    QCOMPARE(back.section(QStringLiteral("0_NUT_DATA"))->value(QStringLiteral("203")), QStringLiteral("25.50"));
    // section() returns null for a section the document does not have. The test relies on this
    // instead of an empty section.
    QVERIFY(!back.section(QStringLiteral("1_ABBREV")));
    // A file written in the Windows code page is read as such.
    const ExpIniDocument ansi = ExpIniDocument::fromBytes(QByteArray("[0_ABBREV]\nBezeichnung=K\xE4se\n"));
    QCOMPARE(ansi.sections().first().value(QStringLiteral("Bezeichnung")), QStringLiteral("Käse"));
}

void TestExpFile::exportThenImportElsewhere()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lm_export_Anna.exp"));
    QString dishNumber;
    {
        // The exporting fixture lives only inside this block. The import further down therefore
        // runs against the fresh database of g, as on another installation.
        FoodFixture f;
        // Protein 8.126 is chosen so the export's two-decimal rounding shows up later as 8.13.
        QVERIFY(!f.ownFood(QStringLiteral("Brot"), {{"203", "8.126"}, {"291", "6"}, {"418", "0.5"}}).isEmpty());
        QVERIFY(!f.ownFood(QStringLiteral("Käsekuchen"), {{"204", "12"}}).isEmpty());
        // The dish is made from the first own food (300010, i.e. Brot) and Butter. It is exported
        // as a food too, so the export count is 3: two own foods and one dish.
        dishNumber = saveDishChecked(QStringLiteral("Stulle"), {{"300010", "Brot", 90}, {"01001", "Butter", 10}}, f.uid).number;
        NullProgress p;
        QString error;
        QCOMPARE(exportOwnFoodsFile(f.uid, file, p, &error), 3);
        QVERIFY(isOwnerOnly(file));  // customer data
        // Written again over an export that others could read, it is owner-only too.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QCOMPARE(exportOwnFoodsFile(f.uid, file, p, &error), 3);
        QVERIFY(isOwnerOnly(file));
        QStringList names;
        QVERIFY(archiveEntryNames(file, names));
        // The archive holds exactly one member, named after the export file with its extension
        // changed to ".$$$".
        QCOMPARE(names, QStringList{"lm_export_Anna.$$$"});
        QByteArray member;
        QVERIFY(readExpMember(file, &member, &error));
        const ExpIniDocument doc = ExpIniDocument::fromBytes(member);
        // Names stay as stored; only values above 0 are listed, in "%8.2f".
        QCOMPARE(doc.section("0_ABBREV")->value("Bezeichnung"), scramble(QStringLiteral("Brot")));
        QCOMPARE(doc.section("0_ABBREV")->value("Protein"), QStringLiteral("8.13"));
        // Brot was given three nutrients (203, 291, 418), all above 0, so the section has three
        // entries. 203 comes first and reads 8.13 once its padding is trimmed.
        QCOMPARE(doc.section("0_NUT_DATA")->entries.size(), 3);
        QCOMPARE(doc.section("0_NUT_DATA")->entries.first().second, QStringLiteral("8.13"));
        // The raw bytes show the "%8.2f" padding. 8.13 is four characters, so four spaces bring it
        // to a width of 8.
        QVERIFY(member.contains("[0_NUT_DATA]\r\n203=    8.13\r\n"));
    }
    FoodFixture g;
    // The importing installation already has an own food, so numbers continue after it.
    QVERIFY(!g.ownFood(QStringLiteral("Vorher"), {}).isEmpty());
    // Messages from setting up g are cleared, so the comparison below sees only what the import
    // reported.
    g.msgs.clear();
    NullProgress p;
    const ExpImportResult r = importOwnFoodsFile(file, g.uid, p);
    QVERIFY(r.readable);
    QCOMPARE(r.imported, 3);
    QCOMPARE(g.msgs.all, QStringList{"Import abgeschlossen. Es wurden 3 Lebensmittel importiert."});
    const QString brot = g.value("SELECT NDB_NO FROM ABBREV WHERE Bezeichnung=?", {scramble(QStringLiteral("Brot"))});
    QCOMPARE(brot, QStringLiteral("300020"));
    // Imported rows belong to the importing user g.uid, not to the user who exported them.
    QCOMPARE(g.value("SELECT uid FROM ABBREV WHERE NDB_NO=?", {brot}).toInt(), g.uid);
    // The stored protein is the rounded 8.13 from the file, not the original 8.126.
    QCOMPARE(g.value("SELECT protein FROM ABBREV WHERE NDB_NO=?", {brot}).toDouble(), 8.13);
    QCOMPARE(g.value("SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO=?", {brot}), scramble(QStringLiteral("Brot en")));
    // Group code and imported flag are joined into one string, so a single query checks both.
    QCOMPARE(g.value("SELECT FdGrp_Cd || '/' || imported FROM FOOD_DES WHERE NDB_NO=?", {brot}), QStringLiteral("6010/-1"));
    // The file listed only three nutrients for Brot, yet ten NUT_DATA rows exist afterwards.
    // Nutrients absent from the file, such as 204 below, read 0.
    QCOMPARE(g.value("SELECT COUNT(*) FROM NUT_DATA WHERE NDB_NO=? AND uid=?", {brot, g.uid}).toInt(), 10);
    QCOMPARE(g.nutrient(brot, "291"), 6.0);
    QCOMPARE(g.nutrient(brot, "418"), 0.5);
    QCOMPARE(g.nutrient(brot, "204"), 0.0);
    // The query unscrambles in SQL, so it counts by plain name whether or not the stored name is
    // scrambled.
    QCOMPARE(g.value("SELECT COUNT(*) FROM ABBREV WHERE unscramble(Bezeichnung)='Käsekuchen'").toInt(), 1);
    // The dish Stulle arrives as a food with an empty English name.
    QCOMPARE(g.value("SELECT COUNT(*) FROM ABBREV WHERE unscramble(Bezeichnung)='Stulle' AND Bezeichnung_ENG=''").toInt(), 1);
}

void TestExpFile::secondImportImportsNothing()
{
    FoodFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("eigene.exp"));
    // The member name matches the file's base name. Its food name is scrambled and passed as UTF-8
    // bytes, as an export would store it.
    rawZip(file, {{"eigene.$$$", oneFood(scramble(QStringLiteral("Müsli")).toUtf8(), "9")}});
    NullProgress p;
    QCOMPARE(importOwnFoodsFile(file, f.uid, p).imported, 1);
    f.msgs.clear();
    const ExpImportResult again = importOwnFoodsFile(file, f.uid, p);
    QCOMPARE(again.imported, 0);
    // alreadyPresent reports the unscrambled name, and the message quotes it the same way.
    QCOMPARE(again.alreadyPresent, QStringList{"Müsli"});
    QCOMPARE(f.msgs.all, (QStringList{"Lebensmittel: Müsli schon vorhanden.",
                                      "Import abgeschlossen. Es wurden 0 Lebensmittel importiert."}));
    // The user still has a single ABBREV row, so the second import added nothing.
    QCOMPARE(f.value("SELECT COUNT(*) FROM ABBREV WHERE uid=?", {f.uid}).toInt(), 1);
    // A plainly written name (without scrambling) is the same food.
    rawZip(file, {{"eigene.$$$", oneFood("Müsli", "9")}});
    QCOMPARE(importOwnFoodsFile(file, f.uid, p).imported, 0);
    // An export file renamed after export is read all the same.
    const QString renamed = dir.filePath(QStringLiteral("umbenannt.exp"));
    // The member is still called "eigene.$$$" inside "umbenannt.exp". The import accepts a member
    // whose name does not match the file name.
    rawZip(renamed, {{"eigene.$$$", oneFood("Hafer", "13")}});
    QCOMPARE(importOwnFoodsFile(renamed, f.uid, p).imported, 1);
}

// Kinds 0 to 2 cannot be opened as a ZIP archive and get the "not an archive" message. Kinds 3 to
// 7 open but do not hold exactly one plain ".$$$" member at the top level, and get the "unexpected
// content" message.
void TestExpFile::refusedFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QString notArchive = QStringLiteral("Die Datei \"x.exp\" ist keine Exportdatei eigener Lebensmittel (kein "
                                              "lesbares ZIP-Archiv). Es wurde nichts importiert.");
    const QString other = QStringLiteral("Die Datei \"x.exp\" enthält nicht nur die erwarteten Lebensmitteldaten und "
                                         "wird nicht importiert.");
    QTest::newRow("text file") << 0 << notArchive;
    QTest::newRow("empty file") << 1 << notArchive;
    QTest::newRow("missing file") << 2 << notArchive;
    QTest::newRow("two entries") << 3 << other;
    QTest::newRow("entry leaving the folder") << 4 << other;
    QTest::newRow("entry in a folder") << 5 << other;
    QTest::newRow("other kind of entry") << 6 << other;
    QTest::newRow("empty archive") << 7 << other;
}

void TestExpFile::refusedFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    FoodFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.exp"));
    // Every case uses the same valid food text. Any refusal therefore comes from the container and
    // not from the data.
    const QByteArray food = oneFood("Brot", "5");
    QFile out(file);
    switch (kind) {
    case 0:
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(food);
        out.close();
        break;
    case 1:
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        break;
    // Nothing is written, so the file does not exist at all.
    case 2: break;
    case 3: rawZip(file, {{"x.$$$", food}, {"y.$$$", oneFood("Kuchen", "5")}}); break;
    case 4: rawZip(file, {{"../x.$$$", food}}); break;
    case 5: rawZip(file, {{"sub/x.$$$", food}}); break;
    case 6: rawZip(file, {{"x.txt", food}}); break;
    case 7:  // an archive without entries: only the end record
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A ZIP end-of-central-directory record is 22 bytes: the 4-byte signature plus 18 zero
        // bytes. That means zero entries, zero size and zero offset, which makes a valid archive
        // with no members.
        out.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        out.close();
        break;
    }
    NullProgress p;
    const ExpImportResult r = importOwnFoodsFile(file, f.uid, p);
    // readable is false even for kinds 3 to 7, which are valid ZIP files. The flag covers the
    // whole content check, not only opening the archive.
    QVERIFY(!r.readable);
    QCOMPARE(r.imported, 0);
    QCOMPARE(f.msgs.errors, QStringList{message});
    // ABBREV still holds only the fixture's three rows, so a refused file writes nothing.
    QCOMPARE(f.value("SELECT COUNT(*) FROM ABBREV").toInt(), 3);
    // Neither the file's folder nor its parent contains an "x.$$$" afterwards. This covers the
    // "../x.$$$" entry, which would land one level up.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.$$$"))));
    QVERIFY(!QFileInfo::exists(QFileInfo(dir.path()).path() + QStringLiteral("/x.$$$")));
}

void TestExpFile::hostileContent()
{
    FoodFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.exp"));
    const QByteArray content =
        // Not a number: the food is skipped and named.
        oneFood("Brot", "1); DROP TABLE ABBREV;--") +
        // Unknown keys are ignored; the name loses its forbidden characters.
        "[1_ABBREV]\r\nBezeichnung=Tee\"'; DELETE FROM US_ALL;--\r\nBezeichnung_ENG=Tea\r\nProtein=1\r\n"
        "uid=99\r\nNDB_NO=01001\r\nprotein) VALUES (1);--=5\r\n"
        "[1_NUT_DATA]\r\n203=1\r\n999=7\r\n203); DROP TABLE NUT_DATA;--=3\r\n";
    rawZip(file, {{"x.$$$", content}});
    NullProgress p;
    const ExpImportResult r = importOwnFoodsFile(file, f.uid, p);
    QCOMPARE(r.imported, 1);
    QCOMPARE(r.failed, QStringList{"Brot"});
    QCOMPARE(f.msgs.errors.size(), 1);
    QVERIFY2(f.msgs.errors.first().startsWith("Lebensmittel: Brot enthält ungültige Werte und wurde nicht importiert."),
             qPrintable(f.msgs.errors.first()));
    // The only own food is Tee, with the next own number 300010. The NDB_NO=01001 in the file did
    // not choose its number.
    const QString tee = f.value("SELECT NDB_NO FROM ABBREV WHERE uid=?", {f.uid});
    QCOMPARE(tee, QStringLiteral("300010"));
    QCOMPARE(unscramble(f.value("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?", {tee})),
             QStringLiteral("Tee; DELETE FROM USALL;--"));
    // Ten rows again, with 203 still 1. The key "203); DROP TABLE NUT_DATA;--" did not count as
    // nutrient 203.
    QCOMPARE(f.value("SELECT COUNT(*) FROM NUT_DATA WHERE NDB_NO=?", {tee}).toInt(), 10);
    QCOMPARE(f.nutrient(tee, "203"), 1.0);
    // US_ALL, ABBREV (3 fixture rows plus Tee) and Butter's protein 0.85 are all unchanged. The
    // SQL text in keys and values reached no statement.
    QCOMPARE(f.value("SELECT COUNT(*) FROM US_ALL").toInt(), 1);
    QCOMPARE(f.value("SELECT COUNT(*) FROM ABBREV").toInt(), 4);
    QCOMPARE(f.value("SELECT protein FROM ABBREV WHERE NDB_NO='01001'").toDouble(), 0.85);
}

void TestExpFile::importRefusesWhatTheEditorRefuses_data()
{
    QTest::addColumn<QByteArray>("food");   // the [0_...] sections of the refused food
    QTest::addColumn<QString>("shown");     // its name in the message
    QTest::addColumn<QString>("reason");    // part of the message
    // Each row is one refused food. shown is the name the message must start with after
    // "Lebensmittel: ", and reason is a fragment of the message.
    QTest::newRow("negative protein") << oneFood("Brot", "-50") << "Brot" << "keine gültige Menge";
    QTest::newRow("huge negative water")
        << QByteArray("[0_ABBREV]\r\nBezeichnung=Brot\r\nBezeichnung_ENG=Bread\r\nProtein=1\r\nWater=-1e300\r\n")
        << "Brot" << "keine gültige Menge";
    QTest::newRow("negative nutrient value")
        << QByteArray("[0_ABBREV]\r\nBezeichnung=Brot\r\nBezeichnung_ENG=Bread\r\nProtein=1\r\n"
                      "[0_NUT_DATA]\r\n401=-3\r\n")
        << "Brot" << "keine gültige Menge";
    // 60 + 30 + 20 = 110 g of summary values per 100 g is over the limit, though each value alone
    // is valid.
    QTest::newRow("macro total above 100 g in the summary")
        << QByteArray("[0_ABBREV]\r\nBezeichnung=Brot\r\nBezeichnung_ENG=Bread\r\nProtein=60\r\nCarbohydrt=30\r\n"
                      "Lipid_Tot=20\r\n")
        << "Brot" << "größer als 100g";
    // Here the total comes from the nutrient values, 70 + 40 = 110 g, while the summary protein is
    // only 1.
    QTest::newRow("macro total above 100 g in the values")
        << QByteArray("[0_ABBREV]\r\nBezeichnung=Brot\r\nBezeichnung_ENG=Bread\r\nProtein=1\r\n"
                      "[0_NUT_DATA]\r\n203=70\r\n205=40\r\n")
        << "Brot" << "größer als 100g";
    // The explicit length 5 keeps the NUL inside the name; without it the literal would end at
    // "Bro". The message names the food "Brot", with the control character removed.
    QTest::newRow("NUL in the name") << oneFood(QByteArray("Bro\0t", 5), "1") << "Brot" << "Steuerzeichen";
    QTest::newRow("control character in the name") << oneFood("Br\x01ot", "1") << "Brot" << "Steuerzeichen";
    // The literal is split after \x07 because 'a' and 'd' are hex digits and would otherwise
    // become part of the escape.
    QTest::newRow("control character in the English name")
        << QByteArray("[0_ABBREV]\r\nBezeichnung=Brot\r\nBezeichnung_ENG=Bre\x07" "ad\r\nProtein=1\r\n")
        << "Brot" << "Steuerzeichen";
}

// A food the editor would refuse is refused by the import too, with a message naming it;
// the other foods of the file are imported.
void TestExpFile::importRefusesWhatTheEditorRefuses()
{
    QFETCH(QByteArray, food);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    FoodFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.exp"));
    // A valid food at index 1 follows the refused one. It must still be imported, so one bad food
    // does not stop the rest of the file.
    const QByteArray good = "[1_ABBREV]\r\nBezeichnung=Tee\r\nBezeichnung_ENG=Tea\r\nProtein=1\r\n"
                            "[1_NUT_DATA]\r\n203=1\r\n";
    rawZip(file, {{"x.$$$", food + good}});
    NullProgress p;
    const ExpImportResult r = importOwnFoodsFile(file, f.uid, p);
    QCOMPARE(r.imported, 1);
    QCOMPARE(r.failed, QStringList{shown});
    QCOMPARE(f.msgs.errors.size(), 1);
    const QString message = f.msgs.errors.first();
    QVERIFY2(message.startsWith(QStringLiteral("Lebensmittel: ") + shown + QLatin1Char(' ')), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(f.value("SELECT COUNT(*) FROM ABBREV WHERE uid=?", {f.uid}).toInt(), 1);
    // No negative value reached NUT_DATA from any refused food.
    QCOMPARE(f.value("SELECT COUNT(*) FROM NUT_DATA WHERE Nutr_Val<0").toInt(), 0);
}

// QTEST_APPLESS_MAIN builds no QApplication; these tests use no widgets.
QTEST_APPLESS_MAIN(TestExpFile)
#include "tst_expfile.moc"
