// Value routines, scrambling and text routines.
#include "core/TextRoutines.h"
#include "db/Scramble.h"
#include "db/Values.h"

#include <QSet>
#include <QtTest>

// Checks the value, date, scramble and text routines as pure functions. Each _data slot lists
// inputs with expected outputs, and the slot of the same name compares them. The cases fix how
// ties round on the decimal text, fixed-width formatting, how isNumber differs from isNumeric,
// strict ISO dates, header translation, the two scramble alphabets and their round trips, and
// splitting and cleaning of names. Conversions throw ConversionError on bad input, while
// isoToDisplayDate answers a bad shape with an empty string.
class TstValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void round2Ties_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Ties go to the even digit as the decimal text shows them: 0.125 gives 0.12 and 0.135
        // gives 0.14, and 2.675, whose double lies slightly below the tie, still gives 2.68.
        // Trailing zeros are dropped, so 1.005 gives 1.
        QTest::newRow("0.125 to even") << 0.125 << "0.12";
        QTest::newRow("0.135 to even") << 0.135 << "0.14";
        QTest::newRow("2.675 decided on decimal") << 2.675 << "2.68";
        QTest::newRow("1.005") << 1.005 << "1";
        QTest::newRow("above tie") << 0.1251 << "0.13";
        QTest::newRow("short") << 1.5 << "1.5";
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("negative tie") << -0.125 << "-0.12";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("large") << 12345.678 << "12345.68";
    }
    void round2Ties()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(round2Text(value), text);
    }

    void formatValue_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Eight characters wide with two decimals, right aligned. Empty text counts as 0, a comma
        // is read as the decimal point, and a wider number is not cut: 123456.79 has nine
        // characters.
        QTest::newRow("empty is 0") << "" << "    0.00";
        QTest::newRow("comma") << "12,5" << "   12.50";
        QTest::newRow("rounded") << "3.14159" << "    3.14";
        QTest::newRow("wide") << "123456.789" << "123456.79";
    }
    void formatValue()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(::formatValue(in), out);
    }
    void formatValueRejectsText() { QVERIFY_THROWS_EXCEPTION(ConversionError, ::formatValue(QStringLiteral("abc"))); }

    void numberTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("numeric");
        // In these rows isNumber accepts only non-empty digits and dots, any number of dots, so a
        // date passes, but no sign, exponent or comma. isNumeric accepts one number with sign or
        // exponent, so "1.2.3" fails.
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("12.5") << "12.5" << true << true;
        QTest::newRow("1.2.3") << "1.2.3" << true << false;
        QTest::newRow("minus") << "-3" << false << true;
        QTest::newRow("comma") << "12,5" << false << false;
        QTest::newRow("blank") << "1 2" << false << false;
        QTest::newRow("date") << "14.12.2026" << true << false;
        QTest::newRow("exponent") << "1e3" << false << true;
        QTest::newRow("letters") << "7a" << false << false;
    }
    void numberTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(bool, numeric);
        QCOMPARE(isNumber(text), number);
        QCOMPARE(isNumeric(text), numeric);
    }

    void conversions()
    {
        // Empty text converts to 0; toInt refuses a fraction instead of truncating it.
        QCOMPARE(toFloat(QString()), 0.0);
        QCOMPARE(toFloat(QStringLiteral("2.5")), 2.5);
        QCOMPARE(toInt(QString()), 0);
        QCOMPARE(toInt(QStringLiteral("42")), 42);
        QVERIFY_THROWS_EXCEPTION(ConversionError, toFloat(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, toInt(QStringLiteral("1.5")));
    }

    void dates()
    {
        // sqlDate takes the display form or the ISO form and returns a quoted ISO literal; an
        // impossible day throws ConversionError.
        QCOMPARE(sqlDate(QStringLiteral("05.03.2024")), QStringLiteral("'2024-03-05'"));
        QCOMPARE(sqlDate(QStringLiteral("2024-03-05")), QStringLiteral("'2024-03-05'"));
        QCOMPARE(isoToDisplayDate(QStringLiteral("2024-03-05")), QStringLiteral("05.03.2024"));
        // Stored texts with a time, impossible days and other shapes.
        QCOMPARE(isoToDisplayDate(QStringLiteral("2024-02-29T10:00:00")), QStringLiteral("29.02.2024"));
        QCOMPARE(isoToDisplayDate(QStringLiteral("2023-02-29")), QString());
        QCOMPARE(isoToDisplayDate(QStringLiteral("2024-13-01")), QString());
        QCOMPARE(isoToDisplayDate(QStringLiteral("05.03.2024")), QString());
        QCOMPARE(isoToDisplayDate(QString()), QString());
        QVERIFY(isIsoDate(QStringLiteral("2024-02-29")));
        QVERIFY(!isIsoDate(QStringLiteral("2023-02-29")));
        QVERIFY(!isIsoDate(QStringLiteral("2024-2-29")));
        QVERIFY(!isIsoDate(QStringLiteral("2024-02-29 ")));
        QCOMPARE(isoToDisplayDate(QStringLiteral("2024-03-05T08:00:00")), QStringLiteral("05.03.2024"));
        // Each wrong shape, impossible day or empty text gives an empty string, not an error.
        for (const char* bad : {"2024-02-30", "2024-3-5", "2024/03/05", "2024-03-0x", "", "20240305"})
            QCOMPARE(isoToDisplayDate(QString::fromLatin1(bad)), QString());
        QCOMPARE(displayToIsoDate(QStringLiteral("31.12.1999")), QStringLiteral("1999-12-31"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, sqlDate(QStringLiteral("31.02.2024")));
        // Stored literals order like the dates themselves.
        QVERIFY(sqlDate(QStringLiteral("31.12.2023")) < sqlDate(QStringLiteral("01.01.2024")));
    }

    void translateHeader_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Only the listed nutrient names are translated; any other header, such as protein, passes
        // unchanged.
        QTest::newRow("carbs") << "CARBOHYDRT" << "Kohlenhydrate";
        QTest::newRow("fat") << "lipid_tot" << "Fett";
        QTest::newRow("kcal") << "Energ_Kcal" << "KCAL";
        QTest::newRow("fibre") << "fiber_td" << "Ballaststoffe";
        QTest::newRow("water") << "Water" << "Wasser";
        QTest::newRow("name") << "Bezeichnung_ENG" << "Bezeichnung";
        QTest::newRow("other") << "protein" << "protein";
    }
    void translateHeader()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(::translateHeader(in), out);
    }

    void alphabets()
    {
        const QString& p = plainAlphabet();
        const QString& s = scrambledAlphabet();
        // Both alphabets hold 76 characters. The scrambled one has no repeats, shares no character
        // with the plain one and contains none of the wildcard, quote and operator characters
        // listed below.
        QCOMPARE(p.size(), 76);
        QCOMPARE(s.size(), 76);
        QCOMPARE(QSet<QChar>(s.begin(), s.end()).size(), 76);
        for (QChar c : s) {
            QVERIFY2(!p.contains(c), "second alphabet overlaps the plain one");
            QVERIFY(!QStringLiteral("%_*?[]=&|!#\"'").contains(c));
        }
    }

    void scrambling_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("name") << "Butter, gesalzen (1/2 Stück)";
        QTest::newRow("umlaut") << "Käse überbacken";
        QTest::newRow("all plain") << plainAlphabet();
    }
    void scrambling()
    {
        QFETCH(QString, plain);
        const QString stored = scramble(plain);
        // Every stored text begins with the same fixed marker. unscramble trims, so the round trip
        // gives back the trimmed plain text.
        QVERIFY(stored.startsWith(QStringLiteral("?EJ1$3")));
        QCOMPARE(unscramble(stored), plain.trimmed());
        QCOMPARE(decodiere(codiere(plain)), plain.trimmed());
        QCOMPARE(decodierenorm(scrambleBare(plain)), plain.trimmed());
        QVERIFY(stored.contains(scrambleBare(plain)));
        // Characters outside the plain alphabet pass unchanged.
        if (plain.contains(QChar(0xE4))) QVERIFY(stored.contains(QChar(0xE4)));
        for (QChar c : scrambleBare(QStringLiteral("Abc"))) QVERIFY(!plainAlphabet().contains(c));
    }
    void scramblingEdges()
    {
        // The marker alone gives empty text, and text without the marker is only trimmed.
        // decodiere gives empty text both for the bare marker and for text without it, whether six
        // characters or three.
        QCOMPARE(unscramble(QStringLiteral("?EJ1$3")), QString());
        QCOMPARE(unscramble(QStringLiteral("  plain  ")), QStringLiteral("plain"));
        QCOMPARE(decodiere(QStringLiteral("?EJ1$3")), QString());
        QCOMPARE(decodiere(QStringLiteral("abcdef")), QString());
        QCOMPARE(decodiere(QStringLiteral("abc")), QString());
    }

    void textRoutines()
    {
        QCOMPARE(normalizeNumberText(QStringLiteral(" 1,5 ")), QStringLiteral("1.5"));
        // Only parts closed by the separator are returned: "a;b;c" gives a and b, and the c counts
        // only with a final ';'.
        QCOMPARE(splitText(QStringLiteral(";"), QStringLiteral("a;b;c")), (QStringList{"a", "b"}));
        QCOMPARE(splitText(QStringLiteral(";"), QStringLiteral("a;b;c;")), (QStringList{"a", "b", "c"}));
        QCOMPARE(splitText(QStringLiteral(";"), QString()), QStringList());
        QCOMPARE(cleanName(QStringLiteral(" Ab\"c%=?&/_d ")), QStringLiteral("Abcd"));
        // The word abbrev, the comma and the single quotes are removed: "xabbrevy, 'z'" becomes
        // "xy z".
        QCOMPARE(cleanName(QStringLiteral("xabbrevy, 'z'")), QStringLiteral("xy z"));
        QCOMPARE(cleanName(QStringLiteral("a°b^c\\d|e")), QStringLiteral("abcde"));
    }
};

// No application object is created; these routines are called directly.
QTEST_APPLESS_MAIN(TstValues)
#include "tst_values.moc"
