/*
 * Builds two analyses from NUT_DATA joined to ABBREV. For the user's personal list (US_LM) it
 * finds the largest protein, carbohydrate, energy and fat value and the foods that reach it. It
 * also ranks foods by one nutrient for a paged bar chart. Both go through readRanked, which runs
 * one parametrised query and turns each row into a RankedFood holding the food number, a display
 * name and the value. Equal values are ordered by a case-insensitive German collator. The paging
 * helpers work on any ranked list and clamp out-of-range input instead of failing.
 */
#include "food/NutrientAnalyses.h"

#include "db/DataRoutines.h"
#include "db/Scramble.h"
#include "db/Values.h"
#include "food/Nutrients.h"

#include <QCollator>

#include <algorithm>
#include <cmath>

namespace {

// With germanNames the German name is taken as it is, even when empty; otherwise the English name,
// falling back to the German one when the unscrambled English name is empty.
QString foodName(const QVariant& german, const QVariant& english, bool germanNames)
{
    const QString ger = unscramble(german.toString());
    if (germanNames) return ger;
    const QString eng = unscramble(english.toString());
    return eng.isEmpty() ? ger : eng;
}

// German locale rules with case ignored, so names that differ only in case compare equal.
QCollator nameCollator()
{
    QCollator c(QLocale(QLocale::German, QLocale::Germany));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Rows of the food values of one nutrient, with the names, as the condition selects them.
QList<RankedFood> readRanked(const QSqlDatabase& db, const QString& condition, const QString& order, const SqlParams& params,
                             bool germanNames)
{
    // The condition and order are pasted into the statement text and the params bound to its
    // placeholders in order; the column indices read below depend on this select list.
    QSqlQuery q = db_query(db,
                           QStringLiteral("SELECT N.NDB_NO, N.Nutr_Val, A.Bezeichnung, A.Bezeichnung_ENG FROM NUT_DATA N "
                                          "INNER JOIN ABBREV A ON A.NDB_NO = N.NDB_NO WHERE ") +
                               condition + QLatin1Char(' ') + order,
                           params);
    QList<RankedFood> rows;
    // The food number is trimmed, and the tie check in highestContents compares these trimmed
    // numbers.
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), foodName(q.value(2), q.value(3), germanNames), q.value(1).toDouble()});
    return rows;
}

// Two placeholders: the nutrient number first, then the user id, which is the order of every
// params list used with it.
const QString kInPersonalList =
    QStringLiteral("N.Nutr_No = ? AND N.NDB_NO IN (SELECT U.NDB_NO FROM US_LM U WHERE U.uid = ?)");

}  // namespace

// ---- "Höchster Gehalt" ----

QString HighestContent::valueText() const { return found ? formatValue(numberText(value)).trimmed() : QString(); }

QString HighestContent::namesText() const
{
    // Example: five tied foods give "A, B, C und 2 weitere"; three or fewer are all joined.
    if (foodNames.size() <= 3) return foodNames.join(QStringLiteral(", "));
    return foodNames.mid(0, 3).join(QStringLiteral(", ")) +
           QStringLiteral(" und %1 weitere").arg(foodNames.size() - 3);
}

QString HighestContent::line() const
{
    return QStringLiteral("Höchster ") + caption + QStringLiteral("-Wert : ") + valueText() + QLatin1Char(' ') + unitWord +
           QStringLiteral(" Name : ") + namesText();
}

int HighestContent::gaugeValue() const
{
    if (!found) return 0;
    // Energy is divided by ten so kcal fit the 0 to 100 gauge: 350 kcal shows 35, 20.4 g of
    // protein shows 20, and 150 g is clamped to 100.
    const double shown = number == NutrNo::Energy ? value / 10.0 : value;
    return std::clamp(int(std::lround(shown)), 0, 100);
}

QString emptyPersonalListMessage()
{
    return QStringLiteral("Ihre persönliche Lebensmittelliste ist leer. Fügen Sie erst Lebensmittel aus dem "
                          "Nachschlagewerk hinzu.");
}

HighestContentReport highestContents(const QSqlDatabase& db, int uid, bool germanNames)
{
    HighestContentReport report;
    report.items = {
        {NutrNo::Protein, QStringLiteral("Protein"), QStringLiteral("Gramm")},
        {NutrNo::Carbohydrate, QStringLiteral("Kohlenhydrate"), QStringLiteral("Gramm")},
        {NutrNo::Energy, QStringLiteral("Kcal"), QStringLiteral("Kcal")},
        {NutrNo::Fat, QStringLiteral("Fett"), QStringLiteral("Gramm")},
    };
    // Checked first so the caller can tell an empty list from one whose foods lack a nutrient; on
    // an empty list every item keeps found false.
    report.emptyList =
        db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM US_LM WHERE uid = ?"), {uid}).toInt() == 0;
    if (report.emptyList) return report;

    const QCollator byName = nameCollator();
    for (HighestContent& item : report.items) {
        // Every food of the list with its value, largest first: the first value is the
        // maximum, and the foods that share it follow.
        const QList<RankedFood> rows =
            readRanked(db, kInPersonalList, QStringLiteral("ORDER BY N.Nutr_Val DESC"), {item.number, uid}, germanNames);
        // No food of the list has a value for this nutrient, so the item stays not found.
        if (rows.isEmpty()) continue;
        item.found = true;
        item.value = rows.first().value;
        QList<RankedFood> tied;
        for (const RankedFood& r : rows) {
            // Rows come in descending value, so the first different value ends the tie; equality
            // is exact, so 20.0 and 20.000001 are not tied.
            if (r.value != item.value) break;
            // A food number that appears in several joined rows is listed once.
            if (std::none_of(tied.cbegin(), tied.cend(), [&r](const RankedFood& t) { return t.number == r.number; }))
                tied << r;
        }
        // The stable sort keeps the query order for names the collator rates equal.
        std::stable_sort(tied.begin(), tied.end(),
                         [&byName](const RankedFood& a, const RankedFood& b) { return byName.compare(a.name, b.name) < 0; });
        for (const RankedFood& t : tied) {
            item.foodNumbers << t.number;
            item.foodNames << t.name;
        }
    }
    return report;
}

// ---- Ranking ----

QList<RankedFood> nutrientRanking(const QSqlDatabase& db, int uid, const QString& nutrientNumber, RankingSource source,
                                  bool germanNames)
{
    QList<RankedFood> rows;
    const QCollator byName = nameCollator();
    // Personal list: every food of the list, ascending by value, equal values by name.
    if (source == RankingSource::PersonalList) {
        rows = readRanked(db, kInPersonalList, QStringLiteral("ORDER BY N.Nutr_Val"), {nutrientNumber.trimmed(), uid},
                          germanNames);
        std::stable_sort(rows.begin(), rows.end(), [&byName](const RankedFood& a, const RankedFood& b) {
            if (a.value != b.value) return a.value < b.value;
            return byName.compare(a.name, b.name) < 0;
        });
        return rows;
    }
    // The catalogue and the user's own foods; other users' own foods are theirs.
    rows = readRanked(db, QStringLiteral("N.Nutr_No = ? AND (A.uid = 0 OR A.uid = ?)"),
                      QStringLiteral("ORDER BY N.Nutr_Val DESC, N.NDB_NO LIMIT %1").arg(kCatalogueRankingLimit),
                      {nutrientNumber.trimmed(), uid}, germanNames);
    // The LIMIT keeps the first kCatalogueRankingLimit rows by value and then food number, so the
    // number decides which equally valued foods at the cut survive; this sort only reorders the
    // survivors, equal values by name.
    std::stable_sort(rows.begin(), rows.end(), [&byName](const RankedFood& a, const RankedFood& b) {
        if (a.value != b.value) return a.value > b.value;
        return byName.compare(a.name, b.name) < 0;
    });
    return rows;
}

int rankingPageCount(int rows, int perPage)
{
    // A perPage below 1 counts as 1.
    const int n = std::max(1, perPage);
    // Rounds up, with at least one page even for no rows: 25 rows at 10 per page give 3 pages, 0
    // rows give 1.
    return std::max(1, (rows + n - 1) / n);
}

QList<RankedFood> rankingPage(const QList<RankedFood>& rows, int page, int perPage)
{
    const int n = std::max(1, perPage);
    // Page 5 of 25 rows at 10 per page is clamped to page 2 and gives the last 5 rows; an empty
    // list gives an empty page.
    const int p = std::clamp(page, 0, rankingPageCount(int(rows.size()), n) - 1);
    return rows.mid(p * n, n);
}

// The 0-based page is shown 1-based: page 0 of 3 reads "1 / 3".
QString rankingPageLabel(int page, int pages) { return QStringLiteral("%1 / %2").arg(page + 1).arg(pages); }
