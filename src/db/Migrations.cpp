/*
 * Runs the start-up migrations: migrateOldTables settles and checks the stored schema version,
 * migrateFoodTable scrambles English food names and merges renumbered imports, and
 * migrateCatalogue adds columns and indexes, applies German names once per name-file version and
 * refreshes the search keys. Reads go through db_getwert, db_getcount and db_getTable; the merge
 * and the name changes are written as one db_sendAtomic batch each. The food and catalogue
 * migrations catch every std::exception and close the progress display so start-up goes on, while
 * errors of migrateOldTables outside its table probe reach the caller.
 */
#include "db/Migrations.h"

#include "db/DataRoutines.h"
#include "db/Schema.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/catalogue/BuildError.h"
#include "db/catalogue/MeasureLabels.h"
#include "db/catalogue/TsvFile.h"

#include <QCoreApplication>
#include <QSqlQuery>

// The dots are removed before trimming, so " 3.0.9 " gives 309; text with any other non-digit
// fails toInt and gives 0.
int versionNumber(const QString& version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    digits = digits.trimmed();
    if (digits.isEmpty()) return 0;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

QString incompatibleVersionMessage(const QString& storedVersion)
{
    return QStringLiteral("Ihre Datenbank ist nicht kompatibel mit dieser Version. "
                          "Ihre Datenbank ist kompatibel mit Kalvera \"%1\".")
        .arg(storedVersion);
}

VersionCheck migrateOldTables(const QSqlDatabase& db)
{
    // Row 4 of dbinfo holds the schema version.
    const QString readVersion = QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=4");
    QString stored = db_getwert(db, readVersion, QStringLiteral("datversion"));
    // An empty version means either a very old database or none written yet; the probe of
    // TB_UBereich tells them apart, because in a current database that table is missing and the
    // query throws DbError.
    if (stored.isEmpty()) {
        bool oldTables = true;
        try {
            db_getwert(db, QStringLiteral("SELECT bname FROM TB_UBereich WHERE id=1"), QStringLiteral("bname"));
        } catch (const DbError&) {
            oldTables = false;  // the normal case: a current database
        }
        // The version is written only when still empty; then the listed old tables are dropped.
        if (oldTables && db_getwert(db, readVersion, QStringLiteral("datversion")).isEmpty()) {
            db_sendcommand(db, QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (4, ?)"),
                           {QString::fromLatin1(kSchemaVersion)});
            for (const char* t : {"TB_Best", "TB_days", "TB_Plaene", "TB_Pro", "TB_UBereich", "TB_Uebungen",
                                  "TB_Zuordnung"})
                db_sendcommand(db, QStringLiteral("DROP TABLE ") + QLatin1String(t));
        }
    }
    VersionCheck result;
    // Read again so the result shows the version just written, if any.
    result.storedVersion = db_getwert(db, readVersion, QStringLiteral("datversion"));
    // Only an older version fails: an empty stored version gives 0 and is reported unless the
    // program's own number is 0 as well; an equal or newer one passes.
    if (versionNumber(result.storedVersion) < versionNumber(QString::fromLatin1(kSchemaVersion))) {
        result.compatible = false;
        messages().error(incompatibleVersionMessage(result.storedVersion));
    }
    return result;
}

namespace {
void scrambleEnglishNames(const QSqlDatabase& db, IProgress& progress)
{
    // Only the first food by number is checked: when its English name already starts with the
    // scramble marker, the whole step is skipped, which keeps it from running twice.
    const QString first = db_getcount(db, QStringLiteral("SELECT Bezeichnung_ENG FROM ABBREV ORDER BY NDB_NO LIMIT 1"));
    if (first.left(6) == scrambleMarker()) return;
    progress.start(QStringLiteral("Lebensmitteldaten werden aktualisiert"), 0);
    // Own foods and dishes have no English description: their names stay.
    db_query(db, QStringLiteral("UPDATE ABBREV SET Bezeichnung_ENG=(SELECT F.Long_Desc FROM FOOD_DES F "
                                "WHERE F.NDB_NO=ABBREV.NDB_NO) "
                                "WHERE EXISTS (SELECT 1 FROM FOOD_DES F WHERE F.NDB_NO=ABBREV.NDB_NO "
                                "AND F.Long_Desc IS NOT NULL AND TRIM(F.Long_Desc)<>'')"));
    // Only rows with imported=0 are scrambled here.
    const std::unique_ptr<DbTable> rows =
        db_getTable(db, QStringLiteral("SELECT NDB_NO, Bezeichnung_ENG FROM ABBREV WHERE imported=0"));
    progress.start(QStringLiteral("Lebensmitteldaten werden aktualisiert"), rows->rowCount());
    // A copy of the handle, needed because transaction() cannot be called on the const one; it
    // uses the same connection.
    QSqlDatabase d = db;
    d.transaction();
    QSqlQuery q(d);
    q.prepare(QStringLiteral("UPDATE ABBREV SET Bezeichnung_ENG=? WHERE NDB_NO=?"));
    for (int r = 0; r < rows->rowCount(); ++r) {
        // Bind order follows the placeholders: the scrambled name first, then the food number.
        q.addBindValue(scramble(cleanName(rows->plainText(r, 1))));
        q.addBindValue(rows->text(r, 0));
        // A failed row does not stop the loop, and the transaction is still committed.
        q.exec();  // a failing row is skipped
        progress.setPosition(r + 1);
        // Rows 0, 101, 202 and so on let the event loop run, so the window stays responsive.
        if (r % 101 == 0) QCoreApplication::processEvents();
    }
    // The statement is released before the commit.
    q.finish();
    d.commit();
    progress.finish();
}

// The statements that point every food number old at new: day entries, plan entries,
// personal lists, dishes and their components, household measures. Rows that would then
// be there twice (a personal list or a food's measure holding both numbers) keep one.
QList<SqlStatement> repointFood(const QString& oldNo, const QString& newNo)
{
    // Order matters: the two DELETEs first drop old-number rows whose owner (uid or wid) already
    // holds the new number, else the UPDATEs would double them; the old food itself is deleted
    // last, and only where imported=1. Example: user 5 with list rows for 3901 and 6001 loses the
    // 3901 row, user 6 holding only 3901 gets it changed to 6001.
    QList<SqlStatement> st;
    st.append({QStringLiteral("DELETE FROM US_LM WHERE NDB_NO=? AND EXISTS "
                              "(SELECT 1 FROM US_LM N WHERE N.uid=US_LM.uid AND N.NDB_NO=?)"),
               {oldNo, newNo}});
    st.append({QStringLiteral("DELETE FROM WEIGHT_ORD WHERE NDB_NO=? AND EXISTS "
                              "(SELECT 1 FROM WEIGHT_ORD N WHERE N.wid=WEIGHT_ORD.wid AND N.NDB_NO=?)"),
               {oldNo, newNo}});
    for (const char* t : {"DAY_LM", "EP_LM", "US_LM", "US_MERGELM", "WEIGHT_ORD"})
        st.append({QStringLiteral("UPDATE %1 SET NDB_NO=? WHERE NDB_NO=?").arg(QLatin1String(t)), {newNo, oldNo}});
    st.append({QStringLiteral("UPDATE US_MERGELM SET lmid=? WHERE lmid=?"), {newNo, oldNo}});
    for (const char* t : {"NUT_DATA", "FOOD_DES", "ABBREV"})
        st.append({QStringLiteral("DELETE FROM %1 WHERE NDB_NO=? AND imported=1").arg(QLatin1String(t)), {oldNo}});
    return st;
}

void mergeRenumberedImports(const QSqlDatabase& db, IProgress& progress)
{
    const std::unique_ptr<DbTable> old = db_getTable(
        db, QStringLiteral("SELECT NDB_NO, Bezeichnung FROM ABBREV WHERE imported=1 AND NDB_NO LIKE '39%'"));
    if (old->rowCount() == 0) return;
    progress.start(QStringLiteral("Importierte Lebensmittel werden zusammengeführt"), old->rowCount());
    QList<SqlStatement> merge;
    for (int r = 0; r < old->rowCount(); ++r) {
        const QString oldNo = old->text(r, 0);
        // The new food is found by an identical Bezeichnung among the imports numbered 60...; an
        // old food without such a match is left as it is.
        const QString newNo = db_getcount(
            db, QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE imported=1 AND Bezeichnung=? AND NDB_NO LIKE '60%'"),
            {old->value(r, 1)});
        if (!newNo.isEmpty()) merge += repointFood(oldNo, newNo);
        progress.setPosition(r + 1);
        QCoreApplication::processEvents();
    }
    // All or nothing: a merge that stops half-way would leave references to deleted foods.
    // A failed merge changes nothing and is tried again at the next start.
    if (!merge.isEmpty()) db_sendAtomic(db, merge);
    progress.finish();
}
}  // namespace

void migrateFoodTable(const QSqlDatabase& db, IProgress& progress)
{
    try {
        // The scramble runs before the merge; an exception in it skips the merge too.
        scrambleEnglishNames(db, progress);
        mergeRenumberedImports(db, progress);
    } catch (const std::exception&) {
        progress.finish();  // errors of this migration are swallowed; the program goes on
    }
}

namespace {
// WHERE 1=0 reads no rows: only whether the statement can be prepared counts, so a DbError means
// the column or the table is missing. Both names are put into the SQL text as given.
bool hasColumn(const QSqlDatabase& db, const QString& table, const QString& column)
{
    try {
        db_query(db, QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(column, table));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void addMissingColumns(const QSqlDatabase& db)
{
    for (const char* c : {"Suchname", "Suchname_ENG"})
        if (!hasColumn(db, QStringLiteral("ABBREV"), QLatin1String(c)))
            db_execDdl(db, QStringLiteral("ALTER TABLE ABBREV ADD COLUMN %1 TEXT").arg(QLatin1String(c)));
    for (const char* c : {"MengeMin_W", "MengeMax_W", "MengeMin_DGE_W", "MengeMax_DGE_W", "MengeMin_DRI_W",
                          "MengeMax_DRI_W", "MengeMin_RQ_W", "MengeMax_RQ_W"})
        if (!hasColumn(db, QStringLiteral("Tagesdosis"), QLatin1String(c)))
            db_execDdl(db, QStringLiteral("ALTER TABLE Tagesdosis ADD COLUMN %1 REAL").arg(QLatin1String(c)));
    // The search-key index statements run on every call, whether or not a column was just added.
    for (const QString& sql : searchKeyIndexStatements()) db_query(db, sql);
}

void applyGermanNames(const QSqlDatabase& db, IProgress& progress, const CatalogueNameData& names)
{
    // An empty name file gives empty names, which skips that part below.
    const FoodNames foods = names.foodNames.isEmpty()
                                ? FoodNames()
                                : FoodNames(parseTsvText(QString::fromUtf8(names.foodNames), QStringLiteral("food_names_de.tsv")));
    const MeasureLabels measures =
        names.measureNames.isEmpty()
            ? MeasureLabels()
            : MeasureLabels(parseTsvText(QString::fromUtf8(names.measureNames), QStringLiteral("measure_names.tsv")));

    QList<SqlStatement> batch;
    if (!foods.isEmpty()) {
        const std::unique_ptr<DbTable> rows =
            db_getTable(db, QStringLiteral("SELECT NDB_NO, Bezeichnung, Bezeichnung_ENG FROM ABBREV WHERE uid=0"));
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString number = rows->text(r, 0);
            const QString current = rows->plainText(r, 1), english = rows->plainText(r, 2);
            const QString german = foods.nameOf(number);
            // Only names nobody has changed: those still equal to the English one.
            if (german.isEmpty() || current != english || german == current) continue;
            // ABBREV gets the scrambled German name with both search keys; FOOD_DES gets the
            // German name as it is.
            batch.append({QStringLiteral("UPDATE ABBREV SET Bezeichnung=?, Suchname=?, Suchname_ENG=? WHERE NDB_NO=? AND uid=0"),
                          {scramble(german), searchKeyOf(german), englishSearchKeyOf(english, german), number}});
            batch.append({QStringLiteral("UPDATE FOOD_DES SET Desc_GER=? WHERE NDB_NO=? AND uid=0"), {german, number}});
        }
    }
    if (!measures.isEmpty()) {
        const std::unique_ptr<DbTable> rows = db_getTable(db, QStringLiteral("SELECT ID, wlabel, wlabel_ger FROM WEIGHT_LABEL"));
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString german = measures.germanLabelOfEnglish(rows->text(r, 1));
            // A measure is skipped when its English label has no German one or the stored German
            // label, trimmed, already equals it.
            if (german.isEmpty() || german == rows->text(r, 2).trimmed()) continue;
            batch.append({QStringLiteral("UPDATE WEIGHT_LABEL SET wlabel_ger=? WHERE ID=?"), {german, rows->value(r, 0)}});
        }
    }
    // The names version row is deleted and inserted again in the same batch, so it is written
    // whether or not it existed, and only together with the name changes; it is written even when
    // no name changed.
    batch.append({QStringLiteral("DELETE FROM dbinfo WHERE ID=?"), {kNamesVersionRow}});
    batch.append({QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (?, ?)"), {kNamesVersionRow, names.version()}});
    progress.start(QStringLiteral("Deutsche Lebensmittelnamen werden übernommen"), 0);
    QCoreApplication::processEvents();
    db_sendAtomic(db, batch);  // all or nothing; a failure is tried again at the next start
    progress.finish();
}
}  // namespace

void migrateCatalogue(const QSqlDatabase& db, IProgress& progress, const CatalogueNameData& names)
{
    try {
        addMissingColumns(db);
        // The names run only when the stored names version differs from the file's; after a
        // successful batch they match and later starts skip this.
        if (!names.isEmpty() &&
            db_getcount(db, QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=?"), {kNamesVersionRow}) != names.version())
            applyGermanNames(db, progress, names);
        // Runs on every call, after the names, so renamed foods get their keys too.
        refreshSearchKeys(db);
    } catch (const std::exception&) {
        progress.finish();  // like the food table migration: the program goes on
    }
}
