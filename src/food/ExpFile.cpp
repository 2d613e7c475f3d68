/*
 * Reads and writes the own-food export, a ZIP archive holding a single INI member. ExpIniDocument
 * keeps sections and entries in file order. ownFoodsExpDocument fills it from ABBREV and NUT_DATA,
 * toBytes turns it into UTF-8 text and exportOwnFoodsFile wraps that text in the archive. On
 * import, readExpMember checks the archive and extracts the member, fromBytes parses it, and
 * importOwnFoods validates each food's names and values and stores each food in its own
 * transaction under a free own-food number. Paired "<i>_ABBREV" and "<i>_NUT_DATA" sections share
 * the prefix i, which nutSectionNameOf uses to find one from the other.
 */
#include "food/ExpFile.h"

#include "core/Archive.h"
#include "core/Spreadsheet.h"
#include "core/TextRoutines.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Scramble.h"
#include "db/SearchKey.h"
#include "db/Values.h"
#include "food/Dishes.h"
#include "food/Nutrients.h"
#include "food/OwnFoods.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <cmath>

namespace {
// Every query in this file goes through the main database connection.
QSqlDatabase db() { return mainDatabase(); }

// Summary keys of a "<i>_ABBREV" section and their ABBREV columns, in file order.
const QList<QPair<QString, QString>>& summaryKeys()
{
    // The pair order is the key order written in each ABBREV section. It is also the order of the
    // Protein to Fiber_TD columns selected in ownFoodsExpDocument (result columns 3 to 8) and
    // inserted in importOwnFoods, so all three must change together.
    static const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("Protein"), QStringLiteral("protein")},     {QStringLiteral("Carbohydrt"), QStringLiteral("carbohydrt")},
        {QStringLiteral("Lipid_Tot"), QStringLiteral("lipid_tot")}, {QStringLiteral("Energ_Kcal"), QStringLiteral("energ_kcal")},
        {QStringLiteral("Water"), QStringLiteral("water")},         {QStringLiteral("Fiber_TD"), QStringLiteral("fiber_td")}};
    return keys;
}


// Replaces the last "ABBREV" in the section name with "NUT_DATA" and keeps what surrounds it:
// "3_ABBREV" gives "3_NUT_DATA". Its only caller passes names that contain "ABBREV".
QString nutSectionNameOf(const QString& abbrevSection)
{
    const int at = abbrevSection.lastIndexOf(QStringLiteral("ABBREV"));
    return abbrevSection.left(at) + QStringLiteral("NUT_DATA") + abbrevSection.mid(at + 6);
}
}  // namespace

// ---- ExpIniDocument ----

bool ExpIniDocument::Section::contains(const QString& key) const
{
    // Keys are compared without regard to case, and the first match decides.
    for (const auto& e : entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ExpIniDocument::Section::value(const QString& key, const QString& defaultValue) const
{
    // Returns the first matching entry trimmed; defaultValue comes back untrimmed when no key
    // matches.
    for (const auto& e : entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) return e.second.trimmed();
    return defaultValue;
}

ExpIniDocument::Section& ExpIniDocument::addSection(const QString& name)
{
    // Returns a reference into m_sections. A later addSection may reallocate the list, so callers
    // finish with one section before adding the next.
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

const ExpIniDocument::Section* ExpIniDocument::section(const QString& name) const
{
    // When two sections share a name, the first one is returned.
    for (const Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QByteArray ExpIniDocument::toBytes() const
{
    QString text;
    for (const Section& s : m_sections) {
        // Each section is followed by an empty line, and values are written exactly as stored.
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto& e : s.entries) text += e.first + QLatin1Char('=') + e.second + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // No byte order mark is written; fromBytes would strip one if present.
    return text.toUtf8();
}

ExpIniDocument ExpIniDocument::fromBytes(const QByteArray& bytes)
{
    // The whole input is decoded as UTF-8 first. Any invalid sequence makes the entire text fall
    // back to Windows-1252, not just the faulty line.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = fromWindows1252(bytes);
    // The byte order mark is removed so that a first line "[name]" is still recognised as a
    // section header.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    ExpIniDocument doc;
    Section* current = nullptr;
    // Splitting on '\n' and trimming each line also removes the '\r' of the "\r\n" endings that
    // toBytes writes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // Lines starting with ';' are comments.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &doc.addSection(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without '=' and lines with an empty key. Entries before the first
        // section header are dropped because current is still null.
        if (eq <= 0 || !current) continue;
        current->add(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return doc;
}

// ---- Export ----

QString expMemberName(const QString& exportFileName)
{
    // completeBaseName keeps every dot but the last, so "foods.v2.exp" gives "foods.v2.$$$".
    return QFileInfo(exportFileName).completeBaseName() + QStringLiteral(".$$$");
}

QString expProposedFileName(const QString& userName) { return QStringLiteral("lm_export_") + userName + QStringLiteral(".exp"); }

ExpIniDocument ownFoodsExpDocument(int uid, IProgress& progress)
{
    ExpIniDocument doc;
    const auto foods = db_getTable(db(),
                                   QStringLiteral("SELECT NDB_NO, Bezeichnung, Bezeichnung_ENG, Protein, Carbohydrt, "
                                                  "Lipid_Tot, Energ_Kcal, Water, Fiber_TD FROM ABBREV WHERE uid=? "
                                                  "ORDER BY autoid"),
                                   {uid});
    const int n = foods->rowCount();
    for (int i = 0; i < n; ++i) {
        // The progress is restarted with the same total for every food; the caption counts from 0,
        // like the section prefix.
        progress.start(QStringLiteral("Exportiere N° %1 von %2").arg(i).arg(n), n);
        progress.setPosition(i);
        // The section prefix is the row index in autoid order, and the names are copied as stored
        // in ABBREV.
        ExpIniDocument::Section& a = doc.addSection(QString::number(i) + QStringLiteral("_ABBREV"));
        a.add(QStringLiteral("Bezeichnung"), foods->text(i, 1).trimmed());
        a.add(QStringLiteral("Bezeichnung_ENG"), foods->text(i, 2).trimmed());
        // Result columns 3 + k follow summaryKeys(); an empty cell is written as "0".
        for (int k = 0; k < summaryKeys().size(); ++k) {
            const QString v = foods->text(i, 3 + k).trimmed();
            a.add(summaryKeys().at(k).first, v.isEmpty() ? QStringLiteral("0") : v);
        }
        ExpIniDocument::Section& nd = doc.addSection(QString::number(i) + QStringLiteral("_NUT_DATA"));
        // Only values above 0 are exported. On import, any active nutrient missing from the
        // section is stored as 0.
        const auto values = db_getTable(db(),
                                        QStringLiteral("SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_NO=? AND uid=? "
                                                       "AND Nutr_Val>0 ORDER BY rowid"),
                                        {foods->text(i, 0).trimmed(), uid});
        for (int r = 0; r < values->rowCount(); ++r)
            nd.add(values->text(r, 0).trimmed(), formatValue(numberText(values->value(r, 1).toDouble())));
    }
    progress.finish();
    return doc;
}

// ---- Import ----

ExpImportResult importOwnFoods(const ExpIniDocument& doc, int uid, IProgress& progress)
{
    // The document is already parsed at this point, so the file counts as readable even if no food
    // gets imported.
    ExpImportResult result;
    result.readable = true;
    QList<const ExpIniDocument::Section*> foods;
    // Matching on "ABBREV" collects the food sections only; the NUT_DATA sections are reached
    // through nutSectionNameOf.
    for (const ExpIniDocument::Section& s : doc.sections())
        if (s.name.contains(QStringLiteral("ABBREV"))) foods << &s;
    const NutrientList& active = nutrients().ActiveNutrients;
    // Names and numbers present, read once for the whole file.
    QSet<QString> names;
    // Names are read once and extended after each successful import, so a name that repeats in the
    // file is skipped the second time.
    for (const QString& n : db_getlist(db(), QStringLiteral("SELECT Bezeichnung FROM ABBREV"), QStringLiteral("Bezeichnung")))
        names.insert(n);
    QSet<QString> numbers = usedOwnFoodNumbers();

    for (int i = 0; i < foods.size(); ++i) {
        const ExpIniDocument::Section& s = *foods.at(i);
        const QString rawGerman = unscramble(s.value(QStringLiteral("Bezeichnung")));
        const QString rawEnglish = unscramble(s.value(QStringLiteral("Bezeichnung_ENG")));
        // The German name loses control characters before cleaning, while the English name is only
        // cleaned. The test below compares both against their unfiltered forms.
        const QString german = cleanName(withoutControlCharacters(rawGerman));
        const QString english = cleanName(rawEnglish);
        progress.start(QStringLiteral("Importiere: ") + german, int(foods.size()));
        progress.setPosition(i);
        // A nameless food adds an empty entry to failed, so it still counts in the closing
        // message.
        if (german.isEmpty()) {
            result.failed << QString();
            messages().info(QStringLiteral("Ein Lebensmittel ohne Namen wurde übersprungen."));
            continue;
        }
        // The editor cannot take names with control characters (a NUL cuts a name short in
        // other programs): such a food is refused, not stored under a changed name.
        if (german != cleanName(rawGerman) || english != withoutControlCharacters(english)) {
            result.failed << german;
            messages().error(QStringLiteral("Lebensmittel: ") + german +
                             QStringLiteral(" hat einen Namen mit Steuerzeichen und wurde nicht importiert."));
            continue;
        }
        if (names.contains(german)) {
            result.alreadyPresent << german;
            messages().info(QStringLiteral("Lebensmittel: ") + german + QStringLiteral(" schon vorhanden."));
            continue;
        }

        // Values: the six summary keys mapped to their columns, the nutrient values by number.
        // The editor's checks hold for both: numbers of 0 or more, protein, fat and
        // carbohydrates together at most 100 g.
        QString problem;
        // Only the first problem found is kept. A value that fails stops the food below instead of
        // being stored.
        auto take = [&problem](const QString& text, const QString& caption, double* v) {
            if (editorValue(text, v) && *v >= 0) return;
            if (problem.isEmpty())
                problem = QStringLiteral("Der Wert \"%1\" bei \"%2\" ist keine gültige Menge.").arg(text, caption);
        };
        SqlParams summary;
        NutrientEditorRows summaryRows;
        // summary is built in summaryKeys() order, which is the column order of the ABBREV INSERT.
        for (const auto& [key, column] : summaryKeys()) {
            double v = 0;
            take(s.value(key), key, &v);
            summary << v;
            summaryRows.append({nutrientOfAbbrevColumn(column), key, numberText(v)});
        }
        // If the paired NUT_DATA section is missing, every nutrient value stays 0 without an
        // error.
        const ExpIniDocument::Section* nut = doc.section(nutSectionNameOf(s.name));
        QList<double> nutValues;
        NutrientEditorRows nutRows;
        // One value per active nutrient in list order, so nutValues.at(k) lines up with
        // active.numbers.at(k) in the batch.
        for (const QString& n : active.numbers) {
            double v = 0;
            if (nut) take(nut->value(n), n, &v);
            nutValues << v;
            nutRows.append({n, n, numberText(v)});
        }
        // The macro total is checked on the summary values first, then on the nutrient values; the
        // first problem is reported.
        if (problem.isEmpty()) problem = checkMacroTotal(summaryRows).trimmed();
        if (problem.isEmpty()) problem = checkMacroTotal(nutRows).trimmed();
        if (!problem.isEmpty()) {
            result.failed << german;
            messages().error(QStringLiteral("Lebensmittel: ") + german +
                             QStringLiteral(" enthält ungültige Werte und wurde nicht importiert.\n") + problem);
            continue;
        }

        const QString storedGerman = scramble(german);
        // The batch is built per number, so it fits whichever free number storeUnderFreeNumber
        // uses.
        auto statements = [&](const QString& number) {
            QList<SqlStatement> batch;
            // An empty English name is stored as an empty text rather than scrambled.
            batch.append({QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, protein, carbohydrt, "
                                         "lipid_tot, energ_kcal, water, fiber_td, uid, NDB_No_INT) "
                                         "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                          SqlParams{number, storedGerman, english.isEmpty() ? QStringLiteral("") : scramble(english)} +
                              summary + SqlParams{uid, number.toInt()}});
            batch.append(searchKeyUpdate(number, german, english));
            batch.append({QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, imported, FdGrp_Cd, uid) "
                                         "VALUES (?,?,-1,?,?)"),
                          {number, storedGerman, kDishGroupCode, uid}});
            // Writes one row for every active nutrient, including those whose value is 0.
            for (int k = 0; k < active.size(); ++k)
                batch.append({QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, uid) VALUES (?,?,?,?)"),
                              {number, active.numbers.at(k), nutValues.at(k), uid}});
            return batch;
        };
        QString error;
        // Hands over the set of used own-food numbers that was read before the loop.
        if (storeUnderFreeNumber(statements, &error, &numbers).isEmpty()) {
            result.failed << german;
            messages().error(QStringLiteral("Lebensmittel: ") + german +
                             QStringLiteral(" konnte nicht importiert werden.\n") + error);
            continue;
        }
        // A name is added only after its food was stored, so a failed food does not block a later
        // one of the same name.
        names.insert(german);
        ++result.imported;
    }
    progress.finish();
    return result;
}

ExpImportResult importOwnFoodsFile(const QString& fileName, int uid, IProgress& progress)
{
    ExpImportResult result;
    QByteArray member;
    // readable stays false, and the reason is both shown and returned in result.error.
    if (!readExpMember(fileName, &member, &result.error)) {
        messages().error(result.error);
        return result;
    }
    // The import result replaces result as a whole.
    result = importOwnFoods(ExpIniDocument::fromBytes(member), uid, progress);
    QString text = QStringLiteral("Import abgeschlossen. Es wurden %1 Lebensmittel importiert.").arg(result.imported);
    if (!result.failed.isEmpty())
        text += QStringLiteral("\n%1 Lebensmittel konnten nicht importiert werden.").arg(result.failed.size());
    messages().info(text);
    return result;
}

// ---- The archive ----

int exportOwnFoodsFile(int uid, const QString& fileName, IProgress& progress, QString* error)
{
    const ExpIniDocument doc = ownFoodsExpDocument(uid, progress);
    int foods = 0;
    // Each "_ABBREV" section is one food, so counting them gives the number of foods written.
    for (const ExpIniDocument::Section& s : doc.sections())
        if (s.name.endsWith(QStringLiteral("_ABBREV"))) ++foods;
    QString archiveError;
    // Returning -1 keeps a failure apart from an export of zero foods, which returns 0.
    if (!writeArchive(fileName, {ArchiveMember{expMemberName(fileName), doc.toBytes(), false}}, &archiveError, true)) {
        if (error)
            *error = QStringLiteral("Die Exportdatei \"%1\" konnte nicht geschrieben werden.\n%2")
                         .arg(QFileInfo(fileName).fileName(), archiveError);
        return -1;
    }
    return foods;
}

bool readExpMember(const QString& fileName, QByteArray* member, QString* error)
{
    const QString shown = QFileInfo(fileName).fileName();
    QStringList names;
    QString archiveError;
    // Anything that is not a regular file, or whose entry list cannot be read, is reported as not
    // a readable ZIP archive.
    if (!QFileInfo(fileName).isFile() || !archiveEntryNames(fileName, names, &archiveError)) {
        *error = QStringLiteral("Die Datei \"%1\" ist keine Exportdatei eigener Lebensmittel "
                                "(kein lesbares ZIP-Archiv). Es wurde nichts importiert.")
                     .arg(shown);
        return false;
    }
    // Exactly one member: the INI text ".$$$" without folder. An export whose file was
    // renamed afterwards still holds the member under its old name; that one is taken too.
    if (names.size() != 1 || names.first().contains(QLatin1Char('/')) || names.first().contains(QLatin1Char('\\')) ||
        !names.first().endsWith(QStringLiteral(".$$$"), Qt::CaseInsensitive) || safeEntryPath(names.first()).isEmpty()) {
        *error = QStringLiteral("Die Datei \"%1\" enthält nicht nur die erwarteten Lebensmitteldaten und wird "
                                "nicht importiert.")
                     .arg(shown);
        return false;
    }
    // The last argument, 16 × 1024 × 1024 bytes = 16 MiB, is the read limit; a larger member fails
    // here with archiveError.
    if (!readArchiveMember(fileName, names.first(), *member, &archiveError, 16 * 1024 * 1024)) {
        *error = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden. Es wurde nichts importiert.\n%2")
                     .arg(shown, archiveError);
        return false;
    }
    return true;
}
