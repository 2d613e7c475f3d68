// Diet targets: both ways of computing them, the diet definitions, and the geometry of the
// calculator's display pieces.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "users/DietTargets.h"
#include "users/DisplayGeometry.h"
#include "users/KalveraUser.h"

#include <QPainter>
#include <QtTest>

// Checks the diet target arithmetic, the maintenance of the diet table, and the geometry and
// painting helpers of the calculator display. The target slots compute in both directions: from a
// fixed calorie budget to grams, and from a protein need per kilogram to the calorie budget it
// implies. calculatorValuesOfAUser loads a profile into a scratch database and reads each derived
// value through calculatorValues. The display slots compare layout results with hand-computed
// pixels, then paint into a QImage to confirm that painting follows that layout.
class TestDietTargets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void energyShares_data();
    void energyShares();
    void proteinNeed_data();
    void proteinNeed();
    void calculatorValuesOfAUser();
    void dietMaintenance();
    void bmiBar();
    void shareBar_data();
    void shareBar();
    void displayField();
};

void TestDietTargets::energyShares_data()
{
    QTest::addColumn<QList<double>>("input");     // protein %, carbohydrate %, fat %, kcal
    QTest::addColumn<QList<double>>("expected");  // kcal p, k, f; grams p, k, f
    // 1600 × 20 % = 320 kcal and 320 / 4.1 = 78.05 g. 800 / 4.1 = 195.12 g. Fat uses 9.3: 480 /
    // 9.3 = 51.61 g.
    QTest::newRow("20/50/30 at 1600") << QList<double>{20, 50, 30, 1600}
                                      << QList<double>{320, 800, 480, 78.05, 195.12, 51.61};
    QTest::newRow("30/40/30 at 1900") << QList<double>{30, 40, 30, 1900}
                                      << QList<double>{570, 760, 570, 139.02, 185.37, 61.29};
    // All shares at zero yield zeros, not a division by zero.
    QTest::newRow("nothing chosen") << QList<double>{0, 0, 0, 1600} << QList<double>{0, 0, 0, 0, 0, 0};
}

void TestDietTargets::energyShares()
{
    QFETCH(QList<double>, input);
    QFETCH(QList<double>, expected);
    const EnergyShareTargets t = energyShareTargets(input[0], input[1], input[2], input[3]);
    QCOMPARE((QList<double>{t.proteinKcal, t.carbohydrateKcal, t.fatKcal, t.proteinGrams, t.carbohydrateGrams,
                            t.fatGrams}),
             expected);
}

void TestDietTargets::proteinNeed_data()
{
    QTest::addColumn<QList<double>>("input");     // weight, g/kg, protein %, carbohydrate %, fat %
    QTest::addColumn<bool>("hasEnergy");
    QTest::addColumn<QList<double>>("expected");  // grams p, k, f; kcal total, p, k, f
    // 80 × 2 = 160 g, and 160 × 4.1 = 656 kcal is 20 % of 3280. Then 3280 × 0.5 / 4.1 = 400 g and
    // 3280 × 0.3 / 9.3 = 105.81 g.
    QTest::newRow("80 kg, 2 g/kg, 20/50/30") << QList<double>{80, 2, 20, 50, 30} << true
                                             << QList<double>{160, 400, 105.81, 3280, 656, 1640, 984};
    // 70 × 1.5 = 105 g, 430.5 kcal, which is 25 % of 1722. 774.9 / 4.1 = 189 g and 516.6 / 9.3 =
    // 55.55 g.
    QTest::newRow("70 kg, 1.5 g/kg, 25/45/30") << QList<double>{70, 1.5, 25, 45, 30} << true
                                               << QList<double>{105, 189, 55.55, 1722, 430.5, 774.9, 516.6};
    // Without shares there is no energy total, but the protein grams are still computed.
    QTest::newRow("no diet chosen") << QList<double>{80, 2, 0, 0, 0} << false
                                    << QList<double>{160, 0, 0, 0, 0, 0, 0};
}

void TestDietTargets::proteinNeed()
{
    QFETCH(QList<double>, input);
    QFETCH(bool, hasEnergy);
    QFETCH(QList<double>, expected);
    const ProteinNeedTargets t = proteinNeedTargets(input[0], input[1], input[2], input[3], input[4]);
    QCOMPARE(t.hasEnergy, hasEnergy);
    QCOMPARE((QList<double>{t.proteinGrams, t.carbohydrateGrams, t.fatGrams, t.totalKcal, t.proteinKcal,
                            t.carbohydrateKcal, t.fatKcal}),
             expected);
}

void TestDietTargets::calculatorValuesOfAUser()
{
    TestDatabase d;
    // The profile row has no birthday, so the age comes from ualter 30.
    FixedClock clock(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
    d.exec(QStringLiteral("INSERT INTO US_ALL (uname, geschlecht, groesse, gewicht, fettanteil, fettanteilb, ualter, "
                          "huefte, taille, handgelenk, proteinbedarf, eprozent, kprozent, fprozent, GUverwenden, "
                          "Grundumsatz) VALUES ('F', 'w', 0, 60, 30, 1, 30, 100, 80, 16, 1.5, 20, 50, 30, 0, 1500)"));
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByName(QStringLiteral("F")));
    // Height 0: every value that divides by the height is 0, nothing infinite.
    const CalculatorValues v = calculatorValues(u);
    QCOMPARE(v.bmiNew, 0.0);
    QCOMPARE(v.bmiOld, 0.0);
    QCOMPARE(v.ffmi, 0.0);
    QCOMPARE(v.normalWeight, 0.0);
    QCOMPARE(v.idealWeight, 0.0);
    // A BMI of 0 falls into the lowest class.
    QCOMPARE(v.interpretation, QStringLiteral("Untergewicht"));
    // fettanteilb 1 means the measured 30 % is used: 60 × 0.7 = 42 kg.
    QCOMPARE(v.fatFreeWeight, 42.0);
    QCOMPARE(v.waistHipRatio, 0.8);
    QCOMPARE(v.fatDistribution, QStringLiteral("gynoider Fettverteilungstyp (Birnenform)"));
    // 60 × 21.6 = 1296. With GUverwenden 0, the computed rate is the one in use.
    QCOMPARE(v.basalRate, 1296.0);
    QCOMPARE(v.basalRateInUse, 1296.0);
    u.GU_verwenden = true;
    // This needs a fresh call. v was computed before the flag changed, so its remaining fields
    // still describe the earlier state.
    QCOMPARE(calculatorValues(u).basalRateInUse, 1500.0);
    // 220 − 30 = 190. The fat-burning range 133–152 is 70 % and 80 % of that.
    QCOMPARE(v.pulseMax, 190.0);
    QCOMPARE(v.fatBurningPulse, QStringLiteral("133 - 152"));
    // 16 × 2.3 = 36.8.
    QCOMPARE(v.upperArm, 36.8);
    // 60 × 1.5 = 90 g, and 90 × 4.1 / 0.2 = 1845 kcal.
    QCOMPARE(v.needs.proteinGrams, 90.0);
    QCOMPARE(v.needs.totalKcal, 1845.0);
    // Lean mass 42 kg / 0.8 = 52.5. A 100 % target gives 0.
    QCOMPARE(desiredWeightFor(u, 20), 52.5);
    QCOMPARE(desiredWeightFor(u, 100), 0.0);
}

void TestDietTargets::dietMaintenance()
{
    TestDatabase d;
    // Collects error messages and questions and supplies queued answers to confirmation prompts.
    RecordingMessages msg;
    auto names = [] {
        QStringList out;
        for (const Diet& diet : loadDiets())
            out << QStringLiteral("%1 %2/%3/%4").arg(diet.name).arg(diet.protein).arg(diet.carbohydrate).arg(diet.fat);
        return out;
    };

    // addDiet trims the name and removes the double quote in the caller's own variable.
    QString name = QStringLiteral("  Ausgewogen\"  ");
    // Arguments are protein, fat, carbohydrate, while the listing shows protein/carbohydrate/fat,
    // hence "20/50/30".
    QVERIFY(addDiet(name, 20, 30, 50));
    QCOMPARE(name, QStringLiteral("Ausgewogen"));
    QVERIFY(msg.all.isEmpty());

    struct Case {
        const char* name;
        double p, f, k;
        bool stored;
        QStringList messages;
    };
    const QString sameShares = QStringLiteral("Eine Diät mit diesen %-Werten ist bereits vorhanden.");
    const QString sum = QStringLiteral("Die Summe der Anteile übersteigt 100%.");
    // "%?" leaves no usable name. A sum over 100 is still stored but warned about. The apostrophe
    // is removed from the SQL-like name.
    const Case cases[] = {
        {"", 10, 10, 10, false, {QStringLiteral("Bitte geben Sie eine Bezeichnung an.")}},
        {"%?", 10, 10, 10, false, {QStringLiteral("Bitte geben Sie eine Bezeichnung an.")}},
        {"Ausgewogen", 25, 25, 50, false,
         {QStringLiteral("Bitte wählen Sie eine andere Bezeichnung. Diese wird schon verwendet.")}},
        {"Neu", 20, 30, 50, false, {sameShares}},
        {"Viel", 40, 30, 40, true, {sum}},
        {"Eiweiß'; DROP TABLE Diaeten; --", 35, 30, 35, true, {}},
    };
    for (const Case& c : cases) {
        msg.clear();
        QString n = QString::fromUtf8(c.name);
        QCOMPARE(addDiet(n, c.p, c.f, c.k), c.stored);
        QCOMPARE(msg.errors, c.messages);
    }
    QCOMPARE(names(), (QStringList{"Ausgewogen 20/50/30", "Eiweiß; DROP TABLE Diaeten; -- 35/35/30", "Viel 40/40/30"}));

    // Changing: renaming without changing the shares is refused.
    const int index = dietByName(QStringLiteral("Ausgewogen"))->index;
    msg.clear();
    name = QStringLiteral("Umbenannt");
    // Same shares as its own current entry, so the rename alone is refused with the
    // duplicate-shares message.
    QVERIFY(!changeDiet(index, name, 20, 30, 50));
    QCOMPARE(msg.errors, QStringList{sameShares});
    // Reassigned because changeDiet may rewrite the string it is given.
    name = QStringLiteral("Umbenannt");
    QVERIFY(changeDiet(index, name, 22, 28, 50));
    QCOMPARE(dietByIndex(index)->name, QStringLiteral("Umbenannt"));
    QCOMPARE(dietByIndex(index)->protein, 22.0);

    // Deleting asks first; a user keeps the shares of a deleted diet.
    const int uid = d.addUser(QStringLiteral("U"));
    d.exec(QStringLiteral("UPDATE US_ALL SET eprozent=22, kprozent=50, fprozent=28 WHERE pindex=?"), {uid});
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(QString::number(uid)));
    QCOMPARE(u.Diaet_Name(), QStringLiteral("Umbenannt"));
    msg.clear();
    // Answers are used in order: the first delete is declined, the second confirmed.
    msg.answers = {false, true};
    QVERIFY(!deleteDiet(index));
    QCOMPARE(msg.questions, QStringList{QStringLiteral("Diätvorgabe \"Umbenannt\" wird gelöscht. Sind Sie sicher ?")});
    QVERIFY(deleteDiet(index));
    QVERIFY(!dietByIndex(index));
    QVERIFY(u.LoadUserByUID(QString::number(uid)));
    // The user's shares survive the deletion, only the name lookup comes back empty.
    QCOMPARE(u.EiweissProzent_Diaet, 22.0);
    QCOMPARE(u.Diaet_Name(), QString());
    msg.clear();
    // Index 0 means no diet is selected.
    QVERIFY(!deleteDiet(0));
    QCOMPARE(msg.errors, QStringList{QStringLiteral("Bitte wählen Sie erst eine Diätvorgabe aus.")});
}

void TestDietTargets::bmiBar()
{
    using namespace display;
    // The marker x is 7 × the BMI rounded to a whole number with ties to even: 22.6 → 23 → 161,
    // 22.5 → 22 → 154, 23.5 → 24 → 168.
    QCOMPARE(bmiMarkerX(22.6), 161);
    QCOMPARE(bmiMarkerX(22.5), 154);  // halves to the even whole number
    QCOMPARE(bmiMarkerX(23.5), 168);
    // The second argument is the bar width. At width 70 the seven sections are 10 px wide, so x
    // values 20 and 30 fall on section borders.
    QCOMPARE(bmiGradientColor(0, 380), QColor(255, 0, 0));
    // Section borders of seven equal sections: exactly the listed colours.
    QCOMPARE(bmiGradientColor(70, 70 * 1), QColor(255, 0, 0));
    QCOMPARE(bmiGradientColor(30, 70), QColor(0, 192, 0));
    QCOMPARE(bmiGradientColor(20, 70), QColor(252, 254, 92));
    QCOMPARE(bmiGradientColor(5, 70), QColor(254, 55, 16));  // halfway red -> orange
    QCOMPARE(bmiLabelText(22.6), QStringLiteral("Ihr BMI 22.6"));
    QCOMPARE(bmiLabelPosition(22.6), QPoint(154, 27));

    // The 380 × 40 image has gradient rows 0–26 and white below. The black marker is the single
    // column x = 161.
    const QImage img = renderBmiBar(22.6);
    QCOMPARE(img.size(), QSize(380, 40));
    QCOMPARE(img.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(img.pixelColor(2, 26), bmiGradientColor(2, 380));  // last row of the gradient
    QCOMPARE(img.pixelColor(161, 0), QColor(Qt::black));
    QCOMPARE(img.pixelColor(161, 26), QColor(Qt::black));
    QCOMPARE(img.pixelColor(10, 27), QColor(Qt::white));  // below the gradient
    QCOMPARE(img.pixelColor(379, 39), QColor(Qt::white));
    QVERIFY(img.pixelColor(160, 0) != QColor(Qt::black));
}

void TestDietTargets::shareBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("ends");  // right end (exclusive) of each segment
    // Each segment is its share of the width, rounded alone: 40, 100 and 60 px, so the ends are
    // 40, 140 and 200.
    QTest::newRow("20/50/30 in 200") << 200 << QList<double>{20, 50, 30} << QList<int>{40, 140, 200};
    // Ends past the width are clamped to the right edge.
    QTest::newRow("sum 110 reaches the edge") << 200 << QList<double>{20, 50, 40} << QList<int>{40, 140, 200};
    QTest::newRow("sum 90 stops short") << 200 << QList<double>{20, 40, 30} << QList<int>{40, 120, 180};
    // 37.5 rounds to 38 twice, and the last segment takes the remaining 74 up to 150.
    QTest::newRow("halves to even") << 150 << QList<double>{25, 25, 50} << QList<int>{38, 76, 150};
}

void TestDietTargets::shareBar()
{
    QFETCH(int, width);
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, ends);
    const QList<QColor> colors = {Qt::white, Qt::yellow, Qt::cyan};
    // Label widths come from the passed callback, here 6 px per character, so the label rectangles
    // do not depend on installed fonts.
    const auto segs = display::shareBarLayout(QSize(width, 20), values, colors,
                                              [](const QString& t) { return int(t.size()) * 6; }, 12);
    QCOMPARE(segs.size(), values.size());
    int start = 0;
    for (int i = 0; i < segs.size(); ++i) {
        const auto& s = segs[i];
        // A fill spans from start to end − 2, the separator sits at end − 1, and the next segment
        // starts at end.
        QCOMPARE(s.fill.left(), start);
        QCOMPARE(s.separatorX, ends[i] - 1);
        QCOMPARE(s.fill.right(), ends[i] - 2);
        QCOMPARE(s.color, colors[i]);
        // A label ends where its fill ends, but never past width − 2.
        QCOMPARE(s.label.right() + 1, qMin(ends[i] - 2, width - 2));
        QCOMPARE(s.label.top(), 1);
        QVERIFY(s.label.right() < width);
        start = ends[i];
    }
    QCOMPARE(segs[0].text, QString::number(values[0]) + QLatin1Char('%'));

    QImage img(width, 20, QImage::Format_RGB32);
    QPainter p(&img);
    display::paintShareBar(p, img.size(), values, colors, Qt::white, QFont());
    p.end();
    // Checks the black separator after the first segment, and the black frame at the corner.
    QCOMPARE(img.pixelColor(ends[0] - 1, 10), QColor(Qt::black));  // separator
    QCOMPARE(img.pixelColor(ends[0] + 1, 18), QColor(Qt::yellow));
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black));  // frame
}

void TestDietTargets::displayField()
{
    using namespace display;
    // Empty text reads as 0 and unparseable text as −1. Infinity is shown as "0".
    QCOMPARE(displayTextAsDouble(QString()), 0.0);
    QCOMPARE(displayTextAsDouble(QStringLiteral("12.5")), 12.5);
    QCOMPARE(displayTextAsDouble(QStringLiteral("zwölf")), -1.0);
    QCOMPARE(displayTextOfDouble(20.0), QStringLiteral("20"));
    QCOMPARE(displayTextOfDouble(qInf()), QStringLiteral("0"));
    // (100 − 40) / 2 = 30 and (20 − 10) / 2 = 5.
    QCOMPARE(centeredTextRect(QSize(100, 20), QSize(40, 10)), QRect(30, 5, 40, 10));

    QImage img(60, 20, QImage::Format_RGB32);
    QPainter p(&img);
    paintDisplayField(p, img.size(), QStringLiteral("20"), QStringLiteral("%"), Qt::yellow, QFont());
    p.end();
    // A black frame surrounds the yellow background.
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(img.pixelColor(2, 2), QColor(Qt::yellow));
}

// Creates a GUI application object, which QFont and text painting need.
QTEST_MAIN(TestDietTargets)
#include "tst_diettargets.moc"
