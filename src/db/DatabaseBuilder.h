#pragma once
// Builds the shipped Daten.mdb: the schema, the nutrient catalogue read from its source
// archive (see catalogue/CatalogueSource.h) and the reference data of the data folder
// (data/tables/*.tsv, data/food_names_de.tsv, data/measure_names.tsv, data/food_group_rules.tsv,
// data/templates/).
//
// The database is written into a temporary file beside the target in one transaction and
// renamed into place only when everything succeeded; a failure leaves the target as it was.
#include <QSqlDatabase>
#include <QString>

struct CatalogueStats {
    int foods = 0;               // rows of ABBREV / FOOD_DES
    qint64 nutrientValues = 0;   // rows of NUT_DATA
    int nutrients = 0;           // rows of NUTR_DEF
    int measureLabels = 0;       // rows of WEIGHT_LABEL
    int measureLinks = 0;        // rows of WEIGHT_ORD
    int renamedDuplicates = 0;   // foods whose name repeated an earlier one and got their number added
    int skippedWithoutValues = 0; // records of the source without any nutrient value (not taken)
    int vitaminAEstimated = 0;   // foods whose vitamin A (RAE) was estimated from international units
    bool germanNames = true;     // false: built without the German name files (English names in both columns)
};

// The name files of the data folder: German food names and German measure labels.
inline const QString kFoodNamesFile = QStringLiteral("food_names_de.tsv");
inline const QString kMeasureNamesFile = QStringLiteral("measure_names.tsv");

struct CatalogueOptions {
    // A missing name file is no error: the English names and labels stand in for the German
    // ones. For builds before the German names are delivered; an existing file must still be
    // complete.
    bool allowMissingNames = false;
};

// Writes NUT_CAT, NUTR_DEF, FD_GROUP and every current food of the source (those of its list
// foods.index that carry nutrient values) into FOOD_DES, ABBREV (scrambled names), NUT_DATA,
// WEIGHT_LABEL and WEIGHT_ORD of a database that holds the empty schema. Raises BuildError naming the file and record that cannot be read.
// Every food needs a German name in data/food_names_de.tsv (unique among the foods) and every
// measure name a row in data/measure_names.tsv; BuildError names the food or measure otherwise.
CatalogueStats writeCatalogue(const QSqlDatabase& db, const QString& sourceFile, const QString& dataDir,
                              const CatalogueOptions& options = {});

// Everything of the shipped database on an empty schema: writeCatalogue, then the reference
// data (catalogue/ReferenceData.h). Raises BuildError or DbError.
CatalogueStats populateDatabase(const QSqlDatabase& db, const QString& sourceFile, const QString& dataDir,
                                const CatalogueOptions& options = {});

// What a database file at the target holds.
struct ExistingDatabase {
    enum Kind {
        Missing,        // no file
        ShippedOnly,    // a database without data of users (at most "Standard Benutzer" without entries)
        HoldsUserData,  // further users or rows that belong to a user
        Unreadable,     // not a database of this program
    } kind = Missing;
    QString detail;     // German description (what user data, or why unreadable)
};
ExistingDatabase inspectExistingDatabase(const QString& fileName);

struct BuildRequest {
    QString sourceFile;  // catalogue source archive
    QString dataDir;     // the data folder
    QString outFile;     // the database to write
    enum class Existing {
        Refuse,     // a target that holds user data (or cannot be read) is left alone: failure
        Keep,       // a target that holds user data is left alone: success
        Overwrite,  // the target is replaced in any case
    } existing = Existing::Refuse;
    // Also put style.dll and templates/ of the data folder beside the database: replaced when
    // the database is built, only missing files added when it is kept.
    bool installFiles = false;
    bool allowMissingNames = false;  // see CatalogueOptions
};

struct BuildOutcome {
    enum Status { Built, Kept, Refused, Failed } status = Failed;
    QString message;  // German, for the user of the tool
    CatalogueStats stats;
    bool ok() const { return status == Built || status == Kept; }
};
BuildOutcome buildShippedDatabase(const BuildRequest& request);
