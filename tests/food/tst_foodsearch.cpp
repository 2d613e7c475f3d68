// Search by word and by group, the own-food lists and the personal food list.
#include "FoodFixture.h"

#include "db/Scramble.h"
#include "food/Dishes.h"
#include "food/FoodSearch.h"

#include <QtTest>

namespace {
QStringList firstColumn(const DbTable& t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.plainText(r, 0);
    out.sort();
    return out;
}
}  // namespace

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
};

void TestFoodSearch::wordSearch_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("names");

    const int ok = FoodSearchResult::Ok, none = FoodSearchResult::NoHits;
    QTest::newRow("empty word does nothing") << "  " << true << int(FoodSearchResult::EmptyWord) << QStringList{};
    QTest::newRow("two letters refused") << "Ei" << true << int(FoodSearchResult::TooShort) << QStringList{};
    QTest::newRow("three letters search") << "roh" << true << ok
                                          << QStringList{"Ei, ganz, roh", "Äpfel, roh, mit Schale"};
    QTest::newRow("upper case word") << "BUTTER" << true << ok << QStringList{"Butter, gesalzen"};
    QTest::newRow("lower-case umlaut finds capital") << "käse" << true << ok << QStringList{"Käse, Gouda"};
    QTest::newRow("capital umlaut finds lower") << "ÄPFEL" << true << ok << QStringList{"Äpfel, roh, mit Schale"};
    QTest::newRow("inside a plain stored name") << "ürbi" << true << ok << QStringList{"Kürbis, gekocht"};
    QTest::newRow("no hits") << "Schokolade" << true << none << QStringList{};
    QTest::newRow("wildcards are literal") << "%%%" << true << none << QStringList{};
    QTest::newRow("underscore literal") << "___" << true << none << QStringList{};
    QTest::newRow("glob characters literal") << "*?[" << true << none << QStringList{};
    QTest::newRow("class characters literal") << "[^]]" << true << none << QStringList{};
    QTest::newRow("marker is not part of the name") << "EJ1$3" << true << none << QStringList{};
    QTest::newRow("blank inside the word") << "roh, mit" << true << ok << QStringList{"Äpfel, roh, mit Schale"};
    QTest::newRow("english names searched") << "whole" << false << ok << QStringList{"Egg, whole, raw"};
    QTest::newRow("german word in english mode") << "gesalzen" << false << none << QStringList{};
    QTest::newRow("english word in german mode") << "salted" << true << none << QStringList{};
}

void TestFoodSearch::wordSearch()
{
    QFETCH(QString, word);
    QFETCH(bool, german);
    QFETCH(int, status);
    QFETCH(QStringList, names);
    FoodFixture f;
    f.database.exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG) VALUES ('01022', ?, ?)"),
                    {scramble(QStringLiteral("Käse, Gouda")), scramble(QStringLiteral("Cheese, gouda"))});
    f.database.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd) VALUES ('01022', '0100')"));
    // A name stored plain (without the scrambling marker) is found as well.
    f.database.exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG) VALUES "
                                   "('11423', 'Kürbis, gekocht', 'Pumpkin, boiled')"));
    f.database.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd) VALUES ('11423', '0900')"));

    const FoodSearchResult r = searchFoodsByWord(word, german);
    QCOMPARE(int(r.status), status);
    if (status == FoodSearchResult::TooShort) QCOMPARE(r.message(), QStringLiteral("Bitte mindestens 3 Buchstaben angeben!"));
    if (status == FoodSearchResult::NoHits) QCOMPARE(r.message(), QStringLiteral("Es wurde kein Begriff gefunden."));
    if (status == FoodSearchResult::Ok || status == FoodSearchResult::NoHits) {
        QVERIFY(r.table);
        QCOMPARE(firstColumn(*r.table), names);
        QCOMPARE(r.table->columnCount(), 9);
        QCOMPARE(r.table->columns.last(), QStringLiteral("NDB_NO"));
    } else {
        QVERIFY(!r.table);
    }
}

void TestFoodSearch::statementFollowsLanguage()
{
    FoodFixture f;
    const QString ger = foodListStatement(QStringLiteral("A.uid=? ORDER BY A.Bezeichnung_ENG"), true);
    QVERIFY(ger.startsWith(QStringLiteral("SELECT A.Bezeichnung AS Bezeichnung,")));
    QVERIFY(ger.endsWith(QStringLiteral("WHERE A.uid=? ORDER BY A.Bezeichnung")));
    QVERIFY(!ger.contains(QStringLiteral("FOOD_DES")));
    const QString eng = foodListStatement(QStringLiteral("A.NDB_NO=F.NDB_NO AND A.Bezeichnung LIKE ?"), false);
    QVERIFY(eng.startsWith(QStringLiteral("SELECT A.Bezeichnung_ENG AS Bezeichnung_ENG,")));
    QVERIFY(eng.contains(QStringLiteral("FROM ABBREV A, FOOD_DES F WHERE A.NDB_NO=F.NDB_NO AND A.Bezeichnung_ENG LIKE ?")));
    QVERIFY(!eng.contains(QStringLiteral("_ENG_ENG")));
    // The statement runs and lists every food with the columns the list filler expects.
    const auto all = loadFoodList(QString(), {}, true);
    QCOMPARE(all->rowCount(), 3);
    QCOMPARE(all->columns.mid(1, 6), (QStringList{"Protein", "Carbohydrt", "Lipid_Tot", "Energ_Kcal", "Water", "Fiber_TD"}));
}

void TestFoodSearch::groupFilter_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("shipped group") << "Milchprodukte und Eier" << QStringList{"Butter, gesalzen", "Ei, ganz, roh"};
    QTest::newRow("group without foods") << "Eigene Gerichte" << QStringList{};
    QTest::newRow("unknown group") << "Gibt es nicht" << QStringList{};
    QTest::newRow("other user's group hidden") << "Bertas Gruppe" << QStringList{};
}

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
    QVERIFY(f.msgs.all.isEmpty());
}

void TestFoodSearch::ownFoodAndDishLists()
{
    FoodFixture f;
    const QString food = f.ownFood(QStringLiteral("Mein Brot"), {{"203", "8"}});
    QVERIFY(!food.isEmpty());
    const DishSaveResult dish = saveDishChecked(
        QStringLiteral("Mein Frühstück"), {{QStringLiteral("01001"), QStringLiteral("Butter"), 10}, {food, QStringLiteral("Brot"), 90}},
        f.uid);
    QCOMPARE(dish.outcome, DishSaveOutcome::SavedNew);
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    QVERIFY(!f.ownFood(QStringLiteral("Bertas Brot"), {}, berta).isEmpty());

    QCOMPARE(firstColumn(*ownFoodList(f.uid, true)), (QStringList{"Mein Brot", "Mein Frühstück"}));
    QCOMPARE(firstColumn(*ownFoodNames(f.uid, true)), (QStringList{"Mein Brot", "Mein Frühstück"}));
    QCOMPARE(firstColumn(*dishNames(f.uid, true)), QStringList{"Mein Frühstück"});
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
    QCOMPARE(addToPersonalList({QStringLiteral("01001"), QStringLiteral("01001"), QStringLiteral("09003")}, f.uid), 2);
    QCOMPARE(addToPersonalList({QStringLiteral("01001")}, f.uid), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM US_LM WHERE uid=?"), {f.uid}).toInt(), 2);
    QCOMPARE(firstColumn(*personalFoodList(f.uid, true)), (QStringList{"Butter, gesalzen", "Äpfel, roh, mit Schale"}));
    QCOMPARE(firstColumn(*personalFoodList(f.uid, false)), (QStringList{"Apples, raw, with skin", "Butter, salted"}));
    QCOMPARE(personalFoodNames(f.uid)->rowCount(), 2);

    // Another user's list is separate; removing touches only the user's rows.
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    QCOMPARE(addToPersonalList({QStringLiteral("01001")}, berta), 1);
    QVERIFY(removeFromPersonalList({QStringLiteral("01001")}, f.uid));
    QCOMPARE(firstColumn(*personalFoodList(f.uid, true)), QStringList{"Äpfel, roh, mit Schale"});
    QVERIFY(isInPersonalList(QStringLiteral("01001"), berta));
    QCOMPARE(addToPersonalList({QStringLiteral("01001")}, 0), 0);  // no user loaded
}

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
    QCOMPARE(foodGroupCodeOfName(QStringLiteral("Bertas Gruppe"), f.uid), QString());
}

void TestFoodSearch::nutrientValuesForAmount()
{
    FoodFixture f;
    const auto per100 = foodNutrientValues(QStringLiteral("01123"), 0);
    QCOMPARE(per100->rowCount(), 10);
    QCOMPARE(per100->plainText(0, 0), QStringLiteral("Protein"));
    QCOMPARE(per100->value(0, 1).toDouble(), 12.56);
    const auto per50 = foodNutrientValues(QStringLiteral("01123"), 50);
    QCOMPARE(per50->value(0, 1).toDouble(), 6.28);
    QCOMPARE(per50->plainText(0, 2), QStringLiteral("g"));
}

QTEST_APPLESS_MAIN(TestFoodSearch)
#include "tst_foodsearch.moc"
