// Plans as a user keeps them: creating, changing and deleting with their dependent rows,
// names per category, cloning, entries addressed by their key, plan photos shared between a
// plan and its copies, and copying a plan into a day of the day protocol.
#include "DayFixture.h"

#include "core/Paths.h"
#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "db/Database.h"
#include "plans/PlanCalculation.h"
#include "plans/PlanPhotos.h"
#include "plans/Plans.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestPlans : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    QTemporaryDir home;
    QString anna, ben;
    const QString apple = QStringLiteral("09003");
    const QString egg = QStringLiteral("01123");

    QString newPlan(const QString& name, const QString& rubrik = QStringLiteral("Frühstück"),
                    const QString& uid = QString()) const
    {
        const PlanSaveResult r = createPlan(uid.isEmpty() ? anna : uid, {name, QStringLiteral("Text"), rubrik, {}});
        if (!r.ok) qFatal("plan refused: %s", qPrintable(r.error));
        return r.planId;
    }
    void addEntry(const QString& plan, const QString& food, const QString& grams,
                  const QString& time = QStringLiteral("08:00")) const
    {
        const PlanEntryResult r = addPlanEntries(plan, {{food, grams}}, time);
        if (!r.ok) qFatal("entry refused: %s", qPrintable(r.error));
    }
    int rows(const QString& table, const QString& plan) const
    {
        return f->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE eplanindex=?").arg(table), {plan.toLongLong()})
            .toInt();
    }
    // A picture file of the given colour.
    QString picture(const QString& relative, Qt::GlobalColor colour) const
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "JPG");
        return path;
    }
    QStringList storedPhotos() const { return QDir(planPhotoDir()).entryList(QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        setProgramDir(home.path());
        QDir(home.filePath(QStringLiteral("bilder"))).removeRecursively();
        f = std::make_unique<DayFixture>();
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Frühstück'), ('Abendessen'), ('Tagesplan')");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
    }
    void cleanup() { f.reset(); }

    void namesPerCategory()
    {
        const QString woche = newPlan(QStringLiteral("Woche"));
        QCOMPARE(planCategories().first(), QStringLiteral("Frühstück"));
        // The same name in another category is another plan; in the same category it is refused.
        const QString abend = newPlan(QStringLiteral("Woche"), QStringLiteral("Abendessen"));
        QVERIFY(abend != woche);
        PlanSaveResult r = createPlan(anna, {QStringLiteral("Woche"), {}, QStringLiteral("Frühstück"), {}});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Dieser Plan ist schon vorhanden. Klicken Sie auf ändern oder wählen Sie "
                                         "einen anderen Namen."));
        // Another user may use the name.
        QVERIFY(createPlan(ben, {QStringLiteral("Woche"), {}, QStringLiteral("Frühstück"), {}}).ok);

        // Entries go to the plan of the number, not to the first of that name.
        addEntry(abend, apple, QStringLiteral("100"));
        QCOMPARE(planEntries(abend).size(), 1);
        QVERIFY(planEntries(woche).isEmpty());

        // Names are cleaned and cut to 49 characters; an empty one is refused.
        r = createPlan(anna, {QStringLiteral("Diät/Woche 1"), {}, QStringLiteral("Tagesplan"), {}});
        QVERIFY(r.ok);
        QCOMPARE(loadPlan(r.planId).name, QStringLiteral("DiätWoche 1"));
        QCOMPARE(cleanPlanName(QString(60, QLatin1Char('x'))).size(), kPlanNameMaxLength);
        r = createPlan(anna, {QStringLiteral(" // "), {}, QStringLiteral("Tagesplan"), {}});
        QCOMPARE(r.error, QStringLiteral("Bitte füllen Sie alle Felder aus!"));

        // Plans of a category by name, case ignored.
        newPlan(QStringLiteral("apfeltag"));
        newPlan(QStringLiteral("Zucker"));
        QStringList names;
        for (const PlanHead& p : listPlans(anna, QStringLiteral("Frühstück"))) names << p.name;
        QCOMPARE(names, (QStringList{"apfeltag", "Woche", "Zucker"}));
    }

    void changeChecksNamesAndOwner()
    {
        const QString woche = newPlan(QStringLiteral("Woche"));
        const QString aufbau = newPlan(QStringLiteral("Aufbau"));
        newPlan(QStringLiteral("Aufbau"), QStringLiteral("Abendessen"));
        PlanSaveResult r = updatePlan(anna, woche, {QStringLiteral("Aufbau"), {}, QStringLiteral("Frühstück"), {}});
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("anderen Namen")));
        QCOMPARE(loadPlan(woche).name, QStringLiteral("Woche"));
        // Moving into a category where the name is taken is refused as well.
        r = updatePlan(anna, aufbau, {QStringLiteral("Aufbau"), {}, QStringLiteral("Abendessen"), {}});
        QVERIFY(!r.ok);
        // Its own name is no duplicate.
        r = updatePlan(anna, woche, {QStringLiteral("Woche"), QStringLiteral("neu"), QStringLiteral("Tagesplan"), {}});
        QVERIFY2(r.ok, qPrintable(r.error));
        const PlanHead changed = loadPlan(woche);
        QCOMPARE(changed.description, QStringLiteral("neu"));
        QCOMPARE(changed.rubrik, QStringLiteral("Tagesplan"));
        // Nobody changes another user's plan, and a plan is needed.
        QCOMPARE(updatePlan(ben, woche, {QStringLiteral("X"), {}, {}, {}}).error,
                 QStringLiteral("Bitte wählen Sie erst einen Plan aus!"));
        QCOMPARE(updatePlan(anna, QString(), {QStringLiteral("X"), {}, {}, {}}).error,
                 QStringLiteral("Bitte wählen Sie erst einen Plan aus!"));
        QCOMPARE(updatePlan(anna, woche, {QStringLiteral("?"), {}, {}, {}}).error,
                 QStringLiteral("Bitte geben Sie Ihrem Plan einen \"Namen\" !"));
    }

    void deleteTakesEntriesAndSums()
    {
        const QString woche = newPlan(QStringLiteral("Woche"));
        const QString aufbau = newPlan(QStringLiteral("Aufbau"));
        for (const QString& p : {woche, aufbau}) {
            addEntry(p, apple, QStringLiteral("150"));
            QVERIFY(CalcEplan(p).ok);
        }
        QVERIFY(rows(QStringLiteral("EP_SUM"), woche) > 0);
        // Another user cannot delete the plan by its number.
        QVERIFY(deletePlans(ben, {woche}));
        QCOMPARE(rows(QStringLiteral("EP_ALL"), woche), 1);
        QCOMPARE(rows(QStringLiteral("EP_LM"), woche), 1);
        QString error;
        QVERIFY2(deletePlans(anna, {woche}, &error), qPrintable(error));
        for (const QString& t : {QStringLiteral("EP_ALL"), QStringLiteral("EP_LM"), QStringLiteral("EP_SUM")})
            QCOMPARE(rows(t, woche), 0);
        QCOMPARE(rows(QStringLiteral("EP_LM"), aufbau), 1);
        QCOMPARE(rows(QStringLiteral("EP_SUM"), aufbau), f->activeCount());

        // A failing statement leaves everything in place.
        f->database.failWhen("DELETE", "EP_SUM", "1=1", "gesperrt");
        QVERIFY(!deletePlans(anna, {aufbau}, &error));
        QVERIFY(error.contains(QStringLiteral("gesperrt")));
        QCOMPARE(rows(QStringLiteral("EP_ALL"), aufbau), 1);
        QCOMPARE(rows(QStringLiteral("EP_LM"), aufbau), 1);
    }

    void cloneCopiesEverything()
    {
        const QString woche = newPlan(QStringLiteral("Woche"));
        addEntry(woche, apple, QStringLiteral("150"), QStringLiteral("07:30"));
        addEntry(woche, egg, QStringLiteral("60"), QStringLiteral("12:00"));
        QVERIFY(CalcEplan(woche).ok);
        newPlan(QStringLiteral("Woche KOPIE"));
        newPlan(QStringLiteral("Woche KOPIE1"), QStringLiteral("Abendessen"));
        QCOMPARE(freeCopyName(anna, QStringLiteral("Woche")), QStringLiteral("Woche KOPIE2"));
        QCOMPARE(freeCopyName(anna, QStringLiteral("Aufbau")), QStringLiteral("Aufbau KOPIE"));

        const PlanCloneResult r = clonePlan(woche);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.name, QStringLiteral("Woche KOPIE2"));
        const PlanHead source = loadPlan(woche), copy = loadPlan(r.planId);
        QCOMPARE(copy.name, r.name);
        QCOMPARE(copy.uid, anna);
        QCOMPARE(copy.rubrik, source.rubrik);
        QCOMPARE(copy.description, source.description);
        QCOMPARE(copy.sumMenge, 210.0);
        auto entryText = [](const QList<PlanEntry>& list) {
            QStringList out;
            for (const PlanEntry& e : list) out << QStringLiteral("%1 %2 %3").arg(e.ndbNo).arg(e.amount).arg(e.time);
            return out;
        };
        QCOMPARE(entryText(planEntries(r.planId)), entryText(planEntries(woche)));
        QCOMPARE(entryText(planEntries(r.planId)), (QStringList{"09003 150 07:30:00", "01123 60 12:00:00"}));
        // The sums come along: the copy needs no calculation.
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Plan, r.planId),
                 loadStoredSums(mainDatabase(), SumSource::Plan, woche));
        QCOMPARE(f->scalar("SELECT COUNT(*) FROM EP_SUM WHERE eplanindex=? AND uid=?",
                           {r.planId.toLongLong(), anna.toLongLong()}).toInt(), f->activeCount());
        // A second copy takes the next name.
        QCOMPARE(clonePlan(woche).name, QStringLiteral("Woche KOPIE3"));
        QVERIFY(!clonePlan(QStringLiteral("999")).ok);
    }

    void entriesAndTimes()
    {
        QCOMPARE(planTimeText(8, 5), QStringLiteral("08:05:00"));
        QCOMPARE(planTimeText(23, 59), QStringLiteral("23:59:00"));
        const QString plan = newPlan(QStringLiteral("Woche"));
        addEntry(plan, apple, QStringLiteral("100"), QStringLiteral("8:05"));
        QCOMPARE(planEntries(plan).first().time, QStringLiteral("08:05:00"));
        QCOMPARE(planEntries(plan).first().name, QStringLiteral("Äpfel, roh, mit Schale"));
        QCOMPARE(planEntries(plan, false).first().name, QStringLiteral("Apples, raw, with skin"));

        // One bad food or amount refuses the whole addition.
        PlanEntryResult r = addPlanEntries(plan, {{egg, QStringLiteral("50")}, {apple, QStringLiteral("abc")}},
                                           QStringLiteral("09:00"));
        QVERIFY(!r.ok);
        r = addPlanEntries(plan, {{egg, QStringLiteral("50")}, {QStringLiteral("77777"), QStringLiteral("5")}},
                           QStringLiteral("09:00"));
        QCOMPARE(r.error, QStringLiteral("Das Lebensmittel \"77777\" wurde nicht gefunden."));
        r = addPlanEntries(plan, {{egg, QStringLiteral("50")}}, QStringLiteral("25:00"));
        QCOMPARE(r.error, invalidTimeMessage());
        QCOMPARE(planEntries(plan).size(), 1);

        // Entries of the same food at the same time are removed one by one.
        r = addPlanEntries(plan, {{egg, QStringLiteral("50")}, {egg, QStringLiteral("60")}}, QStringLiteral("12:00"));
        QCOMPARE(r.added, 2);
        QList<PlanEntry> entries = planEntries(plan);
        QCOMPARE(entries.size(), 3);
        QVERIFY(removePlanEntries(plan, {entries.at(2).entryId}));
        entries = planEntries(plan);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).amount, 50.0);
        // An entry of another plan is not touched through this plan.
        const QString other = newPlan(QStringLiteral("Aufbau"));
        addEntry(other, egg, QStringLiteral("10"));
        QVERIFY(removePlanEntries(plan, {planEntries(other).first().entryId}));
        QCOMPARE(planEntries(other).size(), 1);

        // A food with a time of its own keeps it.
        QVERIFY(addPlanEntries(other, {{apple, QStringLiteral("20"), QStringLiteral("18:45")}, {apple, QStringLiteral("30")}},
                               QStringLiteral("06:00")).ok);
        QStringList times;
        for (const PlanEntry& e : planEntries(other)) times << e.time;
        QCOMPARE(times, (QStringList{"06:00:00", "08:00:00", "18:45:00"}));
    }

    void amountChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("stored");
        QTest::newRow("grams") << "150" << true << 150.0;
        QTest::newRow("decimal comma") << "1,5" << true << 1.5;
        QTest::newRow("blanks around") << " 80 " << true << 80.0;
        QTest::newRow("zero") << "0" << false << 100.0;
        QTest::newRow("negative") << "-3" << false << 100.0;
        QTest::newRow("text") << "viel" << false << 100.0;
        QTest::newRow("empty") << "" << false << 100.0;
    }
    void amountChange()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, stored);
        const QString plan = newPlan(QStringLiteral("Woche"));
        // Two entries of the same food at the same time: only the one of the key changes.
        QVERIFY(addPlanEntries(plan, {{apple, QStringLiteral("100")}, {apple, QStringLiteral("100")}},
                               QStringLiteral("08:00")).ok);
        const QList<PlanEntry> entries = planEntries(plan);
        const PlanEntryResult r = changePlanEntryAmount(entries.at(1).entryId, typed);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.error.isEmpty(), ok);
        const QList<PlanEntry> after = planEntries(plan);
        QCOMPARE(after.at(0).amount, 100.0);
        QCOMPARE(after.at(1).amount, stored);
        QVERIFY(!changePlanEntryAmount(987654, QStringLiteral("5")).ok);
    }

    void photosAreOursAndShared()
    {
        const QString red = picture(QStringLiteral("a/foto.jpg"), Qt::red);
        const QString blue = picture(QStringLiteral("b/foto.jpg"), Qt::blue);
        const PlanSaveResult created =
            createPlan(anna, {QStringLiteral("Woche"), {}, QStringLiteral("Frühstück"), red});
        QVERIFY2(created.ok, qPrintable(created.error));
        const QString redName = loadPlan(created.planId).bild;
        QVERIFY(redName.startsWith(QStringLiteral("plan-")));
        QVERIFY(redName.endsWith(QStringLiteral(".jpg")));
        QCOMPARE(storedPhotos(), QStringList{redName});
        QVERIFY(!existingPlanPhotoPath(redName).isEmpty());
        QCOMPARE(planPhotoName(red), redName);
        // A picture of the same file name from another folder is another file.
        QVERIFY(planPhotoName(blue) != redName);

        // The copy shares the photo; changing the original's photo keeps the shared file.
        const PlanCloneResult copy = clonePlan(created.planId);
        QCOMPARE(loadPlan(copy.planId).bild, redName);
        QVERIFY(updatePlan(anna, created.planId, {QStringLiteral("Woche"), {}, QStringLiteral("Frühstück"), blue}).ok);
        const QString blueName = loadPlan(created.planId).bild;
        QCOMPARE(blueName, planPhotoName(blue));
        QCOMPARE(storedPhotos().size(), 2);
        // An empty photo field keeps the photo.
        QVERIFY(updatePlan(anna, copy.planId, {copy.name, QStringLiteral("x"), QStringLiteral("Frühstück"), {}}).ok);
        QCOMPARE(loadPlan(copy.planId).bild, redName);
        // When the last plan lets go of it, the file goes.
        QVERIFY(updatePlan(anna, copy.planId, {copy.name, {}, QStringLiteral("Frühstück"), blue}).ok);
        QCOMPARE(storedPhotos(), QStringList{blueName});

        // A path that names no file: the plan is saved, without a photo, and the user is told.
        const PlanSaveResult missing = createPlan(
            anna, {QStringLiteral("Ohne"), {}, QStringLiteral("Frühstück"), home.filePath(QStringLiteral("fehlt.jpg"))});
        QVERIFY(missing.ok);
        QVERIFY(missing.photoNotice.contains(QStringLiteral("nicht gefunden")));
        QCOMPARE(loadPlan(missing.planId).bild, QString());
        // A stored name that would leave the folder is never used.
        QCOMPARE(existingPlanPhotoPath(QStringLiteral("../tst.jpg")), QString());
    }

    void planIntoDay()
    {
        const QString plan = newPlan(QStringLiteral("Woche"));
        addEntry(plan, apple, QStringLiteral("150"), QStringLiteral("07:30"));
        addEntry(plan, egg, QStringLiteral("55.5"), QStringLiteral("12:15"));
        const QString date = QStringLiteral("03.04.2024");
        QVERIFY(findDayId(ben, date).isEmpty());
        PlanToDayResult r = copyPlanIntoDay(plan, ben, date);
        QVERIFY2(r.ok && r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(r.dayCreated);
        QVERIFY(r.calculated);
        QCOMPARE(r.entries, 2);
        QCOMPARE(r.dayId, findDayId(ben, date));
        const QList<DayEntry> entries = loadDayEntries(ben, date);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).time, QStringLiteral("07:30:00"));
        QCOMPARE(entries.at(0).amount, 150.0);
        QCOMPARE(entries.at(1).ndbNo, egg);

        // The same entries typed into another day give the same sums and entry energies.
        const QString typed = QStringLiteral("04.04.2024");
        f->addEntry(ben, typed, apple, 150, QStringLiteral("07:30"));
        f->addEntry(ben, typed, egg, 55.5, QStringLiteral("12:15"));
        const CalcOutcome calc = CalcLM(typed, ben);
        QVERIFY(calc.ok);
        QCOMPARE(loadStoredSums(mainDatabase(), SumSource::Day, r.dayId),
                 loadStoredSums(mainDatabase(), SumSource::Day, calc.dayId));
        QCOMPARE(loadDayHead(ben, date).kcal, calc.kcal);
        QCOMPARE(entries.at(1).kcal, loadDayEntries(ben, typed).at(1).kcal);

        // A day that has entries keeps them and gets the plan's in addition.
        r = copyPlanIntoDay(plan, ben, typed);
        QVERIFY(r.ok);
        QVERIFY(!r.dayCreated);
        QCOMPARE(loadDayEntries(ben, typed).size(), 4);
        QCOMPARE(loadDayHead(ben, typed).sumMenge, 411.0);

        // Refusals change nothing.
        const QString empty = newPlan(QStringLiteral("Leer"));
        r = copyPlanIntoDay(empty, ben, QStringLiteral("05.04.2024"));
        QVERIFY(!r.ok);
        QVERIFY(findDayId(ben, QStringLiteral("05.04.2024")).isEmpty());
        QVERIFY(!copyPlanIntoDay(plan, ben, QStringLiteral("31.02.2024")).ok);
        QVERIFY(!copyPlanIntoDay(plan, QStringLiteral("0"), date).ok);
    }
};

QTEST_MAIN(TestPlans)
#include "tst_plans.moc"
