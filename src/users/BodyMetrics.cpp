/*
 * Body and nutrition formulas. Each function takes raw measures (height in centimetres, weight,
 * shares in percent, age in years) and returns a number, mostly rounded with round2, or a German
 * rating text. The nutrition functions chain through energyFromProtein, which scales protein grams
 * up to total energy. Several guard against non-positive heights, weights or shares by returning 0
 * rather than dividing by zero.
 */
#include "users/BodyMetrics.h"

#include "db/Values.h"

#include <QDate>
#include <cmath>
#include <cstdlib>

namespace body {

double defaultFatShare(bool male) { return male ? 12.0 : 18.0; }

double bmiOld(double height, double weight)
{
    if (height <= 0 || weight <= 0) return 0;
    // Converts centimetres to metres: 180 cm and 81 give 81 / 3.24 = 25.
    const double h = height / 100.0;
    return round2(weight / (h * h));
}

double bmiNew(double height, double weight, double fatShare)
{
    if (height <= 0 || weight <= 0) return 0;
    const double h = height / 100.0;
    // Fat mass is weighted 1.66 and the rest 0.83. For 180, 81 and 20: 26.892 + 53.784 = 80.676,
    // and 80.676 / 3.24 = 24.9.
    return round2((weight * 1.66 * fatShare / 100.0 + weight * 0.83 * (1.0 - fatShare / 100.0)) / (h * h));
}

QString bmiInterpretation(double bmi)
{
    // The bands are checked upward, each upper bound exclusive, so exactly 25 already falls in the
    // next band.
    if (bmi < 15) return QStringLiteral("Untergewicht");
    if (bmi < 20) return QStringLiteral("leichtes Untergewicht");
    if (bmi < 25) return QStringLiteral("Normalgewicht");
    if (bmi < 30) return QStringLiteral("leichtes bis mäßiges Übergewicht");
    if (bmi < 40) return QStringLiteral("deutliches Übergewicht");
    return QStringLiteral("sehr starkes Übergewicht");
}

double normalWeight(double height) { return height <= 0 ? 0 : round2(height - 100.0); }

double idealWeight(double height, bool male)
{
    if (height <= 0) return 0;
    const double n = height - 100.0;
    // Takes 10 % (male) or 15 % off height minus 100, without rounding: 180 cm male gives 80 − 8 =
    // 72.
    return n - n / 100.0 * (male ? 10.0 : 15.0);
}

double fatFreeWeight(double weight, double fatShare) { return round2(weight - weight * fatShare / 100.0); }

double ffmi(double height, double weight, double fatShare)
{
    if (weight <= 0 || height <= 0 || fatShare <= 0) return 0;
    const double h = height / 100.0;
    const double m = weight - weight * fatShare / 100.0;
    // Lean mass over height squared plus a height correction: 180, 81 and 20 give 64.8 / 3.24 = 20
    // plus 6.1 × 0, so 20.
    return round2(m / (h * h) + 6.1 * (1.8 - h));
}

double basalRate(double weight, bool male) { return round2(weight * (male ? 24.0 : 21.6)); }

double restingEnergy(double weight, double height, int age, bool male)
{
    if (male) return round2(66.5 + 13.8 * weight + 5.0 * height - 6.8 * age);
    return round2(655.0 + 9.6 * weight + 1.9 * height - 4.7 * age);
}

double pulseMax(int age) { return round2(220.0 - age); }
double pulseOptimal(int age) { return round2((220.0 - age) * 0.7); }
double pulseLoad(int age) { return round2((220.0 - age) * 0.8); }

QString fatBurningPulseRange(int age)
{
    // Spans 70 % to 80 % of 220 minus age: age 40 gives 126 to 144.
    return numberText(pulseOptimal(age)) + QStringLiteral(" - ") + numberText(pulseLoad(age));
}

double upperArmGirth(double wrist) { return round2(wrist * 2.3); }

double waistHipRatio(double waist, double hip) { return hip == 0 ? 0 : round2(waist / hip); }

QString fatDistribution(double ratio, bool male)
{
    // A ratio below the threshold (1.0 for men, 0.85 for women) is gynoid; the threshold itself
    // counts as android.
    const bool gynoid = male ? ratio < 1.0 : ratio < 0.85;
    return gynoid ? QStringLiteral("gynoider Fettverteilungstyp (Birnenform)")
                  : QStringLiteral("1,00 androider Fettverteilungstyp (Apfelform)");
}

double proteinPerDay(double weight, double gramsPerKg) { return round2(weight * gramsPerKg); }

double energyFromProtein(double proteinGrams, double proteinShare)
{
    if (proteinShare <= 0) return 0;
    // Protein energy divided by its percentage share gives total energy: a 20 % share multiplies
    // it by 5.
    return proteinGrams * kKcalPerGramProtein * (100.0 / proteinShare);
}

double carbohydrateNeed(double proteinGrams, double proteinShare, double carbohydrateShare)
{
    if (proteinShare <= 0) return 0;
    return round2(energyFromProtein(proteinGrams, proteinShare) / 100.0 * carbohydrateShare / kKcalPerGramCarbohydrate);
}

double fatNeed(double proteinGrams, double proteinShare, double fatShare)
{
    if (proteinShare <= 0) return 0;
    return round2(energyFromProtein(proteinGrams, proteinShare) / 100.0 * fatShare / kKcalPerGramFat);
}

double desiredWeight(double weight, double fatShare, double desiredFatShare)
{
    if (desiredFatShare >= 100) return 0;
    // Keeps fat-free mass fixed: 80 at 25 % aiming for 20 % gives 75 / 80 × 80 = 75.
    return round2((100.0 - fatShare) / (100.0 - desiredFatShare) * weight);
}

QString fatShareRating(double fatShare, int age, bool male)
{
    struct Band {
        int fromAge, toAge;
        double femaleLow, femaleHigh, maleLow, maleHigh;
    };
    // Age bands are inclusive. Ages outside 21 to 79 match no band and fall through to "nicht
    // gut".
    static const Band bands[] = {{21, 40, 21, 32, 8, 19}, {41, 60, 23, 33, 11, 21}, {61, 79, 24, 35, 13, 24}};
    for (const Band& b : bands) {
        if (age < b.fromAge || age > b.toAge) continue;
        const double lo = male ? b.maleLow : b.femaleLow;
        const double hi = male ? b.maleHigh : b.femaleHigh;
        return fatShare >= lo && fatShare <= hi ? QStringLiteral("Optimal") : QStringLiteral("nicht gut");
    }
    return QStringLiteral("nicht gut");
}

int restingPulseIndex(double pulse)
{
    // Pulses below 51, and values between the bands such as 60.5, reach 0. A non-positive pulse
    // gives 4 here, but restingPulseText returns empty text for it before consulting the index.
    if (pulse <= 0) return 4;
    if (pulse >= 51 && pulse <= 60) return 1;
    if (pulse >= 61 && pulse <= 80) return 2;
    if (pulse >= 81 && pulse < 100) return 3;
    if (pulse >= 100) return 4;
    return 0;
}

QString restingPulseText(double pulse)
{
    if (pulse <= 0) return QString();
    switch (restingPulseIndex(pulse)) {
    case 1: return QStringLiteral("Sportlerherz");
    case 2: return QStringLiteral("normaler Ruhepuls");
    case 3: return QStringLiteral("grenzwertiger Puls; muß kontrolliert werden");
    case 4: return QStringLiteral("Trachycardie");
    default: return QStringLiteral("Leistungsportler oder Bradycardie");
    }
}

int hstIndex(double value)
{
    // Each threshold belongs to the next index up: exactly 55 gives 1.
    if (value < 55) return 0;
    if (value < 65) return 1;
    if (value < 80) return 2;
    if (value < 90) return 3;
    return 4;
}

int ageInYears(const QDate& birthday, const QDate& today)
{
    if (!birthday.isValid() || !today.isValid()) return 0;
    // Counts whole 365-day spans in either direction; an invalid date gives 0.
    return int(std::llabs(birthday.daysTo(today)) / 365);
}

}  // namespace body
