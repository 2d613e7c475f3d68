#pragma once
// The nutrient analyses of the menu "Nährwertanalysen": the foods of the personal list with
// the highest protein, carbohydrate, energy and fat content ("Höchster Gehalt"), and the
// ranking of foods by one nutrient for the bar chart ("Nährwertinformation"), from the
// personal list or from the catalogue, with its pages of bars.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// ---- "Höchster Gehalt" ----

struct HighestContent {
    QString number;        // nutrient number
    QString caption;       // "Protein", "Kohlenhydrate", "Kcal", "Fett"
    QString unitWord;      // "Gramm", "Kcal"
    bool found = false;    // false: the personal list has no value of the nutrient
    double value = 0;      // the largest value per 100 g
    // The foods with that value (several when they tie), ordered by name.
    QStringList foodNumbers;
    QStringList foodNames;

    QString valueText() const;  // "%8.2f" of the value, trimmed; empty when not found
    // The names as shown: the tied foods joined by ", ", at most three and then
    // " und <n> weitere".
    QString namesText() const;
    // "Höchster Protein-Wert : 20.00 Gramm Name : Quark"
    QString line() const;
    // The gauge (0 to 100): the value rounded to a whole number, energy divided by 10 first.
    int gaugeValue() const;
};

struct HighestContentReport {
    bool emptyList = true;   // the personal list holds no food
    // Protein, carbohydrates, energy, fat (the order of the lines).
    QList<HighestContent> items;
};

// The message shown for an empty personal list.
QString emptyPersonalListMessage();

// The largest value of each of the four nutrients among the foods of the user's personal
// list (US_LM), and the foods that have it, found by their number; names German or English
// (German when a food has no English one). A failing query raises DbError.
HighestContentReport highestContents(const QSqlDatabase& db, int uid, bool germanNames = true);

// ---- Ranking for the chart ----

enum class RankingSource {
    PersonalList,  // "persönliche Lebensmittelliste": every food of the list, ascending
    Catalogue      // "Nachschlagewert": the 100 highest of the catalogue and the user's own foods
};

struct RankedFood {
    QString number;
    QString name;
    double value = 0;
};

inline constexpr int kCatalogueRankingLimit = 100;

// The foods with their value of the nutrient, ordered as the source says; ties by name.
// A failing query raises DbError.
QList<RankedFood> nutrientRanking(const QSqlDatabase& db, int uid, const QString& nutrientNumber,
                                  RankingSource source, bool germanNames = true);

// Pages of bars: the number of pages for the rows (at least 1) and the rows of page
// (0-based; a page outside the range is clamped).
int rankingPageCount(int rows, int perPage);
QList<RankedFood> rankingPage(const QList<RankedFood>& rows, int page, int perPage);
// "<page> / <pages>", counted from 1.
QString rankingPageLabel(int page, int pages);
