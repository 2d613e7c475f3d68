/*
 * Reads and maintains the diet definitions of table Diaeten and turns diet shares and protein
 * needs into grams and kilocalories. Every read goes through one SELECT with a fixed column order,
 * which dietsOf maps row by row onto Diet; the lookups only append a WHERE or ORDER clause and
 * keep the first row. Adding and changing clean the name, run their checks and write through
 * db_sendAtomic, showing any refusal through messages() and returning false. The target functions
 * take energy per gram and the need formulas from the body namespace, and calculatorValues gathers
 * a user's derived values for the calculator page.
 */
#include "users/DietTargets.h"

#include "db/Scramble.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "users/BodyMetrics.h"
#include "users/KalveraUser.h"

namespace {
// The column order fixes the positions dietsOf reads: 0 index, 1 name, 2 protein, 3 carbohydrate,
// 4 fat. Callers append their clause directly to this text, so every fragment they pass starts
// with a space.
const char kSelectDiet[] = "SELECT \"index\", Bezeichnung, Protein, Kohlenhydrate, Fett FROM Diaeten";

// Converts every row of the result in turn; a result without rows gives an empty list. The name is
// read with plainText, the numbers with value.
QList<Diet> dietsOf(const DbTable& t)
{
    QList<Diet> out;
    for (int r = 0; r < t.rowCount(); ++r) {
        Diet d;
        d.index = t.value(r, 0).toInt();
        d.name = t.plainText(r, 1);
        d.protein = t.value(r, 2).toDouble();
        d.carbohydrate = t.value(r, 3).toDouble();
        d.fat = t.value(r, 4).toDouble();
        out << d;
    }
    return out;
}

// Binds params to the placeholders of the appended clause and keeps only the first row. The
// clause's ORDER BY therefore decides which row wins, for example the smallest index when a name
// occurs twice.
std::optional<Diet> firstDiet(const QString& where, const SqlParams& params)
{
    const auto t = db_getTable(mainDatabase(), QLatin1String(kSelectDiet) + where, params);
    const QList<Diet> list = dietsOf(*t);
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

// Compares the three stored shares for exact equality against every row of the table. The bound
// values follow the placeholder order protein, fat, carbohydrate, which differs from the SELECT's
// column order.
bool sameSharesExist(double protein, double fat, double carbohydrate)
{
    return db_getcount(mainDatabase(),
                       QStringLiteral("SELECT COUNT(*) FROM Diaeten WHERE Protein = ? AND Fett = ? AND Kohlenhydrate = ?"),
                       {protein, fat, carbohydrate})
               .toInt() > 0;
}

// Cleans the name and writes it back; false (with the message) when nothing is left.
bool cleanedNameGiven(QString& name)
{
    name = cleanName(name);
    if (name.isEmpty()) {
        messages().error(QStringLiteral("Bitte geben Sie eine Bezeichnung an."));
        return false;
    }
    return true;
}

// This only reports and never stops the caller. For example, shares of 40 + 35 + 30 = 105 show the
// message, but the diet is still stored if no other check refuses it.
void warnAboutSum(double protein, double fat, double carbohydrate)
{
    if (protein + fat + carbohydrate > 100) messages().error(QStringLiteral("Die Summe der Anteile übersteigt 100%."));
}

// Refusal text shared by addDiet and changeDiet.
const QString kSameShares = QStringLiteral("Eine Diät mit diesen %-Werten ist bereits vorhanden.");
}  // namespace

QList<Diet> loadDiets()
{
    const auto t = db_getTable(mainDatabase(), QLatin1String(kSelectDiet) + QStringLiteral(" ORDER BY Bezeichnung"));
    return dietsOf(*t);
}

std::optional<Diet> dietByIndex(int index) { return firstDiet(QStringLiteral(" WHERE \"index\" = ?"), {index}); }

std::optional<Diet> standardDiet() { return firstDiet(QStringLiteral(" ORDER BY \"index\" LIMIT 1"), {}); }

std::optional<Diet> dietByName(const QString& name)
{
    return firstDiet(QStringLiteral(" WHERE Bezeichnung = ? ORDER BY \"index\""), {name});
}

// The checks run in this order: name present, name not yet used, sum warning, shares not yet used.
// The first refusal returns false before any write. The caller's name is already cleaned, even
// when the call is refused.
bool addDiet(QString& name, double protein, double fat, double carbohydrate)
{
    if (!cleanedNameGiven(name)) return false;
    if (dietByName(name)) {
        messages().error(QStringLiteral("Bitte wählen Sie eine andere Bezeichnung. Diese wird schon verwendet."));
        return false;
    }
    warnAboutSum(protein, fat, carbohydrate);
    if (sameSharesExist(protein, fat, carbohydrate)) {
        messages().error(kSameShares);
        return false;
    }
    QString error;
    if (!db_sendAtomic(mainDatabase(),
                       {{QStringLiteral("INSERT INTO Diaeten (Bezeichnung, Protein, Fett, Kohlenhydrate) VALUES (?,?,?,?)"),
                         {name, protein, fat, carbohydrate}}},
                       &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

// There is no name-uniqueness check here. The index test comes after the share test, so an index
// of 0 with shares that already exist gets the shares message first. The index must be positive
// and belong to an existing row.
bool changeDiet(int index, QString& name, double protein, double fat, double carbohydrate)
{
    if (!cleanedNameGiven(name)) return false;
    warnAboutSum(protein, fat, carbohydrate);
    if (sameSharesExist(protein, fat, carbohydrate)) {
        messages().error(kSameShares);
        return false;
    }
    if (index <= 0 || !dietByIndex(index)) {
        messages().error(QStringLiteral("Bitte wählen Sie erst eine Diätvorgabe aus."));
        return false;
    }
    QString error;
    if (!db_sendAtomic(mainDatabase(),
                       {{QStringLiteral("UPDATE Diaeten SET Bezeichnung = ?, Protein = ?, Fett = ?, Kohlenhydrate = ? "
                                        "WHERE \"index\" = ?"),
                         {name, protein, fat, carbohydrate, index}}},
                       &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

// An index of 0 or below skips the lookup and gives the same "choose first" error as a missing
// row. A declined confirmation returns false without a message.
bool deleteDiet(int index)
{
    const std::optional<Diet> d = index > 0 ? dietByIndex(index) : std::nullopt;
    if (!d) {
        messages().error(QStringLiteral("Bitte wählen Sie erst eine Diätvorgabe aus."));
        return false;
    }
    if (!messages().confirm(QStringLiteral("Diätvorgabe \"") + d->name + QStringLiteral("\" wird gelöscht. Sind Sie sicher ?")))
        return false;
    QString error;
    if (!db_sendAtomic(mainDatabase(), {{QStringLiteral("DELETE FROM Diaeten WHERE \"index\" = ?"), {index}}}, &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

// Each share is a percent of maxKcal. The grams divide the unrounded kilocalories, so rounding
// happens only once per value. Example: 30 % of 2000 kcal is 600 kcal of protein, and 600 / 4.1 =
// 146.34 g.
EnergyShareTargets energyShareTargets(double proteinShare, double carbohydrateShare, double fatShare, double maxKcal)
{
    EnergyShareTargets t;
    const double p = proteinShare / 100.0 * maxKcal;
    const double k = carbohydrateShare / 100.0 * maxKcal;
    const double f = fatShare / 100.0 * maxKcal;
    t.proteinKcal = round2(p);
    t.carbohydrateKcal = round2(k);
    t.fatKcal = round2(f);
    t.proteinGrams = round2(p / body::kKcalPerGramProtein);
    t.carbohydrateGrams = round2(k / body::kKcalPerGramCarbohydrate);
    t.fatGrams = round2(f / body::kKcalPerGramFat);
    return t;
}

// Grams come from the body need functions for any shares. Kilocalories are filled in only for a
// positive protein share; otherwise hasEnergy stays false and they stay 0. Each of the four
// kilocalorie values is taken from the same unrounded total e and rounded on its own.
ProteinNeedTargets proteinNeedTargets(double weight, double proteinPerKg, double proteinShare, double carbohydrateShare,
                                      double fatShare)
{
    ProteinNeedTargets t;
    const double protein = body::proteinPerDay(weight, proteinPerKg);
    t.proteinGrams = protein;
    t.carbohydrateGrams = body::carbohydrateNeed(protein, proteinShare, carbohydrateShare);
    t.fatGrams = body::fatNeed(protein, proteinShare, fatShare);
    if (proteinShare > 0) {
        const double e = body::energyFromProtein(protein, proteinShare);
        t.hasEnergy = true;
        t.totalKcal = round2(e);
        t.carbohydrateKcal = round2(e / 100.0 * carbohydrateShare);
        t.fatKcal = round2(e / 100.0 * fatShare);
        t.proteinKcal = round2(proteinShare * e / 100.0);
    }
    return t;
}

// Takes the stored weight, the protein need per kg and the three diet shares of the user.
ProteinNeedTargets proteinNeedTargets(const TKalveraUser& user)
{
    return proteinNeedTargets(user.Gewicht, user.Proteinbedarf, user.EiweissProzent_Diaet, user.KHProzent_Diaet,
                              user.FettProzent_Diaet);
}

// Most values are taken as the user's methods give them. Ideal weight, body weight and the basal
// rate in use are rounded here, because the ideal weight comes unrounded from body and the other
// two are stored or entered values.
CalculatorValues calculatorValues(const TKalveraUser& user)
{
    CalculatorValues v;
    v.bmiNew = user.BMI_neu();
    v.bmiOld = user.BMI();
    v.interpretation = user.BMI_Interpretation();
    v.normalWeight = user.NormalGewicht();
    v.idealWeight = round2(user.IdealGewicht());
    v.fatFreeWeight = user.FettfreiesGewicht();
    v.bodyWeight = round2(user.Gewicht);
    v.waistHipRatio = user.HipWaistRatio();
    v.fatDistribution = user.GynoTyp();
    v.basalRate = user.Grundumsatz();
    v.basalRateInUse = round2(user.GewaehlterGrundumsatz());
    v.pulseOptimal = user.PulsOptimal();
    v.pulseLoad = user.PulsLast();
    v.pulseMax = user.PulsMaximal();
    v.fatBurningPulse = user.PulsZumFettVerbrennen();
    v.upperArm = user.OberarmUmfang();
    v.ffmi = user.FFMI();
    v.restingEnergy = user.RuheEnergieBedarf();
    v.needs = proteinNeedTargets(user);
    return v;
}

// Goes through FettanteilFuerBerechnung, so the measured fat share counts only when the user chose
// to use it; otherwise the default share for the sex is used.
double desiredWeightFor(const TKalveraUser& user, double desiredFatShare)
{
    return body::desiredWeight(user.Gewicht, user.FettanteilFuerBerechnung(), desiredFatShare);
}
