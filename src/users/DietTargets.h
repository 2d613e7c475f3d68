#pragma once
// Diet targets: the diet definitions of table Diaeten, the two ways of turning targets into
// grams and kilocalories (shares of the day's maximum energy, and the protein need per kg
// body weight), and the values the calculator shows for a user.
#include <QList>
#include <QString>
#include <optional>

class TKalveraUser;

struct Diet {
    int index = 0;
    QString name;  // Bezeichnung
    double protein = 0;
    double carbohydrate = 0;
    double fat = 0;
};

// All diets ordered by name.
QList<Diet> loadDiets();
std::optional<Diet> dietByIndex(int index);
std::optional<Diet> dietByName(const QString& name);
// The shipped standard diet a new user starts with: the one with the smallest index
// ("Ausgewogene Mischkost" as shipped); none when the table is empty.
std::optional<Diet> standardDiet();

// Maintenance of the diets. The name is cleaned with cleanName and written back; refusals
// and the warning about a sum above 100 % are shown through messages(). True when stored.
bool addDiet(QString& name, double protein, double fat, double carbohydrate);
bool changeDiet(int index, QString& name, double protein, double fat, double carbohydrate);
// Asks before deleting; true when deleted. index 0 (nothing chosen) gives the error.
bool deleteDiet(int index);

// Targets from the shares of the day's maximum energy ("Berechnung nach Prozentanteilen").
struct EnergyShareTargets {
    double proteinKcal = 0, carbohydrateKcal = 0, fatKcal = 0;
    double proteinGrams = 0, carbohydrateGrams = 0, fatGrams = 0;
};
EnergyShareTargets energyShareTargets(double proteinShare, double carbohydrateShare, double fatShare,
                                      double maxKcal);

// Targets from the protein need ("Bedarfserrechnung nach Eiweisszufuhr pro Tag").
struct ProteinNeedTargets {
    double proteinGrams = 0, carbohydrateGrams = 0, fatGrams = 0;
    bool hasEnergy = false;  // false while the protein share is 0: no kilocalories
    double totalKcal = 0, proteinKcal = 0, carbohydrateKcal = 0, fatKcal = 0;
};
ProteinNeedTargets proteinNeedTargets(double weight, double proteinPerKg, double proteinShare,
                                      double carbohydrateShare, double fatShare);
ProteinNeedTargets proteinNeedTargets(const TKalveraUser& user);

// The values of the calculator page for a user, rounded as shown there.
struct CalculatorValues {
    double bmiNew = 0, bmiOld = 0;
    QString interpretation;
    double normalWeight = 0, idealWeight = 0, fatFreeWeight = 0, bodyWeight = 0;
    double waistHipRatio = 0;
    QString fatDistribution;
    double basalRate = 0;        // the computed one
    double basalRateInUse = 0;   // the manual one when GU_verwenden, else the computed one
    double pulseOptimal = 0, pulseLoad = 0, pulseMax = 0;
    QString fatBurningPulse;
    double upperArm = 0, ffmi = 0, restingEnergy = 0;
    ProteinNeedTargets needs;
};
CalculatorValues calculatorValues(const TKalveraUser& user);

// Weight at which the present fat-free mass would have the desired share (0 for 100 % or
// more). The fat share is the one the calculations use.
double desiredWeightFor(const TKalveraUser& user, double desiredFatShare);
