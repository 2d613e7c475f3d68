// Nutrient vocabulary: start-up lists, captions, unit classes, lookups, legacy column
// vocabulary and the sum row's switch to simplified units.
#include "TestSupport.h"
#include "db/DataRoutines.h"
#include "db/Scramble.h"
#include "db/Values.h"
#include "food/Nutrients.h"

#include <QtTest>

// Each slot builds its own TestDatabase where it needs one. The vocabulary rows are added by a
// static helper rather than in init(), so slots that need a bare catalogue or an empty Bezeichnung
// table get exactly that.
class TstNutrients : public QObject {
    Q_OBJECT

    // Mini catalogue plus rows that show the reading rules: an inactive nutrient, a name
    // stored scrambled with blanks around it, def_order not following the numbers, and
    // categories inserted out of their order.
    static void addVocabularyRows(const TestDatabase& tdb)
    {
        // The mini catalogue supplies the ten nutrients listed below. The rows added afterwards
        // are what the reading rules are tested against.
        tdb.addMiniCatalogue();
        // Display order 1..10 in the catalogue's order; the first six in the simple view.
        const QStringList mini{"203", "204", "205", "208", "255", "291", "401", "418", "301", "303"};
        // For example, "203" gets def_order 1 and easyview 1, while "401" at i=6 gets def_order 7
        // and easyview 0. This is why the easy list later holds only the first six plus 606.
        for (int i = 0; i < mini.size(); ++i)
            tdb.exec(QStringLiteral("UPDATE NUTR_DEF SET def_order=?, easyview=? WHERE Nutr_No=?"),
                     {i + 1, i < 6 ? 1 : 0, mini.at(i)});
        // Category 9 has def_order 0, so it must come before the catalogue's own categories ("9",
        // "1", "2", "3"). Its padded name must come back trimmed as "Fettsäuren".
        tdb.exec(QStringLiteral("INSERT INTO NUT_CAT (id, bez, def_order) VALUES (9, '  Fettsäuren ', 0)"));
        const QString insert = QStringLiteral(
            "INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, NutrDesc_GER, Units, active, easyview, def_order, NUT_CAT_ID) "
            "VALUES (?,?,?,?,?,?,?,?)");
        // The German name is stored scrambled, with two blanks after the scrambled text. The
        // reader has to unscramble it and trim the result. With def_order 0, 606 heads the active
        // list even though its number is highest.
        tdb.exec(insert, {QStringLiteral("606"), QStringLiteral("Fatty acids, saturated"),
                          scramble(QStringLiteral("Gesättigte Fettsäuren")) + QStringLiteral("  "), QStringLiteral("g"),
                          1, 1, 0, 9});
        // Caffeine is inactive (active=0) but marked for the easy view. It must be missing from
        // both start-up lists, yet still found by the single lookups.
        tdb.exec(insert, {QStringLiteral("262"), QStringLiteral("Caffeine"), QStringLiteral("Koffein"),
                          QStringLiteral("mg"), 0, 1, 50, 3});
        // Vitamin A is active but not in the easy view, and its name is padded. def_order 55 puts
        // it last, after the mini catalogue's 1..10.
        tdb.exec(insert, {QStringLiteral("320"), QStringLiteral("Vitamin A, RAE"), QStringLiteral(" Vitamin A "),
                          QStringLiteral("mcg"), 1, 0, 55, 2});
    }

private Q_SLOTS:
    void readsStartupLists()
    {
        TestDatabase tdb;
        addVocabularyRows(tdb);
        // loadNutrientVocabulary fills the shared vocabulary that nutrients() returns. All the
        // lists checked below come from this one read.
        loadNutrientVocabulary(tdb.db());
        const NutrientVocabulary& v = nutrients();
        QVERIFY(v.loaded);

        // The order follows def_order, not the number: 606 (0), then the ten mini rows (1..10),
        // then 320 (55). Caffeine (262) is absent because it is inactive.
        const QStringList activeNumbers{"606", "203", "204", "205", "208", "255", "291", "401", "418", "301", "303", "320"};
        QCOMPARE(v.ActiveNutrients.numbers, activeNumbers);
        QCOMPARE(v.ActiveNutrients.names.first(), QStringLiteral("Gesättigte Fettsäuren"));
        QCOMPARE(v.ActiveNutrients.names.last(), QStringLiteral("Vitamin A"));
        QCOMPARE(v.ActiveNutrients.units,
                 (QStringList{"g", "g", "g", "g", "kcal", "g", "g", "mg", "mcg", "mg", "mg", "mcg"}));
        // The orders list is parallel to numbers, so index i of every list describes the same
        // nutrient.
        QCOMPARE(v.ActiveNutrients.orders, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 55}));
        QCOMPARE(v.ActiveNutrients.categoryIds.first(), QStringLiteral("9"));
        QVERIFY(!v.ActiveNutrients.numbers.contains(QStringLiteral("262")));  // inactive, even with easyview

        // Both filters apply: 320 is dropped for easyview 0 and 262 for being inactive.
        QCOMPARE(v.EasyNutrients.numbers, (QStringList{"606", "203", "204", "205", "208", "255", "291"}));
        QCOMPARE(v.EasyNutrients.names.size(), v.EasyNutrients.numbers.size());
        QCOMPARE(v.EasyNutrients.units.size(), v.EasyNutrients.numbers.size());

        QCOMPARE(v.NutrientCategories.names,
                 (QStringList{"Fettsäuren", "Makronährstoffe", "Vitamine", "Mineralstoffe"}));
        QCOMPARE(v.NutrientCategories.ids, (QStringList{"9", "1", "2", "3"}));
        // The macro list runs 203, 205, 204, 208, which is not the display order. In the display
        // order 204 comes before 205.
        QCOMPARE(v.MacroNutrients, (QStringList{"203", "205", "204", "208"}));

        // List helpers work on the parallel lists.
        QCOMPARE(v.ActiveNutrients.caption(1), QStringLiteral("Protein (g)"));
        QCOMPARE(v.ActiveNutrients.captions().at(4), QStringLiteral("Energie (kcal)"));
        // Index 10 is "303", the last mini row. The lookup by caption is exact text against
        // captions().
        QCOMPARE(v.ActiveNutrients.indexOfCaption(QStringLiteral("Eisen (mg)")), 10);
        QCOMPARE(v.ActiveNutrients.unitOfNumber(QStringLiteral("418")), QStringLiteral("mcg"));
        // An unknown number gives an empty string, not an error.
        QCOMPARE(v.ActiveNutrients.nameOfNumber(QStringLiteral("999")), QString());
        QCOMPARE(v.NutrientCategories.nameOfId(QStringLiteral("2")), QStringLiteral("Vitamine"));
    }

    // The name part is the text before the first " (" (blank plus bracket), trimmed. A bracket
    // with no blank before it belongs to the name.
    void captionNamePart_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("unit") << "Protein (g)" << "Protein";
        QTest::newRow("no bracket") << "Kalium" << "Kalium";
        QTest::newRow("bracket without blank") << "Energie(KCal)" << "Energie(KCal)";
        QTest::newRow("first bracket counts") << "Vitamin A (RAE) (mcg)" << "Vitamin A";
        QTest::newRow("trimmed") << "  Eisen   (mg)" << "Eisen";
        QTest::newRow("empty") << "" << "";
    }
    void captionNamePart()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(::captionNamePart(caption), name);
        // The round trip below needs a caption with a unit bracket. nutrientCaption(name, "mg")
        // builds "name (mg)", and captionNamePart must give the name back.
        if (!caption.contains(QStringLiteral(" ("))) return;
        QCOMPARE(::captionNamePart(nutrientCaption(name, QStringLiteral("mg"))), name);
    }

    // Unit classes run 1 g, 2 mg, 3 mcg, 4 %, 5 BE, 6 kcal, 7 other. Unit text is trimmed and
    // compared without case. "myg" is not taken as mcg.
    void unitClasses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("textClass");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("captionClass");
        QTest::newRow("g") << "g" << 1 << "Protein (g)" << 1;
        QTest::newRow("mg") << "mg" << 2 << "Eisen (mg)" << 2;
        QTest::newRow("MCG capitals") << "MCG" << 3 << "Vitamin B12 (mcg)" << 3;
        QTest::newRow("%") << "%" << 4 << "Bio. Wertigkeit (%)" << 4;
        QTest::newRow("BE") << "BE" << 5 << "Broteinheiten (BE)" << 5;
        QTest::newRow("kcal any case") << "kcal" << 6 << "Energie (KCal)" << 6;
        QTest::newRow("other") << "IU" << 7 << "Vitamin D (IU)" << 7;
        QTest::newRow("no unit") << "" << 7 << "Kalium" << 7;
        QTest::newRow("myg is no class") << "myg" << 7 << "Vitamin B12 (myg)" << 7;
        // unitClassOfCaption finds the bracket even with no blank before it: "Energie(kcal)" is
        // class 6. captionNamePart, by contrast, keeps such a bracket as part of the name.
        QTest::newRow("blank around") << " mg " << 2 << "Energie(kcal)" << 6;
    }
    void unitClasses()
    {
        QFETCH(QString, text);
        QFETCH(int, textClass);
        QFETCH(QString, caption);
        QFETCH(int, captionClass);
        QCOMPARE(unitClassOfText(text), textClass);
        QCOMPARE(unitClassOfCaption(caption), captionClass);
        // The text of a class leads back to it; class 7 has none.
        const QString unit = ::unitTextOfClass(textClass);
        QCOMPARE(unit.isEmpty(), textClass == UnitClass::Other);
        if (!unit.isEmpty()) QCOMPARE(unitClassOfText(unit), textClass);
    }
    void unitTextOfClass()
    {
        const QStringList texts{"g", "mg", "mcg", "%", "BE", "KCAL", ""};
        for (int c = 1; c <= 7; ++c) QCOMPARE(::unitTextOfClass(c), texts.at(c - 1));
        // Class 0 lies outside 1..7 and gives an empty text, like class 7.
        QCOMPARE(::unitTextOfClass(0), QString());
    }

    // Everything from the first "(" onward is replaced, with or without a blank before it. A
    // caption with no bracket is returned as it is.
    void replaceCaptionUnit_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("unitPart");
        QTest::addColumn<QString>("result");
        QTest::newRow("mg to g") << "Calcium (mg)" << "(g)" << "Calcium (g)";
        QTest::newRow("mcg to mg") << "Vitamin B12 (mcg)" << "(mg)" << "Vitamin B12 (mg)";
        QTest::newRow("no bracket") << "Kalium" << "(g)" << "Kalium";
        QTest::newRow("no blank") << "Energie(KCal)" << "(kJ)" << "Energie(kJ)";
        // Both brackets go, because the cut starts at the first "(": "(RAE) (mcg)" becomes "(mg)".
        QTest::newRow("first bracket") << "Vitamin A (RAE) (mcg)" << "(mg)" << "Vitamin A (mg)";
    }
    void replaceCaptionUnit()
    {
        QFETCH(QString, caption);
        QFETCH(QString, unitPart);
        QFETCH(QString, result);
        QCOMPARE(::replaceCaptionUnit(caption, unitPart), result);
    }

    // scaleDown divides by 1000 and prints four decimals; scaleUp multiplies by 1000 and prints
    // two. With rounding on, scaleDown first rounds to two decimals: 1234.5 becomes 1.2345, then
    // 1.23, printed as "1.2300".
    void scaling_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("rounded");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("up");
        QTest::newRow("rounded") << "1234.5" << true << "1.2300" << "1234500.00";
        QTest::newRow("unrounded") << "1234.5" << false << "1.2345" << "1234500.00";
        QTest::newRow("empty is 0") << "" << true << "0.0000" << "0.00";
        // A comma is read as the decimal separator: 2,5 becomes 0.0025 down and 2500 up.
        QTest::newRow("comma") << "2,5" << false << "0.0025" << "2500.00";
        QTest::newRow("small up rounded") << "0.0012345" << true << "0.0000" << "1.23";
        // scaleUp gives the same result either way here. 0.0012345 times 1000 is 1.2345, and the
        // two printed decimals cut it to "1.23" in both modes.
        QTest::newRow("small up unrounded") << "0.0012345" << false << "0.0000" << "1.23";
        // 1125 becomes 1.125 and, rounded to two decimals, ends at 1.12. The half rounds to the
        // even digit, not up.
        QTest::newRow("tie to even") << "1125" << true << "1.1200" << "1125000.00";
        // Leading blanks are ignored. An empty value counts as 0, as the "empty is 0" row shows.
        QTest::newRow("blanks") << "   1500.00" << true << "1.5000" << "1500000.00";
    }
    void scaling()
    {
        QFETCH(QString, value);
        QFETCH(bool, rounded);
        QFETCH(QString, down);
        QFETCH(QString, up);
        QCOMPARE(scaleDown(value, rounded), down);
        QCOMPARE(scaleUp(value, rounded), up);
    }
    void scalingRejectsText()
    {
        // Text that is not a number throws ConversionError instead of giving 0. Only empty input
        // is taken as 0.
        QVERIFY_THROWS_EXCEPTION(ConversionError, scaleDown(QStringLiteral("viel"), true));
        // A second decimal point also makes the value unreadable.
        QVERIFY_THROWS_EXCEPTION(ConversionError, scaleUp(QStringLiteral("1.2.3"), false));
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::newRow("protein") << "203" << "Protein" << "g";
        QTest::newRow("energy") << "208" << "Energie" << "kcal";
        QTest::newRow("umlaut, scrambled, padded") << "606" << "Gesättigte Fettsäuren" << "g";
        QTest::newRow("inactive still found") << "262" << "Koffein" << "mg";
        QTest::newRow("padded name") << "320" << "Vitamin A" << "mcg";
    }
    void lookups()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        // These lookups take no database handle, yet they must see the rows tdb has just added. No
        // loadNutrientVocabulary call comes first here.
        TestDatabase tdb;
        addVocabularyRows(tdb);
        // RecordingMessages collects the messages sent while it exists. A lookup that succeeds
        // must report nothing.
        RecordingMessages msgs;
        // Names come back unscrambled and trimmed, so 606 and 320 give plain names. The inactive
        // 262 is still found.
        QCOMPARE(nutrientNameOfNumber(number), name);
        QCOMPARE(nutrientNumberOfName(name), number);
        QCOMPARE(nutrientUnitOfName(name), unit);
        QCOMPARE(nutrientUnitOfNumber(number), unit);
        // The caption lookup strips the unit part before it matches the name.
        QCOMPARE(nutrientNumberOfCaption(nutrientCaption(name, unit)), number);
        // With no " (" in the caption, the whole text is used as the name.
        QCOMPARE(nutrientNumberOfCaption(tdb.db(), name), number);  // a caption without unit is all name
        QVERIFY(msgs.all.isEmpty());
    }
    void lookupsOfMissingNutrients()
    {
        TestDatabase tdb;
        tdb.addMiniCatalogue();
        RecordingMessages msgs;
        QCOMPARE(nutrientNameOfNumber(QStringLiteral("999")), QString());
        // Matching is exact text, so lower-case "protein" does not find "Protein".
        QCOMPARE(nutrientNumberOfName(QStringLiteral("protein")), QString());  // names compare exactly
        QCOMPARE(nutrientUnitOfName(QStringLiteral("Kalium")), QString());
        QVERIFY(msgs.all.isEmpty());
        // A name with quotes cannot change the statement.
        QCOMPARE(nutrientNumberOfName(QStringLiteral("x' OR '1'='1")), QString());
        // Unlike the other lookups, an unknown caption is reported. The plain message holds the
        // caption as given, and it is the only message recorded.
        QCOMPARE(nutrientNumberOfCaption(QStringLiteral("Kalium (mg)")), QString());
        QCOMPARE(msgs.plains, QStringList{QStringLiteral("Kalium (mg)")});
    }

    void fixedNumbers()
    {
        // These six legacy column names pair by position with fixedNutrientNumbers().
        const QStringList columns{"protein", "lipid_tot", "carbohydrt", "energ_kcal", "water", "fiber_td"};
        QCOMPARE(fixedNutrientNumbers(), (QStringList{"203", "204", "205", "208", "255", "291"}));
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(abbrevColumnOfNutrient(fixedNutrientNumbers().at(i)), columns.at(i));
            // The reverse lookup ignores case, so "PROTEIN" still gives "203".
            QCOMPARE(nutrientOfAbbrevColumn(columns.at(i).toUpper()), fixedNutrientNumbers().at(i));
        }
        // Nutrients without a fixed column, and columns that are not nutrients, map to an empty
        // string.
        QCOMPARE(abbrevColumnOfNutrient(QStringLiteral("301")), QString());
        QCOMPARE(nutrientOfAbbrevColumn(QStringLiteral("Bezeichnung")), QString());
    }

    // A Bezeichnung row gives "Beschreibung (unit)", with the unit taken from the Einheit code.
    // Codes 3 and 5 have no unit, so "ena" ends in "()".
    void translateCol_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        // Described by Bezeichnung (see translateColumns).
        QTest::newRow("row, g") << "eiweiss" << "Eiweiß gesamt (g)";
        QTest::newRow("row, KCAL") << "kJ" << "Brennwert (KCAL)";
        QTest::newRow("row, mg") << "VC" << "Vitamin C (mg)";
        QTest::newRow("row, %") << "biowert" << "Biologische Wertigkeit (%)";
        QTest::newRow("row, BE") << "BE" << "Broteinheiten (BE)";
        QTest::newRow("row, unknown code") << "ena" << "Essentielle Nährstoffe ()";
        // "FETT" has an empty Beschreibung, so the built-in "Fett(g)" is used instead of " ()".
        QTest::newRow("row with empty caption falls back") << "Fett" << "Fett(g)";
        // Built-in captions: the first group compares case-sensitively ...
        QTest::newRow("Menge") << "Menge" << "Menge(g)";
        QTest::newRow("Kohlenhydrate") << "Kohlenhydrate" << "Kohlenhydrate(g)";
        QTest::newRow("Mineralien") << "Mineralien" << "Mineralien(g)";
        QTest::newRow("menge lower case unchanged") << "menge" << "menge";
        // ... the second in lower case.
        QTest::newRow("EISEN") << "EISEN" << "Eisen (mg)";
        QTest::newRow("Zink") << "Zink" << "Zink (mg)";
        QTest::newRow("eea") << "EEA" << "Essentielle Aminos. (g)";
        // kcal keeps the built-in form "Energie(KCal)" without a blank. translateBez2Col has to
        // read it back.
        QTest::newRow("kcal") << "kcal" << "Energie(KCal)";
        QTest::newRow("ffbe") << "FFBE" << "Fruktosefreie BE";
        QTest::newRow("natrium") << "Natrium" << "Natrium (g)";
        QTest::newRow("magnesium") << "magnesium" << "Magnesium (g)";
        QTest::newRow("other unchanged") << "Bezeichnung" << "Bezeichnung";
        // A quote in the column name leaves the text unchanged; it is not spliced into a lookup.
        QTest::newRow("quote unchanged") << "x' OR '1'='1" << "x' OR '1'='1";
    }
    void translateCol()
    {
        QFETCH(QString, column);
        QFETCH(QString, caption);
        TestDatabase tdb;
        // Keys are stored in upper case; a key in lower case is never found.
        tdb.exec(QStringLiteral(
            "INSERT INTO Bezeichnung (KBEZ, Beschreibung, Einheit) VALUES ('EIWEISS','Eiweiß gesamt','1'),"
            "('KJ','Brennwert','2'),('VC','Vitamin C',' 4 '),('BIOWERT','Biologische Wertigkeit','6'),"
            "('BE','Broteinheiten','7'),('ENA','Essentielle Nährstoffe','3'),('FETT','',''),"
            "('eisen','klein geschrieben','1')"));
        // The column is looked up in upper case, so "eiweiss" and "kJ" find EIWEISS and KJ.
        QCOMPARE(::translateCol(column), caption);
    }

    // The reverse of translateCol takes the name part of the caption. It tries the built-ins
    // first, ignoring the unit's case, then searches Bezeichnung by Beschreibung.
    void translateBez2Col_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::newRow("Menge(g)") << "Menge(g)" << "Menge";
        QTest::newRow("Eisen (mg)") << "Eisen (mg)" << "Eisen";
        QTest::newRow("Energie(KCal)") << "Energie(KCal)" << "KCAL";
        QTest::newRow("unit case ignored") << "Energie (kcal)" << "KCAL";
        QTest::newRow("EEA") << "Essentielle Aminos. (g)" << "EEA";
        QTest::newRow("BIOWERT") << "Biologische Wertigkeit (%)" << "BIOWERT";
        // The "(BE)" unit does not make the column BE; the name alone decides.
        QTest::newRow("BE kept") << "Broteinheiten (BE)" << "Broteinheiten";
        QTest::newRow("FFBE") << "Fruktosefreie BE" << "FFBE";
        QTest::newRow("empty brackets") << "Jod ()" << "Jod";
        QTest::newRow("from Bezeichnung") << "Vitamin C (mg)" << "VC";
        // The stored description holds doubled quotes, which in SQL is the text Vitamin 'D'. The
        // caption's quotes must be matched as a plain value.
        QTest::newRow("quote in caption looked up as value") << "Vitamin 'D' (mg)" << "VD";
    }
    void translateBez2Col()
    {
        QFETCH(QString, caption);
        QFETCH(QString, column);
        TestDatabase tdb;
        tdb.exec(QStringLiteral("INSERT INTO Bezeichnung (KBEZ, Beschreibung, Einheit) VALUES ('VC','Vitamin C','4'),"
                                "('VD','Vitamin ''D''','4')"));
        RecordingMessages msgs;
        QCOMPARE(::translateBez2Col(caption), column);
        QVERIFY(msgs.all.isEmpty());
    }
    void translateBez2ColReportsUnknown()
    {
        TestDatabase tdb;
        RecordingMessages msgs;
        QCOMPARE(::translateBez2Col(QStringLiteral("Kalium (mg)")), QString());
        // An unknown caption gives an empty column and one plain message, "FEHLER:" followed by
        // the name part without its unit.
        QCOMPARE(msgs.plains, QStringList{QStringLiteral("FEHLER: Kalium")});
    }
    // Every built-in caption of translateCol leads back to a column of the same name.
    void builtInCaptionsTranslateBack()
    {
        TestDatabase tdb;
        RecordingMessages msgs;
        const QStringList columns{"Menge", "Eiweiss", "Kohlenhydrate", "Fett", "Wasser", "Ballaststoffe", "Mineralien",
                                  "Eisen", "Zink", "Kupfer", "Jod", "EEA", "KCAL", "BIOWERT", "Broteinheiten",
                                  "FFBE", "Natrium", "Calcium", "Magnesium"};
        for (const QString& c : columns) {
            const QString caption = ::translateCol(c);
            QVERIFY2(caption != c, qPrintable(c));
            // The comparison is in upper case because some columns come back in another case;
            // "Energie(KCal)" gives "KCAL". The Bezeichnung table is empty here, so only built-ins
            // take part.
            QCOMPARE(::translateBez2Col(caption).toUpper(), c.toUpper());
        }
        QVERIFY(msgs.all.isEmpty());
    }

    // Thousandth columns divide by 1000 on the way down and multiply on the way back. The output
    // uses no fixed decimals, so 1500 becomes "1.5", not "1.5000".
    void calcEinheit_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("back");
        QTest::newRow("vb12") << "vb12" << "1500" << "1.5" << "1500000";
        // The column name is trimmed and lower-cased before the lookup.
        QTest::newRow("VB12 any case, blanks") << "  VB12 " << "1500" << "1.5" << "1500000";
        QTest::newRow("natrium unchanged") << "natrium" << "1500" << "1500" << "1500";
        QTest::newRow("eiweiss fraction") << "Eiweiss" << "12345.6" << "12.3456" << "12345600";
        QTest::newRow("ena") << "ena" << "1" << "0.001" << "1000";
        QTest::newRow("short form") << "fett" << "100" << "0.1" << "100000";
        // An empty value in a thousandth column becomes "0" both ways.
        QTest::newRow("empty counts 0") << "jod" << "" << "0" << "0";
        // A value that is not a number passes through unchanged instead of throwing like scaleDown
        // does.
        QTest::newRow("not a number stays") << "zink" << "k.A." << "k.A." << "k.A.";
        QTest::newRow("other column text") << "Bezeichnung" << "Apfel" << "Apfel" << "Apfel";
    }
    void calcEinheit()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, down);
        QFETCH(QString, back);
        QCOMPARE(::calcEinheit(column, value), down);
        QCOMPARE(calcEinheitBack(column, value), back);
        // The round trip is checked only where a conversion takes place. It is compared as
        // numbers, because the text form may differ from the input.
        if (LegacyColumnKeys::thousandthColumns().contains(column.trimmed().toLower()) && isNumeric(value))
            QCOMPARE(toFloat(calcEinheitBack(column, ::calcEinheit(column, value))), toFloat(value));
    }
    void legacyUnitCodes()
    {
        const QStringList codes{"1", "2", "3", "4", "5", "6", "7", "", "x"};
        // Codes 3 and 5 have no unit, and so do empty or unknown codes. Code 2 maps to "KCAL" in
        // capitals.
        const QStringList units{"g", "KCAL", "", "mg", "", "%", "BE", "", ""};
        for (int i = 0; i < codes.size(); ++i) QCOMPARE(LegacyColumnKeys::unitOfCode(codes.at(i)), units.at(i));
        QCOMPARE(LegacyColumnKeys::thousandthColumns().size(), 20);
    }

    void cellStore()
    {
        // A line holds a caption cell, which is column 0, and sub-items for the later columns.
        // Each line may also own a store of unit header and value per column.
        TListviewColumn row;
        row.setColumns({"A (mg)", "B (mg)", "C (mg)"});
        QCOMPARE(row.getDataCols(0, 0), QString());  // no line
        row.addLine(QStringLiteral("1"), {"2", "3"});
        row.addLine(QStringLiteral("4"));
        QVERIFY(!row.hasColumnData(0));
        // The store exists only after setColumnData, so asking for a header before that gives an
        // empty string.
        QCOMPARE(row.getDataColsHeader(0, 1), QString());  // no store yet
        row.setColumnData(0, 2, QStringLiteral("(mg)"), QStringLiteral("3000"));
        QVERIFY(row.hasColumnData(0));
        QVERIFY(!row.hasColumnData(1));
        QCOMPARE(row.getDataCols(0, 2), QStringLiteral("3000"));
        QCOMPARE(row.getDataColsHeader(0, 2), QStringLiteral("(mg)"));
        QCOMPARE(row.getDataCols(0, 1), QString());  // slot exists, empty
        QCOMPARE(row.getDataCols(0, 7), QString());  // slot does not exist
        QCOMPARE(row.getDataCols(1, 2), QString());  // other line without store
        // The store grows with the columns added later.
        row.addColumn(QStringLiteral("  D (mcg) "));
        QCOMPARE(row.columnCaption(3), QStringLiteral("D (mcg)"));
        row.setColumnData(0, 3, QStringLiteral("(mcg)"), QStringLiteral("5000"));
        QCOMPARE(row.getDataCols(0, 3), QStringLiteral("5000"));
        QCOMPARE(row.getDataCols(0, 2), QStringLiteral("3000"));
        // Cells: column 0 is the caption; setting a far cell fills the gap.
        row.setCellText(1, 3, QStringLiteral("9"));
        QCOMPARE(row.subItems(1), (QStringList{"", "", "9"}));
        QCOMPARE(row.cellText(0, 0), QStringLiteral("1"));
        QCOMPARE(row.cellText(0, 2), QStringLiteral("3"));
        QCOMPARE(row.cellText(0, 3), QString());
        // Captions are matched trimmed and without case.
        QCOMPARE(row.getColumnIndex(QStringLiteral(" d (MCG)")), 3);
        QCOMPARE(row.getColumnIndex(QStringLiteral("E (mg)")), -1);
        // Clearing the columns also removes every line.
        row.delAllColumns();
        QCOMPARE(row.columnCount(), 0);
        QCOMPARE(row.lineCount(), 0);
    }

    // Sum row as the day and plan pages build it: one column per nutrient, one line.
    void easyUnits_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("easyCaption");
        QTest::addColumn<QString>("easyValue");
        // 1234.5 mg becomes 1.2345 g, which rounds to "1.2300". 1000 exactly is not above the
        // limit and stays.
        QTest::newRow("mg above 1000") << "Calcium (mg)" << "1234.5" << "Calcium (g)" << "1.2300";
        QTest::newRow("mg exactly 1000") << "Calcium (mg)" << "1000" << "Calcium (mg)" << "1000";
        QTest::newRow("mg formatted") << "Kalium (mg)" << " 2500.00" << "Kalium (g)" << "2.5000";
        QTest::newRow("mcg above 1000") << "Vitamin B12 (mcg)" << "1500.75" << "Vitamin B12 (mg)" << "1.5000";
        QTest::newRow("mcg below") << "Vitamin B12 (mcg)" << "999.99" << "Vitamin B12 (mcg)" << "999.99";
        QTest::newRow("g stays") << "Protein (g)" << "5000" << "Protein (g)" << "5000";
        QTest::newRow("kcal stays") << "Energie (kcal)" << "2400" << "Energie (kcal)" << "2400";
        // The unit is read without case, so "MG" converts and the new caption is written "(g)".
        QTest::newRow("unit case ignored") << "Eisen (MG)" << "1001" << "Eisen (g)" << "1.0000";
        // A value that is not a number stays, instead of raising the error that scaleDown would.
        QTest::newRow("no number stays") << "Natrium (mg)" << "n/a" << "Natrium (mg)" << "n/a";
    }
    // EasyEinheit turns an mg or mcg column whose value is strictly above 1000 into the next unit,
    // rounded to two decimals and printed with four. It sets status 0. easyEinheitBack restores
    // the saved captions and cells, drops the stores and sets status 1.
    void easyUnits()
    {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        QFETCH(QString, easyCaption);
        QFETCH(QString, easyValue);
        // The tested column sits in the caption cell and, in a second row, in a sub-item.
        for (int column : {0, 2}) {
            TListviewColumn row;
            QStringList captions{"Protein (g)", "Fett (g)", "Eisen (mg)"};
            QStringList cells{"70.5", "1", "1500"};
            captions[column] = caption;
            cells[column] = value;
            row.setColumns(captions);
            row.addLine(cells.first(), cells.mid(1));
            // A copy of the row taken before the switch, to check that switching back restores it
            // exactly.
            const TListviewColumn before = row;

            EasyEinheit(row);
            QCOMPARE(row.status, 0);
            QCOMPARE(row.columnCaption(column), easyCaption);
            QCOMPARE(row.cellText(0, column), easyValue);
            // Fett (g) is untouched: grams are never converted.
            QCOMPARE(row.columnCaption(1), QStringLiteral("Fett (g)"));

            easyEinheitBack(row);
            QCOMPARE(row.status, 1);
            QCOMPARE(row.columnCaptions(), before.columnCaptions());
            for (int c = 0; c < 3; ++c) QCOMPARE(row.cellText(0, c), before.cellText(0, c));
            // After switching back, no line keeps a store.
            QVERIFY(!row.hasColumnData(0));
        }
    }
    // In these cases the switch does nothing and ends with status 1, even though the caption cell
    // holds 5000 mg. Where the first sub-item is empty, the 5000 in Zink is left alone as well.
    void easyUnitsNothingToDo_data()
    {
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QStringList>("subItems");
        QTest::newRow("no line") << false << QStringList{};
        QTest::newRow("no sub-items") << true << QStringList{};
        QTest::newRow("empty first sub-item") << true << QStringList{"", "5000"};
    }
    void easyUnitsNothingToDo()
    {
        QFETCH(bool, withLine);
        QFETCH(QStringList, subItems);
        TListviewColumn row;
        row.setColumns({"Calcium (mg)", "Eisen (mg)", "Zink (mg)"});
        if (withLine) row.addLine(QStringLiteral("5000"), subItems);
        EasyEinheit(row);
        QCOMPARE(row.status, 1);
        QCOMPARE(row.columnCaptions(), (QStringList{"Calcium (mg)", "Eisen (mg)", "Zink (mg)"}));
        if (withLine) QCOMPARE(row.cellText(0, 0), QStringLiteral("5000"));
        QVERIFY(!row.hasColumnData(0));
    }
    // Switching back and forth while the sums change: each switch converts the current
    // values, and switching back never shows a value of an earlier switch.
    void easyUnitsRepeated()
    {
        TListviewColumn row;
        row.setColumns({"Protein (g)", "Calcium (mg)", "Vitamin B12 (mcg)"});
        row.addLine(QStringLiteral("80"), {"1200", "2000"});
        EasyEinheit(row);
        // 1200 mg becomes 1.2000 g and 2000 mcg becomes 2.0000 mg. Protein in grams is not part of
        // the converted sub-items.
        QCOMPARE(row.subItems(0), (QStringList{"1.2000", "2.0000"}));
        easyEinheitBack(row);
        QCOMPARE(row.columnCaptions(), (QStringList{"Protein (g)", "Calcium (mg)", "Vitamin B12 (mcg)"}));

        // New sums: calcium now below the limit, B12 still above.
        row.setCellText(0, 1, QStringLiteral("800"));
        row.setCellText(0, 2, QStringLiteral("3000"));
        EasyEinheit(row);
        QCOMPARE(row.columnCaptions(), (QStringList{"Protein (g)", "Calcium (mg)", "Vitamin B12 (mg)"}));
        // The second switch works on the current values. Calcium at 800 stays in mg; B12 at 3000
        // becomes 3.0000 mg.
        QCOMPARE(row.subItems(0), (QStringList{"800", "3.0000"}));
        easyEinheitBack(row);
        // Back gives 3000, not the 2000 saved by the first switch. The store from that switch was
        // dropped.
        QCOMPARE(row.subItems(0), (QStringList{"800", "3000"}));
        QCOMPARE(row.columnCaptions(), (QStringList{"Protein (g)", "Calcium (mg)", "Vitamin B12 (mcg)"}));

        // Switching back without a switch before changes nothing but the status.
        row.status = 0;
        easyEinheitBack(row);
        QCOMPARE(row.subItems(0), (QStringList{"800", "3000"}));
        QCOMPARE(row.status, 1);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(TstNutrients)
#include "tst_nutrients.moc"
