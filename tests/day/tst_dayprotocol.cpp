// The day protocol: typed amounts and times, adding, changing and removing entries, deleting
// and cloning days, body values, the day tree and the portions of the amount dialog.
#include "DayFixture.h"

#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "day/Portions.h"
#include "db/Values.h"

#include <QtTest>

class TestDayProtocol : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    QString anna, ben;
    const QString day = QStringLiteral("14.03.2024");
    const QString apple = QStringLiteral("09003");  // 52 kcal per 100 g
    const QString egg = QStringLiteral("01123");

    // The profile the fixture's users have (80 kg), fat share 18 %.
    static DayTargets profile()
    {
        DayTargets t;
        t.weight = 80;
        t.fatPercent = 18;
        return t;
    }

private slots:
    void init()
    {
        f = std::make_unique<DayFixture>();
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
    }
    void cleanup() { f.reset(); }

    // Columns: the typed text, whether parseAmount accepts it, and the grams it yields. A comma
    // works as the decimal separator and blanks around the number are trimmed. Empty text, a lone
    // point, negatives, words, text after a number and an exponent beyond the double range are all
    // refused.
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("grams") << "150" << true << 150.0;
        QTest::newRow("decimal comma") << "1,5" << true << 1.5;
        QTest::newRow("blanks around") << "  80.25 " << true << 80.25;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("negative") << "-5" << false << 0.0;
        QTest::newRow("text") << "viel" << false << 0.0;
        // Trailing text after a valid number makes the whole text invalid; the leading number is
        // not taken on its own.
        QTest::newRow("statement") << "1; DELETE FROM DAY_LM" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
    }
    // Checks that parseAmount and addDayEntry agree. A zero amount parses as ok, but addDayEntry
    // still refuses it, because r.ok must equal ok && value > 0. So "0" is valid input that stores
    // no row.
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const AmountInput in = parseAmount(text);
        QCOMPARE(in.ok, ok);
        // Every accepted amount has an empty error text, and every refused one carries a message.
        QCOMPARE(in.error.isEmpty(), ok);
        if (ok) QTEST(in.value, "value");
        // A refused amount stores nothing.
        const EntryResult r = addDayEntry(anna, day, apple, text, QStringLiteral("08:00"));
        QCOMPARE(r.ok, ok && in.value > 0);
        // init gives each data row a new fixture, so the count is 1 exactly when this one entry
        // was stored.
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM DAY_LM").toInt(), r.ok ? 1 : 0);
    }

    // normalizeTimeText pads to HH:mm:ss, adding ":00" seconds when they are missing. It returns
    // an empty string for hour 24, minute 60, a time without a colon or plain text.
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("hours and minutes") << "8:05" << "08:05:00";
        QTest::newRow("with seconds") << "13:30:15" << "13:30:15";
        QTest::newRow("blanks") << " 07:00 " << "07:00:00";
        QTest::newRow("hour 24") << "24:00" << "";
        QTest::newRow("minute 60") << "10:60" << "";
        QTest::newRow("no colon") << "1200" << "";
        QTest::newRow("text") << "mittags" << "";
    }
    void times()
    {
        QFETCH(QString, text);
        QTEST(normalizeTimeText(text), "stored");
    }

    // The first add on a date without a day also creates the day row. The energy is grams times
    // kcal per 100 g over 100.
    void addStoresEnergyAndCreatesDay()
    {
        QVERIFY(findDayId(anna, day).isEmpty());
        const EntryResult r = addDayEntry(anna, day, apple, QStringLiteral("150"), QStringLiteral("7:45"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!r.dayId.isEmpty());
        QCOMPARE(findDayId(anna, day), r.dayId);
        // 150 g of apple at 52 kcal per 100 g: 150 × 52 / 100 = 78.
        QCOMPARE(f->scalar("SELECT KCal FROM DAY_LM WHERE entryid=?", {r.entryId}).toDouble(), 78.0);
        QCOMPARE(f->scalar("SELECT menge FROM DAY_LM WHERE entryid=?", {r.entryId}).toDouble(), 150.0);
        // The typed "7:45" is stored normalized as 07:45:00.
        QCOMPARE(f->scalar("SELECT Uhrzeit FROM DAY_LM WHERE entryid=?", {r.entryId}), QStringLiteral("07:45:00"));
        // The German date 14.03.2024 is stored in DAY_LM as the ISO date 2024-03-14.
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM DAY_LM WHERE entryid=? AND datum='2024-03-14'", {r.entryId}).toInt(), 1);
        // The entry list: ordered by time, energy shares of the day's entries.
        QVERIFY(addDayEntry(anna, day, egg, QStringLiteral("50"), QStringLiteral("06:30")).ok);  // 71.5 kcal
        // By default the list is ordered by time, so the 06:30 egg comes first although it was
        // added second.
        const QList<DayEntry> entries = loadDayEntries(anna, day);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name, QStringLiteral("Ei, ganz, roh"));
        QCOMPARE(entries.at(0).kcal, 71.5);
        // Shares are rounded to two decimals and add up to 100. Egg: 71.5 × 100 / 149.5 = 47.826,
        // shown as 47.83. Apple: 78 × 100 / 149.5 = 52.17.
        QCOMPARE(entries.at(0).kcalShare, 47.83);  // 71.5 x 100 / 149.5
        QCOMPARE(entries.at(1).kcalShare, 52.17);
        // With false as the third argument, the entry at index 1 is the apple under its English
        // name.
        QCOMPARE(loadDayEntries(anna, day, false).at(1).name, QStringLiteral("Apples, raw, with skin"));
        // Another user's day of the same date is another day.
        QVERIFY(loadDayEntries(ben, day).isEmpty());
        // Changing an entry recomputes its energy.
        const EntryResult c = changeDayEntry(r.entryId, QStringLiteral("200"), QStringLiteral("09:00"));
        // The change recomputes the energy from the new amount: 200 × 52 / 100 = 104.
        QVERIFY(c.ok);
        QCOMPARE(f->scalar("SELECT KCal FROM DAY_LM WHERE entryid=?", {r.entryId}).toDouble(), 104.0);
        // The change goes through the same amount rules as adding, so a negative amount is
        // refused.
        QVERIFY(!changeDayEntry(r.entryId, QStringLiteral("-1"), QStringLiteral("09:00")).ok);
        // A food number with no food behind it makes the add fail, even with a valid amount and
        // time.
        QVERIFY(!addDayEntry(anna, day, QStringLiteral("77777"), QStringLiteral("10"), QStringLiteral("09:00")).ok);
    }

    // Two apple entries are identical in food, amount and time. Removal goes by entry id, so only
    // the marked one may go.
    void removeExactlyTheMarkedEntry()
    {
        const qint64 first = f->addEntry(anna, day, apple, 100, QStringLiteral("08:00:00"));
        const qint64 second = f->addEntry(anna, day, apple, 100, QStringLiteral("08:00:00"));
        f->addEntry(anna, day, egg, 50);
        // The profile is passed so the rule for keeping an emptied day can compare body values.
        // Here entries remain, so dayEmpty stays false.
        const RemoveResult r = removeDayEntries(anna, day, {first}, profile());
        QVERIFY(r.ok);
        QCOMPARE(r.removed, 1);
        QVERIFY(!r.dayEmpty);
        const QList<DayEntry> left = loadDayEntries(anna, day);
        QCOMPARE(left.size(), 2);
        // The identical twin entry is still there.
        QVERIFY(std::any_of(left.cbegin(), left.cend(), [&](const DayEntry& e) { return e.entryId == second; }));
        // An entry of another day is not touched through this day.
        const qint64 other = f->addEntry(anna, QStringLiteral("15.03.2024"), apple, 10);
        // Removal is limited to the given user and date. An id from another date counts as 0
        // removed, and its row is kept.
        QCOMPARE(removeDayEntries(anna, day, {other}, profile()).removed, 0);
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM DAY_LM WHERE entryid=?", {other}).toInt(), 1);
    }

    // When its last entry is removed, a day is deleted unless it holds body values of its own.
    // Zeros count as none. So do weight and fat equal to the profile's 80 kg and 18 % with water
    // 0. Any other weight or fat share, or any water share, keeps the day.
    void removeLastEntry_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("fat");
        QTest::addColumn<double>("water");
        QTest::addColumn<bool>("dayKept");
        QTest::newRow("no body values: day goes") << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("only the profile's values: day goes") << 80.0 << 18.0 << 0.0 << false;
        QTest::newRow("own weight: day stays") << 72.5 << 18.0 << 0.0 << true;
        QTest::newRow("own fat share: day stays") << 80.0 << 21.0 << 0.0 << true;
        QTest::newRow("water share: day stays") << 0.0 << 0.0 << 55.0 << true;
    }
    void removeLastEntry()
    {
        QFETCH(double, weight);
        QFETCH(double, fat);
        QFETCH(double, water);
        QFETCH(bool, dayKept);
        const qint64 e = f->addEntry(anna, day, apple, 100);
        // CalcLM writes the day's DAY_SUM rows and returns the day id used below.
        const CalcOutcome calc = CalcLM(day, anna);
        QVERIFY(f->sumRows(calc.dayId) > 0);
        // The body values are written straight into the day row, without saveDayHead, so a weight
        // of 0 stays 0.
        f->database.exec("UPDATE DAY_ALL SET kgewicht=?, fettanteil=?, wasseranteil=? WHERE dayid=?",
                         {weight, fat, water, calc.dayId.toLongLong()});
        const RemoveResult r = removeDayEntries(anna, day, {e}, profile());
        QVERIFY(r.ok);
        QVERIFY(r.dayEmpty);
        QCOMPARE(r.dayRemoved, !dayKept);
        // The day's sum rows are cleared whether or not the day row itself survives.
        QCOMPARE(f->sumRows(calc.dayId), 0);
        QCOMPARE(findDayId(anna, day).isEmpty(), !dayKept);
        if (dayKept) {
            // A kept day reads back with its own weight and with zero energy and amount.
            const DayHead h = loadDayHead(anna, day);
            QCOMPARE(h.weight, weight);
            QCOMPARE(h.kcal, 0.0);
            QCOMPARE(h.sumMenge, 0.0);
        }
        // The year tree lists the day only when it was kept.
        QCOMPARE(dayTree(anna, QStringLiteral("2024")).size(), dayKept ? 1 : 0);
    }

    // Both users get a day and expenditure rows on the same date. deleteDay must remove Anna's day
    // row, entries, sums and both expenditure rows, and leave Ben's untouched.
    void deleteDayWithExpenditure()
    {
        f->addEntry(anna, day, apple, 100);
        f->addEntry(ben, day, apple, 100);
        QVERIFY(CalcLM(day, anna).ok);
        for (const QString& u : {anna, ben}) {
            f->database.exec("INSERT INTO VerbrauchPro (uid, vindex, dauer, datum, verbrauch) VALUES (?,1,1,'2024-03-14',300)",
                             {u.toLongLong()});
            f->database.exec("INSERT INTO VerbrauchDif (uid, Datum, Einnahme) VALUES (?,'2024-03-14',52)", {u.toLongLong()});
        }
        // The id is captured first so that child rows can still be counted after the day row is
        // gone.
        const QString annaDay = findDayId(anna, day);
        QString error;
        QVERIFY(deleteDay(anna, day, &error));
        QVERIFY(findDayId(anna, day).isEmpty());
        QCOMPARE(f->entryRows(annaDay), 0);
        QCOMPARE(f->sumRows(annaDay), 0);
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM VerbrauchPro WHERE uid=?", {anna.toLongLong()}).toInt(), 0);
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM VerbrauchDif WHERE uid=?", {anna.toLongLong()}).toInt(), 0);
        // Ben's day and expenditure stay.
        QVERIFY(!findDayId(ben, day).isEmpty());
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM VerbrauchPro WHERE uid=?", {ben.toLongLong()}).toInt(), 1);
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM VerbrauchDif WHERE uid=?", {ben.toLongLong()}).toInt(), 1);
    }

    void cloneDays()
    {
        f->addEntry(anna, day, apple, 150, QStringLiteral("08:00:00"));
        f->addEntry(anna, day, egg, 50, QStringLiteral("12:00:00"));
        // Sets datenkey on every DAY_LM row so the clone's copy of that column can be checked.
        f->database.exec("UPDATE DAY_LM SET datenkey=7");
        DayHeadInput head;
        head.weight = 71;
        head.fat = 22;
        head.water = 55;
        head.training = true;
        head.limit = 2100;
        // For a training day, saveDayHead stores the limit as maxKcalTraining, which the clone
        // must carry over.
        saveDayHead(anna, day, head, 80);
        QVERIFY(CalcLM(day, anna).ok);

        const QString target = QStringLiteral("20.03.2024");
        const CloneResult r = cloneDay(anna, day, target);
        QCOMPARE(int(r.status), int(CloneStatus::Cloned));
        QCOMPARE(r.entries, 2);
        const DayHead h = loadDayHead(anna, target);
        QVERIFY(h.exists);
        QCOMPARE(h.weight, 71.0);
        QCOMPARE(h.fat, 22.0);
        // Weight, fat share and limit are copied; the water share is not.
        QCOMPARE(h.water, 0.0);   // the water share is not copied
        QCOMPARE(h.maxKcalTraining, 2100.0);
        // The summed amount is 150 + 50 = 200 g.
        QCOMPARE(h.sumMenge, 200.0);
        const QList<DayEntry> copied = loadDayEntries(anna, target);
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied.at(0).ndbNo, apple);
        QCOMPARE(copied.at(1).time, QStringLiteral("12:00:00"));
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM DAY_LM WHERE dayid=? AND datum='2024-03-20' AND datenkey=7",
                           {r.dayId.toLongLong()})
                     .toInt(),
                 2);
        // The clone gets fresh DAY_SUM rows, as many as the fixture's active nutrient count.
        QCOMPARE(f->sumRows(r.dayId), f->activeCount());
        // The energy sum is recomputed for the target: 78 + 71.5 = 149.5.
        QCOMPARE(f->storedSum(r.dayId, "208"), 149.5);
        // The source day is unchanged; a second clone onto the same date is refused.
        QCOMPARE(loadDayEntries(anna, day).size(), 2);
        // A second clone onto a date that already has a day is refused and adds no entries, so the
        // target still has 2, not 4.
        QCOMPARE(int(cloneDay(anna, day, target).status), int(CloneStatus::TargetExists));
        QCOMPARE(loadDayEntries(anna, target).size(), 2);
        QCOMPARE(cloneExistsMessage(target), QStringLiteral("Der Tag \"20.03.2024\" existiert schon. Klonvorgang abgebrochen."));
        // A date without a day has nothing to clone.
        QCOMPARE(int(cloneDay(anna, QStringLiteral("01.01.2024"), QStringLiteral("02.01.2024")).status),
                 int(CloneStatus::NoSource));
    }

    void bodyValues()
    {
        DayTargets profile;
        profile.weight = 80.456;
        profile.fatPercent = 18;
        // Nothing stored: the profile's values, water 0.
        DayBodyValues shown = shownBodyValues(loadDayHead(anna, day), profile);
        // The shown weight is rounded to two decimals, 80.456 giving 80.46. The stored weight
        // keeps full precision.
        QCOMPARE(shown.weight, 80.46);
        QCOMPARE(shown.fat, 18.0);
        QCOMPARE(shown.water, 0.0);
        // Storing with weight 0 takes the profile weight; a normal day stores only its limit.
        DayHeadInput in;
        in.fat = 21.5;
        in.water = 52;
        in.limit = 1750;
        // in.weight is left at its default, so the profile weight passed as the last argument is
        // stored.
        const QString id = saveDayHead(anna, day, in, 80.456);
        QVERIFY(!id.isEmpty());
        DayHead h = loadDayHead(anna, day);
        QCOMPARE(h.weight, 80.456);
        QCOMPARE(h.fat, 21.5);
        QCOMPARE(h.water, 52.0);
        // A normal day stores its limit as maxKcal and leaves the training limit at 0.
        QCOMPARE(h.maxKcal, 1750.0);
        QCOMPARE(h.maxKcalTraining, 0.0);
        // Updating the same row: training day.
        in.weight = 79;
        in.training = true;
        in.limit = 2000;
        // Saving again returns the same id and updates the row; a single DAY_ALL row remains.
        QCOMPARE(saveDayHead(anna, day, in, 80.456), id);
        h = loadDayHead(anna, day);
        QCOMPARE(h.weight, 79.0);
        // Switching to training moves the limit into maxKcalTraining and resets maxKcal to 0.
        QCOMPARE(h.maxKcal, 0.0);
        QCOMPARE(h.maxKcalTraining, 2000.0);
        QVERIFY(dayLimits(h, profile).training);
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM DAY_ALL").toInt(), 1);
    }

    void treeAndYears()
    {
        f->addEntry(anna, QStringLiteral("02.01.2023"), apple, 100);
        f->addEntry(anna, QStringLiteral("05.02.2024"), egg, 50, QStringLiteral("19:00"));
        f->addEntry(anna, QStringLiteral("05.02.2024"), apple, 100, QStringLiteral("07:00"));
        f->addEntry(anna, QStringLiteral("31.12.2024"), apple, 100);
        f->addEntry(ben, QStringLiteral("10.06.2025"), apple, 100);
        // Years of all users' days.
        QCOMPARE(dayYears(), (QStringList{"2023", "2024", "2025"}));
        const QList<DayTreeDay> tree = dayTree(anna, QStringLiteral("2024"));
        QCOMPARE(tree.size(), 2);
        // The tree lists the year's days newest first.
        QCOMPARE(tree.at(0).date, QStringLiteral("31.12.2024"));
        QCOMPARE(tree.at(1).date, QStringLiteral("05.02.2024"));
        QCOMPARE(dayEntryNames(tree.at(1).dayId), (QStringList{"Äpfel, roh, mit Schale", "Ei, ganz, roh"}));
        QVERIFY(dayEntryNames(tree.at(0).dayId).size() == 1);
        // Ben's 2025 day does not appear in Anna's tree.
        QVERIFY(dayTree(anna, QStringLiteral("2025")).isEmpty());
    }

    void portionChoices()
    {
        // A catalogue food: its household measures.
        PortionChoices c = loadPortionChoices(anna, apple);
        QVERIFY(!c.dish);
        // A measure's text holds its label, the grams right-aligned with two decimals, and the
        // unit. gramsOfPortionChoice reads the 182 grams back out of that text.
        QCOMPARE(c.texts, QStringList{QStringLiteral("mittelgroß -   182.00 (g)")});
        QCOMPARE(gramsOfPortionChoice(c.texts.at(0)), 182.0);
        // A food without measures.
        f->addFood(QStringLiteral("90001"), QStringLiteral("Testquark"), {{"208", 100}});
        // A food with no household measures gives no choices at all.
        QVERIFY(loadPortionChoices(anna, QStringLiteral("90001")).isEmpty());
        // A dish of the user: one portion of its total weight; another user sees no dish.
        f->addFood(QStringLiteral("300010"), QStringLiteral("Obstsalat"), {{"208", 60}}, anna.toInt());
        // The dish's parts in US_MERGELM sum to 150 + 37.5 = 187.5 g, which is offered as one
        // portion.
        f->database.exec("INSERT INTO US_MERGELM (uid, NDB_NO, lmid, menge) VALUES (?, '300010', '09003', 150),"
                         "(?, '300010', '01123', 37.5)",
                         {anna.toLongLong(), anna.toLongLong()});
        c = loadPortionChoices(anna, QStringLiteral("300010"));
        QVERIFY(c.dish);
        QCOMPARE(c.dishTotal, 187.5);
        QCOMPARE(c.texts, QStringList{QStringLiteral("187.5g pro Portion")});
        // For Ben the same food number is not a dish.
        QVERIFY(!loadPortionChoices(ben, QStringLiteral("300010")).dish);
    }

    // The amount shown is count × portion size rounded to whole grams. The count text is amount /
    // size with up to two decimals, and count() is the whole part.
    void portionArithmetic()
    {
        PortionState s;
        s.choosePortion(14.2);  // one tablespoon
        // One portion of 14.2 g is shown as 14.
        QCOMPARE(s.amountText(), QStringLiteral("14"));
        QCOMPARE(s.countText(), QStringLiteral("1"));
        QCOMPARE(s.sizeText(), QStringLiteral("14.2Gramm"));
        s.stepUp();
        QCOMPARE(s.count(), 2);
        QCOMPARE(s.amountText(), QStringLiteral("28"));   // 2 x 14.2 = 28.4
        QCOMPARE(s.countText(), QStringLiteral("2"));
        s.amountEdited(QStringLiteral("71"));
        // 71 / 14.2 = 5 portions.
        QCOMPARE(s.countText(), QStringLiteral("5"));
        QCOMPARE(s.count(), 5);
        s.amountEdited(QStringLiteral("20"));
        // 20 / 14.2 = 1.408, shown as 1.41, while count() keeps only 1.
        QCOMPARE(s.countText(), QStringLiteral("1.41"));
        QCOMPARE(s.count(), 1);
        s.stepDown();
        // Stepping down from 1 reaches 0 portions and an amount of 0.
        QCOMPARE(s.count(), 0);
        QCOMPARE(s.amountText(), QStringLiteral("0"));
        s.stepDown();  // a count below 1 starts again at one portion
        QCOMPARE(s.count(), 1);
        QCOMPARE(s.amountText(), QStringLiteral("14"));
        // 300 / 14.2 = 21.126, shown as 21.13.
        s.sliderMoved(300);
        QCOMPARE(s.amountText(), QStringLiteral("300"));
        QCOMPARE(s.countText(), QStringLiteral("21.13"));
        // Without a portion size the amount is left as typed.
        PortionState none;
        none.amountEdited(QStringLiteral("1,5"));
        QCOMPARE(none.amountText(), QStringLiteral("1,5"));
        QCOMPARE(none.countText(), QStringLiteral("0"));
        PortionState dish;
        // A dish starts at one portion of its total weight, shown with its decimals.
        dish.chooseDish(187.5);
        QCOMPARE(dish.amountText(), QStringLiteral("187.5"));
        QCOMPARE(dish.countText(), QStringLiteral("1"));
    }
};

// QTEST_MAIN builds main() to run every private slot. Because the Q_OBJECT class is defined in
// this .cpp, the moc output must be included at the end.
QTEST_MAIN(TestDayProtocol)
#include "tst_dayprotocol.moc"
