// Search by word and by group, the own-food lists and the personal food list.
#include "FoodFixture.h"

#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "food/Dishes.h"
#include "food/ExpFile.h"
#include "food/FoodSearch.h"

#include <QtTest>

namespace {
// Collects the plain text of column 0 for every row and sorts it, so the comparisons do not depend
// on the order of the hits; hitOrder reads the rows itself because there the order is what it
// checks.
QStringList firstColumn(const DbTable& t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.plainText(r, 0);
    out.sort();
    return out;
}

// Returns the NDB_NO of each row in table order, unsorted; germanSearches only checks that the
// expected number is among them.
QStringList numbers(const DbTable& t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.plainText(r, QStringLiteral("NDB_NO"));
    return out;
}

// A catalogue food with German and English name, stored as the database builder stores it.
void addFood(const TestDatabase& db, const QString& number, const QString& german, const QString& english)
{
    // The names are stored scrambled, with both search keys filled in; the English key is built
    // from the English and the German name together.
    db.exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, Suchname, Suchname_ENG) "
                           "VALUES (?,?,?,?,?)"),
            {number, scramble(german), scramble(english), searchKeyOf(german), englishSearchKeyOf(english, german)});
    // Every catalogue food lands in group '0100', and FOOD_DES gets the same names in plain text.
    db.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd, Long_Desc, Desc_GER) VALUES (?, '0100', ?, ?)"),
            {number, english, german});
}

// Foods as German food tables name them, with neighbours that share words.
void addGermanCatalogue(const TestDatabase& db)
{
    // The numbers 09003x and 01123x carry a suffix so they do not collide with 09003 and 01123,
    // which FoodFixture already holds. The apple rows give one name starting with the word, one
    // with it as a whole later word and one with it inside a word, which hitOrder needs.
    const char* foods[][3] = {
        {"09003x", "Apfel, roh, mit Schale", "Apples, raw, with skin"},
        {"09016", "Apfelsaft, ungesüßt", "Apple juice, unsweetened"},
        {"18301", "Kuchen, Apfel", "Pie, apple"},
        {"11130", "Bratäpfel", "Apples, baked"},
        {"01009", "Käse, Cheddar", "Cheese, cheddar"},
        {"01017", "Frischkäse", "Cheese, cream"},
        {"01077", "Vollmilch, 3,25 % Fett", "Milk, whole, 3.25% milkfat"},
        {"08120", "Haferflocken, kernig", "Cereals, oats, regular, dry"},
        {"05062", "Hähnchenbrust, ohne Haut, roh", "Chicken, broilers or fryers, breast, meat only, raw"},
        {"11352", "Kartoffeln, mit Schale, roh", "Potatoes, flesh and skin, raw"},
        {"11508", "Süßkartoffel, gebacken", "Sweet potato, baked in skin"},
        {"20044", "Reis, weiß, Langkorn, roh", "Rice, white, long-grain, raw"},
        {"09040", "Bananen, roh", "Bananas, raw"},
        {"15076", "Lachs, atlantisch, wild, roh", "Fish, salmon, Atlantic, wild, raw"},
        {"01123x", "Ei, Vollei, roh", "Egg, whole, raw, fresh"},
        {"02014", "Kümmel, Samen", "Caraway seed"},
        {"19003", "Crème fraîche", "Cream, sour"},
    };
    // The numbers are ASCII and read as Latin-1; the names hold umlauts, ß and accents and are
    // read as UTF-8.
    for (const auto& f : foods)
        addFood(db, QString::fromLatin1(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]));
}
}  // namespace

// Each test builds its own FoodFixture, so rows inserted by one test never reach another.
class TestFoodSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wordSearch_data();
    void wordSearch();
    void statementFollowsLanguage();
    void groupFilter_data();
    void groupFilter();
    void ownFoodAndDishLists();
    void personalListAddsOnce();
    void groupNamesOfUser();
    void nutrientValuesForAmount();
    void germanSearches_data();
    void germanSearches();
    void hitOrder();
    void searchKeysFollowOwnFoods();
};

// The status column is an int because QTest columns hold plain types; the expected names are
// sorted the same way firstColumn sorts.
void TestFoodSearch::wordSearch_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("names");

    // Short names for the two statuses that come with a result table.
    const int ok = FoodSearchResult::Ok, none = FoodSearchResult::NoHits;
    // A word of blanks only gives EmptyWord, and wordSearch then expects no table.
    QTest::newRow("empty word does nothing") << "  " << true << int(FoodSearchResult::EmptyWord) << QStringList{};
    // Two letters are refused with TooShort; germanSearches shows that "Ei," passes, because the
    // comma counts as a third character.
    QTest::newRow("two letters refused") << "Ei" << true << int(FoodSearchResult::TooShort) << QStringList{};
    // QStringList::sort compares code units, so "Ei, ganz, roh" sorts before "Äpfel, …", since E
    // (U+0045) is lower than Ä (U+00C4).
    QTest::newRow("three letters search") << "roh" << true << ok
                                          << QStringList{"Ei, ganz, roh", "Äpfel, roh, mit Schale"};
    QTest::newRow("upper case word") << "BUTTER" << true << ok << QStringList{"Butter, gesalzen"};
    // Matching ignores case, umlauts included, in both directions, as this row and the next show.
    QTest::newRow("lower-case umlaut finds capital") << "käse" << true << ok << QStringList{"Käse, Gouda"};
    QTest::newRow("capital umlaut finds lower") << "ÄPFEL" << true << ok << QStringList{"Äpfel, roh, mit Schale"};
    // Finds the plain-stored Kürbis row that wordSearch inserts, from a match in the middle of a
    // word.
    QTest::newRow("inside a plain stored name") << "ürbi" << true << ok << QStringList{"Kürbis, gekocht"};
    QTest::newRow("no hits") << "Schokolade" << true << none << QStringList{};
    // SQL LIKE wildcards, GLOB characters and bracket classes in the word must match only
    // themselves, so none of these four rows finds anything.
    QTest::newRow("wildcards are literal") << "%%%" << true << none << QStringList{};
    QTest::newRow("underscore literal") << "___" << true << none << QStringList{};
    QTest::newRow("glob characters literal") << "*?[" << true << none << QStringList{};
    QTest::newRow("class characters literal") << "[^]]" << true << none << QStringList{};
    // Checks that the scrambling marker text stored with a name is never matched as part of that
    // name.
    QTest::newRow("marker is not part of the name") << "EJ1$3" << true << none << QStringList{};
    // Blanks and commas inside the word are part of what is searched, so this matches only the
    // apple name.
    QTest::newRow("blank inside the word") << "roh, mit" << true << ok << QStringList{"Äpfel, roh, mit Schale"};
    // The last four rows cover language: English mode searches English names, and a word found
    // only in the other language still gives hits, listed in the chosen language.
    QTest::newRow("english names searched") << "whole" << false << ok << QStringList{"Egg, whole, raw"};
    // A word found only in the other language's names: those are searched, the list keeps the
    // chosen language.
    QTest::newRow("german word in english mode") << "gesalzen" << false << ok << QStringList{"Butter, salted"};
    QTest::newRow("english word in german mode") << "salted" << true << ok << QStringList{"Butter, gesalzen"};
    QTest::newRow("in neither language") << "pumpernickel" << false << none << QStringList{};
}

// Each row gets a fresh fixture plus two extra foods: a scrambled Gouda and a Kürbis stored in
// plain text.
void TestFoodSearch::wordSearch()
{
    QFETCH(QString, word);
    QFETCH(bool, german);
    QFETCH(int, status);
    QFETCH(QStringList, names);
    FoodFixture f;
    // This insert and the plain Kürbis insert leave the Suchname columns empty; refreshSearchKeys
    // below fills them in for the new rows.
    f.database.exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG) VALUES ('01022', ?, ?)"),
                    {scramble(QStringLiteral("Käse, Gouda")), scramble(QStringLiteral("Cheese, gouda"))});
    f.database.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd) VALUES ('01022', '0100')"));
    // A name stored plain (without the scrambling marker) is found as well.
    f.database.exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG) VALUES "
                                   "('11423', 'Kürbis, gekocht', 'Pumpkin, boiled')"));
    f.database.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd) VALUES ('11423', '0900')"));
    // Must run after both inserts and before the search, so the search keys exist for the two new
    // foods.
    refreshSearchKeys(f.database.db());

    const FoodSearchResult r = searchFoodsByWord(word, german);
    QCOMPARE(int(r.status), status);
    // The messages shown to the user are in German and fixed; only the refusal and the no-hit
    // cases are checked.
    if (status == FoodSearchResult::TooShort) QCOMPARE(r.message(), QStringLiteral("Bitte mindestens 3 Buchstaben angeben!"));
    if (status == FoodSearchResult::NoHits) QCOMPARE(r.message(), QStringLiteral("Es wurde kein Begriff gefunden."));
    // Ok and NoHits both return a table (empty when nothing was found), while EmptyWord and
    // TooShort return none.
    if (status == FoodSearchResult::Ok || status == FoodSearchResult::NoHits) {
        QVERIFY(r.table);
        QCOMPARE(firstColumn(*r.table), names);
        // The list has nine columns with NDB_NO last; statementFollowsLanguage checks that columns
        // 1 to 6 are the nutrients.
        QCOMPARE(r.table->columnCount(), 9);
        QCOMPARE(r.table->columns.last(), QStringLiteral("NDB_NO"));
    } else {
        QVERIFY(!r.table);
    }
}

// foodListStatement rewrites the name columns to fit the language. In German mode
// "A.Bezeichnung_ENG" becomes "A.Bezeichnung"; in English mode "A.Bezeichnung" becomes
// "A.Bezeichnung_ENG" without ever doubling the suffix. FOOD_DES is joined in the English case,
// whose condition names F, and not in the German one.
void TestFoodSearch::statementFollowsLanguage()
{
    FoodFixture f;
    const QString ger = foodListStatement(QStringLiteral("A.uid=? ORDER BY A.Bezeichnung_ENG"), true);
    QVERIFY(ger.startsWith(QStringLiteral("SELECT DISTINCT A.Bezeichnung AS Bezeichnung,")));
    QVERIFY(ger.endsWith(QStringLiteral("WHERE A.uid=? ORDER BY A.Bezeichnung")));
    QVERIFY(!ger.contains(QStringLiteral("FOOD_DES")));
    const QString eng = foodListStatement(QStringLiteral("A.NDB_NO=F.NDB_NO AND A.Bezeichnung LIKE ?"), false);
    QVERIFY(eng.startsWith(QStringLiteral("SELECT DISTINCT A.Bezeichnung_ENG AS Bezeichnung_ENG,")));
    QVERIFY(eng.contains(QStringLiteral("FROM ABBREV A, FOOD_DES F WHERE A.NDB_NO=F.NDB_NO AND A.Bezeichnung_ENG LIKE ?")));
    QVERIFY(!eng.contains(QStringLiteral("_ENG_ENG")));
    // The statement runs and lists every food with the columns the list filler expects.
    const auto all = loadFoodList(QString(), {}, true);
    QCOMPARE(all->rowCount(), 3);
    // Column 0 is the name, followed by the six nutrient columns in this order, as the list filler
    // reads them.
    QCOMPARE(all->columns.mid(1, 6), (QStringList{"Protein", "Carbohydrt", "Lipid_Tot", "Energ_Kcal", "Water", "Fiber_TD"}));
}

void TestFoodSearch::groupFilter_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("names");
    // The shared dairy group holds the fixture's butter and egg.
    QTest::newRow("shipped group") << "Milchprodukte und Eier" << QStringList{"Butter, gesalzen", "Ei, ganz, roh"};
    QTest::newRow("group without foods") << "Eigene Gerichte" << QStringList{};
    QTest::newRow("unknown group") << "Gibt es nicht" << QStringList{};
    // Berta's group holds the apples after the update in groupFilter, yet it gives nothing for the
    // fixture user.
    QTest::newRow("other user's group hidden") << "Bertas Gruppe" << QStringList{};
}

// Gives Berta a private group and moves the fixture's apples (09003) into it, so both the
// hidden-group row and the shipped-group rows see that move.
void TestFoodSearch::groupFilter()
{
    QFETCH(QString, group);
    QFETCH(QStringList, names);
    FoodFixture f;
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    f.database.exec(QStringLiteral("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc_GER, autoid, uid) VALUES "
                                   "('0100x', 'Bertas Gruppe', 9, ?)"),
                    {berta});
    f.database.exec(QStringLiteral("UPDATE FOOD_DES SET FdGrp_Cd='0100x' WHERE NDB_NO='09003'"));
    const auto t = foodsOfGroup(group, f.uid, true);
    QCOMPARE(firstColumn(*t), names);
    // No message is raised, not even for an unknown group or a group the user cannot see.
    QVERIFY(f.msgs.all.isEmpty());
}

void TestFoodSearch::ownFoodAndDishLists()
{
    FoodFixture f;
    // ownFood returns the new food number, or an empty string on failure; "203" with "8" gives it
    // 8 g of protein.
    const QString food = f.ownFood(QStringLiteral("Mein Brot"), {{"203", "8"}});
    QVERIFY(!food.isEmpty());
    // A dish made of 10 g of the fixture's butter and 90 g of the own food just saved.
    const DishSaveResult dish = saveDishChecked(
        QStringLiteral("Mein Frühstück"), {{QStringLiteral("01001"), QStringLiteral("Butter"), 10}, {food, QStringLiteral("Brot"), 90}},
        f.uid);
    QCOMPARE(dish.outcome, DishSaveOutcome::SavedNew);
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    // Berta's own food must stay out of every list of the fixture user that follows.
    QVERIFY(!f.ownFood(QStringLiteral("Bertas Brot"), {}, berta).isEmpty());

    // ownFoodList and ownFoodNames include the user's dish alongside the own food, while dishNames
    // lists only the dish.
    QCOMPARE(firstColumn(*ownFoodList(f.uid, true)), (QStringList{"Mein Brot", "Mein Frühstück"}));
    QCOMPARE(firstColumn(*ownFoodNames(f.uid, true)), (QStringList{"Mein Brot", "Mein Frühstück"}));
    QCOMPARE(firstColumn(*dishNames(f.uid, true)), QStringList{"Mein Frühstück"});
    // isDishOfUser is true only for a dish of that user: it is false for a plain own food and for
    // another user.
    QVERIFY(isDishOfUser(dish.number, f.uid));
    QVERIFY(!isDishOfUser(food, f.uid));
    QVERIFY(!isDishOfUser(dish.number, berta));
    // The own foods are found by the search like catalogue foods.
    QCOMPARE(firstColumn(*searchFoodsByWord(QStringLiteral("mein"), true).table),
             (QStringList{"Mein Brot", "Mein Frühstück"}));
}

void TestFoodSearch::personalListAddsOnce()
{
    FoodFixture f;
    // The duplicate 01001 in one call is added only once, so the count returned is 2; adding 01001
    // again then returns 0.
    QCOMPARE(addToPersonalList({QStringLiteral("01001"), QStringLiteral("01001"), QStringLiteral("09003")}, f.uid), 2);
    QCOMPARE(addToPersonalList({QStringLiteral("01001")}, f.uid), 0);
    // Counts the stored rows directly, so the return value is checked against what was really
    // written.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM US_LM WHERE uid=?"), {f.uid}).toInt(), 2);
    // Sorting by code unit puts "Butter, gesalzen" before "Äpfel…" in German, and "Apples…" before
    // "Butter…" in English.
    QCOMPARE(firstColumn(*personalFoodList(f.uid, true)), (QStringList{"Butter, gesalzen", "Äpfel, roh, mit Schale"}));
    QCOMPARE(firstColumn(*personalFoodList(f.uid, false)), (QStringList{"Apples, raw, with skin", "Butter, salted"}));
    QCOMPARE(personalFoodNames(f.uid)->rowCount(), 2);

    // Another user's list is separate; removing touches only the user's rows.
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    // Berta can add the same food: the rule of adding each food once holds per user, not across
    // users.
    QCOMPARE(addToPersonalList({QStringLiteral("01001")}, berta), 1);
    // Removing 01001 for the fixture user leaves Berta's row for the same food in place.
    QVERIFY(removeFromPersonalList({QStringLiteral("01001")}, f.uid));
    QCOMPARE(firstColumn(*personalFoodList(f.uid, true)), QStringList{"Äpfel, roh, mit Schale"});
    QVERIFY(isInPersonalList(QStringLiteral("01001"), berta));
    // A uid of 0 adds nothing and returns 0.
    QCOMPARE(addToPersonalList({QStringLiteral("01001")}, 0), 0);  // no user loaded
}

// Gives each user a private group: the list has the user's own groups plus the shared ones, sorted
// by name, and uid 0 gets only the shared ones.
void TestFoodSearch::groupNamesOfUser()
{
    FoodFixture f;
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    f.database.exec(QStringLiteral("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc_GER, autoid, uid) VALUES "
                                   "('20', 'Annas Gruppe', 4, ?), ('30', 'Bertas Gruppe', 5, ?)"),
                    {f.uid, berta});
    QCOMPARE(foodGroupNames(f.uid),
             (QStringList{"Annas Gruppe", "Eigene Gerichte", "Milchprodukte und Eier", "Obst und Fruchtsäfte"}));
    QCOMPARE(foodGroupNames(0), (QStringList{"Eigene Gerichte", "Milchprodukte und Eier", "Obst und Fruchtsäfte"}));
    QCOMPARE(foodGroupCodeOfName(QStringLiteral("Annas Gruppe"), f.uid), QStringLiteral("20"));
    // A group name that belongs to another user gives an empty code, just like an unknown name.
    QCOMPARE(foodGroupCodeOfName(QStringLiteral("Bertas Gruppe"), f.uid), QString());
}

void TestFoodSearch::nutrientValuesForAmount()
{
    FoodFixture f;
    // An amount of 0 gives values per 100 g: ten rows with the name, the value and the unit in
    // columns 0 to 2.
    const auto per100 = foodNutrientValues(QStringLiteral("01123"), 0);
    QCOMPARE(per100->rowCount(), 10);
    QCOMPARE(per100->plainText(0, 0), QStringLiteral("Protein"));
    QCOMPARE(per100->value(0, 1).toDouble(), 12.56);
    const auto per50 = foodNutrientValues(QStringLiteral("01123"), 50);
    // Scales linearly with the amount: 12.56 g per 100 g × 50/100 = 6.28 g.
    QCOMPARE(per50->value(0, 1).toDouble(), 6.28);
    QCOMPARE(per50->plainText(0, 2), QStringLiteral("g"));
}

// The expected number only has to be among the hits, and fallback says whether the hits came from
// the other language's names.
void TestFoodSearch::germanSearches_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("expected");  // a food among the hits
    QTest::addColumn<bool>("fallback");
    QTest::newRow("Apfel") << "Apfel" << true << "09003x" << false;
    QTest::newRow("apfel lower case") << "apfel" << true << "09003x" << false;
    QTest::newRow("APFEL upper case") << "APFEL" << true << "09003x" << false;
    // Lower-case "äpfel" finds Bratäpfel, where the word sits inside the name with a capital-free
    // umlaut.
    QTest::newRow("Äpfel finds the plural with umlaut") << "äpfel" << true << "11130" << false;
    QTest::newRow("Käse") << "Käse" << true << "01009" << false;
    // An umlaut can be typed as its base letter or as the letter followed by e: "Kase" and "Kaese"
    // both find Käse.
    QTest::newRow("Kase without umlaut") << "Kase" << true << "01009" << false;
    QTest::newRow("Kaese with e") << "Kaese" << true << "01009" << false;
    // Capitals with an umlaut still match in the middle of a word, in Frischkäse.
    QTest::newRow("KÄSE capitals") << "KÄSE" << true << "01017" << false;
    QTest::newRow("Vollmilch") << "Vollmilch" << true << "01077" << false;
    QTest::newRow("Haferflocken") << "Haferflocken" << true << "08120" << false;
    QTest::newRow("Hähnchenbrust") << "Hähnchenbrust" << true << "05062" << false;
    QTest::newRow("Haehnchenbrust") << "Haehnchenbrust" << true << "05062" << false;
    QTest::newRow("Kartoffel") << "Kartoffel" << true << "11352" << false;
    QTest::newRow("Reis") << "Reis" << true << "20044" << false;
    QTest::newRow("Banane") << "Banane" << true << "09040" << false;
    QTest::newRow("Lachs") << "Lachs" << true << "15076" << false;
    QTest::newRow("Ei with a comma is three characters") << "Ei," << true << "01123x" << false;
    // ß matches "ss", and ü matches a plain u in the same word.
    QTest::newRow("sharp s as ss") << "susskartoffel" << true << "11508" << false;
    QTest::newRow("accents removed") << "creme fraiche" << true << "19003" << false;
    QTest::newRow("accented word") << "Crème" << true << "19003" << false;
    QTest::newRow("English in English mode") << "salmon" << false << "15076" << false;
    // The last two rows find nothing in the chosen language, so the search falls back to the other
    // one.
    QTest::newRow("English word in German mode falls back") << "broilers" << true << "05062" << true;
    QTest::newRow("German word in English mode falls back") << "Hähnchen" << false << "05062" << true;
}

// Each row starts from a fresh fixture with the German catalogue added on top.
void TestFoodSearch::germanSearches()
{
    QFETCH(QString, word);
    QFETCH(bool, german);
    QFETCH(QString, expected);
    QFETCH(bool, fallback);
    FoodFixture f;
    addGermanCatalogue(f.database);
    const FoodSearchResult r = searchFoodsByWord(word, german);
    QCOMPARE(int(r.status), int(FoodSearchResult::Ok));
    // On failure, prints the numbers that were found.
    QVERIFY2(numbers(*r.table).contains(expected), qPrintable(numbers(*r.table).join(u' ')));
    QCOMPARE(r.fallback, fallback);
    // The language searched is the chosen one unless the search fell back: german true with
    // fallback true gives searchedGerman false.
    QCOMPARE(r.searchedGerman, german != fallback);
    // The label says which names gave the hits.
    const QString used = r.searchedGerman ? QStringLiteral("deutschen") : QStringLiteral("englischen");
    // Without fallback the note ends in "deutschen Bezeichnungen." or "englischen Bezeichnungen.";
    // with fallback it ends right after the language word and a full stop.
    QVERIFY2(r.languageNote().endsWith(used + (fallback ? QStringLiteral(".") : QStringLiteral(" Bezeichnungen."))),
             qPrintable(r.languageNote()));
    // The list shows the names of the chosen language in either case.
    const QString shown = r.table->columns.at(0);
    // Column 0 follows the chosen language, even when the hits came from the other language's
    // names.
    QCOMPARE(shown, german ? QStringLiteral("Bezeichnung") : QStringLiteral("Bezeichnung_ENG"));
}

void TestFoodSearch::hitOrder()
{
    FoodFixture f;
    addGermanCatalogue(f.database);
    // Names starting with the word, then the word as a whole word, then the rest; each band
    // alphabetically, umlauts sorted as their base letter.
    QStringList names;
    // In "apfel", "Apfel, roh…" and the fixture's "Äpfel, roh…" sort as equal base letters and
    // lead the first band, with "Apfelsaft" after them because ',' sorts before 's'. "Kuchen,
    // Apfel" has the word as a whole word, and "Bratäpfel" has it only inside a word.
    const FoodSearchResult r = searchFoodsByWord(QStringLiteral("apfel"), true);
    for (int i = 0; i < r.table->rowCount(); ++i) names << r.table->plainText(i, 0);
    QCOMPARE(names, (QStringList{"Apfel, roh, mit Schale", "Äpfel, roh, mit Schale", "Apfelsaft, ungesüßt",
                                 "Kuchen, Apfel", "Bratäpfel"}));
    // The same order in the English names, and a list of one band keeps the name order.
    names.clear();
    // Every English hit but "Pie, apple" starts with the word. "Apples, raw, with skin" appears
    // twice because 09003 and 09003x share that name.
    const FoodSearchResult e = searchFoodsByWord(QStringLiteral("apple"), false);
    for (int i = 0; i < e.table->rowCount(); ++i) names << e.table->plainText(i, 0);
    QCOMPARE(names, (QStringList{"Apple juice, unsweetened", "Apples, baked", "Apples, raw, with skin",
                                 "Apples, raw, with skin", "Pie, apple"}));
}

void TestFoodSearch::searchKeysFollowOwnFoods()
{
    FoodFixture f;
    // Gives an empty list when the result has no table, so an EmptyWord or TooShort result
    // compares like no hits.
    const auto found = [](const QString& word, bool german = true) {
        const FoodSearchResult r = searchFoodsByWord(word, german);
        return r.table ? numbers(*r.table) : QStringList();
    };
    // Saved: found by its German and its English name, with and without umlaut.
    const QString number = f.ownFood(QStringLiteral("Grünkohl-Eintopf"), {{"203", "3"}});
    QVERIFY(!number.isEmpty());
    // The German key folds the umlaut both ways, so "grünkohl" and "gruenkohl" find the same
    // single food.
    QCOMPARE(found(QStringLiteral("grünkohl")), QStringList{number});
    QCOMPARE(found(QStringLiteral("gruenkohl")), QStringList{number});
    QCOMPARE(found(QStringLiteral("eintopf en"), false), QStringList{number});

    // Changed: the new names are found, the old ones no more.
    OwnFoodInput in{QStringLiteral("Wirsingsuppe"), QStringLiteral("Savoy soup"), QStringLiteral("Obst und Fruchtsäfte"),
                    FoodFixture::rows({{"203", "3"}})};
    QVERIFY(changeOwnFood(number, in, f.uid).saved);
    // After the change the old German name no longer matches, so the search keys were rewritten
    // and not added to.
    QCOMPARE(found(QStringLiteral("grünkohl")), QStringList());
    QCOMPARE(found(QStringLiteral("wirsing")), QStringList{number});
    QCOMPARE(found(QStringLiteral("savoy"), false), QStringList{number});

    // A dish has no English name: its German name is found in English mode too.
    const DishSaveResult dish =
        saveDishChecked(QStringLiteral("Kürbissuppe"),
                        {{QStringLiteral("01001"), QStringLiteral("Butter"), 10}, {QStringLiteral("09003"), QStringLiteral("Apfel"), 90}},
                        f.uid);
    QCOMPARE(dish.outcome, DishSaveOutcome::SavedNew);
    // The dish has only a German name, and English mode finds it from "kurbis" without the umlaut.
    QCOMPARE(found(QStringLiteral("kurbis"), false), QStringList{dish.number});

    // Exported, deleted and imported again: gone after the delete, found after the import.
    NullProgress progress;
    // The export has to be taken before the delete, because the import afterwards restores the
    // food from it.
    const ExpIniDocument doc = ownFoodsExpDocument(f.uid, progress);
    QCOMPARE(deleteOwnFood(number, f.uid), DeleteOutcome::Deleted);
    QCOMPARE(found(QStringLiteral("wirsing")), QStringList());
    const ExpImportResult imported = importOwnFoods(doc, f.uid, progress);
    // Exactly one own food comes back, and the search right after finds it only once.
    QCOMPARE(imported.imported, 1);
    const QStringList again = found(QStringLiteral("wirsing"));
    QCOMPARE(again.size(), 1);
    // After save, change, dish save, delete and import, no ABBREV row is left without either
    // search key. The count is compared as text.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM ABBREV WHERE Suchname IS NULL OR Suchname_ENG IS NULL")),
             QStringLiteral("0"));
}

// Creates no application object, which the database-only tests here do not need.
QTEST_APPLESS_MAIN(TestFoodSearch)
#include "tst_foodsearch.moc"
