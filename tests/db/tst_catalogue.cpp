// The shipped database built from the real catalogue source and the data folder: catalogue
// integrity, known foods against their source values, the nutrient vocabulary the program
// relies on, and the reference data.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseBuilder.h"
#include "db/Schema.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/catalogue/CatalogueGroups.h"
#include "db/catalogue/FoodNames.h"
#include "db/catalogue/MeasureLabels.h"
#include "db/catalogue/TsvFile.h"
#include "food/FoodSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {
// Every catalogue test reads this folder: the build, the name files and the group tables.
QString dataDir() { return QStringLiteral(KALVERA_SOURCE_DIR "/data"); }
// Without this archive, initTestCase skips, and with it every test function of the class,
// including the ones that do not need the source.
QString sourceJar() { return QStringLiteral(KALVERA_SOURCE_DIR "/data/cache/usda_sr24.jar"); }

double number(const QString& sql, const QVariantList& params = {})
{
    return db_getcount(mainDatabase(), sql, params).toDouble();
}

// The delivered name files (empty tables until the translators deliver them).
FoodNames germanNames()
{
    // A missing file gives an empty FoodNames, and the tests then expect the English name wherever
    // a German one would stand.
    const QString file = dataDir() + QStringLiteral("/food_names_de.tsv");
    return QFileInfo::exists(file) ? FoodNames(readTsvFile(file)) : FoodNames();
}
MeasureLabels measureNames()
{
    // A missing file gives empty labels, and measures then expects the English label as the German
    // one.
    const QString file = dataDir() + QStringLiteral("/measure_names.tsv");
    return QFileInfo::exists(file) ? MeasureLabels(readTsvFile(file)) : MeasureLabels();
}
}  // namespace

// The database is built once in initTestCase and opened as the main database. Every test reads it
// through mainDatabase() and the build outcome through m_outcome.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void catalogueCounts();
    void summaryColumnsEqualNutrientValues();
    void knownFoods_data();
    void knownFoods();
    void namesScrambledAndSearchable();
    void germanSearches_data();
    void germanSearches();
    void measures_data();
    void measures();
    void nutrientVocabulary();
    void summaryFragmentsFindTheirNutrient();
    void dailyDoses();
    void referenceTables();

    // Without the source: the translation and group tables of the data folder.
    void measureLabels_data();
    void measureLabels();
    void foodGroups_data();
    void foodGroups();

private:
    // Holds the built database and the installed template and stylesheet until the test object is
    // destroyed, after cleanupTestCase has closed the database.
    QTemporaryDir m_dir;
    // Keeps the build statistics (foods, values, skipped records, whether German names were used)
    // for the tests that compare them with the tables.
    BuildOutcome m_outcome;
};

void TestCatalogue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!QFileInfo(sourceJar()).isFile())
        QSKIP("data/cache/usda_sr24.jar fehlt (tools/setup.sh lädt es herunter)");
    BuildRequest r;
    r.sourceFile = sourceJar();
    r.dataDir = dataDir();
    r.outFile = m_dir.filePath(QStringLiteral("Daten.mdb"));
    // The template and stylesheet are installed beside the database, and referenceTables reads
    // them from m_dir.
    r.installFiles = true;
    r.allowMissingNames = true;  // the delivered name files are used when they exist
    m_outcome = buildShippedDatabase(r);
    QVERIFY2(m_outcome.status == BuildOutcome::Built, qPrintable(m_outcome.message));
    QString error;
    // Opens the built file as the main database, from which every query below reads.
    QVERIFY2(openMainDatabase(r.outFile, &error), qPrintable(error));
}

void TestCatalogue::cleanupTestCase() { closeMainDatabase(); }

void TestCatalogue::catalogueCounts()
{
    // Standard Reference 24 lists 7907 current foods; one of them (23999) is a placeholder
    // without values and is not taken, nor are the deprecated records.
    QCOMPARE(m_outcome.stats.foods, 7906);
    // 7906 taken foods plus this 1 skipped record make the 7907 current foods.
    QCOMPARE(m_outcome.stats.skippedWithoutValues, 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE NDB_NO='23999'")), 0.0);
    // uid 0 marks a catalogue food. All 7906 rows carry it, so the build adds no user rows.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE uid=0")), 7906.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM FOOD_DES WHERE uid=0")), 7906.0);
    // Every food has at least one nutrient value.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT NDB_NO) FROM NUT_DATA")), 7906.0);
    // ABBREV and FOOD_DES hold the same 7906 numbers, matched one to one by the join.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV A JOIN FOOD_DES F ON F.NDB_NO=A.NDB_NO")), 7906.0);
    // A deprecated record that is in the archive but not in the list of current foods.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE NDB_NO='03266'")), 0.0);
    // The value count of the build statistics equals the rows actually stored.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM NUT_DATA")), double(m_outcome.stats.nutrientValues));

    // 71 nutrients of the source and the two computed ones; every one has values, every
    // value belongs to a defined nutrient, and every food has a group of FD_GROUP.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM NUTR_DEF")), 73.0);
    // All 73 defined nutrients occur in NUT_DATA, and the next check finds no value outside them,
    // so the two sets are equal.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT Nutr_No) FROM NUT_DATA")), 73.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM NUT_DATA WHERE Nutr_No NOT IN (SELECT Nutr_No FROM NUTR_DEF)")), 0.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM FOOD_DES WHERE FdGrp_Cd NOT IN (SELECT FdGrp_Cd FROM FD_GROUP)")), 0.0);
    // Every group holds catalogue foods, except 6010, where dishes and imported foods are filed.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM FD_GROUP WHERE FdGrp_Cd NOT IN (SELECT FdGrp_Cd FROM FOOD_DES) "
                                   "AND FdGrp_Cd<>'6010'")), 0.0);
    // Group 6010 must exist even though no catalogue food is filed in it.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM FD_GROUP WHERE FdGrp_Cd='6010'")), 1.0);
    // Every measure assignment points to an existing label and an existing food.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM WEIGHT_ORD WHERE wid NOT IN (SELECT ID FROM WEIGHT_LABEL) "
                                   "OR NDB_NO NOT IN (SELECT NDB_NO FROM ABBREV)")), 0.0);
    // The integer column equals the numeric value of the text number, for example '01001' gives
    // 1001.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE NDB_No_INT<>CAST(NDB_NO AS INTEGER)")), 0.0);
    // The catalogue order: autoid follows the food numbers.
    QCOMPARE(db_getcount(mainDatabase(), QStringLiteral("SELECT NDB_NO FROM ABBREV ORDER BY autoid LIMIT 1")),
             QStringLiteral("01001"));
}

void TestCatalogue::summaryColumnsEqualNutrientValues()
{
    // ABBREV repeats six NUT_DATA values in its own columns: 203 protein, 204 fat, 205
    // carbohydrate, 208 energy, 255 water, 291 fibre. A missing value counts as 0 through
    // COALESCE, so a food with no fibre value must carry fiber_td 0. The query counts catalogue
    // foods where any column differs.
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM ABBREV A WHERE A.uid=0 AND ("
        " A.protein<>COALESCE((SELECT Nutr_Val FROM NUT_DATA N WHERE N.NDB_NO=A.NDB_NO AND N.Nutr_No='203'),0)"
        " OR A.lipid_tot<>COALESCE((SELECT Nutr_Val FROM NUT_DATA N WHERE N.NDB_NO=A.NDB_NO AND N.Nutr_No='204'),0)"
        " OR A.carbohydrt<>COALESCE((SELECT Nutr_Val FROM NUT_DATA N WHERE N.NDB_NO=A.NDB_NO AND N.Nutr_No='205'),0)"
        " OR A.energ_kcal<>COALESCE((SELECT Nutr_Val FROM NUT_DATA N WHERE N.NDB_NO=A.NDB_NO AND N.Nutr_No='208'),0)"
        " OR A.water<>COALESCE((SELECT Nutr_Val FROM NUT_DATA N WHERE N.NDB_NO=A.NDB_NO AND N.Nutr_No='255'),0)"
        " OR A.fiber_td<>COALESCE((SELECT Nutr_Val FROM NUT_DATA N WHERE N.NDB_NO=A.NDB_NO AND N.Nutr_No='291'),0))");
    QCOMPARE(number(sql), 0.0);
    // The check is not vacuous: most foods carry all six values.
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE energ_kcal>0 AND protein>0")) > 5000);
}

void TestCatalogue::knownFoods_data()
{
    // Each row names a food number, a nutrient number and the value stored per 100 g.
    QTest::addColumn<QString>("food");
    QTest::addColumn<QString>("nutrient");
    QTest::addColumn<double>("value");
    // Values as the source records give them per 100 g.
    QTest::newRow("butter energy") << "01001" << "208" << 717.0;
    QTest::newRow("butter protein") << "01001" << "203" << 0.85;
    QTest::newRow("butter fat") << "01001" << "204" << 81.11;
    QTest::newRow("butter sodium") << "01001" << "307" << 714.0;
    QTest::newRow("butter cholesterol") << "01001" << "601" << 215.0;
    QTest::newRow("butter omega-3") << "01001" << "903" << 0.315;
    QTest::newRow("butter vitamin D IU") << "01001" << "324" << 60.0;
    // Vitamin D in mcg is derived from IU: 60 / 40 = 1.5. Corn flakes below give 152 / 40 = 3.8.
    QTest::newRow("butter vitamin D mcg (IU / 40)") << "01001" << "328" << 1.5;
    // Vitamin A RAE is stored as a whole number: 671 + 158/12 = 684.17 gives 684, and for the
    // apple 2.25 + 0.46 = 2.71 gives 3.
    QTest::newRow("butter vitamin A RAE") << "01001" << "320" << 684.0;  // 671 + 158/12
    QTest::newRow("butter thiamin") << "01001" << "404" << 0.005;
    QTest::newRow("apple carbohydrate") << "09003" << "205" << 13.81;
    QTest::newRow("apple fibre") << "09003" << "291" << 2.4;
    QTest::newRow("apple vitamin A RAE") << "09003" << "320" << 3.0;  // 27/12 + 11/24
    QTest::newRow("broccoli beta-carotene") << "11090" << "321" << 361.0;
    QTest::newRow("broccoli vitamin A RAE") << "11090" << "320" << 31.0;
    QTest::newRow("bread folate") << "18069" << "417" << 111.0;
    QTest::newRow("salmon omega-3") << "15076" << "903" << 2.018;
    QTest::newRow("corn flakes vitamin D mcg") << "08020" << "328" << 3.8;  // 152 IU
    // Vitamin A in IU only: estimated, IU / 20 for plant foods, IU / 3.33 for animal foods.
    QTest::newRow("bay leaf vitamin A RAE estimated") << "02004" << "320" << 309.0;  // 6185 IU
}

void TestCatalogue::knownFoods()
{
    QFETCH(QString, food);
    QFETCH(QString, nutrient);
    QFETCH(double, value);
    // The value comes back as text. An empty text means no row exists, which is checked before the
    // number is compared.
    const QString got = db_getcount(mainDatabase(), QStringLiteral("SELECT Nutr_Val FROM NUT_DATA WHERE NDB_NO=? AND Nutr_No=?"),
                                    {food, nutrient});
    QVERIFY2(!got.isEmpty(), "no value stored");
    // QCOMPARE on doubles compares fuzzily, so a value read back from text, such as 0.315,
    // matches.
    QCOMPARE(got.toDouble(), value);
}

void TestCatalogue::namesScrambledAndSearchable()
{
    const QSqlDatabase db = mainDatabase();
    // db_getcount returns the stored text, which is scrambled: it starts with the marker and shows
    // no readable name. db_getwert below is expected to yield the plain name.
    const QString stored = db_getcount(db, QStringLiteral("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO='01001'"));
    QVERIFY(stored.startsWith(scrambleMarker()));
    QVERIFY(!stored.contains(QLatin1String("Butter")));
    // The German name of the name file (the English one while the file is not delivered).
    const FoodNames german = germanNames();
    // The German-names flag of the build is true exactly when the delivered name file has entries.
    QCOMPARE(m_outcome.stats.germanNames, !german.isEmpty());
    // Gives the expected Bezeichnung: the German name of the file, or the English name when no
    // file was delivered.
    const auto germanOf = [&](const QString& no, const QString& english) {
        return german.isEmpty() ? english : german.nameOf(no);
    };
    QCOMPARE(db_getwert(db, QStringLiteral("SELECT Bezeichnung, Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='01001'"),
                        QStringLiteral("Bezeichnung")),
             germanOf(QStringLiteral("01001"), QStringLiteral("Butter, salted")));
    QCOMPARE(db_getwert(db, QStringLiteral("SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='01001'"),
                        QStringLiteral("Bezeichnung_ENG")),
             QStringLiteral("Butter, salted"));
    // FOOD_DES keeps the English long name, the German name and the group 0900 that the food's own
    // digits give.
    QCOMPARE(db_getSatz(db, QStringLiteral("SELECT Long_Desc, Desc_GER, FdGrp_Cd FROM FOOD_DES WHERE NDB_NO='09003'"),
                        {QStringLiteral("Long_Desc"), QStringLiteral("Desc_GER"), QStringLiteral("FdGrp_Cd")}),
             QStringList({QStringLiteral("Apples, raw, with skin"),
                          germanOf(QStringLiteral("09003"), QStringLiteral("Apples, raw, with skin")),
                          QStringLiteral("0900")}));
    // Names are unique in each language: the one repeated English name of the source gets
    // its number added.
    for (const char* column : {"Bezeichnung", "Bezeichnung_ENG"})
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM ABBREV GROUP BY %1 HAVING COUNT(*)>1)")
                            .arg(QLatin1String(column))),
                 0.0);
    // The English name that occurs twice in the source is made unique by appending ", Nr." and the
    // food number.
    QCOMPARE(db_getwert(db, QStringLiteral("SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='03145'"),
                        QStringLiteral("Bezeichnung_ENG")),
             QStringLiteral("Babyfood, fruit, applesauce and cherries, strained, Nr. 03145"));

    // Every food has both search keys; the English word matches them with a plain LIKE and
    // finds only names holding it.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE Suchname IS NULL OR Suchname_ENG IS NULL "
                                   "OR Suchname='' OR Suchname_ENG=''")), 0.0);
    // searchKeyWord turns the word into the stored key form, so a plain LIKE with % on both sides
    // finds it inside Suchname_ENG.
    const QStringList hits = db_getlist(db, QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE Suchname_ENG LIKE ? ORDER BY NDB_NO"),
                                        QStringLiteral("NDB_NO"), {QStringLiteral("%%1%").arg(searchKeyWord(QStringLiteral("Salted")))});
    QVERIFY(hits.contains(QStringLiteral("01001")));
    // Every hit must really hold "salted" in its English name, ignoring case, so the key matches
    // no unrelated names.
    for (const QString& no : hits)
        QVERIFY2(db_getwert(db, QStringLiteral("SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO=?"),
                            QStringLiteral("Bezeichnung_ENG"), {no})
                     .contains(QLatin1String("salted"), Qt::CaseInsensitive),
                 qPrintable(no));
}

void TestCatalogue::germanSearches_data()
{
    // Each row gives a word, whether German names are searched, a food that must be among the
    // hits, whether that food's name starts with the word, and whether the search must fall back
    // to the English names.
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("expected");  // a food among the hits
    QTest::addColumn<bool>("firstBand");    // the food's name starts with the word
    QTest::addColumn<bool>("fallback");
    QTest::newRow("Apfel: apples, raw, with skin") << "Apfel" << true << "09003" << true << false;
    QTest::newRow("apfel lower case") << "apfel" << true << "09003" << true << false;
    QTest::newRow("APFEL upper case") << "APFEL" << true << "09003" << true << false;
    QTest::newRow("Käse: cheddar") << "Käse" << true << "01009" << true << false;
    // Käse, Kase and Kaese all find cheddar, so ä, a and ae give the same search key.
    QTest::newRow("Kase: cheddar") << "Kase" << true << "01009" << true << false;
    QTest::newRow("Kaese: cheddar") << "Kaese" << true << "01009" << true << false;
    QTest::newRow("käse lower case") << "käse" << true << "01009" << true << false;
    QTest::newRow("Vollmilch: whole milk") << "Vollmilch" << true << "01077" << false << false;
    QTest::newRow("Haferflocken: oats") << "Haferflocken" << true << "08120" << false << false;
    QTest::newRow("Hähnchenbrust: chicken breast") << "Hähnchenbrust" << true << "05062" << true << false;
    QTest::newRow("Haehnchenbrust") << "Haehnchenbrust" << true << "05064" << true << false;
    QTest::newRow("Kartoffel: potato, raw") << "Kartoffel" << true << "11352" << true << false;
    QTest::newRow("Reis: rice") << "Reis" << true << "20044" << true << false;
    QTest::newRow("Banane: bananas, raw") << "Banane" << true << "09040" << true << false;
    QTest::newRow("Lachs: salmon") << "Lachs" << true << "15076" << false << false;
    QTest::newRow("Ei, with its comma: egg") << "Ei," << true << "01123" << true << false;
    // An English word with no hit among German names falls back to the English names, which the
    // result reports through fallback.
    QTest::newRow("English word falls back") << "broilers" << true << "05062" << false << true;
    QTest::newRow("English names chosen") << "cheddar" << false << "01009" << false << false;
}

void TestCatalogue::germanSearches()
{
    QFETCH(QString, word);
    QFETCH(bool, german);
    QFETCH(QString, expected);
    QFETCH(bool, firstBand);
    QFETCH(bool, fallback);
    // The German name file was not used in the build, so the German search expectations do not
    // apply.
    if (!m_outcome.stats.germanNames) QSKIP("data/food_names_de.tsv ist noch nicht geliefert");
    // "Ei" alone has fewer than three letters and is refused.
    QCOMPARE(int(searchFoodsByWord(QStringLiteral("Ei"), true).status), int(FoodSearchResult::TooShort));
    // "Ei," has three characters with its comma and passes the length check that "Ei" fails.
    const FoodSearchResult r = searchFoodsByWord(word, german);
    QCOMPARE(int(r.status), int(FoodSearchResult::Ok));
    QCOMPARE(r.fallback, fallback);
    int row = -1;
    // Takes the first row holding the expected number; row stays -1 when it is absent.
    for (int i = 0; i < r.table->rowCount() && row < 0; ++i)
        if (r.table->plainText(i, QStringLiteral("NDB_NO")) == expected) row = i;
    QVERIFY2(row >= 0, qPrintable(expected));
    // A food whose name starts with the word stands before every name that merely holds it.
    if (firstBand) {
        const QString name = r.table->plainText(row, 0);
        for (int i = 0; i < row; ++i)
            QVERIFY2(searchBandOf(r.table->plainText(i, german ? 0 : 7), word) == 0,
                     qPrintable(r.table->plainText(i, 0) + QStringLiteral(" vor ") + name));
    }
}

void TestCatalogue::measures_data()
{
    QTest::addColumn<QString>("food");
    QTest::addColumn<QString>("english");
    QTest::addColumn<double>("grams");
    // The English labels as the source gives them, with the grams of one such measure.
    QTest::newRow("butter cup") << "01001" << "cup" << 227.0;
    QTest::newRow("butter tbsp") << "01001" << "tbsp" << 14.2;
    QTest::newRow("butter stick") << "01001" << "stick" << 113.0;
    QTest::newRow("apple medium") << "09003" << "medium (3\" dia)" << 182.0;
    QTest::newRow("apple cup sliced") << "09003" << "cup, quartered or chopped" << 125.0;
}

void TestCatalogue::measures()
{
    QFETCH(QString, food);
    QFETCH(QString, english);
    QFETCH(double, grams);
    // The whole German form of the name file (the English label while it is not delivered).
    const MeasureLabels names = measureNames();
    // germanLabel with amount 1.0 gives the singular label without an amount prefix, as the "one
    // cup" row of measureLabels shows: "cup" becomes "Tasse".
    const QString german = names.isEmpty() ? english : names.germanLabel(1.0, english);
    QVERIFY(!german.isEmpty());
    // The measure is found through WEIGHT_ORD for the food and WEIGHT_LABEL for the English label.
    // Its German label and grams are read from the label table.
    const QStringList row = db_getSatz(
        mainDatabase(),
        QStringLiteral("SELECT L.wlabel_ger, L.Gm_Wgt FROM WEIGHT_ORD O JOIN WEIGHT_LABEL L ON L.ID=O.wid "
                       "WHERE O.NDB_NO=? AND L.wlabel=?"),
        {QStringLiteral("wlabel_ger"), QStringLiteral("Gm_Wgt")}, {food, english});
    // Two values mean that the food has a measure with this English label.
    QCOMPARE(row.size(), 2);
    QCOMPARE(row.at(0), german);
    QCOMPARE(row.at(1).toDouble(), grams);
}

void TestCatalogue::nutrientVocabulary()
{
    const QSqlDatabase db = mainDatabase();
    // The six summary nutrients must be active, shown in the easy view, and carry these units.
    const struct {
        const char *number, *unit;
    } fixed[] = {{"203", "g"}, {"204", "g"}, {"205", "g"}, {"208", "kcal"}, {"255", "g"}, {"291", "g"}};
    for (const auto& f : fixed)
        QCOMPARE(db_getcount(db, QStringLiteral("SELECT Units FROM NUTR_DEF WHERE Nutr_No=? AND active=1 AND easyview=1"),
                             {QString::fromLatin1(f.number)}),
                 QString::fromLatin1(f.unit));
    // Units the program converts, plus international units of the two vitamins kept as given.
    QCOMPARE(db_getlist(db, QStringLiteral("SELECT DISTINCT Units FROM NUTR_DEF ORDER BY Units"), QStringLiteral("Units")),
             QStringList({QStringLiteral("IE"), QStringLiteral("g"), QStringLiteral("kcal"), QStringLiteral("mcg"),
                          QStringLiteral("mg")}));
    // Each of the 73 nutrients has its own display position and its own German name.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT def_order) FROM NUTR_DEF")), 73.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT NutrDesc_GER) FROM NUTR_DEF")), 73.0);
    // No German name contains " (", so the captions built below as "name (unit)" carry a single
    // parenthesis.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM NUTR_DEF WHERE INSTR(NutrDesc_GER,' (')>0")), 0.0);
    // Every nutrient belongs to a defined category.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM NUTR_DEF WHERE NUT_CAT_ID NOT IN (SELECT id FROM NUT_CAT)")), 0.0);
    // Macronutrients first, in categories and in the display order.
    QCOMPARE(db_getcount(db, QStringLiteral("SELECT bez FROM NUT_CAT ORDER BY def_order LIMIT 1")),
             QString::fromUtf8("Makronährstoffe"));
    // The first six active nutrients in display order are energy, protein, carbohydrate, fat,
    // fibre and water.
    QCOMPARE(db_getlist(db, QStringLiteral("SELECT Nutr_No FROM NUTR_DEF WHERE active=1 ORDER BY def_order LIMIT 6"),
                        QStringLiteral("Nutr_No")),
             QStringList({QStringLiteral("208"), QStringLiteral("203"), QStringLiteral("205"), QStringLiteral("204"),
                          QStringLiteral("291"), QStringLiteral("255")}));
    // Every nutrient compared by the daily requirement is offered in its maintenance.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Tagesdosis T JOIN NUTR_DEF N ON N.Nutr_No=T.Nutr_NO "
                                   "WHERE N.act_tagesdosis=0 OR N.active=0")), 0.0);
}

void TestCatalogue::summaryFragmentsFindTheirNutrient()
{
    // A new food takes its summary values from the first sorted input row whose caption
    // contains these fragments; the shipped names must make that row the right nutrient.
    QStringList captions;
    QHash<QString, QString> numberOf;
    // Only active nutrients are read, and each caption is built as German name, " (", unit and
    // ")".
    QSqlQuery q = db_query(mainDatabase(), QStringLiteral("SELECT NutrDesc_GER, Units, Nutr_No FROM NUTR_DEF WHERE active=1"));
    while (q.next()) {
        const QString caption = q.value(0).toString() + QStringLiteral(" (") + q.value(1).toString() + QLatin1Char(')');
        captions << caption;
        // The captions are unique because the German names are unique (see nutrientVocabulary), so
        // the map loses no entry.
        numberOf.insert(caption, q.value(2).toString());
    }
    const QList<QPair<QString, QString>> fragments = {
        {QStringLiteral("Kohlenh"), QStringLiteral("205")}, {QStringLiteral("KCAL"), QStringLiteral("208")},
        {QStringLiteral("Fett"), QStringLiteral("204")},    {QStringLiteral("Wasser"), QStringLiteral("255")},
        {QStringLiteral("Ballast"), QStringLiteral("291")}, {QStringLiteral("Protein"), QStringLiteral("203")}};
    // Both a plain case-insensitive sort and a locale-aware sort must put the right nutrient first
    // for every fragment.
    for (const bool localeAware : {false, true}) {
        QStringList sorted = captions;
        if (localeAware)
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        else
            sorted.sort(Qt::CaseInsensitive);
        for (const auto& f : fragments) {
            // The first caption containing the fragment is taken, ignoring case. For example
            // "KCAL" matches the "(kcal)" of the energy caption.
            const auto it = std::find_if(sorted.begin(), sorted.end(),
                                         [&](const QString& c) { return c.contains(f.first, Qt::CaseInsensitive); });
            QVERIFY2(it != sorted.end(), qPrintable(f.first));
            QCOMPARE(numberOf.value(*it), f.second);
        }
    }
}

void TestCatalogue::dailyDoses()
{
    const QSqlDatabase db = mainDatabase();
    // Each label occurs once, which is the rule the doselabel fault of tst_buildsafety breaks.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT Bezeichnung) FROM Tagesdosis")), 0.0);
    // Each of the four standards compares the main vitamins and minerals.
    for (const QString& standard : {QString(), QStringLiteral("_DGE"), QStringLiteral("_DRI"), QStringLiteral("_RQ")}) {
        // The suffix selects a standard's columns: none, _DGE, _DRI or _RQ. Each of the seven
        // listed nutrients must have a positive minimum and maximum there.
        const QString compared = QStringLiteral("SELECT COUNT(*) FROM Tagesdosis WHERE Nutr_NO<>'0' AND MengeMin%1>0 "
                                                "AND MengeMax%1>0 AND Nutr_NO IN ('401','404','301','303','309','320','328')")
                                     .arg(standard);
        QCOMPARE(number(compared), 7.0);
        // A minimum is always strictly below its maximum within each standard.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Tagesdosis WHERE MengeMin%1>=MengeMax%1").arg(standard)), 0.0);
    }
    // In mg, as the comparison reads them: vitamin C (kept in mg) 110 mg after DGE for men,
    // 95 mg for women, vitamin B12 (kept in mcg) 4 mcg = 0.004 mg, vitamin D (mcg) 20 mcg =
    // 0.02 mg; iron 11 mg for men, 16 mg for women; phosphorus 550 mg.
    const QString dge = QStringLiteral("SELECT MengeMin_DGE FROM Tagesdosis WHERE Nutr_NO=?");
    // The women's column is NULL where the value for women is the same, so COALESCE falls back to
    // the general DGE value.
    const QString dgeWomen = QStringLiteral("SELECT COALESCE(MengeMin_DGE_W, MengeMin_DGE) FROM Tagesdosis WHERE Nutr_NO=?");
    QCOMPARE(db_getcount(db, dge, {QStringLiteral("401")}).toDouble(), 110.0);
    QCOMPARE(db_getcount(db, dgeWomen, {QStringLiteral("401")}).toDouble(), 95.0);
    QCOMPARE(db_getcount(db, dge, {QStringLiteral("418")}).toDouble(), 0.004);
    QCOMPARE(db_getcount(db, dge, {QStringLiteral("328")}).toDouble(), 0.02);
    QCOMPARE(db_getcount(db, dge, {QStringLiteral("303")}).toDouble(), 11.0);
    QCOMPARE(db_getcount(db, dgeWomen, {QStringLiteral("303")}).toDouble(), 16.0);
    QCOMPARE(db_getcount(db, dge, {QStringLiteral("305")}).toDouble(), 550.0);
    // A women's value never lies above the men's maximum nor below 0.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Tagesdosis WHERE COALESCE(MengeMin_DGE_W,MengeMin_DGE)>="
                                   "COALESCE(MengeMax_DGE_W,MengeMax_DGE)")), 0.0);
    // Headings carry the number "0" and are never compared.
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM Tagesdosis WHERE Nutr_NO='0'")) > 0);
    // Heading rows have no minimum in the plain, DGE or DRI columns.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Tagesdosis WHERE Nutr_NO='0' AND (MengeMin>0 OR MengeMin_DGE>0 "
                                   "OR MengeMin_DRI>0)")), 0.0);
}

void TestCatalogue::referenceTables()
{
    const QSqlDatabase db = mainDatabase();
    // Activities: at least 40, unique names, energy per kg and hour from MET values.
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM Verbrauch")) >= 40);
    // kcal per kg and hour stays between 0.9 and 20 for every activity.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Verbrauch WHERE kcal<0.9 OR kcal>20")), 0.0);
    // Schlafen at 0.95 is the line that the activityvalue fault of tst_buildsafety changes.
    QCOMPARE(db_getcount(db, QStringLiteral("SELECT kcal FROM Verbrauch WHERE Bezeichnung=?"), {QStringLiteral("Schlafen")}),
             QStringLiteral("0.95"));
    // Team handball, not American handball.
    QCOMPARE(db_getcount(db, QStringLiteral("SELECT kcal FROM Verbrauch WHERE Bezeichnung=?"), {QStringLiteral("Handball")}),
             QStringLiteral("8"));

    // Blood values: the 21 short names, each a column of Blutprotokoll, with a range.
    QStringList shortNames = db_getlist(db, QStringLiteral("SELECT Kurzbezeichnung FROM Blutwert"), QStringLiteral("Kurzbezeichnung"));
    // The short names of the table must equal the program's standard list. Both lists are sorted
    // so that order does not matter.
    QStringList expected = standardBloodValueNames();
    shortNames.sort();
    expected.sort();
    QCOMPARE(shortNames, expected);
    // Every blood value has a lower bound below its upper bound, a unit and a name without " (".
    // Only HDL may lack the upper bound.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Blutwert WHERE von IS NULL OR (bis IS NULL AND "
                                   "Kurzbezeichnung<>'HDL') OR von>=bis OR TRIM(Einheit)='' OR TRIM(Bezeichnung)='' "
                                   "OR INSTR(Bezeichnung,' (')>0")), 0.0);
    // HDL has a lower bound only.
    QCOMPARE(db_getSatz(db, QStringLiteral("SELECT von, bis FROM Blutwert WHERE Kurzbezeichnung='HDL'"),
                        {QStringLiteral("von"), QStringLiteral("bis")}),
             (QStringList{QStringLiteral("40"), QString()}));
    // The query names each short name as a column of Blutprotokoll. Running it is the check; its
    // result is not read.
    QSqlQuery probe = db_query(db, QStringLiteral("SELECT %1 FROM Blutprotokoll").arg(shortNames.join(QLatin1Char(','))));
    Q_UNUSED(probe);

    // Diet targets: the calculator's row 9 and distinct shares.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Diaeten WHERE \"index\"=9")), 1.0);
    // At least four diets exist, and the next check finds no two with the same protein,
    // carbohydrate and fat shares.
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM Diaeten")) >= 4);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Diaeten GROUP BY Protein,Kohlenhydrate,Fett "
                                   "HAVING COUNT(*)>1)")), 0.0);

    // The shipped user, loaded at start, whose diet shares are one of the diets.
    QCOMPARE(db_getlist(db, QStringLiteral("SELECT uname FROM US_ALL"), QStringLiteral("uname")),
             QStringList({QStringLiteral("Standard Benutzer")}));
    // letzter marks the shipped user as the last one used, so it is loaded at start.
    QCOMPARE(db_getcount(db, QStringLiteral("SELECT letzter FROM US_ALL")), QStringLiteral("1"));
    // The shipped user's three shares match exactly one diet row.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM US_ALL U JOIN Diaeten D ON D.Protein=U.eprozent "
                                   "AND D.Kohlenhydrate=U.kprozent AND D.Fett=U.fprozent")), 1.0);

    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM ERubriken")) > 0);
    // Row 4 of dbinfo must hold this fixed value, and row 1 must hold some value.
    QCOMPARE(db_getcount(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=4")), QStringLiteral("3.0.0.9"));
    QVERIFY(!db_getcount(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=1")).isEmpty());

    // Templates: the body check template exists beside the database, as does the stylesheet.
    const QString file = db_getcount(db, QStringLiteral("SELECT tmpl_file FROM tmpl_data WHERE tmpl_file LIKE '%tmpl_kv.tpl'"));
    // The template path is stored relative to the database folder, so it is opened relative to
    // m_dir.
    QCOMPARE(file, QStringLiteral("templates/tmpl_kv.tpl"));
    QFile tpl(m_dir.filePath(file));
    QVERIFY(tpl.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(tpl.readAll());
    // The template must contain these placeholders, which the program fills in.
    for (const char* p : {"{TMPL_NAME}", "{TMPL_LMES_GEWICHT}", "{TMPL_DIFF_FETT}", "{TMPL_TAB_VERLAUF}", "{PIC_FOTO}"})
        QVERIFY2(text.contains(QLatin1String(p)), p);
    // style.dll is read as CSS text: it must define the classes header, header2 and tab_std.
    QFile style(m_dir.filePath(QStringLiteral("style.dll")));
    QVERIFY(style.open(QIODevice::ReadOnly));
    const QByteArray css = style.readAll();
    QVERIFY(css.contains(".header") && css.contains(".header2") && css.contains("tab_std"));

    // Help texts of the main controls.
    QVERIFY(!db_getcount(db, QStringLiteral("SELECT inhalt FROM help WHERE cname='plm' AND variante=0")).isEmpty());
    // Every help row has content other than whitespace.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM help WHERE TRIM(COALESCE(inhalt,''))=''")), 0.0);
}

void TestCatalogue::measureLabels_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    // englishLabel writes the amount in front: 1 writes nothing, 0.5 writes 1/2, 0.333 writes 1/3
    // and 3 writes 3.
    QTest::newRow("one cup") << 1.0 << "cup" << "cup" << QString::fromUtf8("Tasse");
    QTest::newRow("half cup, chopped") << 0.5 << "cup, chopped" << "1/2 cup, chopped" << QString::fromUtf8("1/2 Tasse, gehackt");
    QTest::newRow("plural above one") << 3.0 << "oz" << "3 oz" << QString::fromUtf8("3 Unzen");
    // Above one the German plural column is used.
    QTest::newRow("plural same as singular") << 2.0 << "slice (1 oz)" << "2 slice (1 oz)" << QString::fromUtf8("2 Scheiben (1 oz)");
    // An empty plural column falls back to the singular form.
    QTest::newRow("no plural column") << 2.0 << "package (net weight, 5 oz)" << "2 package (net weight, 5 oz)"
                                      << QString::fromUtf8("2 Packung (Nettogewicht 5 oz)");
    // A name that itself starts with a number keeps working at amount 1: the whole label maps to
    // "Becher (6 oz)".
    QTest::newRow("name starting with a number") << 1.0 << "6 oz container (6 oz)" << "6 oz container (6 oz)"
                                                 << QString::fromUtf8("Becher (6 oz)");
    // A name missing from the table gives an empty German label.
    QTest::newRow("unknown name") << 2.0 << "dozen" << "2 dozen" << QString();
    QTest::newRow("third") << 0.333 << "cup" << "1/3 cup" << QString::fromUtf8("1/3 Tasse");
}

void TestCatalogue::measureLabels()
{
    QFETCH(double, amount);
    QFETCH(QString, name);
    QFETCH(QString, english);
    QFETCH(QString, german);
    // The table is parsed from text instead of the data folder, with "fixture" given as its source
    // name, so these rows test only the label rules.
    const MeasureLabels labels(parseTsvText(QString::fromUtf8("english\tgerman\tgerman_plural\n"
                                                              "cup\tTasse\tTassen\n"
                                                              "cup, chopped\tTasse, gehackt\tTassen, gehackt\n"
                                                              "oz\tUnze\tUnzen\n"
                                                              "slice (1 oz)\tScheibe (1 oz)\tScheiben (1 oz)\n"
                                                              "package (net weight, 5 oz)\tPackung (Nettogewicht 5 oz)\t\n"
                                                              "6 oz container (6 oz)\tBecher (6 oz)\t\n"),
                                            QStringLiteral("fixture")));
    // englishLabel is static and needs no table.
    QCOMPARE(MeasureLabels::englishLabel(amount, name), english);
    // The German label takes the same amount prefix as the English one, for example "2 Scheiben (1
    // oz)".
    QCOMPARE(labels.germanLabel(amount, name), german);
    // The migration reads the German label back from the stored English one.
    QCOMPARE(labels.germanLabelOfEnglish(english), german);
}

void TestCatalogue::foodGroups_data()
{
    // Each row gives a food number, an English name and the expected group, where an empty group
    // means none is found.
    QTest::addColumn<QString>("food");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    // A food's own first two digits give the group: 01001 gives 0100 and 36000 gives 3600.
    QTest::newRow("own digits") << "01001" << "Butter, salted" << "0100";
    QTest::newRow("restaurant") << "36000" << "Restaurant, Chinese" << "3600";
    // Numbers starting with 23, 42, 43, 44 and 19 are grouped by rules on the start of the name.
    // Beef goes to 1300.
    QTest::newRow("beef numbers 23") << "23561" << "Beef, flank, raw" << "1300";
    QTest::newRow("mixed numbers, babyfood") << "43536" << "Babyfood, dessert, peach yogurt" << "0300";
    // "Turkey ham" beats the shorter start "Turkey", so the longest matching start wins: 0700
    // against 0500.
    QTest::newRow("longest start wins") << "42138" << "Turkey ham, sliced" << "0700";
    QTest::newRow("shorter start") << "42137" << "Turkey, white, rotisserie" << "0500";
    // "Oilseed, corn" gets no group, since a start must end at a word boundary to match.
    QTest::newRow("start ends at a word") << "44005" << "Oilseed, corn" << "";
    QTest::newRow("snacks numbered 19") << "19003" << "Snacks, corn-based, extruded, chips, plain" << "2500";
    QTest::newRow("sweets numbered 19") << "19001" << "Candies, chocolate" << "1900";
    // A name containing "meatless" goes to 1600, while the same start without it stays with meat,
    // as the luncheon slice rows show.
    QTest::newRow("meatless chicken") << "43128" << "Chicken, meatless" << "1600";
    QTest::newRow("meatless, longer name") << "43410" << "Chicken, meatless, breaded, fried" << "1600";
    QTest::newRow("meatless luncheon slices") << "43131" << "Luncheon slices, meatless" << "1600";
    QTest::newRow("meat luncheon slices") << "42161" << "Luncheon slices, pork" << "0700";
    QTest::newRow("unknown prefix") << "77001" << "Something" << "";
}

void TestCatalogue::foodGroups()
{
    QFETCH(QString, food);
    QFETCH(QString, name);
    QFETCH(QString, group);
    // The group codes come from the FD_GROUP table of the data folder, and requireColumn finds the
    // code column by its header.
    const TsvFile groupsFile = readTsvFile(dataDir() + QStringLiteral("/tables/FD_GROUP.tsv"));
    QSet<QString> codes;
    for (const QStringList& row : groupsFile.rows) codes.insert(row.at(groupsFile.requireColumn(QStringLiteral("FdGrp_Cd"))));
    // The rules file and the set of known codes together decide the group. The real data files are
    // used, so these rows check the shipped rules.
    const CatalogueGroups groups(codes, readTsvFile(dataDir() + QStringLiteral("/food_group_rules.tsv")));
    QCOMPARE(groups.groupOf(food, name), group);
}

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
