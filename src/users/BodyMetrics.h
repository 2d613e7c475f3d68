#pragma once
// The body formulas and classification tables as pure functions. Lengths in cm, weights
// in kg, shares in percent, energy in kcal per day. Values said to be rounded are rounded
// to two decimals with halves to the even hundredth. Inputs that would divide by zero or
// make no sense (a height of 0) give 0.
#include <QDate>
#include <QString>

namespace body {

// Energy per gram.
inline constexpr double kKcalPerGramProtein = 4.1;
inline constexpr double kKcalPerGramCarbohydrate = 4.1;
inline constexpr double kKcalPerGramFat = 9.3;

// Fat share assumed when the measured one is not to be used.
double defaultFatShare(bool male);

double bmiOld(double height, double weight);
// Fat mass counts 1.66, fat-free mass 0.83.
double bmiNew(double height, double weight, double fatShare);
QString bmiInterpretation(double bmi);

double normalWeight(double height);
double idealWeight(double height, bool male);  // not rounded
double fatFreeWeight(double weight, double fatShare);
// Fat-free mass index normalised to a height of 1.8 m.
double ffmi(double height, double weight, double fatShare);
double basalRate(double weight, bool male);
// Resting energy requirement after Harris and Benedict.
double restingEnergy(double weight, double height, int age, bool male);

double pulseMax(int age);
double pulseOptimal(int age);
double pulseLoad(int age);
QString fatBurningPulseRange(int age);  // "optimal - load"

double upperArmGirth(double wrist);  // largest attainable upper-arm girth
double waistHipRatio(double waist, double hip);
QString fatDistribution(double ratio, bool male);

double proteinPerDay(double weight, double gramsPerKg);
// Day energy derived from the protein need and the protein share; 0 for a share of 0.
double energyFromProtein(double proteinGrams, double proteinShare);
double carbohydrateNeed(double proteinGrams, double proteinShare, double carbohydrateShare);
double fatNeed(double proteinGrams, double proteinShare, double fatShare);

// Weight at which the present fat-free mass would have the desired fat share; 0 when the
// desired share is 100 or more.
double desiredWeight(double weight, double fatShare, double desiredFatShare);

// "Optimal" or "nicht gut" by age band and sex. Age 40 counts to the youngest band,
// age 60 to the middle one.
QString fatShareRating(double fatShare, int age, bool male);
QString restingPulseText(double pulse);
int restingPulseIndex(double pulse);
int hstIndex(double value);

// Whole years between two dates (days / 365, truncated).
int ageInYears(const QDate& birthday, const QDate& today);

}  // namespace body
