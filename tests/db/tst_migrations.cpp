// Schema and the start-up migrations of old databases.
#include "TestSupport.h"
#include "db/DataRoutines.h"
#include "db/Migrations.h"
#include "db/Schema.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"

#include <QtTest>

namespace {
// The old tables still present.
QStringList tables(const QSqlDatabase& db)
{
    QStringList present;
    for (const char* n : {"TB_Best", "TB_days", "TB_Plaene", "TB_Pro", "TB_UBereich", "TB_Uebungen", "TB_Zuordnung"})
        if (db_hasTable(db, QLatin1String(n))) present << QLatin1String(n);
    return present;
}

void addOldTables(const TestDatabase& t)
{
    for (const char* n : {"TB_Best", "TB_days", "TB_Plaene", "TB_Pro", "TB_Uebungen", "TB_Zuordnung"})
        t.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(QLatin1String(n)));
    t.exec("CREATE TABLE TB_UBereich (id INTEGER, bname TEXT)");
    t.exec("INSERT INTO TB_UBereich VALUES (1, 'alt')");
}

class CountingProgress final : public IProgress {
public:
    void start(const QString&, int m) override { ++starts; maximum = m; }
    void setPosition(int p) override { position = p; }
    void finish() override { ++finishes; }
    int starts = 0, finishes = 0, maximum = -1, position = 0;
};
}  // namespace

class TstMigrations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void schemaHasEveryUserTable()
    {
        TestDatabase t;
        // Every table that holds user rows has the owner column (US_ALL is keyed by pindex).
        for (const QString& table : userOwnedTables()) {
            const QString owner = table == "US_ALL" ? "pindex" : "uid";
            QVERIFY2(db_getTable(t.db(), QStringLiteral("SELECT * FROM %1").arg(table))->columnIndex(owner) >= 0,
                     qPrintable(table));
        }
        QCOMPARE(userOwnedTables().size(), 19);
        // Every blood value has its column.
        const auto bp = db_getTable(t.db(), "SELECT * FROM Blutprotokoll");
        for (const QString& n : standardBloodValueNames()) QVERIFY(bp->columnIndex(n) >= 0);
    }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("number");
        QTest::newRow("current") << "3.0.0.9" << 3009;
        QTest::newRow("newer by digits") << "3.0.0.10" << 30010;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks") << " 2.9 " << 29;
    }
    void versionNumbers()
    {
        QFETCH(QString, version);
        QFETCH(int, number);
        QCOMPARE(versionNumber(version), number);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("compatible");
        QTest::newRow("same") << "3.0.0.9" << true;
        QTest::newRow("newer") << "3.0.0.10" << true;
        QTest::newRow("older") << "3.0.0.8" << false;
    }
    void versionCheck()
    {
        QFETCH(QString, stored);
        QFETCH(bool, compatible);
        RecordingMessages msg;
        TestDatabase t;
        t.exec("UPDATE dbinfo SET datversion=? WHERE ID=4", {stored});
        const VersionCheck v = migrateOldTables(t.db());
        QCOMPARE(v.compatible, compatible);
        QCOMPARE(msg.errors.size(), compatible ? 0 : 1);
        if (!compatible) QCOMPARE(msg.errors.first(), incompatibleVersionMessage(stored));
    }

    void missingVersionWithoutOldTables()
    {
        RecordingMessages msg;
        TestDatabase t;
        t.exec("DELETE FROM dbinfo WHERE ID=4");
        const VersionCheck v = migrateOldTables(t.db());
        QVERIFY(!v.compatible);
        QCOMPARE(msg.errors, QStringList{"Ihre Datenbank ist nicht kompatibel mit dieser Version. Ihre Datenbank ist "
                                         "kompatibel mit Kalvera \"\"."});
        QCOMPARE(db_getcount(t.db(), "SELECT COUNT(*) FROM dbinfo WHERE ID=4"), QStringLiteral("0"));
    }

    void oldTablesAreRemovedOnce()
    {
        RecordingMessages msg;
        TestDatabase t;
        t.exec("DELETE FROM dbinfo WHERE ID=4");
        addOldTables(t);
        QCOMPARE(tables(t.db()).size(), 7);
        QVERIFY(migrateOldTables(t.db()).compatible);
        QCOMPARE(db_getwert(t.db(), "SELECT datversion FROM dbinfo WHERE ID=4", "datversion"), QStringLiteral("3.0.0.9"));
        QCOMPARE(tables(t.db()), QStringList());
        QVERIFY(msg.all.isEmpty());
        // The second start changes nothing.
        QVERIFY(migrateOldTables(t.db()).compatible);
        QCOMPARE(db_getcount(t.db(), "SELECT COUNT(*) FROM dbinfo WHERE ID=4"), QStringLiteral("1"));
        QVERIFY(msg.all.isEmpty());
    }

    void englishNamesAreScrambled()
    {
        TestDatabase t;
        t.addMiniCatalogue();
        t.exec("UPDATE ABBREV SET Bezeichnung_ENG='plain'");
        t.exec("UPDATE FOOD_DES SET Long_Desc='Butter, salted \"50%\"' WHERE NDB_NO='01001'");
        CountingProgress progress;
        migrateFoodTable(t.db(), progress);
        const QString stored = db_getcount(t.db(), "SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='01001'");
        QVERIFY(isScrambled(stored));
        QCOMPARE(unscramble(stored), QStringLiteral("Butter salted 50"));  // cleaned of forbidden characters
        QCOMPARE(db_getwert(t.db(), "SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='09003'", "Bezeichnung_ENG"),
                 QStringLiteral("Apples raw with skin"));
        QCOMPARE(progress.maximum, 3);
        QCOMPARE(progress.position, 3);
    }

    void scrambledFirstRowStopsTheScrambling()
    {
        TestDatabase t;
        t.addMiniCatalogue();
        t.exec("UPDATE ABBREV SET Bezeichnung_ENG='later plain' WHERE NDB_NO<>'01001'");
        CountingProgress progress;
        migrateFoodTable(t.db(), progress);
        QCOMPARE(db_getcount(t.db(), "SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='09003'"),
                 QStringLiteral("later plain"));
        QCOMPARE(progress.starts, 0);
    }

    void renumberedImportsAreMerged()
    {
        TestDatabase t;
        t.addMiniCatalogue();
        const int uid = t.addUser("Anna");
        const QString name = scramble("Import A");
        for (const char* no : {"390001", "600001", "390002"}) {
            t.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, imported) VALUES (?, ?, ?, 1)",
                   {QString::fromLatin1(no), QString::fromLatin1(no) == "390002" ? scramble("Import B") : name,
                    scramble("x")});
            t.exec("INSERT INTO FOOD_DES (NDB_NO, imported) VALUES (?, 1)", {QString::fromLatin1(no)});
            t.exec("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, imported) VALUES (?, '203', 1, 1)",
                   {QString::fromLatin1(no)});
        }
        t.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '390001'), (?, '390002')", {uid, uid});
        t.exec("INSERT INTO EP_LM (eplanindex, uid, NDB_NO) VALUES (1, ?, '390001')", {uid});
        CountingProgress progress;
        migrateFoodTable(t.db(), progress);
        const QSqlDatabase db = t.db();
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM ABBREV WHERE NDB_NO='390001'"), QStringLiteral("0"));
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM NUT_DATA WHERE NDB_NO='390001'"), QStringLiteral("0"));
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM FOOD_DES WHERE NDB_NO='390001'"), QStringLiteral("0"));
        QCOMPARE(db_getlist(db, "SELECT NDB_NO FROM US_LM ORDER BY NDB_NO", "NDB_NO"), (QStringList{"390002", "600001"}));
        QCOMPARE(db_getcount(db, "SELECT NDB_NO FROM EP_LM"), QStringLiteral("600001"));
        // Without a partner the imported food stays.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM ABBREV WHERE NDB_NO='390002'"), QStringLiteral("1"));
        QCOMPARE(progress.finishes, 1);
    }

    // Every table that holds food numbers follows the merge; rows that would be doubled
    // are kept once, and nothing points at the deleted number afterwards.
    void mergeKeepsEveryReference()
    {
        TestDatabase t;
        t.addMiniCatalogue();
        const int uid = t.addUser("Anna");
        const int other = t.addUser("Ben");
        for (const char* no : {"390001", "600001"}) {
            t.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, imported) VALUES (?, ?, ?, 1)",
                   {QString::fromLatin1(no), scramble("Import A"), scramble("x")});
            t.exec("INSERT INTO FOOD_DES (NDB_NO, imported) VALUES (?, 1)", {QString::fromLatin1(no)});
        }
        t.exec("INSERT INTO DAY_ALL (dayid, uid, datum) VALUES (1, ?, '2024-03-01')", {uid});
        t.exec("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum) VALUES (1, ?, '390001', 120, '2024-03-01')", {uid});
        // Anna has both numbers in her list, Ben only the old one.
        t.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '390001'), (?, '600001'), (?, '390001')", {uid, uid, other});
        // A dish of Anna with the old food as a component.
        t.exec("INSERT INTO US_MERGELM (uid, NDB_NO, lmid, menge) VALUES (?, '300010', '390001', 50)", {uid});
        // Both numbers offer the same household measure.
        t.exec("INSERT INTO WEIGHT_ORD (NDB_NO, wid) VALUES ('390001', 1), ('600001', 1), ('390001', 2)");
        CountingProgress progress;
        migrateFoodTable(t.db(), progress);
        const QSqlDatabase db = t.db();
        QCOMPARE(db_getcount(db, "SELECT NDB_NO FROM DAY_LM"), QStringLiteral("600001"));
        QCOMPARE(db_getcount(db, "SELECT lmid FROM US_MERGELM"), QStringLiteral("600001"));
        QCOMPARE(db_getlist(db, "SELECT uid || ':' || NDB_NO AS r FROM US_LM ORDER BY uid", "r"),
                 (QStringList{QStringLiteral("%1:600001").arg(uid), QStringLiteral("%1:600001").arg(other)}));
        QCOMPARE(db_getlist(db, "SELECT wid || ':' || NDB_NO AS r FROM WEIGHT_ORD WHERE NDB_NO LIKE '60%' ORDER BY wid",
                            "r"),
                 (QStringList{"1:600001", "2:600001"}));
        for (const char* column : {"DAY_LM.NDB_NO", "EP_LM.NDB_NO", "US_LM.NDB_NO", "US_MERGELM.NDB_NO",
                                   "US_MERGELM.lmid", "WEIGHT_ORD.NDB_NO"}) {
            const QStringList part = QString::fromLatin1(column).split('.');
            QCOMPARE(db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2='390001'").arg(part[0], part[1])),
                     QStringLiteral("0"));
        }
    }

    // A merge that fails on the way changes nothing: the old food and its references stay.
    void failedMergeChangesNothing()
    {
        TestDatabase t;
        t.addMiniCatalogue();
        const int uid = t.addUser("Anna");
        for (const char* no : {"390001", "600001", "390002", "600002"}) {
            const bool a = QByteArray(no).endsWith('1');
            t.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, imported) VALUES (?, ?, ?, 1)",
                   {QString::fromLatin1(no), scramble(a ? "Import A" : "Import B"), scramble("x")});
        }
        t.exec("INSERT INTO US_LM (uid, NDB_NO) VALUES (?, '390001'), (?, '390002')", {uid, uid});
        // The second food cannot be removed: the merge stops there.
        t.failWhen("DELETE", "ABBREV", "OLD.NDB_NO='390002'", "gesperrt");
        CountingProgress progress;
        migrateFoodTable(t.db(), progress);
        const QSqlDatabase db = t.db();
        QCOMPARE(db_getlist(db, "SELECT NDB_NO FROM US_LM ORDER BY NDB_NO", "NDB_NO"), (QStringList{"390001", "390002"}));
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM ABBREV WHERE NDB_NO='390001'"), QStringLiteral("1"));
        QCOMPARE(progress.finishes, 1);
    }

    // Own foods and dishes have no English description: copying the descriptions keeps
    // their English names.
    void ownFoodsKeepTheirEnglishNames()
    {
        TestDatabase t;
        t.addMiniCatalogue();
        const int uid = t.addUser("Anna");
        t.exec("UPDATE ABBREV SET Bezeichnung_ENG='plain'");
        t.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, uid) VALUES ('300010', ?, ?, ?)",
               {scramble("Müsli"), scramble("Muesli"), uid});
        t.exec("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, imported, uid) VALUES ('300010', ?, -1, ?)", {scramble("Müsli"), uid});
        CountingProgress progress;
        migrateFoodTable(t.db(), progress);
        QCOMPARE(db_getwert(t.db(), "SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='300010'", "Bezeichnung_ENG"),
                 QStringLiteral("Muesli"));
        QCOMPARE(db_getwert(t.db(), "SELECT Bezeichnung_ENG FROM ABBREV WHERE NDB_NO='01001'", "Bezeichnung_ENG"),
                 QStringLiteral("Butter salted"));
    }

    // A database built before the German names and the search keys: English names in both
    // name columns, partly translated measure labels, no key or women's columns.
    void catalogueGetsGermanNames()
    {
        TestDatabase t;
        t.exec("DROP INDEX ix_abbrev_suchname");
        t.exec("DROP INDEX ix_abbrev_suchname_eng");
        for (const char* c : {"Suchname", "Suchname_ENG"}) t.exec(QStringLiteral("ALTER TABLE ABBREV DROP COLUMN %1").arg(QLatin1String(c)));
        t.exec("ALTER TABLE Tagesdosis DROP COLUMN MengeMin_DGE_W");
        const int uid = t.addUser(QStringLiteral("Anna"));
        const struct {
            const char *no, *ger, *eng;
            int uid;
        } foods[] = {
            {"01001", "Butter, salted", "Butter, salted", 0},           // still English: gets the German name
            {"09003", "Meine Äpfel", "Apples, raw, with skin", 0},      // renamed by a user: kept
            {"01123", "Egg, whole, raw", "Egg, whole, raw", 0},         // no German name in the file: kept
            {"300010", "Butter, salted", "Butter, salted", 1},          // an own food: kept
        };
        for (const auto& f : foods)
            t.exec("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, uid) VALUES (?,?,?,?)",
                   {QString::fromLatin1(f.no), scramble(QString::fromUtf8(f.ger)), scramble(QString::fromUtf8(f.eng)),
                    f.uid == 0 ? 0 : uid});
        t.exec("INSERT INTO FOOD_DES (NDB_NO, Long_Desc, Desc_GER) VALUES ('01001', 'Butter, salted', 'Butter, salted')");
        t.exec("INSERT INTO WEIGHT_LABEL (ID, wlabel, wlabel_ger, Gm_Wgt) VALUES (1, 'cup, chopped', 'Tasse, chopped', 120),"
               "(2, '1/2 cup, chopped', '1/2 Tasse, chopped', 60), (3, '2 cup, chopped', '2 Tassen, chopped', 240),"
               "(4, '6 oz container (6 oz)', '6 oz container (6 oz)', 170), (5, 'pat (1\" sq)', 'pat', 5)");

        CatalogueNameData names;
        names.foodNames = "NDB_No\t#english\tgerman\n01001\tButter, salted\tButter, gesalzen\n"
                          "09003\tApples, raw, with skin\tApfel, roh, mit Schale\n"
                          "300010\tButter, salted\tButter, gesalzen\n";
        names.measureNames = "english\tgerman\tgerman_plural\ncup, chopped\tTasse, gehackt\tTassen, gehackt\n"
                             "6 oz container (6 oz)\tBecher (6 oz)\t\n";
        CountingProgress progress;
        migrateCatalogue(t.db(), progress, names);

        const QSqlDatabase db = t.db();
        const auto name = [&](const char* no) {
            return db_getwert(db, "SELECT Bezeichnung FROM ABBREV WHERE NDB_NO=?", "Bezeichnung", {QString::fromLatin1(no)});
        };
        QCOMPARE(name("01001"), QStringLiteral("Butter, gesalzen"));
        QCOMPARE(name("09003"), QStringLiteral("Meine Äpfel"));
        QCOMPARE(name("01123"), QStringLiteral("Egg, whole, raw"));
        QCOMPARE(name("300010"), QStringLiteral("Butter, salted"));
        QVERIFY(isScrambled(db_getcount(db, "SELECT Bezeichnung FROM ABBREV WHERE NDB_NO='01001'")));
        QCOMPARE(db_getcount(db, "SELECT Desc_GER FROM FOOD_DES WHERE NDB_NO='01001'"), QStringLiteral("Butter, gesalzen"));
        QCOMPARE(db_getlist(db, "SELECT wlabel_ger FROM WEIGHT_LABEL ORDER BY ID", "wlabel_ger"),
                 (QStringList{"Tasse, gehackt", "1/2 Tasse, gehackt", "2 Tassen, gehackt", "Becher (6 oz)", "pat"}));
        // Every food has both keys, made from its names as they are now.
        QCOMPARE(db_getcount(db, "SELECT COUNT(*) FROM ABBREV WHERE Suchname IS NULL OR Suchname_ENG IS NULL"),
                 QStringLiteral("0"));
        QCOMPARE(db_getcount(db, "SELECT Suchname FROM ABBREV WHERE NDB_NO='01001'"),
                 searchKeyOf(QStringLiteral("Butter, gesalzen")));
        QCOMPARE(db_getcount(db, "SELECT Suchname FROM ABBREV WHERE NDB_NO='09003'"), searchKeyOf(QStringLiteral("Meine Äpfel")));
        db_query(db, "SELECT MengeMin_DGE_W, MengeMax_RQ_W FROM Tagesdosis");  // the women's columns exist

        // The second start finds the names of this version applied and changes nothing, even
        // where a user has put the English name back since.
        t.exec("UPDATE ABBREV SET Bezeichnung=Bezeichnung_ENG WHERE NDB_NO='01001'");
        progress.starts = 0;
        migrateCatalogue(t.db(), progress, names);
        QCOMPARE(name("01001"), QStringLiteral("Butter, salted"));
        QCOMPARE(progress.starts, 0);
    }
};

QTEST_GUILESS_MAIN(TstMigrations)
#include "tst_migrations.moc"
