#pragma once
// The day calculation: a day's nutrient sums from its entries (DAY_LM) and the food values
// per 100 g (NUT_DATA), stored as a whole in DAY_SUM with the day's energy and grams in
// DAY_ALL; and the figures the day display derives from stored sums (sum row, energy
// shares, weight shares of the pie). Plans keep their entries and sums in EP_LM/EP_SUM and
// use the same summing and display figures.
#include "db/DataRoutines.h"
#include "food/Nutrients.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TKalveraUser;

// Where the entries and sums of a calculation live.
enum class SumSource {
    Day,   // DAY_LM / DAY_SUM keyed by dayid
    Plan,  // EP_LM / EP_SUM keyed by eplanindex
};

// The diet targets a day is compared with, taken from a user profile.
struct DayTargets {
    double proteinShare = 0;      // % of the day's energy from protein
    double carbShare = 0;         // ... from carbohydrates
    double fatShare = 0;          // ... from fat
    double maxKcalNormal = 1600;  // maximum energy of a normal day
    double maxKcalTraining = 1900;  // maximum energy of a training day
    double weight = 0;            // body weight of the profile, kg
    double fatPercent = 0;        // body fat share of the profile, %

    static DayTargets fromUser(const TKalveraUser& user);
};

// Energy factors in kcal per gram.
inline constexpr double kKcalPerGramProtein = 4.1;
inline constexpr double kKcalPerGramCarbs = 4.1;
inline constexpr double kKcalPerGramFat = 9.3;

// A sum rounded to two decimals (halves to the even hundredth) after removing the binary
// noise of the multiplications, so that 0.145 computed as 0.14499999... is still a tie.
double roundedSum(double sum);

// The sums of the given nutrients over the entries of one day or plan: for every entry,
// value per 100 g x grams / 100; a food without a value for a nutrient adds 0. Values are
// rounded with roundedSum; totalGrams is the unrounded sum of the amounts.
struct NutrientSums {
    QStringList numbers;
    QList<double> values;
    double totalGrams = 0;
    int entryCount = 0;
    double value(const QString& number) const;  // 0 when the number is not among them
};
NutrientSums computeNutrientSums(const QSqlDatabase& db, SumSource source, const QString& key,
                                 const QStringList& nutrientNumbers);

// The statements that replace the stored sums of a day (DAY_SUM) or plan (EP_SUM): the old
// rows go; with entries every summed nutrient gets a row of the owner uid, zero sums included.
// The head row (DAY_ALL, EP_ALL) is left to the caller.
QList<SqlStatement> storedSumStatements(SumSource source, const QString& key, const QString& uid,
                                        const NutrientSums& sums);

// Outcome of a day calculation.
struct CalcOutcome {
    bool dayFound = false;   // false: no DAY_ALL row for user and date; nothing was written
    bool ok = true;          // false: the write failed and was rolled back (error says why)
    QString error;
    QString dayId;
    double kcal = 0;         // rounded energy sum (nutrient 208), 0 when 208 is not active
    double sumMenge = 0;     // rounded total grams
    int entryCount = 0;
};

// Computes and stores the sums of the user's day: every active nutrient gets a DAY_SUM row
// (zero sums included, none without entries), DAY_ALL gets Kcal and sum_menge. The old sums
// are replaced in one transaction; when a statement fails nothing is changed.
// The first form takes the active nutrients of the process-wide vocabulary.
CalcOutcome CalcLM(const QString& date, const QString& uid);
CalcOutcome CalcLM(const QString& date, const QString& uid, const QStringList& activeNumbers);
// The same for a known day number.
CalcOutcome calculateDay(const QSqlDatabase& db, const QString& dayId, const QStringList& activeNumbers);

// Stored sums of a day (DAY_SUM) or plan (EP_SUM) by nutrient number.
QHash<QString, double> loadStoredSums(const QSqlDatabase& db, SumSource source, const QString& key);

// Energy shares in % of the energy: protein x 4.1, carbohydrates x 4.1, fat x 9.3, each x 100
// / energy, rounded to 2 decimals; all 0 when the energy is not above 0.
struct EnergyShares {
    double protein = 0;
    double carbs = 0;
    double fat = 0;
};
EnergyShares energyShares(double kcal, double protein, double carbs, double fat);

// One slice of the pie of weight shares.
struct PieSlice {
    enum Kind { Fat, Protein, Carbs, Water };
    Kind kind;
    QString label;  // "% Fett", "% Protein", "% Kohlenhydrate", "% Wasser"
    double value;   // grams x 100 / total grams, rounded
};
// Slices of fat, protein and carbohydrates (and water when asked) as shares of the eaten
// weight; empty when the total is not above 0.
QList<PieSlice> weightShareSlices(double fat, double protein, double carbs, double water, double totalGrams,
                                  bool withWater);

// Everything the sum display shows for a day or plan.
struct SumDisplay {
    QStringList captions;     // nutrient captions in def_order
    QStringList numbers;      // their nutrient numbers
    QStringList values;       // stored sums matched by number; "0" where a sum is missing
    bool hasSums = false;     // any stored sum
    bool hasEnergy = false;   // a stored energy sum (208)
    double kcal = 0, protein = 0, carbs = 0, fat = 0, water = 0;
    bool sharesShown = false; // energy above 0: the share gauges show reached shares
    EnergyShares shares;
    double totalGrams = 0;    // day: rounded sum of the amounts; plan: unrounded
    QString pieTitle;         // "Anteile auf <total> g" when there is an energy sum
    QList<PieSlice> slices;
};
SumDisplay sumDisplay(const QSqlDatabase& db, SumSource source, const QString& key, const NutrientList& active,
                      bool withWater);
