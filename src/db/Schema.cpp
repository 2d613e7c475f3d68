#include "db/Schema.h"

#include "db/DataRoutines.h"

QStringList standardBloodValueNames()
{
    return {QStringLiteral("LEU"), QStringLiteral("ERY"), QStringLiteral("HB"), QStringLiteral("HK"),
            QStringLiteral("MCV"), QStringLiteral("MCH"), QStringLiteral("MCHC"), QStringLiteral("THR"),
            QStringLiteral("BZSE"), QStringLiteral("CHOL"), QStringLiteral("TRIG"), QStringLiteral("HDL"),
            QStringLiteral("LDL"), QStringLiteral("CREA"), QStringLiteral("HSRE"), QStringLiteral("AP"),
            QStringLiteral("GOT"), QStringLiteral("GPT"), QStringLiteral("GGT"), QStringLiteral("FE"),
            QStringLiteral("K")};
}

QStringList userOwnedTables()
{
    return {QStringLiteral("VerbrauchPro"), QStringLiteral("US_LM"), QStringLiteral("US_ALL"),
            QStringLiteral("US_MERGELM"), QStringLiteral("DAY_SUM"), QStringLiteral("DAY_ALL"),
            QStringLiteral("DAY_LM"), QStringLiteral("NUT_DATA"), QStringLiteral("ABBREV"),
            QStringLiteral("EP_SUM"), QStringLiteral("EP_ALL"), QStringLiteral("EP_LM"),
            QStringLiteral("VerbrauchDif"), QStringLiteral("SProtokoll"), QStringLiteral("supplaene"),
            QStringLiteral("supplanpro"), QStringLiteral("supplemente"), QStringLiteral("US_MASS"),
            QStringLiteral("Blutprotokoll")};
}

QStringList searchKeyIndexStatements()
{
    // The word search scans the stored search keys (db/SearchKey.h); an index that holds a key
    // and the number is a fraction of the size of ABBREV.
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_abbrev_suchname ON ABBREV (Suchname, NDB_NO)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_abbrev_suchname_eng ON ABBREV (Suchname_ENG, NDB_NO)")};
}

QStringList schemaStatements()
{
    QStringList s;
    // Food catalogue (Standard Reference layout with German and ownership columns).
    s << R"(CREATE TABLE FD_GROUP (FdGrp_Cd TEXT PRIMARY KEY NOT NULL, FdGrp_Desc TEXT DEFAULT '',
        FdGrp_Desc_GER TEXT DEFAULT '', autoid INTEGER DEFAULT 0, uid INTEGER NOT NULL DEFAULT 0))";
    s << R"(CREATE TABLE FOOD_DES (NDB_NO TEXT PRIMARY KEY NOT NULL, FdGrp_Cd TEXT DEFAULT '', Long_Desc TEXT DEFAULT '',
        Desc_GER TEXT DEFAULT '', imported INTEGER NOT NULL DEFAULT 0, swiss INTEGER NOT NULL DEFAULT 0,
        uid INTEGER NOT NULL DEFAULT 0))";
    s << R"(CREATE TABLE NUT_CAT (id INTEGER PRIMARY KEY, bez TEXT DEFAULT '', def_order INTEGER DEFAULT 0))";
    s << R"(CREATE TABLE NUTR_DEF (Nutr_No TEXT PRIMARY KEY NOT NULL, NutrDesc TEXT DEFAULT '', NutrDesc_GER TEXT DEFAULT '',
        Units TEXT DEFAULT '', active INTEGER NOT NULL DEFAULT 0, easyview INTEGER NOT NULL DEFAULT 0,
        def_order INTEGER NOT NULL DEFAULT 0, NUT_CAT_ID INTEGER DEFAULT 0, act_tagesdosis INTEGER NOT NULL DEFAULT 0))";
    s << R"(CREATE TABLE NUT_DATA (NDB_NO TEXT NOT NULL, Nutr_No TEXT NOT NULL, Nutr_Val REAL NOT NULL DEFAULT 0,
        imported INTEGER NOT NULL DEFAULT 0, swiss INTEGER NOT NULL DEFAULT 0, uid INTEGER NOT NULL DEFAULT 0))";
    s << R"(CREATE TABLE ABBREV (autoid INTEGER PRIMARY KEY AUTOINCREMENT, NDB_NO TEXT NOT NULL UNIQUE,
        Bezeichnung TEXT DEFAULT '', Bezeichnung_ENG TEXT DEFAULT '', protein REAL DEFAULT 0, carbohydrt REAL DEFAULT 0,
        lipid_tot REAL DEFAULT 0, energ_kcal REAL DEFAULT 0, water REAL DEFAULT 0, fiber_td REAL DEFAULT 0,
        uid INTEGER NOT NULL DEFAULT 0, imported INTEGER NOT NULL DEFAULT 0, swiss INTEGER NOT NULL DEFAULT 0,
        NDB_No_INT INTEGER DEFAULT 0, Suchname TEXT, Suchname_ENG TEXT))";
    s << R"(CREATE TABLE WEIGHT_LABEL (ID INTEGER PRIMARY KEY, wlabel CHAR(254) NOT NULL, wlabel_ger CHAR(254) NOT NULL,
        Gm_Wgt REAL))";
    s << R"(CREATE TABLE WEIGHT_ORD (NDB_NO CHAR(6) NOT NULL, wid INTEGER NOT NULL, PRIMARY KEY (wid, NDB_NO)))";

    // Users.
    s << R"(CREATE TABLE US_ALL (pindex INTEGER PRIMARY KEY AUTOINCREMENT, uname TEXT NOT NULL UNIQUE,
        passwort TEXT DEFAULT '', letzter TEXT DEFAULT '0', offline TEXT DEFAULT '0',
        nachname TEXT DEFAULT '', vorname TEXT DEFAULT '', email TEXT DEFAULT '', telefon TEXT DEFAULT '',
        geburtstag TEXT DEFAULT '', ualter REAL DEFAULT 0, geschlecht TEXT DEFAULT 'm',
        groesse REAL DEFAULT 0, gewicht REAL DEFAULT 0, huefte REAL DEFAULT 0, taille REAL DEFAULT 0,
        handgelenk REAL DEFAULT 0, fettanteil REAL DEFAULT 0, fettanteilb INTEGER DEFAULT 0,
        eprozent REAL DEFAULT 0, kprozent REAL DEFAULT 0, fprozent REAL DEFAULT 0, proteinbedarf REAL DEFAULT 0,
        efett REAL DEFAULT 0, GUverwenden INTEGER DEFAULT 0, Grundumsatz REAL DEFAULT 0,
        tverbrauch REAL DEFAULT 0, ttverbrauch REAL DEFAULT 0, bild TEXT DEFAULT '',
        anamnese TEXT DEFAULT '', anamnese_cord TEXT DEFAULT '', mk_cord TEXT DEFAULT '', md_cord TEXT DEFAULT '',
        str TEXT DEFAULT '', plz TEXT DEFAULT '', ort TEXT DEFAULT '', fax TEXT DEFAULT '',
        arbeitgeb TEXT DEFAULT '', beruf TEXT DEFAULT '', was_train TEXT DEFAULT '', train_regelm TEXT DEFAULT '',
        ziele_erreichen TEXT DEFAULT '', warum_pt TEXT DEFAULT '', weshalb_nicht TEXT DEFAULT '',
        sport_noch TEXT DEFAULT '', krankheiten TEXT DEFAULT '', notiz TEXT DEFAULT ''))";
    s << R"(CREATE TABLE US_LM (uid INTEGER NOT NULL, NDB_NO TEXT NOT NULL))";
    s << R"(CREATE TABLE US_MERGELM (uid INTEGER NOT NULL, NDB_NO TEXT NOT NULL, lmid TEXT NOT NULL, menge REAL DEFAULT 0))";
    s << R"(CREATE TABLE US_MASS (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, datum TEXT, daten TEXT))";

    // Day protocol. entryid names one entry exactly, even when the same food is entered
    // twice at the same time of day.
    s << R"(CREATE TABLE DAY_ALL (dayid INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, datum TEXT NOT NULL,
        kgewicht REAL DEFAULT 0, fettanteil REAL DEFAULT 0, wasseranteil REAL DEFAULT 0,
        maxtageskcal REAL DEFAULT 0, maxttageskcal REAL DEFAULT 0, Kcal REAL DEFAULT 0, sum_menge REAL DEFAULT 0))";
    s << R"(CREATE TABLE DAY_LM (entryid INTEGER PRIMARY KEY AUTOINCREMENT, dayid INTEGER NOT NULL, uid INTEGER NOT NULL,
        NDB_NO TEXT NOT NULL, menge REAL DEFAULT 0, datum TEXT, Uhrzeit TEXT DEFAULT '', KCal REAL DEFAULT 0,
        datenkey INTEGER DEFAULT 0))";
    s << R"(CREATE TABLE DAY_SUM (dayid INTEGER NOT NULL, uid INTEGER NOT NULL, Nutr_No TEXT NOT NULL, Sum_Val REAL DEFAULT 0))";

    // Reference and diet tables.
    s << R"(CREATE TABLE Tagesdosis (ID INTEGER PRIMARY KEY, Bezeichnung TEXT DEFAULT '', Nutr_NO TEXT DEFAULT '0',
        MengeMin REAL, MengeMax REAL, MengeMin_DGE REAL, MengeMax_DGE REAL, MengeMin_DRI REAL, MengeMax_DRI REAL,
        MengeMin_RQ REAL, MengeMax_RQ REAL, MengeMin_W REAL, MengeMax_W REAL, MengeMin_DGE_W REAL, MengeMax_DGE_W REAL,
        MengeMin_DRI_W REAL, MengeMax_DRI_W REAL, MengeMin_RQ_W REAL, MengeMax_RQ_W REAL))";
    s << R"(CREATE TABLE Diaeten ("index" INTEGER PRIMARY KEY AUTOINCREMENT, Bezeichnung TEXT DEFAULT '',
        Protein REAL DEFAULT 0, Kohlenhydrate REAL DEFAULT 0, Fett REAL DEFAULT 0))";

    // Energy expenditure.
    s << R"(CREATE TABLE Verbrauch ("index" INTEGER PRIMARY KEY AUTOINCREMENT, Bezeichnung TEXT NOT NULL UNIQUE,
        kcal REAL DEFAULT 0))";
    s << R"(CREATE TABLE VerbrauchPro ("index" INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, vindex INTEGER,
        dauer REAL DEFAULT 0, datum TEXT, verbrauch REAL DEFAULT 0))";
    s << R"(CREATE TABLE VerbrauchDif ("index" INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, Datum TEXT,
        Grundumsatz REAL DEFAULT 0, Verbrauch REAL DEFAULT 0, Gesamtverbrauch REAL DEFAULT 0,
        Einnahme REAL DEFAULT 0, Differenz REAL DEFAULT 0))";

    // Nutrition plans.
    s << R"(CREATE TABLE EP_ALL (eplanindex INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL,
        Planname TEXT NOT NULL, Beschreibung TEXT DEFAULT '', Rubrik TEXT DEFAULT '', bild TEXT DEFAULT '',
        sum_menge REAL DEFAULT 0))";
    s << R"(CREATE TABLE EP_LM ("index" INTEGER PRIMARY KEY AUTOINCREMENT, eplanindex INTEGER NOT NULL, uid INTEGER NOT NULL,
        NDB_NO TEXT NOT NULL, menge REAL DEFAULT 0, zeit TEXT DEFAULT ''))";
    s << R"(CREATE TABLE EP_SUM (eplanindex INTEGER NOT NULL, uid INTEGER NOT NULL, Nutr_No TEXT NOT NULL, Sum_Val REAL DEFAULT 0))";
    s << R"(CREATE TABLE ERubriken (Rubrik TEXT NOT NULL))";
    s << R"(CREATE TABLE eplanpro ("index" INTEGER PRIMARY KEY AUTOINCREMENT, menge REAL DEFAULT 0))";

    // Blood values: one column per short name in Blutprotokoll.
    s << R"(CREATE TABLE Blutwert (ID INTEGER PRIMARY KEY, Bezeichnung CHAR(60), Einheit CHAR(10), von DOUBLE,
        bis DOUBLE, Ziffer INTEGER, Kurzbezeichnung CHAR(10)))";
    QString blood = QStringLiteral("CREATE TABLE Blutprotokoll (id INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const QString& n : standardBloodValueNames()) blood += QStringLiteral(", \"%1\" DOUBLE").arg(n);
    blood += QStringLiteral(", uid INTEGER NOT NULL, datum TEXT, monat INTEGER, jahr INTEGER)");
    s << blood;

    // Program tables.
    s << R"(CREATE TABLE dbinfo (ID INTEGER PRIMARY KEY, datversion TEXT DEFAULT ''))";
    s << R"(CREATE TABLE help (cname TEXT NOT NULL, variante INTEGER DEFAULT 0, inhalt TEXT DEFAULT ''))";
    s << R"(CREATE TABLE tmpl_data (tmpl_info TEXT DEFAULT '', tmpl_file TEXT DEFAULT '', help TEXT DEFAULT ''))";

    // Per-user tables that are only deleted with a user.
    for (const char* t : {"SProtokoll", "supplaene", "supplanpro", "supplemente"})
        s << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, daten TEXT)")
                 .arg(QLatin1String(t));

    // Tables of the maintenance tools.
    s << R"(CREATE TABLE Bezeichnung (KBEZ TEXT, Beschreibung TEXT, Einheit TEXT))";
    s << R"(CREATE TABLE Daten (ProduktID INTEGER PRIMARY KEY, Bezeichnung TEXT))";
    s << R"(CREATE TABLE Einheiten ("index" INTEGER PRIMARY KEY, KBEZ TEXT))";
    s << R"(CREATE TABLE sr_food_desc (NDB_NO TEXT))";
    s << R"(CREATE TABLE tblFoodsComponents (Ref_Foods_ID INTEGER, Ref_Components_ID INTEGER, FC_Wert REAL))";
    s << R"(CREATE TABLE tblFoodsToCategories (Ref_Foods_ID INTEGER, Ref_Categories_ID_String TEXT))";

    // Indexes for the frequent lookups.
    s << "CREATE INDEX ix_fd_group_uid ON FD_GROUP (uid)";
    s << "CREATE INDEX ix_food_des_uid ON FOOD_DES (uid)";
    s << "CREATE UNIQUE INDEX ix_nut_data_food ON NUT_DATA (NDB_NO, Nutr_No)";
    s << "CREATE INDEX ix_nut_data_uid ON NUT_DATA (uid)";
    s << "CREATE INDEX ix_abbrev_uid ON ABBREV (uid)";
    s << searchKeyIndexStatements();
    s << "CREATE INDEX ix_weight_ord_food ON WEIGHT_ORD (NDB_NO)";
    s << "CREATE INDEX ix_us_lm ON US_LM (uid, NDB_NO)";
    s << "CREATE INDEX ix_us_mergelm ON US_MERGELM (uid, NDB_NO)";
    s << "CREATE UNIQUE INDEX ix_day_all_date ON DAY_ALL (uid, datum)";
    s << "CREATE INDEX ix_day_lm_day ON DAY_LM (dayid)";
    s << "CREATE INDEX ix_day_lm_uid ON DAY_LM (uid, NDB_NO)";
    s << "CREATE UNIQUE INDEX ix_day_sum_day ON DAY_SUM (dayid, Nutr_No)";
    s << "CREATE INDEX ix_day_sum_uid ON DAY_SUM (uid)";
    s << "CREATE INDEX ix_ep_all_uid ON EP_ALL (uid, Planname)";
    s << "CREATE INDEX ix_ep_lm_plan ON EP_LM (eplanindex)";
    s << "CREATE INDEX ix_ep_sum_plan ON EP_SUM (eplanindex, Nutr_No)";
    s << "CREATE INDEX ix_verbrauchpro ON VerbrauchPro (uid, datum)";
    s << "CREATE INDEX ix_verbrauchdif ON VerbrauchDif (uid, Datum)";
    s << "CREATE INDEX ix_blutprotokoll ON Blutprotokoll (uid, datum)";
    s << "CREATE INDEX ix_help ON help (cname)";
    return s;
}

void createSchema(const QSqlDatabase& db)
{
    QList<SqlStatement> list;
    for (const QString& s : schemaStatements()) list.append({s, {}});
    QString error;
    if (!db_sendAtomic(db, list, &error)) {
        const int nl = error.indexOf(QLatin1Char('\n'));
        throw DbError(error.left(nl), error.mid(nl + 1));
    }
}
