/*
 * Supplies day-protocol tests with a small food database: the constructor adds a mini catalogue
 * and installs the nutrient vocabulary read from it, and the destructor puts an empty vocabulary
 * back. addFood writes one food into FOOD_DES, ABBREV and NUT_DATA, and addEntry books an amount
 * of a food on a day through addDayEntry. The remaining helpers read the results back from DAY_SUM
 * and DAY_LM with single-value queries.
 */
#include "DayFixture.h"

#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Scramble.h"
#include "food/Nutrients.h"

#include <cmath>
#include <limits>

DayFixture::DayFixture()
{
    database.addMiniCatalogue();
    // Read only after the catalogue is in place, so the vocabulary matches the test database.
    setNutrientVocabulary(readNutrientVocabulary(database.db()));
}

// Resets the vocabulary so it does not outlive the fixture's database.
DayFixture::~DayFixture() { setNutrientVocabulary(NutrientVocabulary{}); }

void DayFixture::addFood(const QString& ndbNo, const QString& name, const QMap<QString, double>& values,
                         int owner) const
{
    database.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, FdGrp_Cd, Long_Desc, Desc_GER, uid) VALUES (?,?,?,?,?)"),
                  {ndbNo, QStringLiteral("0900"), name, name, owner});
    // Only the keys given in values fill the ABBREV columns; a missing key yields QMap's default
    // 0.0 there, yet it gets no NUT_DATA row.
    database.exec(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, Bezeichnung_ENG, protein, lipid_tot, "
                                 "carbohydrt, energ_kcal, water, fiber_td, uid, NDB_No_INT) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                  {ndbNo, scramble(name), scramble(name + QStringLiteral(" (en)")), values.value(QStringLiteral("203")),
                   values.value(QStringLiteral("204")), values.value(QStringLiteral("205")),
                   values.value(QStringLiteral("208")), values.value(QStringLiteral("255")),
                   values.value(QStringLiteral("291")), owner, ndbNo.toInt()});
    // One NUT_DATA row per given nutrient key, owned by the same uid as the food.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        database.exec(QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val, uid) VALUES (?,?,?,?)"),
                      {ndbNo, it.key(), it.value(), owner});
}

qint64 DayFixture::addEntry(const QString& uid, const QString& date, const QString& ndbNo, double grams,
                            const QString& time) const
{
    // Grams go in as text with up to 15 significant digits, so 12.5 is passed as "12.5".
    const EntryResult r = addDayEntry(uid, date, ndbNo, QString::number(grams, 'g', 15), time);
    // A refused entry aborts the whole test run, since callers rely on the returned id.
    if (!r.ok) qFatal("entry refused: %s", qPrintable(r.error));
    return r.entryId;
}

double DayFixture::storedSum(const QString& dayId, const QString& nutrient) const
{
    const QString v = scalar(QStringLiteral("SELECT Sum_Val FROM DAY_SUM WHERE dayid=? AND Nutr_No=?"),
                             {dayId.toLongLong(), nutrient});
    // Returns NaN when the day has no sum row for the nutrient, so a missing sum cannot pass as 0.
    return v.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble();
}

int DayFixture::sumRows(const QString& dayId) const
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM DAY_SUM WHERE dayid=?"), {dayId.toLongLong()}).toInt();
}

int DayFixture::entryRows(const QString& dayId) const
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM DAY_LM WHERE dayid=?"), {dayId.toLongLong()}).toInt();
}

int DayFixture::activeCount() const { return nutrients().ActiveNutrients.size(); }

QString DayFixture::scalar(const QString& sql, const QVariantList& params) const
{
    return db_getcount(database.db(), sql, params);
}
