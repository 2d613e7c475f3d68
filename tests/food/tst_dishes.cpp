// Dishes: values per 100 g of the mixture, the save checks with overwriting, the stored recipe.
#include "FoodFixture.h"

#include "db/Scramble.h"
#include "food/Dishes.h"
#include "food/FoodSearch.h"

#include <QtTest>

namespace {
// Two own foods with known values: A (protein 10, fibre 2.7, B12 0.17) and B (protein 20,
// fibre 0, B12 0.01, iron 1.75).
struct DishFixture : FoodFixture {
    // Numbers of the two own foods, set by the constructor.
    QString a, b;
    DishFixture()
    {
        // Keys are nutrient numbers, values per 100 g; 208 is the energy used in the energy row
        // below.
        a = ownFood(QStringLiteral("Teil A"), {{"203", "10"}, {"291", "2.7"}, {"418", "0.17"}, {"208", "123"}});
        b = ownFood(QStringLiteral("Teil B"), {{"203", "20"}, {"418", "0.01"}, {"303", "1.75"}, {"208", "77"}});
        // Cleared so that only the dish's own save messages are checked.
        msgs.clear();
    }
    Recipe recipe(double gramsA, double gramsB) const
    {
        // Each component is number, name and grams.
        return {{a, QStringLiteral("Teil A"), gramsA}, {b, QStringLiteral("Teil B"), gramsB}};
    }
};
}  // namespace

class TestDishes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesPer100g_data();
    void valuesPer100g();
    void amountsOnlySetTheProportion();
    void analysisPerComponent();
    void savedDishIsAFood();
    void saveChecks_data();
    void saveChecks();
    void overwriteAsks();
};

void TestDishes::valuesPer100g_data()
{
    QTest::addColumn<double>("gramsA");
    QTest::addColumn<double>("gramsB");
    QTest::addColumn<QString>("nutrient");
    QTest::addColumn<double>("expected");
    // A: 200 x 10 / 100 = 20 g, B: 50 x 20 / 100 = 10 g, so 30 g in 250 g gives 12 per 100 g.
    QTest::newRow("protein 30 g in 250 g") << 200.0 << 50.0 << "203" << 12.0;
    // B at 0 g adds nothing, so A's 2.7 stays as it is.
    QTest::newRow("fibre keeps decimals") << 100.0 << 0.0 << "291" << 2.7;
    // 200 x 2.7 / 100 = 5.4 g in 250 g gives 2.16.
    QTest::newRow("fibre mixed") << 200.0 << 50.0 << "291" << 2.16;
    // (0.17 + 0.01) / 2 = 0.09, kept to two decimals and not rounded away.
    QTest::newRow("small vitamin not lost") << 50.0 << 50.0 << "418" << 0.09;
    // 25 x 1.75 / 100 = 0.4375 in 100 g, stored as 0.44.
    QTest::newRow("mineral of one component") << 75.0 << 25.0 << "303" << 0.44;
    // 123 + 3 x 77 = 354 in 400 g gives 88.5.
    QTest::newRow("energy") << 100.0 << 300.0 << "208" << 88.5;
}

void TestDishes::valuesPer100g()
{
    QFETCH(double, gramsA);
    QFETCH(double, gramsB);
    QFETCH(QString, nutrient);
    QFETCH(double, expected);
    DishFixture f;
    // Each row builds a fresh fixture, so numbers and messages do not carry over.
    const DishSaveResult r = saveDishChecked(QStringLiteral("Mischung"), f.recipe(gramsA, gramsB), f.uid);
    QCOMPARE(r.outcome, DishSaveOutcome::SavedNew);
    QCOMPARE(f.msgs.infos, QStringList{"Neu gespeichert."});
    QCOMPARE(f.nutrient(r.number, nutrient), expected);
}

void TestDishes::amountsOnlySetTheProportion()
{
    DishFixture f;
    const QString big = saveDishChecked(QStringLiteral("Groß"), f.recipe(100, 100), f.uid).number;
    const QString small = saveDishChecked(QStringLiteral("Klein"), f.recipe(50, 50), f.uid).number;
    // Even 33.3 g each, with its odd total, must give the same stored values as 100 g each.
    const QString odd = saveDishChecked(QStringLiteral("Krumm"), f.recipe(33.3, 33.3), f.uid).number;
    QVERIFY(!big.isEmpty() && !small.isEmpty() && !odd.isEmpty());
    for (const QString& n : nutrients().ActiveNutrients.numbers) {
        QCOMPARE(f.nutrient(small, n), f.nutrient(big, n));
        QCOMPARE(f.nutrient(odd, n), f.nutrient(big, n));
    }
    QCOMPARE(f.nutrient(big, "418"), 0.09);
}

void TestDishes::analysisPerComponent()
{
    DishFixture f;
    // Amounts are grams of each nutrient in the recipe, unrounded: iron from B is 50 x 1.75 / 100
    // = 0.875.
    const RecipeAnalysis a = analyseRecipe(f.recipe(200, 50), nutrients().ActiveNutrients);
    QCOMPARE(a.names, (QStringList{"Teil A", "Teil B"}));
    const int protein = a.nutrientNumbers.indexOf("203");
    const int iron = a.nutrientNumbers.indexOf("303");
    QCOMPARE(a.amounts[0][protein], 20.0);
    QCOMPARE(a.amounts[1][protein], 10.0);
    QCOMPARE(a.amounts[0][iron], 0.0);
    QCOMPARE(a.amounts[1][iron], 0.875);
    QCOMPARE(a.columnSum(protein), 30.0);
}

void TestDishes::savedDishIsAFood()
{
    DishFixture f;
    const DishSaveResult r = saveDishChecked(QStringLiteral("Eintopf/Suppe"), f.recipe(200, 50), f.uid);
    const QString no = r.number;
    // The slash is dropped from the stored name.
    QCOMPARE(r.name, QStringLiteral("EintopfSuppe"));
    // The name is stored scrambled, so it is compared through the same scramble.
    QCOMPARE(f.value("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?", {no}), scramble(QStringLiteral("EintopfSuppe")));
    // Energy: (2 x 123 + 0.5 x 77) / 2.5 = 113.8; the values are stored on the ABBREV row as well,
    // under the user's key.
    QCOMPARE(rowText(f.database.db(), "SELECT protein, fiber_td, energ_kcal, uid FROM ABBREV WHERE NDB_NO=?", {no}),
             QStringLiteral("12/2.16/113.8/%1").arg(f.uid));
    // The dish goes into group 6010, created by the fixture.
    QCOMPARE(f.value("SELECT FdGrp_Cd || '/' || imported FROM FOOD_DES WHERE NDB_NO=?", {no}), QStringLiteral("6010/-1"));
    QCOMPARE(f.value("SELECT COUNT(*) FROM NUT_DATA WHERE NDB_NO=? AND uid=?", {no, f.uid}).toInt(), 10);
    QCOMPARE(dishTotalGrams(no, f.uid), 250.0);
    // With true, the components get their German names; with false, the English ones, as below.
    const Recipe back = dishRecipe(no, f.uid, true);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].number, f.a);
    QCOMPARE(back[0].name, QStringLiteral("Teil A"));
    QCOMPARE(back[1].grams, 50.0);
    // Dishes have no English name: the recipe of a dish in a dish shows the German one.
    const QString outer = saveDishChecked(QStringLiteral("Menü"), {{no, "Eintopf", 300}, {f.a, "Teil A", 10}}, f.uid).number;
    QCOMPARE(dishRecipe(outer, f.uid, false)[0].name, QStringLiteral("EintopfSuppe"));
    QCOMPARE(dishRecipe(outer, f.uid, false)[1].name, QStringLiteral("Teil A en"));
    // Found by the search like any food.
    QCOMPARE(searchFoodsByWord(QStringLiteral("eintopf"), true).table->rowCount(), 1);
}

void TestDishes::saveChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("components");
    QTest::addColumn<double>("grams");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    const int refused = int(DishSaveOutcome::Refused);
    QTest::newRow("empty name") << " " << 2 << 100.0 << refused << "Bitte eine Bezeichnung eingeben.";
    QTest::newRow("one component") << "Gericht" << 1 << 100.0 << refused
                                   << "Sie müssen mindestens 2 Lebensmittel zusammenfügen!";
    QTest::newRow("zero grams") << "Gericht" << 2 << 0.0 << refused
                                << "Die Gesamtmenge des Gerichts ist 0 g. Bitte geben Sie die Mengen an.";
    // A negative amount is refused with the name of the first component.
    QTest::newRow("negative grams") << "Gericht" << 2 << -5.0 << refused << "Die Menge von \"Teil A\" ist ungültig.";
    QTest::newRow("name of an own food") << "Teil A" << 2 << 100.0 << refused
                                         << "Sie haben schon ein eigenes Lebensmittel mit dem Namen \"Teil A\". "
                                            "Bitte wählen Sie einen anderen Namen für das Gericht.";
    // Another user's own food does not block the name.
    QTest::newRow("name of another user's food") << "Bertas Brot" << 2 << 100.0 << int(DishSaveOutcome::SavedNew)
                                                 << "Neu gespeichert.";
    QTest::newRow("name of a catalogue food") << "Butter, gesalzen" << 2 << 100.0 << int(DishSaveOutcome::SavedNew)
                                              << "Neu gespeichert.";
}

void TestDishes::saveChecks()
{
    QFETCH(QString, name);
    QFETCH(int, components);
    QFETCH(double, grams);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    DishFixture f;
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    QVERIFY(!f.ownFood(QStringLiteral("Bertas Brot"), {}, berta).isEmpty());
    f.msgs.clear();
    const int before = f.value("SELECT COUNT(*) FROM ABBREV").toInt();
    // Both components get the same grams; mid keeps only A for the one-component row.
    const DishSaveResult r = saveDishChecked(name, f.recipe(grams, grams).mid(0, components), f.uid);
    QCOMPARE(int(r.outcome), outcome);
    // Each case shows exactly one message.
    QCOMPARE(f.msgs.all, QStringList{message});
    // ABBREV gains a row only when the dish is saved.
    QCOMPARE(f.value("SELECT COUNT(*) FROM ABBREV").toInt(), before + (outcome == int(DishSaveOutcome::Refused) ? 0 : 1));
}

void TestDishes::overwriteAsks()
{
    DishFixture f;
    // 100 g of A and 100 g of B give (10 + 20) / 2 = 15 protein.
    const QString no = saveDishChecked(QStringLiteral("Brei"), f.recipe(100, 100), f.uid).number;
    f.msgs.clear();

    // Declined: nothing changes.
    f.msgs.answers << false;
    // The queued No leaves the old dish and its 15 in place.
    QCOMPARE(saveDishChecked(QStringLiteral("Brei"), f.recipe(100, 0), f.uid).outcome, DishSaveOutcome::Declined);
    QCOMPARE(f.msgs.questions, QStringList{"Lebensmittel existiert schon! Überschreiben?"});
    QCOMPARE(f.nutrient(no, "203"), 15.0);

    // Accepted: the same number gets the new recipe and values.
    f.msgs.clear();
    f.msgs.answers << true;
    // 10 + 300 x 20 / 100 = 70 g in 400 g gives 17.5, under the same number.
    const DishSaveResult r = saveDishChecked(QStringLiteral("Brei"), f.recipe(100, 300), f.uid);
    QCOMPARE(r.outcome, DishSaveOutcome::Overwritten);
    QCOMPARE(r.number, no);
    QCOMPARE(f.msgs.infos, QStringList{"Gespeichert."});
    QCOMPARE(f.nutrient(no, "203"), 17.5);
    QCOMPARE(f.value("SELECT protein FROM ABBREV WHERE NDB_NO=?", {no}).toDouble(), 17.5);
    QCOMPARE(dishTotalGrams(no, f.uid), 400.0);
    // The stored recipe is replaced, not extended: still two components.
    QCOMPARE(f.value("SELECT COUNT(*) FROM US_MERGELM WHERE NDB_NO=?", {no}).toInt(), 2);

    // A dish cannot contain itself.
    f.msgs.clear();
    // Its own number among the components is refused, even under the name it already has.
    QCOMPARE(saveDishChecked(QStringLiteral("Brei"), {{no, "Brei", 10}, {f.a, "Teil A", 10}}, f.uid).outcome,
             DishSaveOutcome::Refused);
    QCOMPARE(f.msgs.errors, QStringList{"Ein Gericht kann nicht sich selbst enthalten."});
}

// The test needs no QApplication.
QTEST_APPLESS_MAIN(TestDishes)
#include "tst_dishes.moc"
