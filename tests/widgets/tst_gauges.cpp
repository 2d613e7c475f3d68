// Geometry of the status gauge and the band gauge.
#include "widgets/GaugeGeometry.h"

#include <QtTest>

class TestGauges : public QObject {
    Q_OBJECT

private slots:
    void halfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("30.4") << 30.4 << 30;
        QTest::newRow("30.6") << 30.6 << 31;
        QTest::newRow("-2.5") << -2.5 << -2;
    }
    void halfEven()
    {
        QFETCH(double, value);
        QTEST(roundHalfEven(value), "rounded");
    }

    void statusGauge_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("actual");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("markX");
        QTest::addColumn<double>("barEnd");
        QTest::addColumn<bool>("over");
        // Absolute scale: the maximum in the middle.
        QTest::newRow("half the maximum") << 300 << 2000.0 << 1000.0 << false << 150.0 << 75.0 << false;
        QTest::newRow("at the maximum") << 300 << 2000.0 << 2000.0 << false << 150.0 << 150.0 << false;
        QTest::newRow("twice the maximum fills the gauge") << 300 << 2000.0 << 4000.0 << false << 150.0 << 300.0
                                                           << true;
        // 4500 of 2000: the mark shrinks 300, 273, 248, 225, 205, 186, 169, 154, 140, 127.
        QTest::newRow("scale shrinks by 1.1") << 300 << 2000.0 << 4500.0 << false << 127.0 << 285.75 << true;
        QTest::newRow("nothing eaten") << 300 << 2000.0 << 0.0 << false << 150.0 << 0.0 << false;
        QTest::newRow("no maximum") << 300 << 0.0 << 500.0 << false << 150.0 << 0.0 << true;
        // Percent scale of the share gauges: 30.4 rounds to the target 30 and is not over it.
        QTest::newRow("share at target") << 200 << 30.0 << 30.4 << true << 60.0 << 60.0 << false;
        QTest::newRow("share above target") << 200 << 30.0 << 30.6 << true << 60.0 << 62.0 << true;
        QTest::newRow("share below target") << 200 << 55.0 << 40.0 << true << 110.0 << 80.0 << false;
    }
    void statusGauge()
    {
        QFETCH(int, width);
        QFETCH(double, maximum);
        QFETCH(double, actual);
        QFETCH(bool, percent);
        const StatusGaugeGeometry g = statusGaugeGeometry(width, maximum, actual, percent);
        QTEST(g.markX, "markX");
        QTEST(g.barEnd, "barEnd");
        QTEST(g.over, "over");
    }

    // Intakes far above the maximum, where rounding the mark down by 1.1 stalls at small
    // marks: the scale is always found and the bar stays inside the gauge.
    void hugeIntakesEnd_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("actual");
        QTest::newRow("fifty times") << 300 << 2000.0 << 100000.0;
        QTest::newRow("mark stalls at five pixels") << 200 << 1.0 << 45.0;
        QTest::newRow("beyond one pixel") << 200 << 1.0 << 1e9;
        QTest::newRow("narrow gauge") << 3 << 10.0 << 1000.0;
    }
    void hugeIntakesEnd()
    {
        QFETCH(int, width);
        QFETCH(double, maximum);
        QFETCH(double, actual);
        const StatusGaugeGeometry g = statusGaugeGeometry(width, maximum, actual, false);
        QVERIFY(g.over);
        QVERIFY(g.shrinkSteps <= width);
        QVERIFY(g.barEnd <= width);
        QVERIFY(g.markX >= 0 && g.markX < g.barEnd);
    }

    void band_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("reached");
        QTest::addColumn<int>("bandStart");
        QTest::addColumn<int>("bandEnd");
        QTest::addColumn<int>("line");
        QTest::newRow("milligrams") << 300 << 1000.0 << 2000.0 << 1500.0 << 100 << 200 << 150;
        QTest::newRow("small doses drawn x 100") << 300 << 0.2 << 0.4 << 0.3 << 100 << 200 << 150;
        QTest::newRow("no doses") << 300 << 0.0 << 0.0 << 0.0 << 0 << 0 << 0;
        QTest::newRow("reached beyond") << 400 << 50.0 << 150.0 << 300.0 << 100 << 300 << 600;
    }
    void band()
    {
        QFETCH(int, width);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, reached);
        const MinMaxGeometry g = minMaxGeometry(width, minimum, maximum, reached);
        QTEST(g.bandStart, "bandStart");
        QTEST(g.bandEnd, "bandEnd");
        QTEST(g.line, "line");
    }

    void labels()
    {
        QCOMPARE(fitLabelLeft(100, 40, 300), 100);
        QCOMPARE(fitLabelLeft(280, 40, 300), 260);
        QCOMPARE(fitLabelLeft(10, 400, 300), 0);
        // The caption at the right end gives way to the maximum's label on its line.
        QCOMPARE(captionLeft(240, 80, 20, 30), 156);   // label at the left: caption stays right
        QCOMPARE(captionLeft(240, 80, 170, 30), 4);    // label where the caption would be
        QCOMPARE(captionLeft(120, 80, 40, 30), 36);    // no room at either end: right as before
        QCOMPARE(gaugeValueText(2345.5, QStringLiteral(" KCal")), QStringLiteral("2345.5 KCal"));
    }
};

QTEST_APPLESS_MAIN(TestGauges)
#include "tst_gauges.moc"
