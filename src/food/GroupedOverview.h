#pragma once
// The grouped nutrient overview of one food, one day or one plan: the four basis values
// (protein, carbohydrates, fat, energy), the other active nutrients sorted into their
// categories, the rows of its table and its printable summary page. Food values are per
// 100 g (NUT_DATA) and scaled to the amount eaten, a dish's values per 100 g or for its
// whole recipe; day and plan values are their stored sums (DAY_SUM, EP_SUM), shown as they
// are. Zero values can be hidden.
#include "food/Nutrients.h"
#include "core/ReportHtml.h"

#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class OverviewMode { Food = 1, Day = 2, Plan = 3 };

struct GroupedOverviewRequest {
    OverviewMode mode = OverviewMode::Food;
    QString key;             // food number, dayid or eplanindex
    QString title;           // food name, the day's date or the plan name
    bool dish = false;       // the food is a dish of the user
    double amount = 0;       // grams of a single food; 0 (or less) means 100 g
    bool per100g = true;     // a dish: "auf 100g umrechnen" (else the whole recipe)
    double dishTotal = 0;    // a dish: total grams of its recipe
    bool hideZeros = true;   // only values above 0 are listed
};

struct OverviewValue {
    QString number;
    QString name;    // German name
    QString unit;
    double value = 0;

    QString valueText() const;  // two decimals ("30.00")
    QString line() const;       // name + ": " + value + " " + unit
};

// One box: a category and its nutrients, ordered by name.
struct OverviewBox {
    QString header;
    QList<OverviewValue> values;

    // The content lines of the painted box, each followed by "|".
    QString captionInfo() const;
};

struct GroupedOverview {
    QString titleLine;              // "Quark 150g", "Quark 100g", the date or the plan name
    QList<OverviewValue> basis;     // protein, carbohydrates, fat, energy
    QList<OverviewBox> boxes;       // the categories in their order (none left out when empty)

    QString basisInfo() const;      // the basis lines, each followed by "|"
    // The table: "Nährstoff", "Wert" (value + " " + unit); the basis values first, then the
    // boxes in order.
    QList<QStringList> tableRows() const;
};

// The factor the stored values are multiplied by, and the amount named in the title line
// (0: none named): a single food amount / 100 (100 g when no amount is given); a dish 1
// with "auf 100g umrechnen", else its recipe total / 100; days and plans 1.
struct OverviewScaling {
    double factor = 1;
    double titleGrams = 0;
};
OverviewScaling overviewScaling(const GroupedOverviewRequest& request);

// Reads the values of the key and builds the overview with the given vocabulary. The
// basis values are always listed; in the boxes the basis nutrients are left out and, with
// hideZeros, every value that rounds to 0. A failing query raises DbError.
GroupedOverview buildGroupedOverview(const QSqlDatabase& db, const GroupedOverviewRequest& request,
                                     const NutrientVocabulary& vocabulary);

// ---- Summary page ("Zusammenfassung") ----

// The gauge and chart pictures stacked: as wide as the widest + 10 pixels, each drawn from
// x = 10 and 3 pixels below the previous one. A null picture for an empty list.
QImage stackedPictures(const QList<QImage>& pictures, const QColor& background);

struct GroupedSummaryPage {
    QString stackedPicture;   // file of the stacked gauges and chart; none when empty
    QString basisPicture;     // file of the box "Basis Werte"
    ReportTable entries;      // the day's or plan's entries; no table without rows
};
// The page: a style block (Verdana/Arial 10 pt), a body that is not meant to be selected,
// dragged or right-clicked, the two pictures side by side, the entries table and the report
// footer in a small font. Every data value is escaped.
QString groupedSummaryHtml(const GroupedSummaryPage& page, const ReportFrame& frame);

// The picture name proposed for saving: user + "_" + title + "_tp_grafik" + extension
// (".bmp" or ".jpg"); characters that cannot stand in a file name become "_".
QString proposedSummaryPictureName(const QString& userName, const QString& title, const QString& extension);
