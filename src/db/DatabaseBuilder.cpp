/*
 * Builds the shipped SQLite database from a catalogue source file and the TSV tables of a data
 * folder. buildShippedDatabase first grades any existing target with inspectExistingDatabase;
 * unless told to overwrite, it refuses or keeps a file that holds user rows. It then fills a
 * temporary file beside the target in one transaction through populateDatabase (writeCatalogue,
 * then writeReferenceData) and renames it into place. writeCatalogue reads the nutrient
 * definitions, groups and name tables, then walks the source foods in number order. For each food
 * it maps source nutrient names to numbers, derives vitamin D and vitamin A, and writes FOOD_DES,
 * ABBREV, NUT_DATA and the shared measure labels. Any inconsistency in the inputs ends the build
 * with a German BuildError.
 */
#include "db/DatabaseBuilder.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseFiles.h"
#include "db/Schema.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/catalogue/BuildError.h"
#include "db/catalogue/CatalogueGroups.h"
#include "db/catalogue/CatalogueSource.h"
#include "db/catalogue/FoodNames.h"
#include "db/catalogue/MeasureLabels.h"
#include "db/catalogue/ReferenceData.h"
#include "db/catalogue/TsvFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
QString dataFile(const QString& dataDir, const QString& name) { return QDir(dataDir).filePath(name); }

// A prepared statement that reports its failures as BuildError.
class Insert {
public:
    // Prepared once and executed for every row. Bound values stay in place between exec calls, so
    // a column bound once keeps its value; nutData binds the food number once per food and relies
    // on this.
    Insert(const QSqlDatabase& db, const QString& sql) : m_q(db)
    {
        if (!m_q.prepare(sql)) throw BuildError(QStringLiteral("Interner Fehler: %1\n%2").arg(m_q.lastError().text(), sql));
    }
    void bind(int i, const QVariant& v) { m_q.bindValue(i, v); }
    // where names the record in the error message, for example the source entry of the food being
    // written.
    void exec(const QString& where)
    {
        if (!m_q.exec())
            throw BuildError(QStringLiteral("%1 kann nicht gespeichert werden: %2").arg(where, m_q.lastError().text()));
    }

private:
    QSqlQuery m_q;
};

// Nutrients that the source does not carry in the unit the program compares; they are
// computed from the source values of the same food.
//   320 vitamin A in retinol activity equivalents (mcg): retinol + beta-carotene / 12
//       + (alpha-carotene + beta-cryptoxanthin) / 24
//   328 vitamin D (mcg): the value in international units / 40
struct DerivedInputs {
    // The Nutr_No keys under which vitaminARae and the vitamin D conversion look up their source
    // values.
    QString retinol = QStringLiteral("319"), betaCarotene = QStringLiteral("321"),
            alphaCarotene = QStringLiteral("322"), cryptoxanthin = QStringLiteral("334"),
            vitaminDiu = QStringLiteral("324");
};
const QString kVitaminARae = QStringLiteral("320");
const QString kVitaminDmcg = QStringLiteral("328");

// numbers holds every Nutr_No of NUTR_DEF; numberOfSourceName holds only the rows that have a
// source name.
struct NutrientMap {
    QHash<QString, QString> numberOfSourceName;  // source short name -> Nutr_No
    QSet<QString> numbers;
};

// Writes NUT_CAT, then NUTR_DEF without its "source" column, which only feeds the map. It then
// checks the rows as written in the database, so everything later can rely on them.
NutrientMap writeNutrientDefinitions(const QSqlDatabase& db, const QString& dataDir)
{
    const TsvFile cats = readTsvFile(dataFile(dataDir, QStringLiteral("tables/NUT_CAT.tsv")));
    insertTableRows(db, QStringLiteral("NUT_CAT"), cats);

    const TsvFile defs = readTsvFile(dataFile(dataDir, QStringLiteral("tables/NUTR_DEF.tsv")));
    const int src = defs.requireColumn(QStringLiteral("source"));
    const int no = defs.requireColumn(QStringLiteral("Nutr_No"));
    insertTableRows(db, QStringLiteral("NUTR_DEF"), defs, {QStringLiteral("source")});

    NutrientMap map;
    for (int r = 0; r < defs.rowCount(); ++r) {
        const QString number = defs.rows.at(r).at(no);
        const QString name = defs.rows.at(r).at(src);
        map.numbers.insert(number);
        // An empty source name is allowed only for 320 and 328, whose values writeCatalogue
        // computes instead of reading them from the source.
        if (name.isEmpty()) {
            if (number != kVitaminARae && number != kVitaminDmcg)
                throw BuildError(QStringLiteral("In %1 fehlt der Name in der Quelle (nur 320 und 328 werden berechnet).")
                                     .arg(defs.where(r)));
            continue;
        }
        // A source name mapped to two numbers would make the lookup ambiguous, so it stops the
        // build.
        if (map.numberOfSourceName.contains(name))
            throw BuildError(QStringLiteral("In %1 ist der Quellname \"%2\" doppelt.").arg(defs.where(r), name));
        map.numberOfSourceName.insert(name, number);
    }

    // What the program relies on: the six fixed numbers with their units, German names that
    // are unique, carry no " (" (the caption format) and hold the fragments by which new foods
    // find their summary values, and a unique display order.
    const QString file = defs.fileName;
    const struct {
        const char *number, *unit, *fragment;
    } fixed[] = {{"203", "g", "Protein"}, {"204", "g", "Fett"},      {"205", "g", "Kohlenh"},
                 {"208", "kcal", "Energie"}, {"255", "g", "Wasser"}, {"291", "g", "Ballast"}};
    // Each fixed number must exist with exactly the given unit and a German name containing the
    // fragment in any case, for example 208 in kcal with "Energie"; a row of any other shape fails
    // too.
    for (const auto& f : fixed) {
        const QStringList row = db_getSatz(db, QStringLiteral("SELECT Units, NutrDesc_GER FROM NUTR_DEF WHERE Nutr_No=?"),
                                           {QStringLiteral("Units"), QStringLiteral("NutrDesc_GER")},
                                           {QString::fromLatin1(f.number)});
        if (row.size() != 2 || row.at(0) != QLatin1String(f.unit) ||
            !row.at(1).contains(QLatin1String(f.fragment), Qt::CaseInsensitive))
            throw BuildError(QStringLiteral("In \"%1\" fehlt der Nährstoff %2 in \"%3\" mit einem Namen, der \"%4\" enthält.")
                                 .arg(file, QLatin1String(f.number), QLatin1String(f.unit), QLatin1String(f.fragment)));
    }
    // One query collects every offender: a name used twice, one name for each display order used
    // twice, names containing " (", empty names or units, and categories missing from NUT_CAT. Any
    // result ends the build, and all offenders are listed.
    const QStringList bad = db_getlist(
        db,
        QStringLiteral("SELECT NutrDesc_GER AS x FROM NUTR_DEF GROUP BY NutrDesc_GER HAVING COUNT(*) > 1 "
                       "UNION ALL SELECT MIN(NutrDesc_GER) FROM NUTR_DEF GROUP BY def_order HAVING COUNT(*) > 1 "
                       "UNION ALL SELECT NutrDesc_GER FROM NUTR_DEF WHERE INSTR(NutrDesc_GER, ' (') > 0 "
                       "OR TRIM(COALESCE(NutrDesc_GER, ''))='' OR TRIM(COALESCE(Units, ''))='' "
                       "OR NUT_CAT_ID NOT IN (SELECT id FROM NUT_CAT)"),
        QStringLiteral("x"));
    if (!bad.isEmpty())
        throw BuildError(QStringLiteral("In \"%1\" sind Namen oder Reihenfolgen doppelt, Namen, Einheiten oder "
                                        "Kategorien ungültig: %2")
                             .arg(file, bad.join(QStringLiteral(", "))));
    return map;
}

// For example, roundTo(2.5 / 40, 3): 0.0625 × 1000 = 62.5, std::round rounds the half away from
// zero to 63, and 63 / 1000 = 0.063.
double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}
}  // namespace

namespace {
// The name tables of the data folder; a missing file is an error unless allowed.
template <class Table>
Table readNameTable(const QString& dataDir, const QString& name, bool allowMissing)
{
    // When the file is missing and that is allowed, an empty table is returned; writeCatalogue
    // then checks whether the file exists to decide whether names are required.
    const QString file = dataFile(dataDir, name);
    if (!QFileInfo::exists(file)) {
        if (allowMissing) return Table();
        throw BuildError(QStringLiteral("Die Datei \"%1\" fehlt.").arg(file));
    }
    return Table(readTsvFile(file));
}

// Vitamin A (RAE, mcg) of a food from its source values. With the carotenoid breakdown:
// retinol + beta-carotene / 12 + (alpha-carotene + beta-cryptoxanthin) / 24. Where the source
// gives vitamin A in international units above 0 but no retinol or carotenoid value above 0
// (the breakdown is missing), the value is estimated from the IU as the Standard Reference
// documentation does: IU / 3.33 (retinol) for foods of animal origin, IU / 20 (beta-carotene
// at 0.6 mcg per IU, 12 mcg per RAE) for plant foods.
struct VitaminA {
    double rae = 0;
    bool present = false;
    bool estimated = false;
};
// parts is true when any of the four components is present. Example: retinol 10 and beta-carotene
// 120 give 10 + 120/12 = 20 RAE. An IU value of 0 with no components stores 0. With neither IU nor
// components, present stays false and no 320 value is written.
VitaminA vitaminARae(const QHash<QString, double>& values, const DerivedInputs& in, bool animal)
{
    VitaminA a;
    const bool parts = values.contains(in.retinol) || values.contains(in.betaCarotene) ||
                       values.contains(in.alphaCarotene) || values.contains(in.cryptoxanthin);
    const double iu = values.value(QStringLiteral("318"), 0.0);
    const double fromParts = values.value(in.retinol) + values.value(in.betaCarotene) / 12.0 +
                             (values.value(in.alphaCarotene) + values.value(in.cryptoxanthin)) / 24.0;
    if (iu > 0 && fromParts <= 0) {
        // The animal flag picks the divisor. For example, 333 IU gives 100 RAE for an animal food,
        // and 16.65, rounded to 17, for a plant food.
        a.rae = std::round(animal ? iu / 3.33 : iu / 20.0);
        a.present = a.estimated = true;
    } else if (parts || values.contains(QStringLiteral("318"))) {
        a.rae = std::round(fromParts);
        a.present = true;
    }
    return a;
}
}  // namespace

CatalogueStats writeCatalogue(const QSqlDatabase& db, const QString& sourceFile, const QString& dataDir,
                              const CatalogueOptions& options)
{
    CatalogueStats stats;
    const NutrientMap nutrients = writeNutrientDefinitions(db, dataDir);
    stats.nutrients = int(nutrients.numbers.size());

    const TsvFile groupsFile = readTsvFile(dataFile(dataDir, QStringLiteral("tables/FD_GROUP.tsv")));
    insertTableRows(db, QStringLiteral("FD_GROUP"), groupsFile);
    // The group codes are read back from FD_GROUP as written and handed, together with the rules
    // file, to CatalogueGroups.
    const QSet<QString> groupCodes = [&] {
        const QStringList l = db_getlist(db, QStringLiteral("SELECT FdGrp_Cd FROM FD_GROUP"), QStringLiteral("FdGrp_Cd"));
        return QSet<QString>(l.begin(), l.end());
    }();
    const CatalogueGroups groups(groupCodes, readTsvFile(dataFile(dataDir, QStringLiteral("food_group_rules.tsv"))));
    const QString measureFile = dataFile(dataDir, kMeasureNamesFile);
    const MeasureLabels labels = readNameTable<MeasureLabels>(dataDir, kMeasureNamesFile, options.allowMissingNames);
    const QString namesFile = dataFile(dataDir, kFoodNamesFile);
    const FoodNames germanNames = readNameTable<FoodNames>(dataDir, kFoodNamesFile, options.allowMissingNames);
    // If the names file exists, even when empty, every food needs a German name. Only a missing
    // file, allowed by the options, lets the English name fill both columns. Measure labels follow
    // the same rule below.
    const bool withGerman = !germanNames.isEmpty() || QFileInfo::exists(namesFile);
    // Group codes whose foods count as of animal origin for the vitamin A estimate from IU.
    const QSet<QString> animalGroups = {QStringLiteral("0100"), QStringLiteral("0500"), QStringLiteral("0700"),
                                        QStringLiteral("1000"), QStringLiteral("1300"), QStringLiteral("1500"),
                                        QStringLiteral("1700")};

    CatalogueSource source(sourceFile);
    QList<SourceIndexEntry> index = source.currentFoods();
    // Numbers are compared as strings. stable_sort keeps equal numbers next to each other, and the
    // duplicate check below rejects them.
    std::stable_sort(index.begin(), index.end(),
                     [](const SourceIndexEntry& a, const SourceIndexEntry& b) { return a.number < b.number; });

    Insert foodDes(db, QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd, Long_Desc, Desc_GER) VALUES (?,?,?,?)"));
    Insert abbrev(db, QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, protein, carbohydrt, "
                                     "lipid_tot, energ_kcal, water, fiber_td, NDB_No_INT, Suchname, Suchname_ENG) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    Insert nutData(db, QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val) VALUES (?,?,?)"));
    Insert weightLabel(db, QStringLiteral("INSERT INTO WEIGHT_LABEL (ID, wlabel, wlabel_ger, Gm_Wgt) VALUES (?,?,?,?)"));
    Insert weightOrd(db, QStringLiteral("INSERT OR IGNORE INTO WEIGHT_ORD (NDB_NO, wid) VALUES (?,?)"));

    QHash<QString, int> labelIds;  // English label + grams -> WEIGHT_LABEL.ID
    QSet<QString> names;
    QHash<QString, QString> germanOwner;  // case-folded German name -> food number
    QSet<QString> seenNumbers;
    const DerivedInputs in;
    QHash<QString, double> values;
    for (const SourceIndexEntry& entry : std::as_const(index)) {
        if (seenNumbers.contains(entry.number))
            throw BuildError(QStringLiteral("Die Liste der Quelldatei \"%1\" nennt das Lebensmittel %2 zweimal.")
                                 .arg(sourceFile, entry.number));
        seenNumbers.insert(entry.number);
        // A record without nutrient values is counted as skipped and adds nothing, not even its
        // name, to the uniqueness checks.
        const SourceFood food = source.readFood(entry.number);
        // A record without any value (the source holds a placeholder of that kind) is no food.
        if (food.nutrients.isEmpty()) {
            ++stats.skippedWithoutValues;
            continue;
        }
        const QString where = QStringLiteral("Der Datensatz \"%1\", Eintrag \"%2%3.xml\",")
                                  .arg(sourceFile, CatalogueSource::folder(), food.number);

        // values is reused across foods, cleared for each one, and keyed by Nutr_No.
        values.clear();
        for (const SourceNutrient& n : food.nutrients) {
            const auto it = nutrients.numberOfSourceName.constFind(n.name);
            if (it == nutrients.numberOfSourceName.constEnd())
                throw BuildError(QStringLiteral("%1 nennt den Nährstoff \"%2\", der in \"%3\" fehlt.")
                                     .arg(where, n.name, dataFile(dataDir, QStringLiteral("tables/NUTR_DEF.tsv"))));
            if (values.contains(*it))
                throw BuildError(QStringLiteral("%1 nennt den Nährstoff \"%2\" zweimal.").arg(where, n.name));
            values.insert(*it, n.amount);
        }

        const QString group = groups.groupOf(food.number, food.name);
        if (group.isEmpty())
            throw BuildError(QStringLiteral("%1 gehört zu keiner Lebensmittelgruppe; \"%2\" braucht eine Regel für \"%3\".")
                                 .arg(where, dataFile(dataDir, QStringLiteral("food_group_rules.tsv")), food.name));

        // 100 IU gives 2.5 mcg under 328, replacing any value the source mapped to that number.
        // Vitamin D is set before vitamin A, and neither derivation reads the other's result.
        if (values.contains(in.vitaminDiu)) values.insert(kVitaminDmcg, roundTo(values.value(in.vitaminDiu) / 40.0, 3));
        const VitaminA vitaminA = vitaminARae(values, in, animalGroups.contains(group));
        if (vitaminA.present) values.insert(kVitaminARae, vitaminA.rae);
        if (vitaminA.estimated) ++stats.vitaminAEstimated;

        // Catalogue names are unique: a repeated English name gets the food number added.
        QString name = food.name;
        // The first food with a name keeps it. A later food whose name matches case-folded gets
        // its number appended: "milk" after "Milk" becomes "milk, Nr. " followed by its number.
        // The new name itself then joins the set.
        if (names.contains(name.toCaseFolded())) {
            name += QStringLiteral(", Nr. ") + food.number;
            ++stats.renamedDuplicates;
        }
        names.insert(name.toCaseFolded());

        QString german = name;
        if (withGerman) {
            german = germanNames.nameOf(food.number);
            if (german.isEmpty())
                throw BuildError(QStringLiteral("Das Lebensmittel %1 \"%2\" hat keinen deutschen Namen in \"%3\".")
                                     .arg(food.number, food.name, namesFile));
            // German names must be unique case-folded too; the message names both foods involved.
            const QString key = german.toCaseFolded();
            if (germanOwner.contains(key))
                throw BuildError(QStringLiteral("Der deutsche Name \"%1\" in \"%2\" ist nicht eindeutig: er gehört zu den "
                                                "Lebensmitteln %3 und %4.")
                                     .arg(german, namesFile, germanOwner.value(key), food.number));
            germanOwner.insert(key, food.number);
        }

        foodDes.bind(0, food.number);
        foodDes.bind(1, group);
        foodDes.bind(2, name);
        foodDes.bind(3, german);
        foodDes.exec(where);

        abbrev.bind(0, food.number);
        // ABBREV stores both names scrambled, while FOOD_DES keeps them plain; the search keys
        // come from the plain names.
        abbrev.bind(1, scramble(german));
        abbrev.bind(2, scramble(name));
        // The order matches the ABBREV columns protein, carbohydrt, lipid_tot, energ_kcal, water,
        // fiber_td. A value the food lacks is stored as 0.
        const char* summary[] = {"203", "205", "204", "208", "255", "291"};
        for (int i = 0; i < 6; ++i) abbrev.bind(3 + i, values.value(QString::fromLatin1(summary[i]), 0.0));
        abbrev.bind(9, food.number.toInt());
        abbrev.bind(10, searchKeyOf(german));
        abbrev.bind(11, englishSearchKeyOf(name, german));
        abbrev.exec(where);

        // Sorting by length and then by text puts digit strings of different lengths in numeric
        // order, for example 255 before 1003, where plain string order would put 1003 first.
        QStringList numbers = values.keys();
        std::sort(numbers.begin(), numbers.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        nutData.bind(0, food.number);
        for (const QString& n : std::as_const(numbers)) {
            nutData.bind(1, n);
            nutData.bind(2, values.value(n));
            nutData.exec(where);
            ++stats.nutrientValues;
        }

        for (const SourceMeasure& m : food.measures) {
            // Labels are shared across foods. The key is the English label plus the grams to 10
            // significant digits, so the same label at 244 g and at 245 g becomes two labels.
            const QString english = MeasureLabels::englishLabel(m.amount, m.name);
            const QString key = english + QLatin1Char('\t') + QString::number(m.grams, 'g', 10);
            // 0 means not seen yet, because ids start at 1. A new id is the number of labels so
            // far plus one, so ids run 1, 2, 3 in order of first use.
            int id = labelIds.value(key);
            if (id == 0) {
                QString germanLabel = english;
                if (!labels.isEmpty() || QFileInfo::exists(measureFile)) {
                    germanLabel = labels.germanLabel(m.amount, m.name);
                    if (germanLabel.isEmpty())
                        throw BuildError(QStringLiteral("%1 nennt das Haushaltsmaß \"%2\", das in \"%3\" fehlt.")
                                             .arg(where, m.name, measureFile));
                }
                id = int(labelIds.size()) + 1;
                labelIds.insert(key, id);
                weightLabel.bind(0, id);
                weightLabel.bind(1, english);
                weightLabel.bind(2, germanLabel);
                weightLabel.bind(3, m.grams);
                weightLabel.exec(where);
            }
            // OR IGNORE skips a food–label pair that the table refuses, such as a measure the food
            // lists twice, instead of failing the build.
            weightOrd.bind(0, food.number);
            weightOrd.bind(1, id);
            weightOrd.exec(where);
        }
        ++stats.foods;
    }
    stats.germanNames = withGerman;
    stats.measureLabels = int(labelIds.size());
    // Counted from the table, so links skipped by OR IGNORE are not included.
    stats.measureLinks = db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM WEIGHT_ORD")).toInt();
    return stats;
}

// Runs inside the caller's transaction on a schema made by createSchema. The names version row is
// written only when catalogueNameFiles found name data.
CatalogueStats populateDatabase(const QSqlDatabase& db, const QString& sourceFile, const QString& dataDir,
                                const CatalogueOptions& options)
{
    const CatalogueStats stats = writeCatalogue(db, sourceFile, dataDir, options);
    writeReferenceData(db, dataDir);
    // The names come from these files: the start-up migration has nothing to give.
    const CatalogueNameData names = catalogueNameFiles(dataDir);
    if (!names.isEmpty())
        db_query(db, QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (?, ?)"), {kNamesVersionRow, names.version()});
    return stats;
}

// A missing file returns the default result. A failed open or a DbError from the counts gives
// Unreadable. Otherwise, users other than the shipped one, or rows with a uid other than 0 in the
// user-owned tables or in FD_GROUP and FOOD_DES, give HoldsUserData with their counts.
ExistingDatabase inspectExistingDatabase(const QString& fileName)
{
    ExistingDatabase result;
    if (!QFileInfo::exists(fileName)) return result;
    const QString connection = QStringLiteral("kalvera_build_inspect");
    QString error;
    // create=false, so inspecting never creates the file it looks at.
    if (!openDatabaseConnection(fileName, connection, &error, false)) {
        result.kind = ExistingDatabase::Unreadable;
        result.detail = error;
        return result;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        try {
            QStringList found;
            const int others = db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM US_ALL WHERE uname<>?"),
                                           {shippedUserName()})
                                   .toInt();
            if (others > 0) found << QStringLiteral("weitere Benutzer: %1").arg(others);
            const QStringList tables = db.tables();
            QStringList owned = userOwnedTables();
            // US_ALL is judged above by user name, not by uid.
            owned.removeAll(QStringLiteral("US_ALL"));
            owned << QStringLiteral("FD_GROUP") << QStringLiteral("FOOD_DES");
            for (const QString& t : std::as_const(owned)) {
                // Tables that are absent are skipped, so a database with fewer tables can still be
                // judged.
                if (!tables.contains(t, Qt::CaseInsensitive)) continue;
                const int n = db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE uid<>0").arg(t)).toInt();
                if (n > 0) found << QStringLiteral("Zeilen in %1: %2").arg(t).arg(n);
            }
            result.kind = found.isEmpty() ? ExistingDatabase::ShippedOnly : ExistingDatabase::HoldsUserData;
            result.detail = found.join(QStringLiteral(", "));
        } catch (const DbError& e) {
            result.kind = ExistingDatabase::Unreadable;
            result.detail = QStringLiteral("keine Datenbank dieses Programms (%1)").arg(e.providerText());
        }
    }
    closeDatabaseConnection(connection);
    return result;
}

namespace {
// Copies style.dll and templates/ from the data folder into the folder of the database.
void installFiles(const QString& dataDir, const QString& targetDir, bool replace)
{
    // style.dll plus every file directly inside templates/, in name order; subfolders are not
    // copied.
    QStringList files{QStringLiteral("style.dll")};
    const QDir templates(QDir(dataDir).filePath(QStringLiteral("templates")));
    for (const QString& f : templates.entryList(QDir::Files, QDir::Name)) files << QStringLiteral("templates/") + f;
    QDir(targetDir).mkpath(QStringLiteral("templates"));
    for (const QString& f : std::as_const(files)) {
        const QString from = QDir(dataDir).filePath(f), to = QDir(targetDir).filePath(f);
        // QFile::copy does not overwrite an existing file, so one is removed first when replacing
        // and kept otherwise.
        if (QFileInfo::exists(to)) {
            if (!replace) continue;
            QFile::remove(to);
        }
        if (!QFile::copy(from, to))
            throw BuildError(QStringLiteral("Die Datei \"%1\" kann nicht nach \"%2\" kopiert werden.").arg(from, to));
    }
}

QString statsText(const CatalogueStats& s)
{
    // Each arg fills the lowest placeholder still left, so the fifth call fills %5 at the end of
    // the text and the sixth fills %6 in the middle.
    return QStringLiteral("%1 Lebensmittel, %2 Nährstoffe, %3 Nährwerte, %4 Haushaltsmaße, Vitamin A bei %6 "
                          "Lebensmitteln aus IE geschätzt%5")
        .arg(s.foods)
        .arg(s.nutrients)
        .arg(s.nutrientValues)
        .arg(s.measureLabels)
        .arg(s.germanNames ? QString() : QStringLiteral("; ohne deutsche Namen (englische Namen in beiden Spalten)"))
        .arg(s.vitaminAEstimated);
}
}  // namespace

BuildOutcome buildShippedDatabase(const BuildRequest& request)
{
    BuildOutcome out;
    const QString target = QFileInfo(request.outFile).absoluteFilePath();
    const ExistingDatabase existing = inspectExistingDatabase(target);
    if (request.existing != BuildRequest::Existing::Overwrite) {
        if (existing.kind == ExistingDatabase::HoldsUserData) {
            // Keep leaves the user database in place but may still install support files without
            // replacing existing ones; Refused touches nothing.
            const bool keep = request.existing == BuildRequest::Existing::Keep;
            out.status = keep ? BuildOutcome::Kept : BuildOutcome::Refused;
            out.message = QStringLiteral("Die Datenbank \"%1\" enthält Daten von Benutzern (%2) und wird %3. "
                                         "Mit --force wird sie ersetzt.")
                              .arg(target, existing.detail,
                                   keep ? QStringLiteral("beibehalten") : QStringLiteral("nicht überschrieben"));
            if (keep && request.installFiles) {
                try {
                    installFiles(request.dataDir, QFileInfo(target).absolutePath(), false);
                } catch (const BuildError& e) {
                    out.status = BuildOutcome::Failed;
                    out.message = e.message();
                }
            }
            return out;
        }
        if (existing.kind == ExistingDatabase::Unreadable) {
            out.status = BuildOutcome::Refused;
            out.message = QStringLiteral("Die Datei \"%1\" ist keine lesbare Datenbank dieses Programms (%2) und wird "
                                         "nicht überschrieben. Mit --force wird sie ersetzt.")
                              .arg(target, existing.detail);
            return out;
        }
    }

    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The temporary name ends in ".build-" and the process id, in the target's folder, so the
    // final rename stays within one folder. Its -journal, -wal and -shm companions are cleared
    // before the build and after any failure.
    const QString temp = target + QStringLiteral(".build-%1").arg(QCoreApplication::applicationPid());
    const auto removeTemp = [&] {
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(temp + suffix);
    };
    // Clears leftovers so that openDatabaseConnection with create=true starts on a new, empty
    // file.
    removeTemp();
    const QString connection = QStringLiteral("kalvera_build");
    QString error;
    if (!openDatabaseConnection(temp, connection, &error, true)) {
        out.message = QStringLiteral("Die Datenbank \"%1\" kann nicht angelegt werden: %2").arg(temp, error);
        removeTemp();
        return out;
    }
    restrictToOwner(temp);  // users' health data will live in it
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        try {
            // A file that is renamed into place only when complete needs no journal.
            db_query(db, QStringLiteral("PRAGMA journal_mode=OFF"));
            // journal_mode=OFF and synchronous=OFF trade crash safety for speed; an interrupted
            // build only ever leaves the temporary file, which is never renamed into place.
            db_query(db, QStringLiteral("PRAGMA synchronous=OFF"));
            // The schema is created before the transaction. All rows from populateDatabase go in
            // one transaction, committed before ANALYZE gathers statistics.
            createSchema(db);
            if (!db.transaction()) throw BuildError(db.lastError().text());
            out.stats = populateDatabase(db, request.sourceFile, request.dataDir, {request.allowMissingNames});
            if (!db.commit()) throw BuildError(db.lastError().text());
            db_query(db, QStringLiteral("ANALYZE"));
            ok = true;
        } catch (const BuildError& e) {
            out.message = e.message();
        } catch (const DbError& e) {
            out.message = e.text();
        }
        if (!ok) db.rollback();
    }
    // Closed before the rename, so no connection stays open on the temporary file.
    closeDatabaseConnection(connection);
    if (!ok) {
        removeTemp();
        out.message = QStringLiteral("Daten.mdb wurde nicht erstellt. %1").arg(out.message);
        return out;
    }
    // std::rename is used because QFile::rename does not replace an existing file; an old target
    // is replaced here when overwriting.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        removeTemp();
        out.message = QStringLiteral("Die Datenbank kann nicht nach \"%1\" verschoben werden.").arg(target);
        return out;
    }
    // Files are installed only after the database is in place, and they replace existing copies. A
    // copy failure returns before the status becomes Built, with the new database already in
    // place.
    if (request.installFiles) {
        try {
            installFiles(request.dataDir, QFileInfo(target).absolutePath(), true);
        } catch (const BuildError& e) {
            out.message = e.message();
            return out;
        }
    }
    out.status = BuildOutcome::Built;
    // The elapsed milliseconds are divided by 1000 and shown with one decimal, for example 12345
    // ms as 12.3.
    out.message = QStringLiteral("\"%1\" erstellt: %2 (%3 s).")
                      .arg(target, statsText(out.stats), QString::number(timer.elapsed() / 1000.0, 'f', 1));
    return out;
}
