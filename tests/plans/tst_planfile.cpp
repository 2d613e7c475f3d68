// Plans passed between users: the plan file written and read back byte for byte in its
// format (CR LF, Windows-1252, separators, escapes), a file of the older program written by
// hand, the checks of the reader (user and plan number bound, amounts, times, foods only of
// the catalogue and the reading user), and the copy to another user of the database.
#include "DayFixture.h"

#include "core/Paths.h"
#include "plans/PlanFile.h"
#include "plans/PlanSharing.h"
#include "plans/Plans.h"

#include <QTemporaryDir>
#include <QtTest>

// Each slot starts from a temporary program directory and a fresh DayFixture with two categories
// and the users Anna and Ben; the helpers build plans and read them back from the database.
class TestPlanFile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DayFixture> f;
    QTemporaryDir home;
    QString anna, ben;
    const QString apple = QStringLiteral("09003");
    const QString egg = QStringLiteral("01123");

    // Creates the plan with the given description and category; a refusal ends the run through
    // qFatal, because every later check would be meaningless.
    QString newPlan(const QString& uid, const QString& name, const QString& description = QStringLiteral("Text"),
                    const QString& rubrik = QStringLiteral("Frühstück")) const
    {
        const PlanSaveResult r = createPlan(uid, {name, description, rubrik, {}});
        if (!r.ok) qFatal("plan refused: %s", qPrintable(r.error));
        return r.planId;
    }
    void addEntry(const QString& plan, const QString& food, const QString& grams, const QString& time) const
    {
        const PlanEntryResult r = addPlanEntries(plan, {{food, grams}}, time);
        if (!r.ok) qFatal("entry refused: %s", qPrintable(r.error));
    }
    // Finds the plan id by owner and name; the result is empty when there is no such plan, which
    // is how the tests see that no copy was made.
    QString planIdOf(const QString& uid, const QString& name) const
    {
        return f->scalar(QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE uid=? AND Planname=?"), {uid.toLongLong(), name});
    }
    // The entries as "number|grams|time" in stored order.
    QStringList entriesOf(const QString& plan) const
    {
        QStringList out;
        for (const PlanEntry& e : planEntries(plan)) out << QStringLiteral("%1|%2|%3").arg(e.ndbNo).arg(e.amount).arg(e.time);
        return out;
    }
    int planCount() const { return f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_ALL")).toInt(); }

private slots:
    void init()
    {
        // The program directory is set before the fixture is built, so anything written below it
        // lands in the temporary directory.
        setProgramDir(home.path());
        f = std::make_unique<DayFixture>();
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Frühstück'), ('Abendessen')");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
    }
    void cleanup() { f.reset(); }

    void writtenAndReadBack()
    {
        // The description holds CR LF, quotes, the separator !#!, backslashes and a trailing #!,
        // so the header line must escape each of them.
        const QString text = QStringLiteral("Zeile 1\r\nZeile \"2\" mit !#! und C:\\Pfad\\n und #!");
        const QString breakfast = newPlan(anna, QStringLiteral("Frühstück"), text);
        addEntry(breakfast, egg, QStringLiteral("120.5"), QStringLiteral("08:00"));
        addEntry(breakfast, apple, QStringLiteral("150"), QStringLiteral("10:30"));
        newPlan(anna, QStringLiteral("Leer"), QString(), QStringLiteral("Abendessen"));

        const PlanFileExport file = planFileOf(anna);
        QVERIFY(file.ok);
        QCOMPARE(file.plans, 2);
        // Every line ends with CR LF, the text is Windows-1252, an empty plan is a header and "!".
        QVERIFY(file.bytes.endsWith("!\r\n"));
        // Every LF is preceded by a CR: the count of CR LF pairs equals the count of LF bytes.
        QCOMPARE(file.bytes.count("\r\n"), file.bytes.count('\n'));
        const QList<QByteArray> lines = file.bytes.split('\n');
        QCOMPARE(lines.size(), 7);  // 2 headers, 2 entries, 2 closing lines, the empty rest
        // In the header, quotes are doubled, CR LF becomes the text \r\n, backslashes are doubled
        // and every # after ! gets a backslash, so !#! cannot appear inside the text. The user
        // stays the placeholder $UID.
        QCOMPARE(lines.at(0), QByteArray("(Planname,Rubrik,Beschreibung,uid) VALUES (\"Fr\xFChst\xFC" "ck\",\"Fr\xFChst\xFC"
                                         "ck\",\"Zeile 1\\r\\nZeile \"\"2\"\" mit !\\#! und C:\\\\Pfad\\\\n und \\#!\",$UID)\r"));
        // Entry lines keep the placeholders $PLANINDEX, $NDB_NO and $UID; the food's name and
        // number follow the !#! separators, and the time gains seconds.
        QCOMPARE(lines.at(1), QByteArray("(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",120.5,\"08:00:00\",$UID)"
                                         "!#!Ei, ganz, roh!#!01123\r"));
        QCOMPARE(lines.at(2), QByteArray("(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",150,\"10:30:00\",$UID)"
                                         "!#!\xC4pfel, roh, mit Schale!#!09003\r"));
        // A line holding only ! closes each plan.
        QCOMPARE(lines.at(3), QByteArray("!\r"));
        QVERIFY(lines.at(4).startsWith("(Planname,Rubrik,Beschreibung,uid) VALUES (\"Leer\",\"Abendessen\",\"\",$UID)"));
        QCOMPARE(lines.at(5), QByteArray("!\r"));

        // Ben reads it: the names are taken (by Anna), so they get a number; a second read the next one.
        const PlanFileImportResult first = importPlanFileBytes(file.bytes, ben);
        QVERIFY2(first.completed, qPrintable(first.error));
        QCOMPARE(first.imported, (QStringList{QStringLiteral("Frühstück1"), QStringLiteral("Leer1")}));
        const QString copy = planIdOf(ben, QStringLiteral("Frühstück1"));
        const PlanHead head = loadPlan(copy);
        QCOMPARE(head.uid, ben);
        // The description comes back unchanged through escaping, CR LF included.
        QCOMPARE(head.description, text);
        QCOMPARE(head.rubrik, QStringLiteral("Frühstück"));
        QCOMPARE(entriesOf(copy), entriesOf(breakfast));
        // The copied entries are stored under Ben's uid, not Anna's.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_LM WHERE eplanindex=? AND uid=?"),
                           {copy.toLongLong(), ben.toLongLong()}),
                 QStringLiteral("2"));
        QVERIFY(planEntries(planIdOf(ben, QStringLiteral("Leer1"))).isEmpty());
        QCOMPARE(importPlanFileBytes(file.bytes, ben).imported,
                 (QStringList{QStringLiteral("Frühstück2"), QStringLiteral("Leer2")}));

        // Written to a file and read through the file import.
        RecordingMessages messages;
        const QString fileName = home.filePath(planFileProposedName(QStringLiteral("Anna")));
        QVERIFY(fileName.endsWith(QStringLiteral("Anna_plaene.dat")));
        QVERIFY(exportPlanFile(anna, fileName));
        // The written file is readable neither by the group nor by others.
        QCOMPARE(QFile::permissions(fileName) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(importPlanFile(fileName, ben).completed);
        // A successful import shows exactly one plain message.
        QCOMPARE(messages.plains, QStringList{QStringLiteral("Ernährungspläne erfolgreich importiert.")});

        // A user without plans gets the message and no file.
        QString error;
        QVERIFY(!exportPlanFile(QString::number(f->database.addUser(QStringLiteral("Cleo"))), home.filePath("c.dat"), &error));
        QCOMPARE(error, QStringLiteral("Sie haben noch keine Ernährungspläne erstellt."));
        // A refused export leaves no file behind, not even an empty one.
        QVERIFY(!QFile::exists(home.filePath("c.dat")));
    }

    void escapesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // Each text must escape into a form with neither the separator nor an LF, and must
        // unescape back to itself; the second row puts halves of the separator at both ends.
        QTest::newRow("separator") << QStringLiteral("a!#!b");
        QTest::newRow("separator pieces at the ends") << QStringLiteral("#!x!#");
        QTest::newRow("backslashes") << QStringLiteral("\\n is not a break \\\\");
        QTest::newRow("breaks") << QStringLiteral("\n\r\n");
        QTest::newRow("plain") << QStringLiteral("Müsli mit Nüssen");
    }
    void escapesRoundTrip()
    {
        QFETCH(QString, text);
        const QString escaped = escapePlanFileText(text);
        QVERIFY(!escaped.contains(QStringLiteral("!#!")));
        QVERIFY(!escaped.contains(QLatin1Char('\n')));
        QCOMPARE(unescapePlanFileText(escaped), text);
    }

    // A file as the older program wrote it, typed by hand: Windows-1252, CR LF, "$UID" in
    // any letter case, a stray user number and plan number, a wrong food number at the end
    // (not read), a category this database does not have yet.
    void oldFormatFile()
    {
        const QByteArray bytes =
            "(Planname,Rubrik,Beschreibung,uid) VALUES (\"Di\xE4t Woche\",\"Tagesplan\",\"Montag bis Freitag\",$UID)\r\n"
            "(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",200,\"07:30:00\",$UID)!#!\xC4pfel, roh, mit Schale!#!09003\r\n"
            "(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",55.5,\"12:00:00\",$uid)!#!Ei, ganz, roh!#!99999\r\n"
            "!\r\n"
            "(Planname,Rubrik,Beschreibung,uid) VALUES (\"Abend\",\"Abendessen\",\"\",7)\r\n"
            "(eplanindex,NDB_NO,menge,zeit,uid) VALUES (12,\"$NDB_NO\",10,\"19:00:00\",7)!#!Butter, gesalzen!#!01001\r\n"
            "!\r\n"
            "\r\n";
        // The lower-case $uid on the second entry is accepted. Foods are found by name, so that
        // entry becomes 01123 despite the 99999 at the end of its line.
        const PlanFileImportResult r = importPlanFileBytes(bytes, ben);
        QVERIFY2(r.completed, qPrintable(r.error));
        QCOMPARE(r.imported, (QStringList{QStringLiteral("Diät Woche"), QStringLiteral("Abend")}));
        const QString week = planIdOf(ben, QStringLiteral("Diät Woche"));
        QCOMPARE(loadPlan(week).description, QStringLiteral("Montag bis Freitag"));
        QCOMPARE(entriesOf(week), (QStringList{QStringLiteral("09003|200|07:30:00"), QStringLiteral("01123|55.5|12:00:00")}));
        // The category Tagesplan, unknown before, is added during the import.
        QVERIFY(planCategories().contains(QStringLiteral("Tagesplan")));
        // Never the user or plan number of the file.
        const QString evening = planIdOf(ben, QStringLiteral("Abend"));
        // The plan gets a new number from this database instead of 12, and its entries get Ben's
        // uid instead of 7.
        QVERIFY(evening != QStringLiteral("12"));
        QCOMPARE(entriesOf(evening), QStringList{QStringLiteral("01001|10|19:00:00")});
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_LM WHERE uid<>?"), {ben.toLongLong()}), QStringLiteral("0"));
    }

    // A bad plan stops the import; the plan before it stays, the bad one leaves no row.
    void refusedPlans_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("error");
        const QByteArray head = "(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",";
        // 01001 exists in the catalogue, but the name Kuchen does not; the name decides, and the
        // error quotes it.
        QTest::newRow("unknown food") << head + "100,\"08:00:00\",$UID)!#!Kuchen!#!01001"
                                      << QStringLiteral("Der Plan \"Zwei\" enthält mind. ein Lebensmittel (Kuchen), das nicht in "
                                                        "Ihrer Datenbank ist. Bitte importieren Sie erst\ndie entsprechende "
                                                        "Lebensmitteldatei. Import abgebrochen.");
        // Bens Brot belongs to Ben while Anna is the reader, so the food counts as not in her
        // database.
        QTest::newRow("another user's own food") << head + "100,\"08:00:00\",$UID)!#!Bens Brot!#!90001"
                                                 << QStringLiteral("(Bens Brot)");
        QTest::newRow("amount 0") << head + "0,\"08:00:00\",$UID)!#!Ei, ganz, roh!#!01123" << QStringLiteral("ungültige Menge \"0\"");
        QTest::newRow("negative amount") << head + "-5,\"08:00:00\",$UID)!#!Ei, ganz, roh!#!01123" << QStringLiteral("ungültige Menge");
        // The comma in 1,5 splits the values, so the line no longer parses as a plan entry.
        QTest::newRow("amount with a comma") << head + "1,5,\"08:00:00\",$UID)!#!Ei, ganz, roh!#!01123"
                                             << QStringLiteral("kein Eintrag eines Plans");
        QTest::newRow("time") << head + "100,\"25:00\",$UID)!#!Ei, ganz, roh!#!01123" << QStringLiteral("ungültige Uhrzeit \"25:00\"");
        // A bare statement is not an entry; the error names the fifth line of the file, where it
        // stands.
        QTest::newRow("statement in a value") << QByteArray("DELETE FROM EP_ALL") << QStringLiteral("Zeile 5");
    }
    void refusedPlans()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, error);
        // Ben's own food exists in every row, so only the reading user decides whether it may be
        // used.
        f->addFood(QStringLiteral("90001"), QStringLiteral("Bens Brot"), {{QStringLiteral("208"), 250}}, ben.toInt());
        const QByteArray bytes = "(Planname,Rubrik,Beschreibung,uid) VALUES (\"Eins\",\"Frühstück\",\"\",$UID)\r\n"
                                 "(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",50,\"08:00:00\",$UID)!#!Ei, ganz, roh!#!01123\r\n"
                                 "!\r\n"
                                 "(Planname,Rubrik,Beschreibung,uid) VALUES (\"Zwei\",\"Frühstück\",\"\",$UID)\r\n" +
                                 entry + "\r\n!\r\n";
        // Anna reads the file: plan Eins is complete before Zwei fails, so exactly one plan and
        // its single entry remain.
        const PlanFileImportResult r = importPlanFileBytes(bytes, anna);
        QVERIFY(!r.completed);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        QCOMPARE(r.imported, QStringList{QStringLiteral("Eins")});
        QCOMPARE(planCount(), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_LM")), QStringLiteral("1"));
    }

    void ownFoodOfTheReader()
    {
        // The food belongs to Ben, who reads the file.
        f->addFood(QStringLiteral("90001"), QStringLiteral("Bens Brot"), {{QStringLiteral("208"), 250}}, ben.toInt());
        const QByteArray bytes = "(Planname,Rubrik,Beschreibung,uid) VALUES (\"Brot\",\"Frühstück\",\"\",$UID)\r\n"
                                 "(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",80,\"08:00\",$UID)!#!Bens Brot!#!1\r\n"
                                 "!\r\n";
        RecordingMessages messages;
        QVERIFY(importPlanFileBytes(bytes, ben).completed);
        // The number 1 in the file is not used, since the name leads to 90001; the time 08:00
        // without seconds is stored as 08:00:00.
        QCOMPARE(entriesOf(planIdOf(ben, QStringLiteral("Brot"))), QStringList{QStringLiteral("90001|80|08:00:00")});
    }

    void copyToAnotherUser()
    {
        const QString plan = newPlan(anna, QStringLiteral("Woche"), QStringLiteral("Sieben Tage"));
        addEntry(plan, egg, QStringLiteral("60"), QStringLiteral("07:00"));
        addEntry(plan, apple, QStringLiteral("125.5"), QStringLiteral("15:00"));
        // A stored sum on the source plan, so the test can check that the copy takes the sums
        // along.
        f->database.exec("INSERT INTO EP_SUM (eplanindex, uid, Nutr_No, Sum_Val) VALUES (?, ?, '208', 151.5)",
                         {plan.toLongLong(), anna.toLongLong()});
        // Abend exists for both users, so copying it is skipped rather than renamed, unlike the
        // file import, which adds a number to a taken name.
        const QString taken = newPlan(anna, QStringLiteral("Abend"));
        newPlan(ben, QStringLiteral("Abend"));

        const PlanCopyResult r = copyPlansToUser(anna, {plan, taken}, ben);
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.copied, QStringList{QStringLiteral("Woche")});
        QCOMPARE(r.skipped, QStringList{QStringLiteral("Abend")});
        const QString copy = planIdOf(ben, QStringLiteral("Woche"));
        QVERIFY(!copy.isEmpty() && copy != plan);
        QCOMPARE(loadPlan(copy).description, QStringLiteral("Sieben Tage"));
        QCOMPARE(entriesOf(copy), entriesOf(plan));
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM EP_LM WHERE eplanindex=? AND uid=?"),
                           {copy.toLongLong(), ben.toLongLong()}),
                 QStringLiteral("2"));
        QCOMPARE(f->scalar(QStringLiteral("SELECT Sum_Val FROM EP_SUM WHERE eplanindex=? AND uid=?"),
                           {copy.toLongLong(), ben.toLongLong()})
                     .toDouble(),
                 151.5);
        // The source stays as it was; a plan of a third user is not taken through the source's name.
        QCOMPARE(entriesOf(plan).size(), 2);
        // With Ben named as the source, Anna's plan id copies nothing: a plan is taken only from
        // its own user.
        QVERIFY(copyPlansToUser(ben, {plan}, anna).copied.isEmpty());
    }
};

QTEST_MAIN(TestPlanFile)
#include "tst_planfile.moc"
