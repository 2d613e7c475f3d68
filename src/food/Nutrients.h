#pragma once
// The nutrient vocabulary: the nutrient lists read once at start-up, the caption format
// "Name (unit)", the unit classes, the display scaling between g, mg and mcg, the nutrient
// lookups against NUTR_DEF and the column vocabulary of the legacy food table.
// Every place that shows or stores nutrients goes through these routines.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------------------------------
// Fixed nutrient numbers the program relies on, and their summary columns in ABBREV.
// ---------------------------------------------------------------------------------------
namespace NutrNo {
inline const QString Protein = QStringLiteral("203");       // g,    ABBREV.protein
inline const QString Fat = QStringLiteral("204");           // g,    ABBREV.lipid_tot
inline const QString Carbohydrate = QStringLiteral("205");  // g,    ABBREV.carbohydrt
inline const QString Energy = QStringLiteral("208");        // kcal, ABBREV.energ_kcal
inline const QString Water = QStringLiteral("255");         // g,    ABBREV.water
inline const QString Fiber = QStringLiteral("291");         // g,    ABBREV.fiber_td
}  // namespace NutrNo

// ABBREV summary column of one of the six fixed numbers ("protein" for "203"); empty otherwise.
QString abbrevColumnOfNutrient(const QString& number);
// The inverse (case ignored): "203" for "protein"; empty for other columns.
QString nutrientOfAbbrevColumn(const QString& column);
// The six fixed numbers in the order 203, 204, 205, 208, 255, 291.
const QStringList& fixedNutrientNumbers();

// ---------------------------------------------------------------------------------------
// In-memory lists.
// ---------------------------------------------------------------------------------------

// Parallel lists: entry i of every member describes the same nutrient, in def_order.
struct NutrientList {
    QStringList names;        // NutrDesc_GER (trimmed, unscrambled when marked)
    QStringList numbers;      // Nutr_No
    QStringList units;        // Units ("g", "mg", "mcg", "kcal", "%", "BE")
    QList<int> orders;        // def_order
    QStringList categoryIds;  // NUT_CAT_ID as text

    int size() const { return int(numbers.size()); }
    bool isEmpty() const { return numbers.isEmpty(); }
    void clear();
    int indexOfNumber(const QString& number) const;  // -1 when absent
    int indexOfName(const QString& name) const;      // exact; -1 when absent
    // indexOfName of the caption's name part; -1 when absent.
    int indexOfCaption(const QString& caption) const;
    // nutrientCaption of entry i ("Protein (g)").
    QString caption(int i) const;
    // nutrientCaption of every entry, in list order.
    QStringList captions() const;
    // Unit and name of a nutrient number in this list; empty when absent.
    QString unitOfNumber(const QString& number) const;
    QString nameOfNumber(const QString& number) const;
};

// NUT_CAT rows in their def_order.
struct NutrientCategoryList {
    QStringList names;  // bez
    QStringList ids;    // id as text

    int size() const { return int(ids.size()); }
    bool isEmpty() const { return ids.isEmpty(); }
    void clear();
    QString nameOfId(const QString& id) const;  // empty when absent
};

// The start-up lists of the main program.
struct NutrientVocabulary {
    NutrientList ActiveNutrients;            // NUTR_DEF rows with active=1
    NutrientList EasyNutrients;              // rows with active=1 and easyview=1
    NutrientCategoryList NutrientCategories; // all NUT_CAT rows
    // The macro nutrients in this order: protein, carbohydrates, fat, energy.
    QStringList MacroNutrients{QStringLiteral("203"), QStringLiteral("205"), QStringLiteral("204"),
                               QStringLiteral("208")};
    bool loaded = false;
};

// Reads the lists from NUTR_DEF and NUT_CAT (all in def_order, texts trimmed and
// unscrambled when marked). A failing query raises DbError.
NutrientVocabulary readNutrientVocabulary(const QSqlDatabase& db);
// Reads the lists into the process-wide vocabulary (once at start-up; they are not
// refreshed while the program runs). A failing query raises DbError and leaves the
// vocabulary as it was.
void loadNutrientVocabulary(const QSqlDatabase& db);
// The process-wide vocabulary; empty lists (MacroNutrients set) until loaded.
const NutrientVocabulary& nutrients();
// Replaces the process-wide vocabulary (tests, or a program that builds it otherwise).
void setNutrientVocabulary(const NutrientVocabulary& vocabulary);

// ---------------------------------------------------------------------------------------
// Captions and unit classes.
// ---------------------------------------------------------------------------------------

// Name, a blank and the bracketed unit: "Protein (g)".
QString nutrientCaption(const QString& name, const QString& unit);
// Everything before the first " (", trimmed; a caption without " (" is all name.
QString captionNamePart(const QString& caption);

// Unit classes (small integers as stored and compared by callers).
namespace UnitClass {
inline constexpr int Gram = 1;        // "g",    "(g)"
inline constexpr int Milligram = 2;   // "mg",   "(mg)"
inline constexpr int Microgram = 3;   // "mcg",  "(mcg)"
inline constexpr int Percent = 4;     // "%",    "(%)"
inline constexpr int BE = 5;          // "BE",   "(be)"
inline constexpr int Kcal = 6;        // "KCAL", "(kcal)"
inline constexpr int Other = 7;       // any other unit
}  // namespace UnitClass

// Class of a unit text (case ignored, surrounding blanks ignored): "MCG" -> 3.
int unitClassOfText(const QString& unit);
// Class of the bracketed unit found in a caption (case ignored): "Eisen (mg)" -> 2,
// "Energie (KCAL)" -> 6; a caption without one of the bracketed forms -> 7.
int unitClassOfCaption(const QString& caption);
// Unit text of a class: 1 "g", 2 "mg", 3 "mcg", 4 "%", 5 "BE", 6 "KCAL"; others "".
QString unitTextOfClass(int unitClass);

// If the caption contains "(", the caption up to (not including) its first "(" followed by
// the unit part ("Eisen (mg)", "(g)" -> "Eisen (g)"); otherwise the caption unchanged.
QString replaceCaptionUnit(const QString& caption, const QString& unitPart);

// Display conversion by 1000. scaleDown: value / 1000 (rounded to 2 decimals when asked),
// written with exactly 4 decimals ("1.2300"). scaleUp: value * 1000 (rounded to 2 decimals
// when asked), written with exactly 2 decimals. The empty text counts as 0; a comma is
// read as a point; any other non-number raises ConversionError.
QString scaleDown(const QString& value, bool rounded);
QString scaleDown(double value, bool rounded);
QString scaleUp(const QString& value, bool rounded);
QString scaleUp(double value, bool rounded);

// ---------------------------------------------------------------------------------------
// Nutrient lookups against NUTR_DEF (active or not). A missing row gives the empty text;
// with several rows the last one read counts. Names compare exactly (after unscrambling
// and trimming the stored name). The overloads without a connection use mainDatabase().
// ---------------------------------------------------------------------------------------
QString nutrientNameOfNumber(const QSqlDatabase& db, const QString& number);
QString nutrientNumberOfName(const QSqlDatabase& db, const QString& name);
QString nutrientUnitOfName(const QSqlDatabase& db, const QString& name);
QString nutrientUnitOfNumber(const QSqlDatabase& db, const QString& number);
// Nutr_No of the nutrient whose German name is the caption's name part. If there is none,
// the caption is shown in a plain message box and the result is empty.
QString nutrientNumberOfCaption(const QSqlDatabase& db, const QString& caption);

QString nutrientNameOfNumber(const QString& number);
QString nutrientNumberOfName(const QString& name);
QString nutrientUnitOfName(const QString& name);
QString nutrientUnitOfNumber(const QString& number);
QString nutrientNumberOfCaption(const QString& caption);

// ---------------------------------------------------------------------------------------
// Column vocabulary of the legacy food table "Daten" (described by the table Bezeichnung:
// KBEZ, Beschreibung, Einheit) and of result-set columns shown in lists.
// ---------------------------------------------------------------------------------------
namespace LegacyColumnKeys {
// Unit shown for a legacy unit code: "1" g, "2" KCAL, "4" mg, "6" %, "7" BE; others "".
QString unitOfCode(const QString& code);
// The 20 legacy columns (lower case) stored in the thousandth part of the unit their
// caption shows: eiweiss, kohlenhydrate, fett, ... , fc, ena.
const QStringList& thousandthColumns();
}  // namespace LegacyColumnKeys

// Caption of a result-set column: "Beschreibung (unit)" from Bezeichnung (KBEZ = upper-case
// column name); otherwise the built-in captions ("Menge" -> "Menge(g)", "EISEN" ->
// "Eisen (mg)", ...); any other name unchanged. A failing query raises DbError.
QString translateCol(const QSqlDatabase& db, const QString& column);
QString translateCol(const QString& column);
// The inverse: column name of a caption; an unknown caption shows "FEHLER: " + the cleaned
// caption (plain message) and gives the empty text.
QString translateBez2Col(const QSqlDatabase& db, const QString& caption);
QString translateBez2Col(const QString& caption);
// Display scaling of the 20 legacy thousandth columns (column name compared trimmed, case
// ignored): value / 1000 (calcEinheit) or value * 1000 (calcEinheitBack) in the shortest
// form with up to 15 significant digits; other columns give the value unchanged. The empty
// value counts as 0; a value that is not a number is returned unchanged.
QString calcEinheit(const QString& column, const QString& value);
QString calcEinheitBack(const QString& column, const QString& value);

// ---------------------------------------------------------------------------------------
// Nutrient sum row: columns with nutrient captions and lines of cells, plus a per-cell
// store of unconverted values and former unit parts used by the switch to simplified units.
// A plain data class; the list view that shows it lives in the widget library.
// ---------------------------------------------------------------------------------------
class TListviewColumn {
public:
    // Columns.
    int columnCount() const { return int(m_columns.size()); }
    QString columnCaption(int column) const;               // "" when absent
    void setColumnCaption(int column, const QString& caption);  // ignored when absent
    void addColumn(const QString& caption);                // trimmed, like the list views
    void setColumns(const QStringList& captions);          // replaces all headers; keeps lines
    QStringList columnCaptions() const { return m_columns; }
    // Index of the first column whose trimmed header equals the trimmed text, case ignored; -1.
    int getColumnIndex(const QString& caption) const;
    void delAllColumns();  // removes all lines and all columns

    // Lines. Column 0 of a line is its caption, column k > 0 its sub-item k - 1.
    int lineCount() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int addLine(const QString& caption = {}, const QStringList& subItems = {});  // returns its index
    void clearLines();
    QString lineCaption(int line) const;
    QStringList subItems(int line) const;
    QString cellText(int line, int column) const;  // "" when absent
    // Sets a cell; missing sub-items up to the column are added empty; ignored for a missing line.
    void setCellText(int line, int column, const QString& text);

    // Per-cell store: two text arrays per line (unconverted values and former unit parts),
    // one slot per column, created or resized to the current column count when set.
    void setColumnData(int line, int column, const QString& unitPart, const QString& value);
    QString getDataCols(int line, int column) const;        // "" without store or slot
    QString getDataColsHeader(int line, int column) const;  // "" without store or slot
    bool hasColumnData(int line) const;
    void clearColumnData(int line);

    // 1: units as stored; 0: switched to simplified units (EasyEinheit).
    int status = 1;

private:
    struct Line {
        QString caption;
        QStringList subItems;
        QStringList dataValues;  // empty: no store
        QStringList dataUnits;
    };
    QStringList m_columns;
    QList<Line> m_lines;
};

// Switch a sum row to simplified units: in the first line, a "(mg)" column above 1000 shows
// grams, a "(mcg)" column above 1000 shows milligrams (scaleDown, rounded, 4 decimals), the
// unconverted value and the former unit part (the caption from its "(" on, e.g. "(mcg)")
// kept in the cell store.
// Cells that are no number stay. Afterwards status is 0.
// Does nothing without a line, or when the first line has no sub-item or an empty first one.
void EasyEinheit(TListviewColumn& sumRow);
// Back to stored units: puts every stored value and unit part back and empties the store.
// Afterwards status is 1. Does nothing without a line.
void easyEinheitBack(TListviewColumn& sumRow);
