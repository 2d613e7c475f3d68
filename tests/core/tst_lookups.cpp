// Lookups of day and plan keys, food names and numbers, and food group codes.
#include "core/Lookups.h"
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"

#include <QtTest>
#include <memory>

// initTestCase runs once, so every data row reads the same database and the rows inserted there.
class TestLookups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lookup_data();
    void lookup();
    void noUserLeavesDatabaseAlone();

private:
    std::unique_ptr<TestDatabase> m_db;
    // User ids kept as strings, because the lookup functions take the uid as QString.
    QString m_anna, m_bernd;
};

void TestLookups::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->addMiniCatalogue();
    m_anna = QString::number(m_db->addUser(QStringLiteral("Anna")));
    m_bernd = QString::number(m_db->addUser(QStringLiteral("Bernd")));
    // Days 11 and 12 share a date but belong to different users, so a day lookup must filter on
    // both the date and the uid.
    const QString day = QStringLiteral("INSERT INTO DAY_ALL (dayid, uid, datum) VALUES (?, ?, ?)");
    m_db->exec(day, {11, m_anna, QStringLiteral("2026-12-14")});
    m_db->exec(day, {12, m_bernd, QStringLiteral("2026-12-14")});
    m_db->exec(day, {13, m_anna, QStringLiteral("2026-12-15")});
    // Plans 21 and 22 share a name across the two users; plan 23 belongs only to Anna.
    const QString plan = QStringLiteral("INSERT INTO EP_ALL (eplanindex, uid, Planname) VALUES (?, ?, ?)");
    m_db->exec(plan, {21, m_anna, QStringLiteral("Woche 1")});
    m_db->exec(plan, {22, m_bernd, QStringLiteral("Woche 1")});
    // This name contains both quote kinds and a second SQL statement. The row count of EP_ALL is
    // checked after each lookup, so the name has to reach the database only as a bound value.
    m_db->exec(plan, {23, m_anna, QStringLiteral("O'Brien\"; DROP TABLE EP_ALL; --")});
}

// Releasing the helper here closes the test database after the last test function.
void TestLookups::cleanupTestCase() { m_db.reset(); }

void TestLookups::lookup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");  // "A" or "B" for the two users, else as given
    QTest::addColumn<QString>("expected");

    // The date is accepted in shown form and in ISO form. A day with no row, an impossible date
    // and an unknown uid all give an empty string.
    QTest::newRow("day by shown date") << "day" << "14.12.2026" << "A" << "11";
    QTest::newRow("day by ISO date") << "day" << "2026-12-15" << "A" << "13";
    QTest::newRow("day of the other user") << "day" << "14.12.2026" << "B" << "12";
    QTest::newRow("day without row") << "day" << "16.12.2026" << "A" << "";
    QTest::newRow("day of invalid date") << "day" << "31.02.2026" << "A" << "";
    QTest::newRow("day of unknown user") << "day" << "14.12.2026" << "999" << "";

    QTest::newRow("plan") << "plan" << "Woche 1" << "A" << "21";
    QTest::newRow("plan of the other user") << "plan" << "Woche 1" << "B" << "22";
    QTest::newRow("plan with quotes in its name") << "plan" << "O'Brien\"; DROP TABLE EP_ALL; --" << "A" << "23";
    // Anna's name gives no hit for Bernd, because the uid filter applies to plans too.
    QTest::newRow("plan of another user only") << "plan" << "O'Brien\"; DROP TABLE EP_ALL; --" << "B" << "";
    QTest::newRow("plan missing") << "plan" << "Woche 2" << "A" << "";

    // Food keys are five-digit number strings; an unknown number gives an empty name.
    QTest::newRow("food name") << "foodName" << "09003" << "" << "Äpfel, roh, mit Schale";
    QTest::newRow("food name unknown") << "foodName" << "99999" << "" << "";
    QTest::newRow("food number") << "foodNumber" << "Ei, ganz, roh" << "" << "01123";
    // Leading and trailing spaces must not stop the match, or 01001 would not be found.
    QTest::newRow("food number of padded name") << "foodNumber" << "  Butter, gesalzen " << "" << "01001";
    QTest::newRow("food number unknown") << "foodNumber" << "Brot" << "" << "";

    QTest::newRow("group code") << "group" << "Obst und Fruchtsäfte" << "" << "0900";
    QTest::newRow("group code unknown") << "group" << "Gemüse" << "" << "";
}

void TestLookups::lookup()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    // "A" and "B" are mapped to the ids from initTestCase, and any other value, such as "999", is
    // passed on unchanged.
    const QString uid = user == QLatin1String("A") ? m_anna : user == QLatin1String("B") ? m_bernd : user;
    QString result;
    // Any kind not named here falls through to foodGroupCodeOf, which is how the "group" rows are
    // handled.
    if (kind == QLatin1String("day"))
        result = dayIdOf(text, uid);
    else if (kind == QLatin1String("plan"))
        result = planIndexOf(text, uid);
    else if (kind == QLatin1String("foodName"))
        result = foodNameOf(text);
    else if (kind == QLatin1String("foodNumber"))
        result = foodNumberOfName(text);
    else
        result = foodGroupCodeOf(text);
    QCOMPARE(result, expected);
    // Three rows were inserted, so a count of 3 after every row shows no lookup changed or dropped
    // the table.
    QCOMPARE(db_countWhere(QStringLiteral("EP_ALL"), QStringLiteral("1=1")), 3);
}

void TestLookups::noUserLeavesDatabaseAlone()
{
    // With the connection closed, any query would raise DbError.
    closeMainDatabase();
    // An empty uid and "0" must give an empty result without touching the closed connection,
    // otherwise DbError would be raised.
    QCOMPARE(dayIdOf(QStringLiteral("14.12.2026"), QString()), QString());
    QCOMPARE(dayIdOf(QStringLiteral("14.12.2026"), QStringLiteral("0")), QString());
    // A real uid does query, so the exception shows the connection is really closed.
    QVERIFY_THROWS_EXCEPTION(DbError, dayIdOf(QStringLiteral("14.12.2026"), m_anna));
    // Reopening the same file must bring back the normal result for Anna.
    QVERIFY(openMainDatabase(m_db->fileName()));
    QCOMPARE(dayIdOf(QStringLiteral("14.12.2026"), m_anna), QStringLiteral("11"));
}

// Unlike the file test, this one creates an application object.
QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
