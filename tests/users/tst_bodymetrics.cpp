// The body formulas and classifications, and the user profile's loading and saving.
#include "TestSupport.h"

#include "core/AppEvents.h"
#include "db/DataRoutines.h"
#include "users/BodyMetrics.h"
#include "users/KalveraUser.h"
#include "users/Password.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

// Checks the pure body formulas and text classifications in the body namespace, then the user
// profile class against a scratch database. The table-driven slots pair each computed value with a
// hand-derived expectation, so a broken formula shows up as a single named failing row. The
// profile slots each build a fresh TestDatabase and pin the clock with FixedClock before loading,
// because ages and birthday defaults depend on today's date. Loading, resetting after a failed
// load, saving, the process-wide current user with its change signal, and password hashing are all
// checked by reading the database back, not only the object.
class TestBodyMetrics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formulas_data();
    void formulas();
    void classifications_data();
    void classifications();
    void fatShareRating_data();
    void fatShareRating();

    void loadConvertsEveryColumn();
    void failedLoadLeavesNoUser();
    void birthdayAndDefaults_data();
    void birthdayAndDefaults();
    void newBmiUsesDefaultFatShareWithoutChangingIt();
    void saveWritesTargetsOnlyForALoadedUser();
    void dietNameAndCurrentUser();
    void passwordsAreStoredAsArgon2idHashes();
};

// ---- Pure formulas ----

void TestBodyMetrics::formulas_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    using namespace body;
    // Reference values: BMI = kg / m²; Harris-Benedict (1919) with the rounded constants;
    // FFMI normalised to 1.8 m; maximum pulse 220 - age with 70 % and 80 % zones.
    QTest::newRow("BMI 70 kg 175 cm") << bmiOld(175, 70) << 22.86;
    QTest::newRow("BMI 100 kg 200 cm") << bmiOld(200, 100) << 25.0;
    // A zero height or weight must give 0, not the result of a division by zero. formulas() also
    // rejects infinity and NaN separately.
    QTest::newRow("BMI height 0") << bmiOld(0, 70) << 0.0;
    QTest::newRow("BMI weight 0") << bmiOld(175, 0) << 0.0;
    // With 12 % fat: (80 × 1.66 × 0.12 + 80 × 0.83 × 0.88) / 1.8² = 74.368 / 3.24 = 22.95. The 165
    // cm row works the same way: 58.764 / 2.7225 = 21.58.
    QTest::newRow("new BMI 80/180 12 %") << bmiNew(180, 80, 12) << 22.95;
    QTest::newRow("new BMI 60/165 18 %") << bmiNew(165, 60, 18) << 21.58;
    QTest::newRow("new BMI height 0") << bmiNew(0, 80, 12) << 0.0;
    // Normal weight is height minus 100. Ideal weight takes 85 % of that for women (70 → 59.5) and
    // 90 % for men (80 → 72).
    QTest::newRow("normal weight 170") << normalWeight(170) << 70.0;
    QTest::newRow("normal weight height 0") << normalWeight(0) << 0.0;
    QTest::newRow("ideal weight female 170") << idealWeight(170, false) << 59.5;
    QTest::newRow("ideal weight male 180") << idealWeight(180, true) << 72.0;
    // 73 × 0.85 = 62.05 shows that ideal weight is left as computed and not rounded to a whole or
    // half kilogram.
    QTest::newRow("ideal weight female 173 not rounded") << idealWeight(173, false) << 62.05;
    // 80 × (1 − 0.12) = 70.4.
    QTest::newRow("fat-free 80 kg 12 %") << fatFreeWeight(80, 12) << 70.4;
    // Fat-free mass of 68 kg / 1.8² = 20.99. At 170 cm, 56 / 1.7² = 19.38, plus 6.1 × (1.8 − 1.7)
    // = 0.61, gives 19.99.
    QTest::newRow("FFMI 80/180 15 %") << ffmi(180, 80, 15) << 20.99;
    QTest::newRow("FFMI 70/170 20 %") << ffmi(170, 70, 20) << 19.99;
    // A fat share of 0 yields 0 instead of an index computed from the full weight.
    QTest::newRow("FFMI no fat share") << ffmi(180, 80, 0) << 0.0;
    QTest::newRow("FFMI height 0") << ffmi(0, 80, 15) << 0.0;
    // 24 kcal per kg for men (80 → 1920) and 21.6 for women (60 → 1296).
    QTest::newRow("basal male 80") << basalRate(80, true) << 1920.0;
    QTest::newRow("basal female 60") << basalRate(60, false) << 1296.0;
    QTest::newRow("Harris-Benedict male 80/180/30") << restingEnergy(80, 180, 30, true) << 1866.5;
    QTest::newRow("Harris-Benedict female 60/165/30") << restingEnergy(60, 165, 30, false) << 1403.5;
    // The maximum is 220 − age, and the optimal and load pulses are 70 % and 80 % of it. Age 35
    // gives 185 × 0.7 = 129.5 and 185 × 0.8 = 148.
    QTest::newRow("max pulse age 0") << pulseMax(0) << 220.0;
    QTest::newRow("optimal pulse age 0") << pulseOptimal(0) << 154.0;
    QTest::newRow("load pulse age 0") << pulseLoad(0) << 176.0;
    QTest::newRow("optimal pulse age 35") << pulseOptimal(35) << 129.5;
    QTest::newRow("load pulse age 35") << pulseLoad(35) << 148.0;
    // 18 × 2.3 = 41.4.
    QTest::newRow("upper arm wrist 18") << upperArmGirth(18) << 41.4;
    QTest::newRow("waist/hip 90/100") << waistHipRatio(90, 100) << 0.9;
    // A hip of 0 gives a ratio of 0 rather than a division by zero.
    QTest::newRow("waist/hip hip 0") << waistHipRatio(90, 0) << 0.0;
    QTest::newRow("protein 2 g/kg 80 kg") << proteinPerDay(80, 2) << 160.0;
    // 160 g × 4.1 kcal/g = 656 kcal, which is 20 % of a 3280 kcal total.
    QTest::newRow("energy from protein 160 g 20 %") << energyFromProtein(160, 20) << 3280.0;
    QTest::newRow("energy from protein share 0") << energyFromProtein(160, 0) << 0.0;
    // 3280 × 0.5 / 4.1 = 400 g of carbohydrate. Fat uses 9.3 kcal/g: 3280 × 0.3 / 9.3 = 105.81 g.
    QTest::newRow("carbohydrate need 160 g 20/50") << carbohydrateNeed(160, 20, 50) << 400.0;
    QTest::newRow("fat need 160 g 20/30") << fatNeed(160, 20, 30) << 105.81;
    // With a protein share of 0 there is no total energy, so both needs are 0. They are summed so
    // that one row covers both.
    QTest::newRow("needs while protein share 0") << carbohydrateNeed(160, 0, 50) + fatNeed(160, 0, 30) << 0.0;
    // Lean mass 80 × 0.8 = 64 kg, divided by 0.9, gives 71.11. At 100 % or more the divisor would
    // be zero or negative, so 0 comes back.
    QTest::newRow("desired weight 80 kg 20 -> 10 %") << desiredWeight(80, 20, 10) << 71.11;
    QTest::newRow("desired share 100 %") << desiredWeight(80, 20, 100) << 0.0;
    QTest::newRow("desired share above 100 %") << desiredWeight(80, 20, 120) << 0.0;
}

void TestBodyMetrics::formulas()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    // Checked before the comparison so that a division by zero is reported as such, not as a plain
    // mismatch against inf or NaN.
    QVERIFY2(std::isfinite(value), "a formula gave infinity or NaN");
    QCOMPARE(value, expected);
}

void TestBodyMetrics::classifications_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    using namespace body;
    // Turns the integer indexes into text so that they fit the string-typed data columns.
    const auto idx = [](int i) { return QString::number(i); };
    // Each threshold value (15, 20, 25, 30, 40) already belongs to the higher class. The value
    // just below it stays in the lower class.
    QTest::newRow("BMI 14.99") << bmiInterpretation(14.99) << "Untergewicht";
    QTest::newRow("BMI 15") << bmiInterpretation(15) << "leichtes Untergewicht";
    QTest::newRow("BMI 19.99") << bmiInterpretation(19.99) << "leichtes Untergewicht";
    QTest::newRow("BMI 20") << bmiInterpretation(20) << "Normalgewicht";
    QTest::newRow("BMI 22.86") << bmiInterpretation(22.86) << "Normalgewicht";
    QTest::newRow("BMI 25") << bmiInterpretation(25) << "leichtes bis mäßiges Übergewicht";
    QTest::newRow("BMI 30") << bmiInterpretation(30) << "deutliches Übergewicht";
    QTest::newRow("BMI 39.99") << bmiInterpretation(39.99) << "deutliches Übergewicht";
    QTest::newRow("BMI 40") << bmiInterpretation(40) << "sehr starkes Übergewicht";

    // Text and index are joined with '|' so that one string column checks both. Pulse 0 yields an
    // empty text with index 4.
    QTest::newRow("pulse 0") << restingPulseText(0) + QLatin1Char('|') + idx(restingPulseIndex(0)) << "|4";
    QTest::newRow("pulse 45") << restingPulseText(45) + QLatin1Char('|') + idx(restingPulseIndex(45))
                              << "Leistungsportler oder Bradycardie|0";
    QTest::newRow("pulse 51") << restingPulseText(51) + QLatin1Char('|') + idx(restingPulseIndex(51)) << "Sportlerherz|1";
    QTest::newRow("pulse 60") << restingPulseText(60) + QLatin1Char('|') + idx(restingPulseIndex(60)) << "Sportlerherz|1";
    // 60.5 falls between the 60 and 61 rows, so it gets index 0 and the same text as 45.
    QTest::newRow("pulse 60.5 in no row") << restingPulseText(60.5) + QLatin1Char('|') + idx(restingPulseIndex(60.5))
                                          << "Leistungsportler oder Bradycardie|0";
    QTest::newRow("pulse 61") << restingPulseText(61) + QLatin1Char('|') + idx(restingPulseIndex(61))
                              << "normaler Ruhepuls|2";
    QTest::newRow("pulse 80") << restingPulseText(80) + QLatin1Char('|') + idx(restingPulseIndex(80))
                              << "normaler Ruhepuls|2";
    QTest::newRow("pulse 99") << restingPulseText(99) + QLatin1Char('|') + idx(restingPulseIndex(99))
                              << "grenzwertiger Puls; muß kontrolliert werden|3";
    QTest::newRow("pulse 100") << restingPulseText(100) + QLatin1Char('|') + idx(restingPulseIndex(100))
                               << "Trachycardie|4";

    // Each of 55, 65, 80 and 90 starts the next index.
    QTest::newRow("HST 54.9") << idx(hstIndex(54.9)) << "0";
    QTest::newRow("HST 55") << idx(hstIndex(55)) << "1";
    QTest::newRow("HST 65") << idx(hstIndex(65)) << "2";
    QTest::newRow("HST 80") << idx(hstIndex(80)) << "3";
    QTest::newRow("HST 90") << idx(hstIndex(90)) << "4";

    const QString gynoid = QStringLiteral("gynoider Fettverteilungstyp (Birnenform)");
    const QString android = QStringLiteral("1,00 androider Fettverteilungstyp (Apfelform)");
    // Men switch at a ratio of 1.0 and women at 0.85. A value exactly at the threshold is already
    // android.
    QTest::newRow("WHR male 0.99") << fatDistribution(0.99, true) << gynoid;
    QTest::newRow("WHR male 1.0") << fatDistribution(1.0, true) << android;
    QTest::newRow("WHR female 0.84") << fatDistribution(0.84, false) << gynoid;
    QTest::newRow("WHR female 0.85") << fatDistribution(0.85, false) << android;
    // A zero hip gives a ratio of 0, which lands on the gynoid side.
    QTest::newRow("WHR hip 0") << fatDistribution(waistHipRatio(80, 0), true) << gynoid;
    // The range is the optimal and load pulses for age 0, formatted with a dash between them.
    QTest::newRow("fat-burning range age 0") << fatBurningPulseRange(0) << "154 - 176";
}

void TestBodyMetrics::classifications()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestBodyMetrics::fatShareRating_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("male");
    QTest::addColumn<QString>("expected");
    // At age 30 for men, 8 % and 19 % are optimal but 19.5 % is not. For women, 21 % is optimal
    // but 20 % is not.
    QTest::newRow("male 30 19 %") << 19.0 << 30 << true << "Optimal";
    QTest::newRow("male 30 19.5 %") << 19.5 << 30 << true << "nicht gut";
    QTest::newRow("male 30 8 %") << 8.0 << 30 << true << "Optimal";
    QTest::newRow("female 30 21 %") << 21.0 << 30 << false << "Optimal";
    QTest::newRow("female 30 20 %") << 20.0 << 30 << false << "nicht gut";
    // The rows at 40, 60, 61 and 79 pin where the age bands change. Ages under 21 or over 79 are
    // always rated "nicht gut".
    QTest::newRow("female 40 in the young band") << 32.0 << 40 << false << "Optimal";
    QTest::newRow("male 60 in the middle band") << 21.0 << 60 << true << "Optimal";
    QTest::newRow("male 61 old band") << 24.0 << 61 << true << "Optimal";
    QTest::newRow("female 79 old band") << 35.0 << 79 << false << "Optimal";
    QTest::newRow("under 21") << 15.0 << 20 << true << "nicht gut";
    QTest::newRow("over 79") << 15.0 << 80 << true << "nicht gut";
}

void TestBodyMetrics::fatShareRating()
{
    QFETCH(double, share);
    QFETCH(int, age);
    QFETCH(bool, male);
    QFETCH(QString, expected);
    QCOMPARE(body::fatShareRating(share, age, male), expected);
}

// ---- The profile ----

namespace {
// Fixed "now": the stored birthday 1983-02-01 yields age 41, and empty birthdays count back from a
// known date.
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 0));

// Inserts one US_ALL row with a distinct value in each profile column and returns its pindex, read
// back by name. Only the name is bound. Literals such as 'w', -1 for fettanteilb and '1' for
// offline exercise the loader's type conversions.
int addFullUser(const TestDatabase& d)
{
    d.exec(QStringLiteral(
               "INSERT INTO US_ALL (uname, groesse, ualter, gewicht, geschlecht, taille, handgelenk, fettanteil, "
               "fettanteilb, huefte, eprozent, kprozent, fprozent, proteinbedarf, efett, offline, GUverwenden, "
               "tverbrauch, ttverbrauch, Grundumsatz, bild, geburtstag, anamnese, anamnese_cord, email, telefon, "
               "vorname, nachname, mk_cord, md_cord, str, plz, ort, fax, arbeitgeb, beruf, was_train, train_regelm, "
               "ziele_erreichen, warum_pt, weshalb_nicht, sport_noch, krankheiten, notiz) VALUES "
               "(?, 182.5, 41, 84.2, 'w', 80, 17.5, 24, -1, 102, 20, 50, 30, 2, 15, '1', 1, 1800, 2200, 1750, '7.jpg', "
               "'1983-02-01', 'Anamnese', 'mehr', 'a@b.de', '0301234', 'Eva', 'Muster', 'mk', 'md', 'Weg 1', '12345', "
               "'Ort', 'Fax', 'Firma', 'Beruf', 'Kraft', 'oft', 'Ziel', 'warum', 'weshalb', 'Rad', 'keine', 'Notiz')"),
           {QStringLiteral("Eva")});
    return db_getcount(d.db(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname='Eva'")).toInt();
}
}  // namespace

void TestBodyMetrics::loadConvertsEveryColumn()
{
    TestDatabase d;
    FixedClock clock(kNow);
    const QString uid = QString::number(addFullUser(d));
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(uid));
    QVERIFY(u.isLoaded());
    QCOMPARE(u.UserId, uid);
    QCOMPARE(u.Username, QStringLiteral("Eva"));
    QCOMPARE(u.Groesse, 182.5);
    QCOMPARE(u.ualter, 41);
    QCOMPARE(u.Gewicht, 84.2);
    QVERIFY(!u.Maennlich);
    // 'w' loads as not male.
    QCOMPARE(u.Geschlecht(), QStringLiteral("weiblich"));
    QCOMPARE(u.Taille, 80.0);
    QCOMPARE(u.Handgelenk, 17.5);
    QCOMPARE(u.Fettanteil, 24.0);
    QVERIFY(u.Fettanteilbenutzen);  // "-1" is true
    QCOMPARE(u.Hueftumfang, 102.0);
    QCOMPARE(u.EiweissProzent_Diaet, 20.0);
    QCOMPARE(u.KHProzent_Diaet, 50.0);
    QCOMPARE(u.FettProzent_Diaet, 30.0);
    QCOMPARE(u.Proteinbedarf, 2.0);
    QCOMPARE(u.ErwuenschterFettwert, 15.0);
    QVERIFY(u.Offline_Status);
    QVERIFY(u.GU_verwenden);
    QCOMPARE(u.TagesVerbrauch_KCAL, 1800.0);
    QCOMPARE(u.TrainingsTagesVerbrauch_KCAL, 2200.0);
    QCOMPARE(u.ManuellerGrundumsatz, 1750.0);
    // GUverwenden 1 makes the manual 1750 the chosen basal rate.
    QCOMPARE(u.GewaehlterGrundumsatz(), 1750.0);
    QCOMPARE(u.bild(), QStringLiteral("7.jpg"));
    QCOMPARE(u.GeburtstagAsString(), QStringLiteral("01.02.1983"));
    // From 1983-02-01 to the fixed 2024-06-15 is 41 full years.
    QCOMPARE(u.Alter(), 41);
    QCOMPARE(u.AlterAsString(), QStringLiteral("41"));
    QCOMPARE(u.GroesseAsString(), QStringLiteral("182.5"));
    QCOMPARE(u.GewichtAsString(), QStringLiteral("84.2"));
    QCOMPARE(u.fettanteilAsString(), QStringLiteral("24"));
    // The text columns are compared as one list, so a shifted column mapping shows up as a single
    // list difference.
    const QStringList texts = {u.Anamnese, u.anamnese_cord, u.email, u.telefon, u.vorname, u.nachname, u.mk_cord,
                               u.md_cord, u.Strasse, u.PLZ, u.Ort, u.Fax, u.Arbeitgeber, u.Beruf, u.Was_trainieren,
                               u.Trainieren_regelm, u.Ziele_erreichen, u.Warum_pt, u.Weshalb_nicht, u.Sport_noch,
                               u.Krankheiten, u.Notiz};
    QCOMPARE(texts, (QStringList{"Anamnese", "mehr", "a@b.de", "0301234", "Eva", "Muster", "mk", "md", "Weg 1", "12345",
                                 "Ort", "Fax", "Firma", "Beruf", "Kraft", "oft", "Ziel", "warum", "weshalb", "Rad",
                                 "keine", "Notiz"}));
    // Derived values of the loaded profile.
    QCOMPARE(u.HipWaistRatio(), 0.78);
    // The ratio 80 / 102 = 0.78 is below the female threshold of 0.85, hence gynoid.
    QCOMPARE(u.GynoTyp(), QStringLiteral("gynoider Fettverteilungstyp (Birnenform)"));
    // 220 − 41 = 179. Protein 84.2 × 2 g/kg = 168.4. Upper arm 17.5 × 2.3 = 40.25.
    QCOMPARE(u.PulsMaximal(), 179.0);
    QCOMPARE(u.ProteinbedarfErechnet(), 168.4);
    QCOMPARE(u.genFettAnteilBewertung(24), QStringLiteral("Optimal"));  // 41, female: 23..33
    QCOMPARE(u.OberarmUmfang(), 40.25);
}

void TestBodyMetrics::failedLoadLeavesNoUser()
{
    TestDatabase d;
    FixedClock clock(kNow);
    const QString uid = QString::number(addFullUser(d));
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(uid));

    // "0" changes nothing.
    QVERIFY(!u.LoadUserByUID(QStringLiteral("0")));
    // The rejected "0" load leaves the earlier profile fully in place.
    QCOMPARE(u.Username, QStringLiteral("Eva"));
    QVERIFY(u.isLoaded());

    // A row whose number does not parse: nothing of it stays, and no user is left. (Only an
    // SQLite file can hold a text in a number column.)
    if (!d.isPostgres()) {
        // On SQLite, a text in a numeric column makes the conversion fail partway through the
        // load.
        d.exec(QStringLiteral("UPDATE US_ALL SET taille = 'viel' WHERE pindex = ?"), {uid});
        QVERIFY(!u.LoadUserByUID(uid));
        QVERIFY(!u.isLoaded());
        // After that failure every field is reset, including UserId back to "0", so no partial
        // values from the row remain.
        QCOMPARE(u.UserId, QStringLiteral("0"));
        QCOMPARE(u.Username, QString());
        QCOMPARE(u.Groesse, 0.0);
        QCOMPARE(u.email, QString());
    }

    // A missing row: reset values, daily maximums 1600 and 1900.
    QVERIFY(!u.LoadUserByUID(QStringLiteral("999")));
    // A missing row also resets the profile. The reset values carry 1600 and 1900 kcal, 1.5 g/kg
    // protein and a birthday of 1978-12-31.
    QVERIFY(!u.isLoaded());
    QCOMPARE(u.TagesVerbrauch_KCAL, 1600.0);
    QCOMPARE(u.TrainingsTagesVerbrauch_KCAL, 1900.0);
    QCOMPARE(u.Proteinbedarf, 1.5);
    QCOMPARE(u.Geburtstag, QDate(1978, 12, 31));

    // By name.
    QVERIFY(!u.LoadUserByName(QStringLiteral("Niemand")));
    // taille is restored to a number first, otherwise the by-name load would fail on SQLite like
    // the id load above.
    d.exec(QStringLiteral("UPDATE US_ALL SET taille = 80 WHERE pindex = ?"), {uid});
    QVERIFY(u.LoadUserByName(QStringLiteral("Eva")));
    QCOMPARE(u.UserId, uid);
}

void TestBodyMetrics::birthdayAndDefaults_data()
{
    QTest::addColumn<QString>("geburtstag");
    QTest::addColumn<int>("ualter");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<int>("age");
    // 1990-06-16 is one day after the fixed date, so the age is 34, not 35.
    QTest::newRow("stored date") << "1990-06-16" << 0 << QDate(1990, 6, 16) << 34;
    // An empty birthday is derived from ualter: today minus 30 × 365 = 10950 days, giving age 30.
    QTest::newRow("empty: today minus 30 x 365 days") << "" << 30 << kNow.date().addDays(-30 * 365) << 30;
    QTest::newRow("old text form") << "01.01.1970" << 0 << QDate(1970, 1, 1) << 54;
    // 31 February does not exist, so the birthday falls back to today and the age is 0.
    QTest::newRow("not a date: today") << "31.02.1990" << 0 << kNow.date() << 0;
    QTest::newRow("wrong length: today") << "1.1.1990" << 0 << kNow.date() << 0;
}

void TestBodyMetrics::birthdayAndDefaults()
{
    QFETCH(QString, geburtstag);
    QFETCH(int, ualter);
    QFETCH(QDate, birthday);
    QFETCH(int, age);
    TestDatabase d;
    FixedClock clock(kNow);
    // tverbrauch and ttverbrauch are 0, so the load replaces them with the 1600 and 1900 defaults.
    d.exec(QStringLiteral("INSERT INTO US_ALL (uname, geburtstag, ualter, tverbrauch, ttverbrauch) VALUES "
                          "('A', ?, ?, 0, 0)"),
           {geburtstag, ualter});
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByName(QStringLiteral("A")));
    QCOMPARE(u.Geburtstag, birthday);
    QCOMPARE(u.Alter(), age);
    QCOMPARE(u.TagesVerbrauch_KCAL, 1600.0);
    QCOMPARE(u.TrainingsTagesVerbrauch_KCAL, 1900.0);
}

void TestBodyMetrics::newBmiUsesDefaultFatShareWithoutChangingIt()
{
    TestDatabase d;
    FixedClock clock(kNow);
    // fettanteilb 0 means the measured 25 % is kept but not used. Calculations take the male
    // default of 12 %.
    d.exec(QStringLiteral("INSERT INTO US_ALL (uname, geschlecht, groesse, gewicht, fettanteil, fettanteilb, ualter) "
                          "VALUES ('M', 'm', 180, 80, 25, 0, 0)"));
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByName(QStringLiteral("M")));
    QCOMPARE(u.BMI_neu(), 22.95);
    QCOMPARE(u.Fettanteil, 25.0);  // the measured share stays
    QCOMPARE(u.FettanteilFuerBerechnung(), 12.0);
    QCOMPARE(u.FettfreiesGewicht(), 70.4);
    // Old BMI 80 / 3.24 = 24.69. BMI_used returns the new BMI until UseOldBMI is set.
    QCOMPARE(u.BMI(), 24.69);
    QCOMPARE(u.BMI_used(), 22.95);
    u.UseOldBMI = true;
    QCOMPARE(u.BMI_used(), 24.69);
    // The interpretation follows BMI_used, here 24.69, which is below 25.
    QCOMPARE(u.BMI_Interpretation(), QStringLiteral("Normalgewicht"));
    // ualter 0 with no birthday gives age 0, so these equal the age-0 formula rows.
    QCOMPARE(u.PulsOptimal(), 154.0);
    QCOMPARE(u.PulsLast(), 176.0);
    QCOMPARE(u.PulsZumFettVerbrennen(), QStringLiteral("154 - 176"));
    u.Fettanteilbenutzen = true;
    QCOMPARE(u.BMI_neu(), 25.62);  // (80 x 1.66 x 0.25 + 80 x 0.83 x 0.75) / 3.24
}

void TestBodyMetrics::saveWritesTargetsOnlyForALoadedUser()
{
    TestDatabase d;
    FixedClock clock(kNow);
    const int id = d.addUser(QStringLiteral("Bob"));
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(QString::number(id)));
    // Fractional kcal are rounded on save: 1750.6 → 1751 and 2100.4 → 2100.
    u.TagesVerbrauch_KCAL = 1750.6;
    u.TrainingsTagesVerbrauch_KCAL = 2100.4;
    u.GU_verwenden = true;
    u.ManuellerGrundumsatz = 1650;
    u.EiweissProzent_Diaet = 25;
    u.KHProzent_Diaet = 45;
    u.FettProzent_Diaet = 30;
    u.Proteinbedarf = 2.5;
    u.ErwuenschterFettwert = 11;
    u.Geburtstag = QDate(1980, 3, 4);
    // The quote and SQL text must come back unchanged, which is checked after reloading.
    u.Anamnese = QStringLiteral("Knie'; DROP TABLE US_ALL; --");
    u.Gewicht = 99;  // body values are not saved by the profile
    QVERIFY(u.saveUser());
    // The birthday is stored as dd.MM.yyyy text.
    QCOMPARE(db_getcount(d.db(), QStringLiteral("SELECT geburtstag FROM US_ALL WHERE pindex=?"), {id}),
             QStringLiteral("04.03.1980"));

    TKalveraUser again(QStringLiteral("0"), d.db());
    QVERIFY(again.LoadUserByUID(QString::number(id)));
    QCOMPARE(again.TagesVerbrauch_KCAL, 1751.0);
    QCOMPARE(again.TrainingsTagesVerbrauch_KCAL, 2100.0);
    QVERIFY(again.GU_verwenden);
    QCOMPARE(again.ManuellerGrundumsatz, 1650.0);
    QCOMPARE(again.EiweissProzent_Diaet, 25.0);
    QCOMPARE(again.KHProzent_Diaet, 45.0);
    QCOMPARE(again.FettProzent_Diaet, 30.0);
    QCOMPARE(again.Proteinbedarf, 2.5);
    QCOMPARE(again.ErwuenschterFettwert, 11.0);
    QCOMPARE(again.Geburtstag, QDate(1980, 3, 4));
    QCOMPARE(again.Anamnese, u.Anamnese);
    // The 99 set before saving was not written; the row still holds its weight.
    QCOMPARE(again.Gewicht, 80.0);

    // A failed load: nothing is written for the old id.
    QVERIFY(!again.LoadUserByUID(QStringLiteral("4711")));
    // Setting UserId by hand after a failed load does not re-enable saving, so eprozent keeps its
    // saved 25.
    again.UserId = QString::number(id);
    again.EiweissProzent_Diaet = 99;
    QVERIFY(!again.saveUser());
    QCOMPARE(db_getcount(d.db(), QStringLiteral("SELECT eprozent FROM US_ALL WHERE pindex=?"), {id}),
             QStringLiteral("25"));
}

void TestBodyMetrics::dietNameAndCurrentUser()
{
    TestDatabase d;
    FixedClock clock(kNow);
    // The user's 35/35/30 shares below match the second diet exactly.
    d.exec(QStringLiteral("INSERT INTO Diaeten (Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES "
                          "('Ausgewogen', 20, 50, 30), ('Eiweißreich', 35, 35, 30)"));
    const int id = d.addUser(QStringLiteral("Cem"));
    // letzter='1' marks the user that lastActiveUserId reports.
    d.exec(QStringLiteral("UPDATE US_ALL SET eprozent=35, kprozent=35, fprozent=30, letzter='1' WHERE pindex=?"), {id});

    QSignalSpy changed(&AppEvents::instance(), &AppEvents::userChanged);
    QCOMPARE(lastActiveUserId(), QString::number(id));
    QVERIFY(loadLastActiveUser());
    // Loading the last active user emits userChanged once.
    QCOMPARE(changed.count(), 1);
    QVERIFY(hasCurrentUser());
    QCOMPARE(currentUser().Username, QStringLiteral("Cem"));
    QCOMPARE(currentUser().Diaet_Name(), QStringLiteral("Eiweißreich"));
    // The shares no longer match any diet, so the diet name becomes empty.
    currentUser().KHProzent_Diaet = 36;
    QCOMPARE(currentUser().Diaet_Name(), QString());

    // An unknown id fails and also clears the current user.
    QVERIFY(!switchCurrentUser(QStringLiteral("12345")));
    QVERIFY(!hasCurrentUser());
    QCOMPARE(currentUser().Username, QString());
    QVERIFY(!switchCurrentUser(QString()));
    // One emission from the load plus one from each failed switch makes 3.
    QCOMPARE(changed.count(), 3);
}

void TestBodyMetrics::passwordsAreStoredAsArgon2idHashes()
{
    TestDatabase d;
    const int id = d.addUser(QStringLiteral("Dora"));
    const QString uid = QString::number(id);
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(uid));
    // Without a stored password, an empty string validates.
    QVERIFY(u.validatePassword(QString()));  // no password set
    QVERIFY(!userHasPassword(d.db(), uid));

    QVERIFY(setUserPassword(d.db(), uid, QStringLiteral("Geheim 123!")));
    const QString stored = db_getcount(d.db(), QStringLiteral("SELECT passwort FROM US_ALL WHERE pindex=?"), {id});
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!stored.contains(QStringLiteral("Geheim")));
    QVERIFY(u.validatePassword(QStringLiteral("Geheim 123!")));
    // Validation is case-sensitive, and once a password is set the empty string is rejected.
    QVERIFY(!u.validatePassword(QStringLiteral("geheim 123!")));
    QVERIFY(!u.validatePassword(QString()));

    // A password an old database holds in the clear is replaced by its hash.
    const int old = d.addUser(QStringLiteral("Alt"));
    d.exec(QStringLiteral("UPDATE US_ALL SET passwort='klartext' WHERE pindex=?"), {old});
    // Returns the number of rows converted, here only the clear-text one.
    QCOMPARE(hashClearPasswords(d.db()), 1);
    const QString rehashed = db_getcount(d.db(), QStringLiteral("SELECT passwort FROM US_ALL WHERE pindex=?"), {old});
    QVERIFY(rehashed.startsWith(QStringLiteral("$argon2id$")));
    // The former clear text still verifies against the new hash.
    QVERIFY(checkUserPassword(d.db(), QString::number(old), QStringLiteral("klartext")));

    // Removing the password.
    QVERIFY(setUserPassword(d.db(), uid, QString()));
    QVERIFY(!userHasPassword(d.db(), uid));
    // Setting a password for a user id with no row reports failure.
    QVERIFY(!setUserPassword(d.db(), QStringLiteral("999"), QStringLiteral("x")));
}

// Runs without a GUI application object, since nothing here paints.
QTEST_GUILESS_MAIN(TestBodyMetrics)
#include "tst_bodymetrics.moc"
