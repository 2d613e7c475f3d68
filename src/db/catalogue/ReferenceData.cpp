/*
 * Fills the reference tables of an SQLite database from the TSV files under dataDir/tables, then
 * checks what was stored. writeReferenceData loads each table of referenceTables through
 * insertTableRows. That function matches the file's columns to the table's declared columns and
 * inserts every row with one prepared statement. Consistency queries follow; the blood-value
 * columns are added to Blutprotokoll, the template files are checked, and the schema version row
 * is written. The tables must already exist, and the nutrient check compares against NUTR_DEF, so
 * that table has to be filled beforehand.
 */
#include "db/catalogue/ReferenceData.h"

#include "db/DataRoutines.h"
#include "db/Schema.h"
#include "db/catalogue/BuildError.h"
#include "db/catalogue/TsvFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {
const QRegularExpression& identifierPattern()
{
    // A letter followed by at most 30 letters, digits or underscores, so at most 31 characters.
    // Names are checked against this before they are placed into SQL text.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return re;
}

// Every name passed here has either matched identifierPattern or is a literal, so none contains a
// double quote.
QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

struct ColumnInfo {
    QString name;
    QString type;          // declared type, upper case
    QString defaultValue;  // SQL expression of the default, empty when none
};

QList<ColumnInfo> tableColumns(const QSqlDatabase& db, const QString& table)
{
    QList<ColumnInfo> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) return out;
    while (q.next())
        out.append({q.value(1).toString(), q.value(2).toString().toUpper(), q.value(4).toString()});
    return out;
}

bool isNumericType(const QString& type)
{
    // A substring test on the declared type: "INTEGER", "DOUBLE PRECISION", "REAL", "FLOAT" and
    // "NUMERIC" count as numeric, while "TEXT" and "VARCHAR" do not.
    return type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ||
           type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("FLOA")) ||
           type.contains(QLatin1String("NUM"));
}

// Runs a check query; every row it returns is a fault, described by its column x.
void expectNoRows(const QSqlDatabase& db, const QString& sql, const QString& message)
{
    const QStringList bad = db_getlist(db, sql, QStringLiteral("x"));
    // All faulty values are reported together, joined by commas after the message.
    if (!bad.isEmpty()) throw BuildError(message + QStringLiteral(": ") + bad.join(QStringLiteral(", ")));
}

QString tableFile(const QString& dataDir, const QString& table)
{
    // For dataDir "data" and table "Diaeten" this gives "data/tables/Diaeten.tsv".
    return QDir(dataDir).filePath(QStringLiteral("tables/%1.tsv").arg(table));
}
}  // namespace

QStringList referenceTables()
{
    // writeReferenceData loads the tables in this order.
    return {QStringLiteral("Tagesdosis"), QStringLiteral("Diaeten"),  QStringLiteral("Verbrauch"),
            QStringLiteral("Blutwert"),   QStringLiteral("ERubriken"), QStringLiteral("US_ALL"),
            QStringLiteral("help"),       QStringLiteral("tmpl_data"), QStringLiteral("dbinfo")};
}

void insertTableRows(const QSqlDatabase& db, const QString& table, const TsvFile& file, const QStringList& skipColumns)
{
    if (!identifierPattern().match(table).hasMatch())
        throw BuildError(QStringLiteral("\"%1\" ist kein gültiger Tabellenname (Datei \"%2\").").arg(table, file.fileName));
    const QList<ColumnInfo> columns = tableColumns(db, table);
    if (columns.isEmpty())
        throw BuildError(QStringLiteral("Die Tabelle \"%1\" der Datei \"%2\" gibt es in der Datenbank nicht.")
                             .arg(table, file.fileName));

    QList<int> fileIndex;        // field of each stored column
    QList<bool> numeric;
    QStringList names, values;
    QSet<QString> seen;
    for (int i = 0; i < file.columns.size(); ++i) {
        const QString& c = file.columns.at(i);
        // File columns starting with '#' are notes and are skipped, as are columns listed in
        // skipColumns (an exact, case-sensitive match).
        if (c.startsWith(QLatin1Char('#')) || skipColumns.contains(c)) continue;
        // File columns match table columns regardless of case, and the statement uses the table's
        // own spelling.
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const ColumnInfo& ci) { return ci.name.compare(c, Qt::CaseInsensitive) == 0; });
        if (it == columns.end() || !identifierPattern().match(c).hasMatch())
            throw BuildError(QStringLiteral("Die Datei \"%1\" nennt die Spalte \"%2\", die die Tabelle \"%3\" nicht hat.")
                                 .arg(file.fileName, c, table));
        // Duplicates are found regardless of case: "Name" and "name" fill the same column, so the
        // second one throws.
        if (seen.contains(it->name.toLower()))
            throw BuildError(QStringLiteral("Die Datei \"%1\" nennt die Spalte \"%2\" zweimal.").arg(file.fileName, c));
        seen.insert(it->name.toLower());
        fileIndex << i;
        numeric << isNumericType(it->type);
        names << quoted(it->name);
        // An empty field takes the column's default (our own schema text), else NULL.
        values << (it->defaultValue.isEmpty() ? QStringLiteral("?")
                                              : QStringLiteral("COALESCE(?, %1)").arg(it->defaultValue));
    }
    // Throws when every column of the file was skipped.
    if (names.isEmpty()) throw BuildError(QStringLiteral("Die Datei \"%1\" hat keine Spalten.").arg(file.fileName));

    QSqlQuery q(db);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    if (!q.prepare(sql))
        throw BuildError(QStringLiteral("Die Tabelle \"%1\" kann nicht gefüllt werden: %2").arg(table, q.lastError().text()));
    for (int r = 0; r < file.rowCount(); ++r) {
        const QStringList& row = file.rows.at(r);
        for (int k = 0; k < fileIndex.size(); ++k) {
            const QString& v = row.at(fileIndex.at(k));
            // An empty field is bound as NULL, which lets a COALESCE default take effect.
            if (v.isEmpty()) {
                q.bindValue(k, QVariant());
                continue;
            }
            if (numeric.at(k)) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok)
                    throw BuildError(QStringLiteral("In %1 ist \"%2\" keine Zahl (Spalte \"%3\").")
                                         .arg(file.where(r), v, file.columns.at(fileIndex.at(k))));
                q.bindValue(k, d);
            } else {
                q.bindValue(k, v);
            }
        }
        // Rows are executed one at a time, and the first failing row throws, naming that row.
        if (!q.exec())
            throw BuildError(QStringLiteral("%1 kann nicht gespeichert werden: %2").arg(file.where(r), q.lastError().text()));
    }
}

void writeReferenceData(const QSqlDatabase& db, const QString& dataDir)
{
    for (const QString& table : referenceTables()) {
        const QString name = tableFile(dataDir, table);
        insertTableRows(db, table, readTsvFile(name));
    }
    const QString dosis = tableFile(dataDir, QStringLiteral("Tagesdosis"));
    // The first half reports names that occur more than once. The second reports the IDs of rows
    // whose name is NULL or only blanks.
    expectNoRows(db,
                 QStringLiteral("SELECT Bezeichnung AS x FROM Tagesdosis GROUP BY Bezeichnung HAVING COUNT(*) > 1 "
                                "UNION ALL SELECT ID FROM Tagesdosis WHERE TRIM(COALESCE(Bezeichnung,''))=''"),
                 QStringLiteral("In \"%1\" sind Bezeichnungen doppelt oder leer").arg(dosis));
    // Rows with Nutr_NO '0' are exempt from this check.
    expectNoRows(db,
                 QStringLiteral("SELECT Bezeichnung AS x FROM Tagesdosis WHERE Nutr_NO<>'0' "
                                "AND Nutr_NO NOT IN (SELECT Nutr_No FROM NUTR_DEF)"),
                 QStringLiteral("In \"%1\" verweisen Zeilen auf unbekannte Nährstoffe").arg(dosis));
    // A comparison with NULL yields NULL in SQL, so a row whose minimum or maximum is NULL is not
    // reported.
    expectNoRows(db,
                 QStringLiteral("SELECT Bezeichnung AS x FROM Tagesdosis WHERE (MengeMin>=MengeMax) OR (MengeMin_DGE>=MengeMax_DGE) "
                                "OR (MengeMin_DRI>=MengeMax_DRI) OR (MengeMin_RQ>=MengeMax_RQ) "
                                "OR MengeMin<0 OR MengeMin_DGE<0 OR MengeMin_DRI<0 OR MengeMin_RQ<0 "
                                // the women's doses, each falling back to the men's
                                "OR COALESCE(MengeMin_W,MengeMin)>=COALESCE(MengeMax_W,MengeMax) "
                                "OR COALESCE(MengeMin_DGE_W,MengeMin_DGE)>=COALESCE(MengeMax_DGE_W,MengeMax_DGE) "
                                "OR COALESCE(MengeMin_DRI_W,MengeMin_DRI)>=COALESCE(MengeMax_DRI_W,MengeMax_DRI) "
                                "OR COALESCE(MengeMin_RQ_W,MengeMin_RQ)>=COALESCE(MengeMax_RQ_W,MengeMax_RQ) "
                                "OR MengeMin_W<0 OR MengeMin_DGE_W<0 OR MengeMin_DRI_W<0 OR MengeMin_RQ_W<0"),
                 QStringLiteral("In \"%1\" ist das Minimum nicht kleiner als das Maximum").arg(dosis));

    const QString diets = tableFile(dataDir, QStringLiteral("Diaeten"));
    // "index" is quoted because it is an SQL keyword. There must be exactly one such row.
    if (db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM Diaeten WHERE \"index\"=9")).toInt() != 1)
        throw BuildError(QStringLiteral("In \"%1\" fehlt die Zeile mit dem Index 9 (eigene Werte des Berechners).").arg(diets));
    // The second half reports a repeated (Protein, Kohlenhydrate, Fett) triple under the smallest
    // name in its group.
    expectNoRows(db,
                 QStringLiteral("SELECT Bezeichnung AS x FROM Diaeten GROUP BY Bezeichnung HAVING COUNT(*) > 1 "
                                "UNION ALL SELECT MIN(Bezeichnung) FROM Diaeten GROUP BY Protein, Kohlenhydrate, Fett "
                                "HAVING COUNT(*) > 1"),
                 QStringLiteral("In \"%1\" sind Namen oder Anteile doppelt").arg(diets));

    // Blood values: every short name is a column of Blutprotokoll.
    const QString blood = tableFile(dataDir, QStringLiteral("Blutwert"));
    // Short names are compared in upper case, so "Hb" and "HB" count as the same name. A row with
    // von >= bis is reported too.
    expectNoRows(db,
                 QStringLiteral("SELECT Kurzbezeichnung AS x FROM Blutwert GROUP BY UPPER(Kurzbezeichnung) HAVING COUNT(*) > 1 "
                                "UNION ALL SELECT Kurzbezeichnung FROM Blutwert WHERE von >= bis"),
                 QStringLiteral("In \"%1\" sind Kurzbezeichnungen doppelt oder Bereiche leer").arg(blood));
    QSet<QString> present;
    // Column names are kept upper-cased, so an existing column is found regardless of case.
    for (const ColumnInfo& c : tableColumns(db, QStringLiteral("Blutprotokoll"))) present.insert(c.name.toUpper());
    for (const QString& shortName :
         db_getlist(db, QStringLiteral("SELECT Kurzbezeichnung FROM Blutwert ORDER BY ID"), QStringLiteral("Kurzbezeichnung"))) {
        // The short name is checked before it goes into the ALTER TABLE text.
        if (!identifierPattern().match(shortName).hasMatch())
            throw BuildError(QStringLiteral("In \"%1\" ist \"%2\" keine gültige Kurzbezeichnung.").arg(blood, shortName));
        if (present.contains(shortName.toUpper())) continue;
        // Each missing short name gets a DOUBLE column, and the set is updated straight away.
        db_query(db, QStringLiteral("ALTER TABLE Blutprotokoll ADD %1 DOUBLE").arg(quoted(shortName)));
        present.insert(shortName.toUpper());
    }

    // Report templates: the files exist below the data folder.
    const QDir base(dataDir);
    for (const QString& f : db_getlist(db, QStringLiteral("SELECT tmpl_file FROM tmpl_data"), QStringLiteral("tmpl_file"))) {
        // Each path must be relative and non-empty, must not climb out of the folder once cleaned,
        // and must name an existing file. "reports/a.html" can pass, while "a/../../x" cleans to
        // "../x" and throws.
        const QString clean = QDir::cleanPath(f);
        if (f.isEmpty() || QDir::isAbsolutePath(f) || clean.startsWith(QLatin1String("..")) ||
            !QFileInfo(base.filePath(clean)).isFile())
            throw BuildError(QStringLiteral("Die Vorlage \"%1\" aus \"%2\" fehlt im Ordner \"%3\".")
                                 .arg(f, tableFile(dataDir, QStringLiteral("tmpl_data")), dataDir));
    }

    // Exactly one row must carry shippedUserName().
    if (db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM US_ALL WHERE uname=?"), {shippedUserName()}).toInt() != 1)
        throw BuildError(QStringLiteral("In \"%1\" fehlt der Benutzer \"%2\".")
                             .arg(tableFile(dataDir, QStringLiteral("US_ALL")), shippedUserName()));
    // The file has to supply row 1 and must not supply row 4; the next statement writes row 4 with
    // kSchemaVersion.
    if (db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM dbinfo WHERE ID=1")).toInt() != 1 ||
        db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM dbinfo WHERE ID=4")).toInt() != 0)
        throw BuildError(QStringLiteral("\"%1\" muss die Version der Lebensmitteldaten (ID 1) enthalten; "
                                        "die Schemaversion (ID 4) schreibt das Programm selbst.")
                             .arg(tableFile(dataDir, QStringLiteral("dbinfo"))));
    db_query(db, QStringLiteral("INSERT INTO dbinfo (ID, datversion) VALUES (4, ?)"), {QString::fromLatin1(kSchemaVersion)});
}

// The user name that US_ALL has to contain exactly once.
QString shippedUserName() { return QStringLiteral("Standard Benutzer"); }
