/*
 * Implements the nutrient vocabulary around NUTR_DEF and NUT_CAT: fixed mappings between six
 * nutrient numbers and ABBREV summary columns, parallel lists read into one process-wide
 * vocabulary, the "Name (unit)" caption format with unit classes, and display scaling by 1000.
 * Each database lookup comes in a pair, and the overload without a connection forwards to
 * mainDatabase(). The legacy column vocabulary turns result-set column names into captions and
 * back through the Bezeichnung table and built-in tables, and scales the thousandth columns.
 * TListviewColumn holds a sum row whose first line EasyEinheit switches to simplified units.
 * EasyEinheit stores the unconverted values and unit parts that easyEinheitBack puts back, and
 * status records which state the row is in.
 */
#include "food/Nutrients.h"

#include "core/TextRoutines.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Values.h"

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------------
// Fixed numbers
// ---------------------------------------------------------------------------------------
namespace {
// One row of the fixed mapping between a nutrient number and its ABBREV summary column, both as
// Latin-1 literals.
struct AbbrevColumn {
    const char* number;
    const char* column;
};
constexpr AbbrevColumn kAbbrevColumns[] = {{"203", "protein"},    {"204", "lipid_tot"}, {"205", "carbohydrt"},
                                           {"208", "energ_kcal"}, {"255", "water"},     {"291", "fiber_td"}};
}  // namespace

QString abbrevColumnOfNutrient(const QString& number)
{
    // The number is trimmed and matched exactly: " 208 " gives "energ_kcal", while "2080" gives
    // the empty text.
    const QString n = number.trimmed();
    for (const AbbrevColumn& c : kAbbrevColumns)
        if (n == QLatin1String(c.number)) return QString::fromLatin1(c.column);
    return {};
}

QString nutrientOfAbbrevColumn(const QString& column)
{
    // Trimmed and lower-cased, so "Protein" and " PROTEIN" both give "203".
    const QString c = column.trimmed().toLower();
    for (const AbbrevColumn& a : kAbbrevColumns)
        if (c == QLatin1String(a.column)) return QString::fromLatin1(a.number);
    return {};
}

const QStringList& fixedNutrientNumbers()
{
    // Built on the first call from kAbbrevColumns, so the list order follows that table.
    static const QStringList numbers = [] {
        QStringList l;
        for (const AbbrevColumn& c : kAbbrevColumns) l << QString::fromLatin1(c.number);
        return l;
    }();
    return numbers;
}

// ---------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------
void NutrientList::clear()
{
    names.clear();
    numbers.clear();
    units.clear();
    orders.clear();
    categoryIds.clear();
}

// A -1 from here makes value() in unitOfNumber and nameOfNumber give the empty text.
int NutrientList::indexOfNumber(const QString& number) const { return int(numbers.indexOf(number.trimmed())); }

int NutrientList::indexOfName(const QString& name) const { return int(names.indexOf(name.trimmed())); }

// The unit part is dropped first: "Protein (g)" looks up "Protein".
int NutrientList::indexOfCaption(const QString& caption) const { return indexOfName(captionNamePart(caption)); }

QString NutrientList::caption(int i) const
{
    // Out of range gives the empty text; if units is shorter than names, units.value(i) is empty
    // and the caption ends in " ()".
    if (i < 0 || i >= names.size()) return {};
    return nutrientCaption(names.at(i), units.value(i));
}

QStringList NutrientList::captions() const
{
    QStringList result;
    result.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) result << caption(i);
    return result;
}

QString NutrientList::unitOfNumber(const QString& number) const { return units.value(indexOfNumber(number)); }

QString NutrientList::nameOfNumber(const QString& number) const { return names.value(indexOfNumber(number)); }

void NutrientCategoryList::clear()
{
    names.clear();
    ids.clear();
}

// An unknown id gives index -1, and names.value(-1) gives the empty text.
QString NutrientCategoryList::nameOfId(const QString& id) const { return names.value(ids.indexOf(id.trimmed())); }

namespace {
// A function-local static created on first use; nutrients(), loadNutrientVocabulary and
// setNutrientVocabulary all share this one object.
NutrientVocabulary& globalVocabulary()
{
    static NutrientVocabulary vocabulary;
    return vocabulary;
}

// One statement per list, so the parallel lists cannot drift apart even where def_order
// repeats; ties are broken by the nutrient number.
NutrientList readNutrientList(const QSqlDatabase& db, const QString& condition)
{
    NutrientList list;
    // The condition is pasted into the WHERE clause, and the columns are read by position 0 to 4,
    // matching the select list.
    const auto table = db_getTable(
        db, QStringLiteral("SELECT Nutr_No, NutrDesc_GER, Units, def_order, NUT_CAT_ID FROM NUTR_DEF WHERE ") +
                condition + QStringLiteral(" ORDER BY def_order, Nutr_No"));
    for (int r = 0; r < table->rowCount(); ++r) {
        list.numbers << table->plainText(r, 0);
        list.names << table->plainText(r, 1);
        list.units << table->plainText(r, 2);
        // def_order is kept as an int; the other fields are kept as plain text.
        list.orders << table->value(r, 3).toInt();
        list.categoryIds << table->plainText(r, 4);
    }
    return list;
}
}  // namespace

NutrientVocabulary readNutrientVocabulary(const QSqlDatabase& db)
{
    NutrientVocabulary v;
    // EasyNutrients is read by its own query with the extra easyview filter, in the same order as
    // the active list.
    v.ActiveNutrients = readNutrientList(db, QStringLiteral("active=1"));
    v.EasyNutrients = readNutrientList(db, QStringLiteral("active=1 AND easyview=1"));
    const auto cats = db_getTable(db, QStringLiteral("SELECT id, bez FROM NUT_CAT ORDER BY def_order, id"));
    for (int r = 0; r < cats->rowCount(); ++r) {
        v.NutrientCategories.ids << cats->plainText(r, 0);
        v.NutrientCategories.names << cats->plainText(r, 1);
    }
    // Set only after every query has returned.
    v.loaded = true;
    return v;
}

// The new vocabulary is built completely before the assignment, so a DbError while reading leaves
// the global one untouched.
void loadNutrientVocabulary(const QSqlDatabase& db) { globalVocabulary() = readNutrientVocabulary(db); }

const NutrientVocabulary& nutrients() { return globalVocabulary(); }

void setNutrientVocabulary(const NutrientVocabulary& vocabulary) { globalVocabulary() = vocabulary; }

// ---------------------------------------------------------------------------------------
// Captions and unit classes
// ---------------------------------------------------------------------------------------
QString nutrientCaption(const QString& name, const QString& unit)
{
    // Nothing is trimmed: "Protein" and "g" give "Protein (g)", and an empty unit gives "Protein
    // ()".
    return name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString captionNamePart(const QString& caption)
{
    // Searches for " (" with its blank, so "Energie(KCal)" has no match and counts as all name.
    const qsizetype pos = caption.indexOf(QStringLiteral(" ("));
    return (pos < 0 ? caption : caption.left(pos)).trimmed();
}

namespace {
// A unit class with its plain text, compared against unit texts, and its bracketed form, searched
// for in captions.
struct UnitForm {
    int unitClass;
    const char* text;
    const char* bracketed;
};
constexpr UnitForm kUnitForms[] = {{UnitClass::Gram, "g", "(g)"},      {UnitClass::Milligram, "mg", "(mg)"},
                                   {UnitClass::Microgram, "mcg", "(mcg)"}, {UnitClass::Percent, "%", "(%)"},
                                   {UnitClass::BE, "BE", "(be)"},     {UnitClass::Kcal, "KCAL", "(kcal)"}};
}  // namespace

int unitClassOfText(const QString& unit)
{
    const QString u = unit.trimmed();
    // The first match in table order wins; "KCAL", "kcal" and " Kcal " all give Kcal.
    for (const UnitForm& f : kUnitForms)
        if (u.compare(QLatin1String(f.text), Qt::CaseInsensitive) == 0) return f.unitClass;
    return UnitClass::Other;
}

int unitClassOfCaption(const QString& caption)
{
    // A substring test with case ignored, in table order: "Jod (MG)" gives Milligram; "(g)" does
    // not match inside "(mg)", because its "(" must come right before the "g".
    for (const UnitForm& f : kUnitForms)
        if (caption.contains(QLatin1String(f.bracketed), Qt::CaseInsensitive)) return f.unitClass;
    return UnitClass::Other;
}

QString unitTextOfClass(int unitClass)
{
    // The table read in reverse: the first entry with the class gives its plain text; Other and
    // unknown classes give the empty text.
    for (const UnitForm& f : kUnitForms)
        if (f.unitClass == unitClass) return QString::fromLatin1(f.text);
    return {};
}

QString replaceCaptionUnit(const QString& caption, const QString& unitPart)
{
    // Cuts at the first "(" and keeps the blank before it: "Eisen (mg)" with "(g)" gives "Eisen
    // (g)", and "Energie(KCal)" with "(kcal)" gives "Energie(kcal)".
    const qsizetype pos = caption.indexOf(QLatin1Char('('));
    if (pos < 0) return caption;
    return caption.left(pos) + unitPart;
}

namespace {
// The text goes through normalizeNumberText and then toFloat; a ConversionError from them is not
// caught here.
double numberOf(const QString& value) { return toFloat(normalizeNumberText(value)); }
}  // namespace

QString scaleDown(double value, bool rounded)
{
    // Example: 1234 gives 1.234, printed "1.2340", or with rounded set "1.2300"; 1500 gives
    // "1.5000".
    double v = value / 1000.0;
    if (rounded) v = round2(v);
    return QString::asprintf("%.4f", v);
}

QString scaleDown(const QString& value, bool rounded) { return scaleDown(numberOf(value), rounded); }

QString scaleUp(double value, bool rounded)
{
    // Example: 0.0015 times 1000 is 1.5, printed "1.50".
    double v = value * 1000.0;
    if (rounded) v = round2(v);
    return QString::asprintf("%.2f", v);
}

QString scaleUp(const QString& value, bool rounded) { return scaleUp(numberOf(value), rounded); }

// ---------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------
namespace {
// Names are compared with the stored name in its readable, trimmed form.
const QString kByName = QStringLiteral(" FROM NUTR_DEF WHERE unscramble(NutrDesc_GER)=?");
// Both fragments have one placeholder, which the lookups below fill with the trimmed number or
// name.
const QString kByNumber = QStringLiteral(" FROM NUTR_DEF WHERE Nutr_No=?");
}  // namespace

QString nutrientNameOfNumber(const QSqlDatabase& db, const QString& number)
{
    // db_getwert reads the named column of the result; the number is trimmed before it is bound.
    return db_getwert(db, QStringLiteral("SELECT NutrDesc_GER") + kByNumber, QStringLiteral("NutrDesc_GER"),
                      {number.trimmed()});
}

QString nutrientNumberOfName(const QSqlDatabase& db, const QString& name)
{
    return db_getwert(db, QStringLiteral("SELECT Nutr_No") + kByName, QStringLiteral("Nutr_No"), {name.trimmed()});
}

QString nutrientUnitOfName(const QSqlDatabase& db, const QString& name)
{
    return db_getwert(db, QStringLiteral("SELECT Units") + kByName, QStringLiteral("Units"), {name.trimmed()});
}

QString nutrientUnitOfNumber(const QSqlDatabase& db, const QString& number)
{
    return db_getwert(db, QStringLiteral("SELECT Units") + kByNumber, QStringLiteral("Units"), {number.trimmed()});
}

QString nutrientNumberOfCaption(const QSqlDatabase& db, const QString& caption)
{
    const QString number = nutrientNumberOfName(db, captionNamePart(caption));
    // The message shows the caption as given, not the name part that was looked up.
    if (number.isEmpty()) messages().plain(caption);
    return number;
}

// The overloads without a connection use mainDatabase().
QString nutrientNameOfNumber(const QString& number) { return nutrientNameOfNumber(mainDatabase(), number); }
QString nutrientNumberOfName(const QString& name) { return nutrientNumberOfName(mainDatabase(), name); }
QString nutrientUnitOfName(const QString& name) { return nutrientUnitOfName(mainDatabase(), name); }
QString nutrientUnitOfNumber(const QString& number) { return nutrientUnitOfNumber(mainDatabase(), number); }
QString nutrientNumberOfCaption(const QString& caption) { return nutrientNumberOfCaption(mainDatabase(), caption); }

// ---------------------------------------------------------------------------------------
// Legacy column vocabulary
// ---------------------------------------------------------------------------------------
QString LegacyColumnKeys::unitOfCode(const QString& code)
{
    // The code is trimmed; every other code, including the empty text, gives the empty unit, and
    // translateCol then builds a caption ending in " ()".
    const QString c = code.trimmed();
    if (c == u"1") return QStringLiteral("g");
    if (c == u"2") return QStringLiteral("KCAL");
    if (c == u"4") return QStringLiteral("mg");
    if (c == u"6") return QStringLiteral("%");
    if (c == u"7") return QStringLiteral("BE");
    return {};
}

const QStringList& LegacyColumnKeys::thousandthColumns()
{
    // Built once on the first call; the entries are lower case because isThousandthColumn
    // lower-cases before comparing.
    static const QStringList columns{
        QStringLiteral("eiweiss"), QStringLiteral("kohlenhydrate"), QStringLiteral("fett"), QStringLiteral("wasser"),
        QStringLiteral("ballaststoffe"), QStringLiteral("mineralien"), QStringLiteral("kupfer"), QStringLiteral("zink"),
        QStringLiteral("eisen"), QStringLiteral("jod"), QStringLiteral("vc"), QStringLiteral("vb6"),
        QStringLiteral("vb12"), QStringLiteral("va"), QStringLiteral("vd"), QStringLiteral("ve"),
        QStringLiteral("vb2"), QStringLiteral("vb5"), QStringLiteral("fc"), QStringLiteral("ena")};
    return columns;
}

namespace {
using Pair = std::pair<const char*, const char*>;
// Built-in captions of columns without a Bezeichnung row; names compared case-sensitively.
constexpr Pair kExactCaptions[] = {{"Menge", "Menge(g)"},
                                   {"Eiweiss", "Eiweiss(g)"},
                                   {"Kohlenhydrate", "Kohlenhydrate(g)"},
                                   {"Fett", "Fett(g)"},
                                   {"Wasser", "Wasser(g)"},
                                   {"Ballaststoffe", "Ballaststoffe(g)"},
                                   {"Mineralien", "Mineralien(g)"}};
// ... and compared in lower case.
constexpr Pair kLowerCaptions[] = {{"eisen", "Eisen (mg)"},
                                   {"zink", "Zink (mg)"},
                                   {"kupfer", "Kupfer (mg)"},
                                   {"jod", "Jod (mg)"},
                                   {"eea", "Essentielle Aminos. (g)"},
                                   {"kcal", "Energie(KCal)"},
                                   {"biowert", "Bio. Wertigkeit (%)"},
                                   {"broteinheiten", "Broteinheiten (BE)"},
                                   {"ffbe", "Fruktosefreie BE"},
                                   {"natrium", "Natrium (g)"},
                                   {"calcium", "Calcium (g)"},
                                   {"magnesium", "Magnesium (g)"}};
// Column names of cleaned captions. Besides the captions named for the legacy table, the
// built-in captions above map back to their column ("Bio. Wertigkeit (%)", "Natrium",
// "Magnesium"), so that every caption translateCol gives is translated back.
constexpr Pair kCaptionColumns[] = {{"Essentielle Aminos.", "EEA"},
                                    {"Energie", "KCAL"},
                                    {"Biologische Wertigkeit (%)", "BIOWERT"},
                                    {"Bio. Wertigkeit (%)", "BIOWERT"},
                                    {"Broteinheiten (BE)", "Broteinheiten"},
                                    {"Fruktosefreie BE", "FFBE"},
                                    {"Menge", "Menge"},
                                    {"Eiweiss", "Eiweiss"},
                                    {"Kohlenhydrate", "Kohlenhydrate"},
                                    {"Fett", "Fett"},
                                    {"Wasser", "Wasser"},
                                    {"Ballaststoffe", "Ballaststoffe"},
                                    {"Mineralien", "Mineralien"},
                                    {"Calcium", "Calcium"},
                                    {"Eisen", "Eisen"},
                                    {"Zink", "Zink"},
                                    {"Kupfer", "Kupfer"},
                                    {"Jod", "Jod"},
                                    {"Natrium", "Natrium"},
                                    {"Magnesium", "Magnesium"}};
}  // namespace

QString translateCol(const QSqlDatabase& db, const QString& column)
{
    // KBEZ is compared with the upper-cased column name, so "eisen" and "Eisen" find the same row.
    const auto row = db_getTable(db, QStringLiteral("SELECT Beschreibung, Einheit FROM Bezeichnung WHERE KBEZ=?"),
                                 {column.toUpper()});
    if (row->rowCount() > 0) {
        // With several matching rows, the last one read counts.
        const int last = row->rowCount() - 1;
        const QString caption = row->plainText(last, 0);
        // A row with an empty Beschreibung falls through to the built-in captions.
        if (!caption.isEmpty())
            return caption + QStringLiteral(" (") + LegacyColumnKeys::unitOfCode(row->plainText(last, 1)) +
                   QLatin1Char(')');
    }
    // Exact names are tried first. "Menge" gives "Menge(g)", but "MENGE" matches neither table
    // and, without a Bezeichnung row, comes back unchanged. "EISEN" is lower-cased, matches
    // "eisen" and gives "Eisen (mg)".
    for (const Pair& p : kExactCaptions)
        if (column == QLatin1String(p.first)) return QString::fromUtf8(p.second);
    const QString lower = column.toLower();
    for (const Pair& p : kLowerCaptions)
        if (lower == QLatin1String(p.first)) return QString::fromUtf8(p.second);
    return column;
}

QString translateCol(const QString& column) { return translateCol(mainDatabase(), column); }

QString translateBez2Col(const QSqlDatabase& db, const QString& caption)
{
    QString cleaned = caption;
    // The units are removed wherever they occur, case ignored: "Eisen (mg)" becomes "Eisen " and
    // then "Eisen". "()" from a caption with an unknown unit code is removed too. "(%)" and "(BE)"
    // are kept, so the table holds those captions with their brackets.
    for (const char* unit : {"(g)", "(mg)", "(KCal)", "()"})
        cleaned.remove(QLatin1String(unit), Qt::CaseInsensitive);
    cleaned = cleaned.trimmed();
    // The built-in table is tried before the database, so these captions never reach Bezeichnung.
    for (const Pair& p : kCaptionColumns)
        if (cleaned == QString::fromUtf8(p.first)) return QString::fromUtf8(p.second);
    // An empty cleaned caption skips the query and goes straight to the error message.
    if (!cleaned.isEmpty()) {
        const QString key =
            db_getwert(db, QStringLiteral("SELECT KBEZ FROM Bezeichnung WHERE Beschreibung=?"), QStringLiteral("KBEZ"),
                       {cleaned});
        if (!key.isEmpty()) return key;
    }
    // The message shows the cleaned caption, not the one passed in.
    messages().plain(QStringLiteral("FEHLER: ") + cleaned);
    return {};
}

QString translateBez2Col(const QString& caption) { return translateBez2Col(mainDatabase(), caption); }

namespace {
bool isThousandthColumn(const QString& column)
{
    // Trimmed and lower-cased, so " Eiweiss " counts as a thousandth column.
    return LegacyColumnKeys::thousandthColumns().contains(column.trimmed().toLower());
}

QString scaleLegacy(const QString& value, double factor)
{
    double v = 0;
    try {
        v = numberOf(value);
    } catch (const ConversionError&) {
        return value;  // not a number: shown as it is rather than breaking a list fill
    }
    const double r = v * factor;
    // -0.0 == 0.0 holds, so a negative zero is also written "0".
    if (r == 0.0) return QStringLiteral("0");
    // Example: "1500" with factor 1/1000 gives 1.5, written "1.5"; the 'g' format with 15 digits
    // drops trailing zeros.
    return QString::number(r, 'g', 15);
}
}  // namespace

QString calcEinheit(const QString& column, const QString& value)
{
    // Thousandth columns are shown divided by 1000, so eisen "2500" shows "2.5"; calcEinheitBack
    // multiplies by 1000 to turn a shown value back.
    return isThousandthColumn(column) ? scaleLegacy(value, 1.0 / 1000.0) : value;
}

QString calcEinheitBack(const QString& column, const QString& value)
{
    return isThousandthColumn(column) ? scaleLegacy(value, 1000.0) : value;
}

// ---------------------------------------------------------------------------------------
// Sum row
// ---------------------------------------------------------------------------------------
QString TListviewColumn::columnCaption(int column) const { return m_columns.value(column); }

void TListviewColumn::setColumnCaption(int column, const QString& caption)
{
    // Out-of-range columns are ignored, not appended.
    if (column >= 0 && column < m_columns.size()) m_columns[column] = caption;
}

// Trimmed here, while setColumns stores captions as given; getColumnIndex trims both sides, so
// both kinds are found.
void TListviewColumn::addColumn(const QString& caption) { m_columns << caption.trimmed(); }

void TListviewColumn::setColumns(const QStringList& captions) { m_columns = captions; }

int TListviewColumn::getColumnIndex(const QString& caption) const
{
    const QString wanted = caption.trimmed();
    // When headers repeat, the first match wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TListviewColumn::delAllColumns()
{
    // The lines are cleared too, because their cells and store slots are tied to column positions.
    m_lines.clear();
    m_columns.clear();
}

int TListviewColumn::addLine(const QString& caption, const QStringList& subItems)
{
    m_lines.append(Line{caption, subItems, {}, {}});
    // The new line's index is the last index after appending.
    return int(m_lines.size()) - 1;
}

void TListviewColumn::clearLines() { m_lines.clear(); }

QString TListviewColumn::lineCaption(int line) const
{
    return line >= 0 && line < m_lines.size() ? m_lines.at(line).caption : QString();
}

QStringList TListviewColumn::subItems(int line) const
{
    return line >= 0 && line < m_lines.size() ? m_lines.at(line).subItems : QStringList();
}

QString TListviewColumn::cellText(int line, int column) const
{
    if (line < 0 || line >= m_lines.size() || column < 0) return {};
    const Line& l = m_lines.at(line);
    // Column 0 is the line caption and column k is sub-item k-1; a missing sub-item gives the
    // empty text.
    return column == 0 ? l.caption : l.subItems.value(column - 1);
}

void TListviewColumn::setCellText(int line, int column, const QString& text)
{
    if (line < 0 || line >= m_lines.size() || column < 0) return;
    Line& l = m_lines[line];
    if (column == 0) {
        l.caption = text;
        return;
    }
    while (l.subItems.size() < column) l.subItems << QString();
    l.subItems[column - 1] = text;
}

void TListviewColumn::setColumnData(int line, int column, const QString& unitPart, const QString& value)
{
    if (line < 0 || line >= m_lines.size() || column < 0) return;
    Line& l = m_lines[line];
    // The slots cover every current column and at least the given one, and the arrays only grow:
    // with 5 columns, column 7 makes 8 slots.
    const qsizetype slotCount = std::max<qsizetype>(m_columns.size(), column + 1);
    l.dataValues.resize(std::max(l.dataValues.size(), slotCount));
    l.dataUnits.resize(std::max(l.dataUnits.size(), slotCount));
    l.dataValues[column] = value;
    l.dataUnits[column] = unitPart;
}

QString TListviewColumn::getDataCols(int line, int column) const
{
    if (line < 0 || line >= m_lines.size()) return {};
    return m_lines.at(line).dataValues.value(column);
}

QString TListviewColumn::getDataColsHeader(int line, int column) const
{
    if (line < 0 || line >= m_lines.size()) return {};
    return m_lines.at(line).dataUnits.value(column);
}

bool TListviewColumn::hasColumnData(int line) const
{
    // The store exists once a slot was set; clearColumnData empties it again.
    return line >= 0 && line < m_lines.size() && !m_lines.at(line).dataValues.isEmpty();
}

void TListviewColumn::clearColumnData(int line)
{
    if (line < 0 || line >= m_lines.size()) return;
    m_lines[line].dataValues.clear();
    m_lines[line].dataUnits.clear();
}

void EasyEinheit(TListviewColumn& sumRow)
{
    // Only the first line is converted; its first sub-item must hold text, otherwise nothing
    // changes and status keeps its value.
    if (sumRow.isEmpty()) return;
    const QStringList first = sumRow.subItems(0);
    if (first.isEmpty() || first.first().isEmpty()) return;
    for (int c = 0; c < sumRow.columnCount(); ++c) {
        const QString caption = sumRow.columnCaption(c);
        const int unitClass = unitClassOfCaption(caption);
        // Only mg and mcg columns are scaled; gram and other columns stay as they are.
        if (unitClass != UnitClass::Milligram && unitClass != UnitClass::Microgram) continue;
        const QString cell = sumRow.cellText(0, c);
        double value = 0;
        try {
            value = numberOf(cell);
        } catch (const ConversionError&) {
            continue;  // a cell that is no number is left as it is
        }
        // Values of 1000 or less stay, so exactly 1000 is not converted.
        if (value <= 1000.0) continue;
        // The former unit part is kept as the caption had it, so that switching back restores
        // the caption exactly and the column can be switched again later.
        const bool mg = unitClass == UnitClass::Milligram;
        // Example: "Calcium (mg)" with 1500 stores "(mg)" and "1500", shows "1.5000" and becomes
        // "Calcium (g)"; a "(mcg)" column becomes "(mg)". The "(" exists because
        // unitClassOfCaption found a bracketed form.
        sumRow.setColumnData(0, c, caption.mid(caption.indexOf(QLatin1Char('('))), cell);
        sumRow.setCellText(0, c, scaleDown(value, true));
        sumRow.setColumnCaption(c, replaceCaptionUnit(caption, mg ? QStringLiteral("(g)") : QStringLiteral("(mg)")));
    }
    // Set to 0 even when no column was converted.
    sumRow.status = 0;
}

void easyEinheitBack(TListviewColumn& sumRow)
{
    if (sumRow.isEmpty()) return;
    for (int c = 0; c < sumRow.columnCount(); ++c) {
        const QString value = sumRow.getDataCols(0, c);
        const QString unitPart = sumRow.getDataColsHeader(0, c);
        // Only columns with stored data change; the others keep their text and caption.
        if (!value.isEmpty()) sumRow.setCellText(0, c, value);
        if (!unitPart.isEmpty()) sumRow.setColumnCaption(c, replaceCaptionUnit(sumRow.columnCaption(c), unitPart));
    }
    // The stored values are now shown again; a later switch stores afresh.
    sumRow.clearColumnData(0);
    // Status is 1 afterwards, even if nothing was stored.
    sumRow.status = 1;
}
