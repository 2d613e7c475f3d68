// Own foods: numbers, the plausibility check, saving, changing and deleting with the usage
// checks, food groups and the spreadsheet of own foods.
#include "FoodFixture.h"

#include "core/TextRoutines.h"
#include "db/Scramble.h"
#include "food/Dishes.h"
#include "food/FoodGroups.h"
#include "food/FoodSearch.h"

#include <QtTest>

class TestOwnFoods : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberSkipsEveryTableWithFoodNumbers_data();
    void numberSkipsEveryTableWithFoodNumbers();
    void numbersFollowEachOther();
    void macroTotal_data();
    void macroTotal();
    void editorRows();
    void saveNewStoresAllRows();
    void saveNewRefusals_data();
    void saveNewRefusals();
    void changeUpdatesValuesAndOffersRecalculation_data();
    void changeUpdatesValuesAndOffersRecalculation();
    void changeRefusesNameOfAnotherOwnFood();
    void deleteChecksUsage_data();
    void deleteChecksUsage();
    void groupCode_data();
    void groupCode();
    void groupsSaveAndDelete();
    void spreadsheetOfOwnFoods();
};

// Each row writes food number 300010 into one table, and the test expects the next number to
// become 300020. Every listed table is therefore consulted when a number is drawn. In US_MERGELM,
// NDB_NO holds the dish and lmid holds a component, so both columns count.
void TestOwnFoods::numberSkipsEveryTableWithFoodNumbers_data()
{
    QTest::addColumn<QString>("insert");
    QTest::newRow("ABBREV") << "INSERT INTO ABBREV (NDB_NO) VALUES ('300010')";
    QTest::newRow("FOOD_DES") << "INSERT INTO FOOD_DES (NDB_NO) VALUES ('300010')";
    QTest::newRow("NUT_DATA") << "INSERT INTO NUT_DATA (NDB_NO, Nutr_No) VALUES ('300010', '203')";
    QTest::newRow("US_LM") << "INSERT INTO US_LM (uid, NDB_NO) VALUES (1, '300010')";
    QTest::newRow("dish number") << "INSERT INTO US_MERGELM (uid, NDB_NO, lmid) VALUES (1, '300010', '01001')";
    QTest::newRow("dish component") << "INSERT INTO US_MERGELM (uid, NDB_NO, lmid) VALUES (1, '300500', '300010')";
    QTest::newRow("DAY_LM") << "INSERT INTO DAY_LM (dayid, uid, NDB_NO) VALUES (1, 1, '300010')";
    QTest::newRow("EP_LM") << "INSERT INTO EP_LM (eplanindex, uid, NDB_NO) VALUES (1, 1, '300010')";
}

void TestOwnFoods::numberSkipsEveryTableWithFoodNumbers()
{
    QFETCH(QString, insert);
    FoodFixture f;
    // On a fresh fixture nothing uses an own number yet, so the first one drawn is 300010; numbers
    // step by 10.
    QCOMPARE(newOwnFoodNumber(), QStringLiteral("300010"));
    f.database.exec(insert);
    QCOMPARE(newOwnFoodNumber(), QStringLiteral("300020"));
}

// Own foods and dishes draw from one sequence: 300010 for the first food, 300020 for the dish and
// 300030 for the third food.
void TestOwnFoods::numbersFollowEachOther()
{
    FoodFixture f;
    QCOMPARE(f.ownFood(QStringLiteral("Erstes"), {}), QStringLiteral("300010"));
    const DishSaveResult dish = saveDishChecked(
        QStringLiteral("Gericht"), {{"01001", "Butter", 10}, {"09003", "Äpfel", 90}}, f.uid);
    QCOMPARE(dish.number, QStringLiteral("300020"));
    QCOMPARE(f.ownFood(QStringLiteral("Drittes"), {}), QStringLiteral("300030"));
    // A freed number is drawn again.
    QCOMPARE(deleteOwnFood(QStringLiteral("300010"), f.uid), DeleteOutcome::Deleted);
    // 300020 and 300030 still exist, yet 300010 comes back. So the lowest free slot is chosen, not
    // one above the highest number.
    QCOMPARE(newOwnFoodNumber(), QStringLiteral("300010"));
}

// Protein (203), fat (204) and carbohydrate (205) are summed, and only a total above 100 is
// refused, so exactly 100 passes. An empty field counts as 0, and a comma is read as a decimal
// point: 50.25 + 50 + 0.5 = 100.75 in the last row.
void TestOwnFoods::macroTotal_data()
{
    QTest::addColumn<QString>("protein");
    QTest::addColumn<QString>("fat");
    QTest::addColumn<QString>("carbs");
    QTest::addColumn<QString>("message");
    const QString over = QStringLiteral("- Gesamtmenge (%1g) (bez. auf Protein, Fett und Kohlenhyrdate) ist größer als 100g.\n");
    QTest::newRow("105 refused") << "40" << "30" << "35" << over.arg("105");
    QTest::newRow("exactly 100 allowed") << "40" << "30" << "30" << QString();
    QTest::newRow("empty counts 0") << "" << "" << "99.5" << QString();
    QTest::newRow("comma as point") << "50,25" << "50" << "0,5" << over.arg("100.75");
}

void TestOwnFoods::macroTotal()
{
    QFETCH(QString, protein);
    QFETCH(QString, fat);
    QFETCH(QString, carbs);
    QFETCH(QString, message);
    FoodFixture f;
    // The 208 row with 900 does not enter the total; each expected sum comes only from the other
    // three values.
    QCOMPARE(checkMacroTotal(FoodFixture::rows({{"203", protein}, {"204", fat}, {"205", carbs}, {"208", "900"}})), message);
}

void TestOwnFoods::editorRows()
{
    // A fresh fixture per test means rows and messages never carry over from an earlier test or
    // data row.
    FoodFixture f;
    // Simple view: the six easy nutrients, sorted by caption, all "0".
    const NutrientEditorRows easy = fillNutrientEditor(nutrients().EasyNutrients, {});
    QCOMPARE(easy.size(), 6);
    QCOMPARE(easy.first().caption, QStringLiteral("Ballaststoffe (g)"));
    QCOMPARE(easy.last().caption, QStringLiteral("Wasser (g)"));
    // Same row count: keys stay, values reset; other count: rebuilt.
    NutrientEditorRows typed = easy;
    typed[0].value = QStringLiteral("3");
    // typed differs from easy only by the "3" in its first row. Getting easy back shows the typed
    // value was discarded.
    QCOMPARE(fillNutrientEditor(nutrients().EasyNutrients, typed), easy);
    // The active nutrients make ten rows, so the six easy rows are not reused and the editor is
    // rebuilt.
    QCOMPARE(fillNutrientEditor(nutrients().ActiveNutrients, easy).size(), 10);
    // Rows of a stored food carry its values, 0 where it has none.
    const NutrientEditorRows egg = nutrientEditorRowsOfFood(QStringLiteral("01123"), nutrients().ActiveNutrients);
    // Only protein 203 and 291 are checked: 12.56 is a stored egg value, and 291 has no stored
    // value, so it shows "0".
    for (const NutrientEditorRow& r : egg) {
        if (r.number == QLatin1String("203")) QCOMPARE(r.value, QStringLiteral("12.56"));
        if (r.number == QLatin1String("291")) QCOMPARE(r.value, QStringLiteral("0"));
    }
}

void TestOwnFoods::saveNewStoresAllRows()
{
    FoodFixture f;
    // The German name carries a slash and a trailing space, and protein uses a decimal comma, to
    // exercise the input cleaning.
    OwnFoodInput in{QStringLiteral("müsli/Mix "), QStringLiteral("Muesli"), QStringLiteral("Obst und Fruchtsäfte"),
                    FoodFixture::rows({{"203", "10,5"}, {"204", "5"}, {"205", "60"}, {"208", "350"}, {"255", "8"},
                                       {"291", "7.25"}, {"401", "1.5"}})};
    const OwnFoodSaveResult r = saveNewOwnFood(in, f.uid);
    QVERIFY(r.saved);
    // The slash is removed and the surrounding space trimmed, giving "müsliMix".
    QCOMPARE(r.german, QStringLiteral("müsliMix"));
    QCOMPARE(f.msgs.infos, QStringList{"Angaben gespeichert."});
    const QString no = r.number;
    // Names are stored scrambled, so the expected text is passed through scramble() before
    // comparing.
    QCOMPARE(f.value("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?", {no}), scramble(QStringLiteral("müsliMix")));
    QCOMPARE(f.value("SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO=?", {no}), scramble(QStringLiteral("Muesli")));
    QCOMPARE(f.value("SELECT uid FROM ABBREV WHERE NDB_NO=?", {no}).toInt(), f.uid);
    // rowText joins the columns with "/". "10,5" is stored as 10.5, and the other values appear
    // exactly as typed.
    QCOMPARE(rowText(f.database.db(),
                     "SELECT protein, lipid_tot, carbohydrt, energ_kcal, water, fiber_td FROM ABBREV WHERE NDB_NO=?", {no}),
             QStringLiteral("10.5/5/60/350/8/7.25"));
    // "Obst und Fruchtsäfte" maps to group code 0900. The imported flag is -1 for an own food, and
    // uid records the owner.
    QCOMPARE(f.value("SELECT FdGrp_Cd || '/' || imported || '/' || uid FROM FOOD_DES WHERE NDB_NO=?", {no}),
             QStringLiteral("0900/-1/%1").arg(f.uid));
    // Ten NUT_DATA rows are stored, one per active nutrient, although only seven values were
    // given.
    QCOMPARE(f.value("SELECT COUNT(*) FROM NUT_DATA WHERE NDB_NO=? AND uid=?", {no, f.uid}).toInt(), 10);
    // 401 was given as 1.5; 418 was not given and is stored as 0.
    QCOMPARE(f.nutrient(no, "401"), 1.5);
    QCOMPARE(f.nutrient(no, "418"), 0.0);
}

// Each row breaks exactly one rule of saveNewOwnFood. A blank English name (" ") and a name made
// only of characters that get stripped both leave an empty name. " Haferflocken " matches the
// catalogue entry inserted by the test after trimming. Protein 101 breaks the macro total, "1.2.3"
// is no number, and both the empty group and Berta's group count as no group chosen.
void TestOwnFoods::saveNewRefusals_data()
{
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("protein");
    QTest::addColumn<QString>("message");
    const QString names = QStringLiteral("Sie müssen Ihrem Lebensmittel einen Namen geben.\rDie deutsche Bezeichnung, "
                                         "sowie die englische muss ausgefüllt sein");
    const QString grp = QStringLiteral("Obst und Fruchtsäfte");
    QTest::newRow("no English name") << "Brot" << " " << grp << "1" << names;
    QTest::newRow("name only forbidden characters") << "/%?" << "Bread" << grp << "1" << names;
    QTest::newRow("catalogue name exists") << " Haferflocken " << "B" << grp << "1" << "Dieses Lebensmittel ist schon vorhanden.";
    QTest::newRow("macro total") << "Brot" << "Bread" << grp << "101"
                                 << "- Gesamtmenge (101g) (bez. auf Protein, Fett und Kohlenhyrdate) ist größer als 100g.\n";
    QTest::newRow("not a number") << "Brot" << "Bread" << grp << "1.2.3" << "Der Wert \"1.2.3\" bei \"Protein (g)\" ist keine gültige Menge.";
    QTest::newRow("no group") << "Brot" << "Bread" << "" << "1" << "Bitte eine Lebensmittelgruppe auswählen.";
    QTest::newRow("other user's group") << "Brot" << "Bread" << "Bertas Gruppe" << "1" << "Bitte eine Lebensmittelgruppe auswählen.";
}

void TestOwnFoods::saveNewRefusals()
{
    QFETCH(QString, german);
    QFETCH(QString, english);
    QFETCH(QString, group);
    QFETCH(QString, protein);
    QFETCH(QString, message);
    FoodFixture f;
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    // The group belongs to Berta, so for f.uid it must count as not chosen.
    f.database.exec("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc_GER, autoid, uid) VALUES ('20', 'Bertas Gruppe', 4, ?)",
                    {berta});
    // The catalogue name is stored scrambled, as saved names are, so the duplicate check has
    // something to match.
    f.database.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung) VALUES ('08120', ?)", {scramble(QStringLiteral("Haferflocken"))});
    const OwnFoodSaveResult r = saveNewOwnFood({german, english, group, FoodFixture::rows({{"203", protein}})}, f.uid);
    QVERIFY(!r.saved);
    // Exactly one message, so a refused save reports the single check that failed.
    QCOMPARE(f.msgs.all, QStringList{message});
    // Four rows means the fixture's rows plus 08120 from above: a refusal writes no ABBREV row.
    QCOMPARE(f.value("SELECT COUNT(*) FROM ABBREV").toInt(), 4);
    // No nutrient rows with a user id exist, so nothing partial is left behind.
    QCOMPARE(f.value("SELECT COUNT(*) FROM NUT_DATA WHERE uid<>0").toInt(), 0);
}

// The food is stored with protein 10 and fat 5, and a recalculation is offered only when a value
// really changes and the food is used in a day log. 12 + 3 keeps the sum of 15 but still offers,
// so values are compared one by one. "10,00" and "5.0" equal the stored numbers, so no offer is
// made.
void TestOwnFoods::changeUpdatesValuesAndOffersRecalculation_data()
{
    QTest::addColumn<QString>("protein");
    QTest::addColumn<QString>("fat");
    QTest::addColumn<bool>("usedInDay");
    QTest::addColumn<bool>("offer");
    // Stored: protein 10, fat 5.
    QTest::newRow("unchanged values") << "10" << "5" << true << false;
    QTest::newRow("sum kept, single values changed") << "12" << "3" << true << true;
    QTest::newRow("changed, used nowhere") << "12" << "5" << false << false;
    QTest::newRow("same value written differently") << "10,00" << "5.0" << true << false;
}

void TestOwnFoods::changeUpdatesValuesAndOffersRecalculation()
{
    QFETCH(QString, protein);
    QFETCH(QString, fat);
    QFETCH(bool, usedInDay);
    QFETCH(bool, offer);
    FoodFixture f;
    const QString no = f.ownFood(QStringLiteral("Brot"), {{"203", "10"}, {"204", "5"}});
    if (usedInDay) f.dayEntry(no);
    // Clearing the messages from creating the food leaves only the change's message to compare.
    f.msgs.clear();
    const OwnFoodSaveResult r = changeOwnFood(
        no, {QStringLiteral("Vollkornbrot"), QStringLiteral("Bread"), QStringLiteral("Milchprodukte und Eier"),
             FoodFixture::rows({{"203", protein}, {"204", fat}})},
        f.uid);
    QVERIFY(r.saved);
    QCOMPARE(r.offerRecalculation, offer);
    QCOMPARE(f.msgs.infos, QStringList{"Angaben gespeichert."});
    QCOMPARE(f.nutrient(no, "203"), normalizeNumberText(protein).toDouble());
    QCOMPARE(f.value("SELECT protein FROM ABBREV WHERE NDB_NO=?", {no}).toDouble(), normalizeNumberText(protein).toDouble());
    QCOMPARE(f.value("SELECT lipid_tot FROM ABBREV WHERE NDB_NO=?", {no}).toDouble(), normalizeNumberText(fat).toDouble());
    QCOMPARE(unscramble(f.value("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?", {no})), QStringLiteral("Vollkornbrot"));
    // The new name reaches both ABBREV and FOOD_DES, scrambled in each.
    QCOMPARE(unscramble(f.value("SELECT Desc_GER FROM FOOD_DES WHERE NDB_NO=?", {no})), QStringLiteral("Vollkornbrot"));
    // "Milchprodukte und Eier" maps to group code 0100; ownFoodDetails maps the code back to the
    // name.
    QCOMPARE(f.value("SELECT FdGrp_Cd FROM FOOD_DES WHERE NDB_NO=?", {no}), QStringLiteral("0100"));
    const OwnFoodDetails d = ownFoodDetails(no);
    QCOMPARE(d.groupName, QStringLiteral("Milchprodukte und Eier"));
    QCOMPARE(d.english, QStringLiteral("Bread"));
}

void TestOwnFoods::changeRefusesNameOfAnotherOwnFood()
{
    FoodFixture f;
    const QString brot = f.ownFood(QStringLiteral("Brot"), {{"203", "10"}});
    // Kuchen belongs to the same user as Brot, which is what makes the rename a conflict.
    QVERIFY(!f.ownFood(QStringLiteral("Kuchen"), {}).isEmpty());
    const int berta = f.database.addUser(QStringLiteral("Berta"));
    const QString bertas = f.ownFood(QStringLiteral("Bertas Brot"), {}, berta);
    f.msgs.clear();
    const OwnFoodInput in{QStringLiteral("Kuchen"), QStringLiteral("Cake"), QStringLiteral("Obst und Fruchtsäfte"),
                          FoodFixture::rows({{"203", "11"}})};
    QVERIFY(!changeOwnFood(brot, in, f.uid).saved);
    // The refusal is an error message, and Brot's protein stays at 10, not the 11 that was
    // offered.
    QCOMPARE(f.msgs.errors, QStringList{"Sie haben schon ein anderes Lebensmittel mit dem Namen \"Kuchen\". "
                                        "Bitte wählen Sie einen anderen Namen."});
    QCOMPARE(f.nutrient(brot, "203"), 10.0);
    // Nothing chosen, or another user's food, changes nothing.
    f.msgs.clear();
    // "?" is no food number and is reported as an info, not an error.
    QVERIFY(!changeOwnFood(QStringLiteral("?"), in, f.uid).saved);
    QCOMPARE(f.msgs.infos, QStringList{"Sie müssen erst eine Auswahl gemacht haben."});
    QVERIFY(!changeOwnFood(bertas, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Obst und Fruchtsäfte"), {}},
                           f.uid)
                 .saved);
    // Changing Berta's food as f.uid left her food's name untouched.
    QCOMPARE(unscramble(f.value("SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?", {bertas})), QStringLiteral("Bertas Brot"));
    // Keeping its own name is fine.
    QVERIFY(changeOwnFood(brot, {QStringLiteral("Brot"), QStringLiteral("Bread"), QStringLiteral("Obst und Fruchtsäfte"),
                                 FoodFixture::rows({{"203", "11"}})},
                          f.uid)
                .saved);
}

void TestOwnFoods::deleteChecksUsage_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    // The outcome is held as int in the table and compared with int() of the result.
    QTest::newRow("unused") << "" << int(DeleteOutcome::Deleted) << QString();
    QTest::newRow("in a day") << "day" << int(DeleteOutcome::InUse)
                              << "Lebensmittel \"Brot\" wird noch in Tagesprotokollen oder Plänen verwendet. Löschung nicht möglich.";
    QTest::newRow("in a plan") << "plan" << int(DeleteOutcome::InUse)
                               << "Lebensmittel \"Brot\" wird noch in Tagesprotokollen oder Plänen verwendet. Löschung nicht möglich.";
    QTest::newRow("in a dish") << "dish" << int(DeleteOutcome::InUse)
                               << "Lebensmittel \"Brot\" wird noch in Gerichten verwendet. Löschung nicht möglich.";
    QTest::newRow("another user's food") << "other" << int(DeleteOutcome::NotOwn)
                                         << "Lebensmittel \"Brot\" ist kein eigenes Lebensmittel. Löschung nicht möglich.";
}

void TestOwnFoods::deleteChecksUsage()
{
    QFETCH(QString, use);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    FoodFixture f;
    const QString no = f.ownFood(QStringLiteral("Brot"), {{"203", "10"}});
    // Adding the food to the personal list puts one US_LM row in place; a successful delete must
    // remove it as well.
    QCOMPARE(addToPersonalList({no}, f.uid), 1);
    QString dish;
    if (use == QLatin1String("day")) f.dayEntry(no);
    if (use == QLatin1String("plan")) f.planEntry(no);
    if (use == QLatin1String("dish"))
        dish = saveDishChecked(QStringLiteral("Stulle"), {{no, "Brot", 80}, {"01001", "Butter", 20}}, f.uid).number;
    // In the "other" row the food is deleted by Berta, who does not own it.
    const int caller = use == QLatin1String("other") ? f.database.addUser(QStringLiteral("Berta")) : f.uid;
    f.msgs.clear();

    QCOMPARE(int(deleteOwnFood(no, caller)), outcome);
    QCOMPARE(f.msgs.errors, message.isEmpty() ? QStringList{} : QStringList{message});
    const int left = f.value("SELECT (SELECT COUNT(*) FROM ABBREV WHERE NDB_NO=?) + (SELECT COUNT(*) FROM FOOD_DES "
                             "WHERE NDB_NO=?) + (SELECT COUNT(*) FROM NUT_DATA WHERE NDB_NO=?) + "
                             "(SELECT COUNT(*) FROM US_LM WHERE NDB_NO=?)",
                             {no, no, no, no})
                         .toInt();
    // A refused delete leaves 1 ABBREV + 1 FOOD_DES + 10 NUT_DATA + 1 US_LM = 13 rows. A
    // successful one leaves 0.
    QCOMPARE(left, outcome == int(DeleteOutcome::Deleted) ? 0 : 1 + 1 + 10 + 1);
    // A catalogue food is never deleted.
    QCOMPARE(deleteOwnFood(QStringLiteral("01001"), f.uid), DeleteOutcome::NotOwn);
    // Only the "in a dish" row reaches this block, where Brot is still blocked by the dish.
    if (!dish.isEmpty()) {
        // Deleting the dish takes its component rows along; then the component is free.
        QCOMPARE(deleteOwnFood(dish, f.uid), DeleteOutcome::Deleted);
        QCOMPARE(f.value("SELECT COUNT(*) FROM US_MERGELM").toInt(), 0);
        QCOMPARE(deleteOwnFood(no, f.uid), DeleteOutcome::Deleted);
    }
}

void TestOwnFoods::groupCode_data()
{
    // Each group is given as code:autoid, and the new code is 10 above the numeric code of the
    // group with the highest autoid. "0100:1,0900:2" uses 0900, read as 900, giving 910.
    // "0900:1,0100:2" uses 0100, giving 110. In "0100:2,0110:1,120:1", 110 and 120 are taken, so
    // 130 is used. A code like "abc" reads as 0, giving 10, the same as having no groups.
    QTest::addColumn<QString>("groups");  // code:autoid pairs
    QTest::addColumn<QString>("code");
    QTest::newRow("no groups") << "" << "10";
    QTest::newRow("leading zeros dropped") << "0100:1,0900:2" << "910";
    QTest::newRow("highest autoid, not highest code") << "0900:1,0100:2" << "110";
    QTest::newRow("taken codes skipped") << "0100:2,0110:1,120:1" << "130";
    QTest::newRow("code that is no number") << "abc:5" << "10";
}

void TestOwnFoods::groupCode()
{
    QFETCH(QString, groups);
    QFETCH(QString, code);
    TestDatabase db;
    for (const QString& g : groups.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = g.split(QLatin1Char(':'));
        // The code doubles as the German name, so every row has a description.
        db.exec("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc_GER, autoid) VALUES (?, ?, ?)", {p[0], p[0], p[1].toInt()});
    }
    QCOMPARE(newFoodGroupCode(), code);
}

void TestOwnFoods::groupsSaveAndDelete()
{
    FoodFixture f;
    QVERIFY(saveNewFoodGroup(QStringLiteral(" Meine/Gruppe "), f.uid));
    // " Meine/Gruppe " is cleaned to "MeineGruppe". With the fixture's groups in place it gets
    // code 6020 and autoid 4, and the next group gets 6030.
    QCOMPARE(f.value("SELECT FdGrp_Cd || '/' || autoid || '/' || uid FROM FD_GROUP WHERE FdGrp_Desc_GER='MeineGruppe'"),
             QStringLiteral("6020/4/%1").arg(f.uid));
    QVERIFY(saveNewFoodGroup(QStringLiteral("Zweite"), f.uid));
    QCOMPARE(f.value("SELECT FdGrp_Cd FROM FD_GROUP WHERE FdGrp_Desc_GER='Zweite'"), QStringLiteral("6030"));

    QVERIFY(!saveNewFoodGroup(QStringLiteral("/?"), f.uid));
    QVERIFY(!saveNewFoodGroup(QStringLiteral("Milchprodukte und Eier"), f.uid));
    // "/?" leaves no name once cleaned, and the shipped group's name is taken; each refusal adds
    // one error, in call order.
    QCOMPARE(f.msgs.errors, (QStringList{"Bitte geben Sie einen Lebensmittelgruppennamen ein.", "Gruppe schon vorhanden"}));
    // Only the two groups of this user are listed, not the shipped ones.
    QCOMPARE(ownFoodGroups(f.uid)->rowCount(), 2);

    // A group with foods stays; an empty one goes; shipped groups are not the user's.
    f.msgs.clear();
    // A food with no nutrient rows still saves and gets a number; here it only serves to fill
    // MeineGruppe.
    QVERIFY(!saveNewOwnFood({QStringLiteral("Brot"), QStringLiteral("Bread"), QStringLiteral("MeineGruppe"), {}}, f.uid)
                 .number.isEmpty());
    QCOMPARE(deleteFoodGroups({QStringLiteral("MeineGruppe"), QStringLiteral("Zweite"),
                               QStringLiteral("Milchprodukte und Eier")},
                              f.uid),
             1);
    QCOMPARE(f.msgs.errors,
             QStringList{"Die Gruppe \"MeineGruppe\" enthält noch Lebensmittel. Daher kann sie nicht gelöscht werden."});
    // Four rows remain: the fixture's groups plus MeineGruppe.
    QCOMPARE(f.value("SELECT COUNT(*) FROM FD_GROUP").toInt(), 4);
}

void TestOwnFoods::spreadsheetOfOwnFoods()
{
    FoodFixture f;
    QVERIFY(!f.ownFood(QStringLiteral("Brot"), {{"203", "8.456"}, {"401", "2"}}).isEmpty());
    // Tee's English name "T" has a single character; the return value is not needed here.
    saveNewOwnFood({QStringLiteral("Tee"), QStringLiteral("T"), QStringLiteral("Obst und Fruchtsäfte"), {}}, f.uid);
    const SheetRows rows = ownFoodsSheet(f.uid);
    // One header row plus one row per own food of this user.
    QCOMPARE(rows.size(), 3);
    // The name column plus the ten active nutrients.
    QCOMPARE(rows[0].size(), 11);
    QCOMPARE(rows[0][0], QStringLiteral("Name"));
    QCOMPARE(rows[0][1], QStringLiteral("Protein (g)"));
    QCOMPARE(rows[1][0], QStringLiteral("Brot/Brot en"));
    // 8.456 is rounded to two decimals, while 2 is shown without any.
    QCOMPARE(rows[1][1], QStringLiteral("8.46"));
    // The column of 401 is its index among the active nutrients plus 1, the offset for the name
    // column.
    QCOMPARE(rows[1][nutrients().ActiveNutrients.indexOfNumber("401") + 1], QStringLiteral("2"));
    QCOMPARE(rows[2][0], QStringLiteral("Tee"));  // English name shorter than two characters
    QCOMPARE(rows[2][1], QStringLiteral("0"));

    const QString file = f.database.dir() + QStringLiteral("/eigene.xls");
    QString error;
    // The sheet is written as an .xls file and read back, and the text must survive that round
    // trip unchanged.
    QVERIFY2(exportOwnFoodsSheet(f.uid, file, &error), qPrintable(error));
    SheetRows back;
    QVERIFY2(readWorksheet(file, back, &error), qPrintable(error));
    QCOMPARE(back[1][0], QStringLiteral("Brot/Brot en"));
    QCOMPARE(back[1][1], QStringLiteral("8.46"));
}

QTEST_APPLESS_MAIN(TestOwnFoods)
#include "tst_ownfoods.moc"
