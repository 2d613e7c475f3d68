/*
 * Builds a scratch SQLite database for tests, opened as the program's main connection, and fills
 * it on request. The constructor creates the schema and the dbinfo rows. addMiniCatalogue then
 * inserts categories, nutrients, food groups, three foods with their values and weights, and
 * addUser adds people. Any failing statement ends the whole test process through qFatal instead of
 * returning an error.
 */
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

TestDatabase::TestDatabase()
{
    // The file lies in the temporary folder, which is removed only after the destructor body has
    // closed the connection.
    m_file = m_dir.filePath(QStringLiteral("Daten.mdb"));
    QString error;
    if (!openDatabaseConnection(m_file, mainConnectionName(), &error, true)) qFatal("%s", qPrintable(error));
    // A throw-away database: no need to wait for the disk on every statement.
    exec(QStringLiteral("PRAGMA synchronous=OFF"));
    exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    createSchema(db());
    exec(QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (1, '5.7'), (4, '3.0.0.9')"));
}

TestDatabase::~TestDatabase() { closeMainDatabase(); }

QSqlDatabase TestDatabase::db() const { return mainDatabase(); }

void TestDatabase::exec(const QString& sql, const QVariantList& params) const
{
    try {
        // A DbError from db_query becomes a fatal abort, so callers never see a failed statement.
        db_query(db(), sql, params);
    } catch (const DbError& e) {
        qFatal("%s", qPrintable(e.text()));
    }
}

void TestDatabase::addMiniCatalogue() const
{
    exec(QStringLiteral("INSERT INTO NUT_CAT (id, bez, def_order) VALUES (1,'Makronährstoffe',1),(2,'Vitamine',2),"
                        "(3,'Mineralstoffe',3)"));
    // Each row holds the number, the English and German description, the unit and the category id;
    // the order of the rows becomes def_order 1 to 10.
    const char* nutr[][5] = {
        {"203", "Protein", "Protein", "g", "1"},        {"204", "Total lipid (fat)", "Fett", "g", "1"},
        {"205", "Carbohydrate", "Kohlenhydrate", "g", "1"}, {"208", "Energy", "Energie", "kcal", "1"},
        {"255", "Water", "Wasser", "g", "1"},           {"291", "Fiber", "Ballaststoffe", "g", "1"},
        {"401", "Vitamin C", "Vitamin C", "mg", "2"},   {"418", "Vitamin B12", "Vitamin B12", "mcg", "2"},
        {"301", "Calcium", "Calcium", "mg", "3"},       {"303", "Iron", "Eisen", "mg", "3"}};
    int order = 1;
    for (const auto& n : nutr) {
        // The first six nutrients, 203 to 291, get easyview 1; the vitamins and minerals get 0.
        exec(QStringLiteral("INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, NutrDesc_GER, Units, active, easyview, def_order, "
                            "NUT_CAT_ID, act_tagesdosis) VALUES (?,?,?,?,1,?,?,?,1)"),
             {QString::fromLatin1(n[0]), QString::fromLatin1(n[1]), QString::fromUtf8(n[2]), QString::fromLatin1(n[3]),
              order <= 6 ? 1 : 0, order, QString::fromLatin1(n[4]).toInt()});
        ++order;
    }
    exec(QStringLiteral("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc, FdGrp_Desc_GER, autoid, uid) VALUES "
                        "('0100','Dairy and Egg Products','Milchprodukte und Eier',1,0),"
                        "('0900','Fruits and Fruit Juices','Obst und Fruchtsäfte',2,0)"));
    // number, group, German name, English name, protein, fat, carbs, kcal, water, fibre, vit C, B12, Ca, Fe
    struct Food {
        const char *no, *grp, *ger, *eng;
        double v[10];
    };
    const Food foods[] = {
        {"01001", "0100", "Butter, gesalzen", "Butter, salted", {0.85, 81.11, 0.06, 717, 15.87, 0, 0, 0.17, 24, 0.02}},
        {"01123", "0100", "Ei, ganz, roh", "Egg, whole, raw", {12.56, 9.51, 0.72, 143, 76.15, 0, 0, 0.89, 56, 1.75}},
        {"09003", "0900", "Äpfel, roh, mit Schale", "Apples, raw, with skin", {0.26, 0.17, 13.81, 52, 85.56, 2.4, 4.6, 0, 6, 0.12}},
    };
    // nos lines up with the value columns of Food, so v[i] is stored as the value of nutrient
    // nos[i].
    const char* nos[] = {"203", "204", "205", "208", "255", "291", "401", "418", "301", "303"};
    for (const Food& f : foods) {
        const QString no = QString::fromLatin1(f.no);
        exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd, Long_Desc, Desc_GER) VALUES (?,?,?,?)"),
             {no, QString::fromLatin1(f.grp), QString::fromUtf8(f.eng), QString::fromUtf8(f.ger)});
        // ABBREV takes only the first six values, the scrambled names and the number as an
        // integer; for example, "01001" gives 1001.
        exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, protein, lipid_tot, carbohydrt, "
                            "energ_kcal, water, fiber_td, NDB_No_INT) VALUES (?,?,?,?,?,?,?,?,?,?)"),
             {no, scramble(QString::fromUtf8(f.ger)), scramble(QString::fromUtf8(f.eng)), f.v[0], f.v[1], f.v[2], f.v[3],
              f.v[4], f.v[5], no.toInt()});
        for (int i = 0; i < 10; ++i)
            exec(QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val) VALUES (?,?,?)"),
                 {no, QString::fromLatin1(nos[i]), f.v[i]});
    }
    exec(QStringLiteral("INSERT INTO WEIGHT_LABEL (ID, wlabel, wlabel_ger, Gm_Wgt) VALUES (1,'tbsp','Esslöffel',14.2),"
                        "(2,'large','groß',50),(3,'medium','mittelgroß',182)"));
    exec(QStringLiteral("INSERT INTO WEIGHT_ORD (NDB_NO, wid) VALUES ('01001',1),('01123',2),('09003',3)"));
    // The search keys are refreshed last, once every food row is in.
    refreshSearchKeys(db());
}

int TestDatabase::addUser(const QString& name) const
{
    exec(QStringLiteral("INSERT INTO US_ALL (uname, geschlecht, groesse, gewicht, ualter) VALUES (?, 'm', 180, 80, 30)"),
         {name});
    // The pindex is looked up again by name rather than taken from the insert.
    return db_getcount(db(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname=?"), {name}).toInt();
}

QString shippedDatabasePath() { return QStringLiteral(KALVERA_PROGRAM_DIR "/Daten.mdb"); }

bool isOwnerOnly(const QString& fileName)
{
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // A missing file does not count as owner-only, and execute bits are not looked at; for
    // example, modes 0600 and 0700 pass and 0640 fails.
    return QFileInfo::exists(fileName) && !(QFile::permissions(fileName) & others);
}
