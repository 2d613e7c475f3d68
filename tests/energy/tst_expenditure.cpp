// Energy expenditure without windows: the hours and energy of an activity, activities of a day
// with replace-on-add, activity types, the day's balance and its refresh after day calculations.
#include "DayFixture.h"

#include "day/Recalculation.h"
#include "energy/Expenditure.h"
#include "users/KalveraUser.h"

#include <QtTest>

// Runs the energy functions directly on a DayFixture database, without windows.
class TestExpenditure : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    // 24 x 80 is the basal rate that calculateBalance works out for Ben.
    QString ben;  // male, 80 kg: computed basal rate 24 x 80 = 1920
    // Keys ("index") of the two activity types in Verbrauch, used to check typeIndex and to remove
    // entries.
    qint64 running = 0, walking = 0;

    QString scalar(const QString& sql, const QVariantList& params = {}) const { return f->scalar(sql, params); }
    // A day of the user with the given energy already calculated.
    void addDay(const QString& uid, const QString& iso, double kcal) const
    {
        // Sets the day's intake directly, with no food entries behind it.
        f->database.exec("INSERT INTO DAY_ALL (uid, datum, Kcal) VALUES (?,?,?)", {uid.toLongLong(), iso, kcal});
    }
    TKalveraUser profile(const QString& uid) const
    {
        TKalveraUser u(uid, f->database.db());
        // Without the profile none of the checks can run, so the whole test run is stopped.
        if (!u.LoadUserByUID(uid)) qFatal("user %s missing", qPrintable(uid));
        return u;
    }
    int balanceRows(const QString& uid) const
    {
        return scalar("SELECT COUNT(*) FROM VerbrauchDif WHERE uid=?", {uid.toLongLong()}).toInt();
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
        f->database.exec("INSERT INTO Verbrauch (Bezeichnung, kcal) VALUES ('Laufen', 7), ('Gehen, 5 km/h', 3.5)");
        running = scalar("SELECT \"index\" FROM Verbrauch WHERE Bezeichnung='Laufen'").toLongLong();
        walking = scalar("SELECT \"index\" FROM Verbrauch WHERE Bezeichnung='Gehen, 5 km/h'").toLongLong();
    }
    void cleanup()
    {
        setDayFollowUp({});
        f.reset();
    }

    void hoursKeepTheirFormButEnergyUsesExactMinutes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<double>("kcal");  // 80 kg, 7 kcal per kg and hour
        QTest::newRow("1 minute") << 1 << "0.01" << 9.33;
        QTest::newRow("59 minutes") << 59 << "0.98" << 550.67;
        QTest::newRow("90 minutes") << 90 << "1.5" << 840.0;
        // 7 x 80 x 100 / 60 = 933.33; the shown 1.66 h would give 929.6.
        QTest::newRow("100 minutes: 1.666... h, not 1.66 h") << 100 << "1.66" << 933.33;
        // Hours text drops trailing zeros ("1.5", "10"); kcal is weight x rate x minutes / 60 to
        // two decimals: 59 minutes give 550.666... and 550.67.
        QTest::newRow("600 minutes") << 600 << "10" << 5600.0;
    }
    void hoursKeepTheirFormButEnergyUsesExactMinutes()
    {
        QFETCH(int, minutes);
        QFETCH(QString, hours);
        QFETCH(double, kcal);
        QCOMPARE(hoursText(minutes), hours);
        // The arguments are weight in kg, kcal per kg and hour, and minutes.
        QCOMPARE(activityKcal(80, 7, minutes), kcal);
    }

    void dayBalanceOfTheExample()
    {
        addDay(ben, "2024-03-14", 2000);
        QString error;
        // On failure the error text explains why the entry was refused.
        QVERIFY2(addActivity(ben, "14.03.2024", "Laufen", 90, 80, &error), qPrintable(error));
        const QList<DayActivity> list = dayActivities(ben, "14.03.2024");
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().name, QStringLiteral("Laufen"));
        QCOMPARE(list.first().hours, QStringLiteral("1.5"));
        QCOMPARE(list.first().kcal, 840.0);
        QCOMPARE(list.first().typeIndex, running);

        // Reads the profile and the day, writes that day's VerbrauchDif row and reports Stored.
        const BalanceResult r = calculateBalance(profile(ben), "14.03.2024");
        QCOMPARE(r.status, BalanceStatus::Stored);
        QCOMPARE(r.balance.basal, 1920.0);
        QCOMPARE(r.balance.extra, 840.0);
        QCOMPARE(r.balance.intake, 2000.0);
        QCOMPARE(r.balance.total, 2760.0);
        // total = 1920 + 840 = 2760; difference = 2000 - 2760 = -760.
        QCOMPARE(r.balance.difference, -760.0);
        QCOMPARE(differenceColour(r.balance.difference), QColor(253, 125, 11));
        // A difference of exactly 0 takes the blue, not the orange.
        QCOMPARE(differenceColour(0), QColor(9, 91, 149));
        const QString row = "SELECT %1 FROM VerbrauchDif WHERE uid=? AND Datum='2024-03-14'";
        QCOMPARE(scalar(row.arg("Gesamtverbrauch"), {ben.toLongLong()}).toDouble(), 2760.0);
        QCOMPARE(scalar(row.arg("Differenz"), {ben.toLongLong()}).toDouble(), -760.0);

        // Shown again: the row is updated, not doubled; the manual basal rate counts when chosen.
        f->database.exec("UPDATE US_ALL SET GUverwenden=-1, Grundumsatz=1500 WHERE pindex=?", {ben.toLongLong()});
        // GUverwenden=-1 selects the manual rate: 1500 + 840 = 2340. Showing the same date again
        // updates its row instead of adding one.
        const BalanceResult manual = calculateBalance(profile(ben), "14.03.2024");
        QCOMPARE(manual.balance.total, 2340.0);
        QCOMPARE(balanceRows(ben), 1);
        QCOMPARE(scalar(row.arg("Grundumsatz"), {ben.toLongLong()}).toDouble(), 1500.0);
    }

    void addingATypeAgainReplacesItsEntry()
    {
        QVERIFY(addActivity(ben, "14.03.2024", "Laufen", 90, 80));
        QVERIFY(addActivity(ben, "14.03.2024", "Gehen, 5 km/h", 60, 80));
        // The second Laufen replaces the first and ends up after Gehen in the list: 7 x 80 x 0.5 =
        // 280.
        QVERIFY(addActivity(ben, "14.03.2024", "Laufen", 30, 80));
        const QList<DayActivity> list = dayActivities(ben, "14.03.2024");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).name, QStringLiteral("Laufen"));
        QCOMPARE(list.at(1).hours, QStringLiteral("0.5"));
        QCOMPARE(list.at(1).kcal, 280.0);

        // Removing by the row's type key; clearing the day leaves a balance without activities.
        QVERIFY(removeActivities(ben, "14.03.2024", {running}));
        QCOMPARE(dayActivities(ben, "14.03.2024").size(), 1);
        QVERIFY(calculateBalance(profile(ben), "14.03.2024").status == BalanceStatus::Stored);
        // Clearing the day also deletes its balance row; the next calculation writes a new one
        // with an extra expenditure of 0.
        QVERIFY(clearActivityDay(ben, "14.03.2024"));
        QCOMPARE(balanceRows(ben), 0);
        QVERIFY(dayActivities(ben, "14.03.2024").isEmpty());
        QCOMPARE(calculateBalance(profile(ben), "14.03.2024").balance.extra, 0.0);
        QCOMPARE(scalar("SELECT Verbrauch FROM VerbrauchDif WHERE uid=?", {ben.toLongLong()}).toDouble(), 0.0);
    }

    void nothingIsStoredWithoutBodyWeight()
    {
        const QString light = QString::number(f->database.addUser(QStringLiteral("Ohne Gewicht")));
        f->database.exec("UPDATE US_ALL SET gewicht=0 WHERE pindex=?", {light.toLongLong()});
        QString error;
        // The weight comes from the profile, here 0, and makes the add fail with the no-weight
        // message.
        QVERIFY(!addActivity(light, "14.03.2024", "Laufen", 90, profile(light).Gewicht, &error));
        QCOMPARE(error, noWeightMessage());
        QCOMPARE(scalar("SELECT COUNT(*) FROM VerbrauchPro").toInt(), 0);
        // With no weight, no balance is stored either.
        QCOMPARE(calculateBalance(profile(light), "14.03.2024").status, BalanceStatus::NoWeight);
        QCOMPARE(balanceRows(light), 0);

        // Refused as well: an unknown type, a duration outside the slider, a date that is none.
        QVERIFY(!addActivity(ben, "14.03.2024", "Segeln", 30, 80, &error));
        // 0 and 601 lie outside the slider's 1 to 600 minutes.
        QVERIFY(!addActivity(ben, "14.03.2024", "Laufen", 0, 80, &error));
        QVERIFY(!addActivity(ben, "14.03.2024", "Laufen", 601, 80, &error));
        // 31.02. is no date, so it is refused as well.
        QVERIFY(!addActivity(ben, "31.02.2024", "Laufen", 30, 80, &error));
        QCOMPARE(scalar("SELECT COUNT(*) FROM VerbrauchPro").toInt(), 0);
    }

    void newActivityTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kcal");
        QTest::addColumn<QString>("error");  // start of the message; empty: stored
        // The spaces around the name are trimmed, and "3,5" is read as 3.5.
        QTest::newRow("decimal comma") << " Rudern " << "3,5" << "";
        QTest::newRow("no name") << "  " << "5" << "Bitte tragen Sie noch die Bewegungsart ein.";
        QTest::newRow("no energy") << "Rudern" << "" << "Die KCal Anzahl ist ungültig";
        QTest::newRow("zero") << "Rudern" << "0" << "Die KCal Anzahl ist ungültig";
        QTest::newRow("only a point") << "Rudern" << "." << "Die KCal Anzahl ist ungültig";
        QTest::newRow("negative") << "Rudern" << "-2" << "Die KCal Anzahl ist ungültig";
        // A name that already exists is refused.
        QTest::newRow("taken name") << "Laufen" << "8" << "Diese Bewegungsart wurde schon eingetragen.";
    }
    void newActivityTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, kcal);
        QFETCH(QString, error);
        const int before = scalar("SELECT COUNT(*) FROM Verbrauch").toInt();
        const QString message = addActivityType(name, kcal);
        // An empty message means the type was stored.
        QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error), qPrintable(message));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Verbrauch").toInt(), before + (error.isEmpty() ? 1 : 0));
        // Only the row that stores a type gets here, and that type is always Rudern.
        if (error.isEmpty()) QCOMPARE(activityTypeByName(QStringLiteral("Rudern"))->kcalPerKgHour, 3.5);
    }

    void aTypeInUseIsKept()
    {
        const QString anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        QVERIFY(addActivity(anna, "01.02.2024", "Laufen", 30, 60));
        // Anna's entry keeps Laufen; the unused Gehen is deleted, and deleting it a second time
        // finds nothing.
        QCOMPARE(deleteActivityType(QStringLiteral("Laufen")), TypeDeletion::InUse);
        QVERIFY(activityTypeByName(QStringLiteral("Laufen")));
        QCOMPARE(deleteActivityType(QStringLiteral("Gehen, 5 km/h")), TypeDeletion::Deleted);
        QCOMPARE(deleteActivityType(QStringLiteral("Gehen, 5 km/h")), TypeDeletion::NotFound);
        QCOMPARE(activityTypes().size(), 1);
    }

    // After a recalculation every day that has a balance row gets the new intake, with the
    // profile of the day's own user; days without a row get none.
    void balancesFollowDayCalculationsOfTheirOwnUser()
    {
        const QString anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        // Anna, a woman of 60 kg, gets 21.6 x 60 = 1296 as her basal rate.
        f->database.exec("UPDATE US_ALL SET geschlecht='w', gewicht=60 WHERE pindex=?", {anna.toLongLong()});
        f->addEntry(anna, "14.03.2024", "09003", 200);  // apples, 52 kcal per 100 g
        f->addEntry(ben, "14.03.2024", "01123", 100);   // egg, 143 kcal per 100 g
        f->addEntry(ben, "15.03.2024", "01123", 100);
        QVERIFY(addActivity(anna, "14.03.2024", "Laufen", 60, 60));
        // Balances stored before the day sums existed: intake 0.
        QCOMPARE(calculateBalance(profile(anna), "14.03.2024").status, BalanceStatus::Stored);
        QCOMPARE(calculateBalance(profile(ben), "14.03.2024").status, BalanceStatus::Stored);

        // Hooks the balance refresh into the day recalculation; cleanup removes it with
        // setDayFollowUp({}).
        installBalanceFollowUp();
        const RecalcReport report = recalculateDays(daysToRecalculate());
        // Three days: Anna's 14.03. and Ben's 14.03. and 15.03.
        QCOMPARE(report.days, 3);
        const QString row = "SELECT %1 FROM VerbrauchDif WHERE uid=? AND Datum='2024-03-14'";
        // 200 g of apples at 52 kcal per 100 g = 104; 60 minutes of Laufen at 60 kg = 7 x 60 =
        // 420; total 1296 + 420 = 1716.
        QCOMPARE(scalar(row.arg("Einnahme"), {anna.toLongLong()}).toDouble(), 104.0);
        QCOMPARE(scalar(row.arg("Grundumsatz"), {anna.toLongLong()}).toDouble(), 1296.0);  // 21.6 x 60
        QCOMPARE(scalar(row.arg("Verbrauch"), {anna.toLongLong()}).toDouble(), 420.0);
        QCOMPARE(scalar(row.arg("Differenz"), {anna.toLongLong()}).toDouble(), 104.0 - 1716.0);
        QCOMPARE(scalar(row.arg("Einnahme"), {ben.toLongLong()}).toDouble(), 143.0);
        // Ben keeps his own rate of 1920, not the one from Anna's profile.
        QCOMPARE(scalar(row.arg("Grundumsatz"), {ben.toLongLong()}).toDouble(), 1920.0);
        QCOMPARE(balanceRows(ben), 1);  // 15.03. had none and gets none
    }

    void listsOfTheUser()
    {
        addDay(ben, "2024-03-14", 2000);
        addDay(ben, "2023-12-31", 1800);
        const QString anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        addDay(anna, "2024-05-01", 1500);
        // Only Ben's days, newest first, as dd.MM.yyyy.
        QCOMPARE(protocolDates(ben), (QStringList{"14.03.2024", "31.12.2023"}));
        for (const QString& d : protocolDates(ben)) QVERIFY(calculateBalance(profile(ben), d).status == BalanceStatus::Stored);
        const BalanceChartData chart = balanceChartData(ben);
        // The chart tables are in ascending date order: column 0 holds the value, column 1 the
        // date label; row 1 is 14.03. with 2000 - 1920 = 80.
        QCOMPARE(chart.total.rowCount(), 2);
        QCOMPARE(chart.intake.text(0, 1), QStringLiteral("31.12.2023"));  // ordered by date, labelled with it
        QCOMPARE(chart.intake.text(0, 0), QStringLiteral("1800"));
        QCOMPARE(chart.difference.text(1, 0), QStringLiteral("80"));
        const auto overview = balanceOverview(ben);
        QCOMPARE(overview->columns.size(), 6);
        // The overview is in ascending order as well, so row 1 is 14.03.
        QCOMPARE(overview->text(1, 0), QStringLiteral("14.03.2024"));
    }
};

// No QApplication with widgets is needed, only the core event loop.
QTEST_GUILESS_MAIN(TestExpenditure)
#include "tst_expenditure.moc"
