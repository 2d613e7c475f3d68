#pragma once
// The two start-up migrations of old databases. Both are idempotent.
#include "db/Platform.h"
#include "db/catalogue/FoodNames.h"

#include <QSqlDatabase>
#include <QString>

struct VersionCheck {
    bool compatible = true;
    QString storedVersion;  // row 4 of dbinfo as stored (may be empty)
};

// Digits of a version run together ("3.0.0.9" -> 3009, "" -> 0).
int versionNumber(const QString& version);
QString incompatibleVersionMessage(const QString& storedVersion);

// Old tables: writes the schema version and drops the old tables of a very old database,
// then checks that the stored schema version is not older than the program's. An older
// one is shown as an error (start-up goes on) and reported in the result.
VersionCheck migrateOldTables(const QSqlDatabase& db);

// Food table: scrambles the English names when they are still plain (own foods and dishes,
// which have no English description, keep theirs), and merges imported foods that were
// renumbered from "39..." to "60...": every table that holds food numbers is pointed at
// the new number, rows that would be doubled are dropped, and the old food is deleted,
// all in one transaction. Errors are swallowed.
void migrateFoodTable(const QSqlDatabase& db, IProgress& progress);

// Catalogue of databases built before the German names and the search keys:
//   - adds the columns of the search keys (ABBREV.Suchname, Suchname_ENG) with their indexes,
//     and the women's columns of the reference doses (Tagesdosis.MengeMin_W ... MengeMax_RQ_W);
//   - once per version of the name files: gives catalogue foods (uid 0) whose German name
//     still equals the English one their German name (ABBREV.Bezeichnung, FOOD_DES.Desc_GER),
//     and every household measure its German label;
//   - computes the search keys that are missing.
// Errors are swallowed like those of migrateFoodTable. Runs after it.
void migrateCatalogue(const QSqlDatabase& db, IProgress& progress,
                      const CatalogueNameData& names = embeddedCatalogueNames());
