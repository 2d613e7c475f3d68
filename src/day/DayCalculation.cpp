/*
 * Computes, stores and reads back the nutrient sums of a day (DAY_*) or an EP plan (EP_*).
 * computeNutrientSums uses a SumReader, which reads the entries' food numbers and grams and the
 * NUT_DATA values of those foods, adds value × grams / 100 for each nutrient and rounds every
 * total with roundedSum. calculateDay runs this in a transaction after locking the DAY_ALL row,
 * then replaces the DAY_SUM rows and sets Kcal and sum_menge through the statements of
 * sumStatements. SumWriter offers the same writes as reused prepared statements under one outer
 * transaction with a savepoint per day. loadStoredSums and sumDisplay read stored sums back for
 * lists, energy shares and the weight pie.
 */
#include "day/DayCalculation.h"

#include "core/Lookups.h"
#include "day/DayCalculationInternal.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Values.h"
#include "users/KalveraUser.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

DayTargets DayTargets::fromUser(const TKalveraUser& user)
{
    DayTargets t;
    t.proteinShare = user.EiweissProzent_Diaet;
    t.carbShare = user.KHProzent_Diaet;
    t.fatShare = user.FettProzent_Diaet;
    t.maxKcalNormal = user.TagesVerbrauch_KCAL;
    t.maxKcalTraining = user.TrainingsTagesVerbrauch_KCAL;
    t.weight = user.Gewicht;
    t.fatPercent = user.Fettanteil;
    return t;
}

// A NaN or infinite sum is stored as 0. Snapping to nine decimals turns a product such as
// 2.0049999999996 into 2.005 before round2 decides. Below 1e6 the scaled value stays under 1e15,
// where doubles still hold whole numbers exactly.
double roundedSum(double sum)
{
    if (!std::isfinite(sum)) return 0.0;
    // Products of values with a few decimals and grams carry at most about nine decimals of
    // meaning; drop what lies below before deciding the rounding.
    if (std::fabs(sum) < 1e6) sum = std::round(sum * 1e9) / 1e9;
    return round2(sum);
}

double NutrientSums::value(const QString& number) const
{
    // A number not in the list gives 0. With duplicates, the first position is used.
    const qsizetype i = numbers.indexOf(number);
    return i < 0 ? 0.0 : values.at(i);
}

namespace dayinternal {

SumReader::SumReader(const QSqlDatabase& db, SumSource source, const QStringList& numbers)
    : m_numbers(numbers), m_entries(db), m_foods(db)
{
    // m_index maps each nutrient number to its position in the value lists. With a duplicate
    // number, the later position is the one that receives values.
    for (int i = 0; i < numbers.size(); ++i) m_index.insert(numbers.at(i), i);
    const bool day = source == SumSource::Day;
    const QString entries = day ? QStringLiteral("DAY_LM") : QStringLiteral("EP_LM");
    const QString keyCol = day ? QStringLiteral("dayid") : QStringLiteral("eplanindex");
    // "index" is quoted because it is an SQL keyword.
    const QString idCol = day ? QStringLiteral("entryid") : QStringLiteral("\"index\"");
    m_entriesSql = QStringLiteral("SELECT NDB_NO, menge FROM %1 WHERE %2 = ? ORDER BY %3").arg(entries, keyCol, idCol);
    // The values of the foods in one range scan each, only those of the nutrients summed
    // (a long list of nutrients is picked here instead).
    m_foodsSql = QStringLiteral("SELECT NDB_NO, Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_NO IN "
                                "(SELECT NDB_NO FROM %1 WHERE %2 = ?)")
                     .arg(entries, keyCol);
    constexpr int kMaxListed = 400;
    // Listing the numbers lets the engine skip other nutrients. An empty list or one over 400
    // reads all rows of the foods, and loadFoodsOf drops those whose number is not in m_index.
    m_nutrientFilter = !numbers.isEmpty() && numbers.size() <= kMaxListed;
    if (m_nutrientFilter) {
        QString marks = QStringLiteral("?");
        for (int i = 1; i < numbers.size(); ++i) marks += QStringLiteral(",?");
        m_foodsSql += QStringLiteral(" AND Nutr_No IN (%1)").arg(marks);
    }
    m_entries.setForwardOnly(true);
    m_foods.setForwardOnly(true);
    // If either prepare fails, m_prepared is false and every read throws. A failing first prepare
    // leaves the second unattempted.
    m_prepared = m_entries.prepare(m_entriesSql) && m_foods.prepare(m_foodsSql);
}

// Reads the values of every food of the key in one query. Foods already cached are skipped, so
// their lists never change.
void SumReader::loadFoodsOf(qint64 key)
{
    m_foods.bindValue(0, key);
    if (m_nutrientFilter)
        for (int i = 0; i < m_numbers.size(); ++i) m_foods.bindValue(i + 1, m_numbers.at(i));
    if (!m_foods.exec()) throw DbError(m_foods.lastError().text(), m_foodsSql);
    // New rows go into a separate map and are merged only at the end. Otherwise the second
    // nutrient row of a new food would find that food cached and be skipped.
    QHash<QString, QList<double>> fresh;
    while (m_foods.next()) {
        const QString food = m_foods.value(0).toString();
        if (m_values.contains(food)) continue;
        const auto it = m_index.constFind(m_foods.value(1).toString());
        if (it == m_index.constEnd()) continue;
        QList<double>& values = fresh[food];
        // Each new food gets a list covering all nutrients, with 0 for nutrients it has no row
        // for.
        if (values.isEmpty()) values.resize(m_numbers.size(), 0.0);
        const QVariant v = m_foods.value(2);
        // A NULL value leaves that nutrient at 0.
        if (!v.isNull()) values[it.value()] = v.toDouble();
    }
    m_foods.finish();
    for (auto it = fresh.begin(); it != fresh.end(); ++it) m_values.insert(it.key(), std::move(it.value()));
}

NutrientSums SumReader::read(const QString& key)
{
    if (!m_prepared) throw DbError(m_entries.lastError().text(), m_entriesSql);
    // A key that is not a number binds 0.
    const qint64 k = key.toLongLong();
    m_entries.bindValue(0, k);
    if (!m_entries.exec()) throw DbError(m_entries.lastError().text(), m_entriesSql);
    QList<QPair<QString, double>> entries;
    bool missing = false;
    while (m_entries.next()) {
        const QString food = m_entries.value(0).toString();
        const QVariant grams = m_entries.value(1);
        entries.append({food, grams.isNull() ? 0.0 : grams.toDouble()});
        if (!m_values.contains(food)) missing = true;
    }
    m_entries.finish();
    // The food values are loaded only when an entry's food is not cached yet, so repeated reads
    // for other keys reuse earlier values.
    if (missing) loadFoodsOf(k);

    NutrientSums sums;
    sums.numbers = m_numbers;
    sums.entryCount = int(entries.size());
    QList<double> acc(m_numbers.size(), 0.0);
    // The grams of a food without values still count toward totalGrams. For example, 150 g of a
    // food with 20 per 100 g adds 30 to that nutrient.
    for (const auto& [food, grams] : entries) {
        sums.totalGrams += grams;
        const auto it = m_values.constFind(food);
        if (it == m_values.constEnd()) continue;  // a food without values adds nothing
        const QList<double>& values = it.value();
        for (int i = 0; i < acc.size(); ++i) acc[i] += values.at(i) * grams / 100.0;
    }
    sums.values.reserve(acc.size());
    // Each total is rounded once, after all entries are added, not for every entry.
    for (double s : acc) sums.values.append(roundedSum(s));
    return sums;
}

// The statements are prepared once and rebound for every day written.
SumWriter::SumWriter(const QSqlDatabase& db) : m_db(db), m_delete(db), m_insert(db), m_update(db), m_control(db)
{
    m_delete.prepare(QStringLiteral("DELETE FROM DAY_SUM WHERE dayid=?"));
    m_insert.prepare(QStringLiteral("INSERT INTO DAY_SUM (dayid,uid,Nutr_No,Sum_Val) VALUES (?,?,?,?)"));
    m_update.prepare(QStringLiteral("UPDATE DAY_ALL SET Kcal=?, sum_menge=? WHERE dayid=?"));
}

SumWriter::~SumWriter()
{
    // An outer transaction still open when the writer goes away is rolled back, discarding days
    // not committed.
    if (m_open) m_db.rollback();
}

bool SumWriter::exec(QSqlQuery& q, QString* error)
{
    if (q.exec()) return true;
    if (error) *error = q.lastError().text() + QLatin1Char('\n') + q.lastQuery();
    return false;
}

bool SumWriter::begin(QString* error)
{
    // A second begin while a transaction is open does nothing and succeeds.
    if (m_open) return true;
    if (!m_db.transaction()) {
        if (error) *error = m_db.lastError().text();
        return false;
    }
    m_open = true;
    return true;
}

bool SumWriter::write(const QString& dayId, const QString& uid, const NutrientSums& sums, QString* error)
{
    const qint64 day = dayId.toLongLong();
    const qint64 user = uid.toLongLong();
    // The savepoint makes a day's delete, inserts and update all or nothing. A failure rolls back
    // only this day and keeps the days already written in the outer transaction.
    if (!m_control.exec(QStringLiteral("SAVEPOINT daysums"))) {
        if (error) *error = m_control.lastError().text();
        return false;
    }
    m_delete.bindValue(0, day);
    bool ok = exec(m_delete, error);
    double energy = 0;
    // With no entries, the old DAY_SUM rows are deleted, none are inserted, and Kcal and sum_menge
    // are set to 0.
    if (ok && sums.entryCount > 0) {
        for (int i = 0; ok && i < sums.numbers.size(); ++i) {
            m_insert.bindValue(0, day);
            m_insert.bindValue(1, user);
            m_insert.bindValue(2, sums.numbers.at(i));
            m_insert.bindValue(3, sums.values.at(i));
            ok = exec(m_insert, error);
        }
        energy = sums.value(NutrNo::Energy);
    }
    if (ok) {
        m_update.bindValue(0, energy);
        m_update.bindValue(1, sums.entryCount > 0 ? roundedSum(sums.totalGrams) : 0.0);
        m_update.bindValue(2, day);
        ok = exec(m_update, error);
    }
    if (!ok) m_control.exec(QStringLiteral("ROLLBACK TO daysums"));
    // RELEASE follows in both cases, so the savepoint never stays open into the next write.
    m_control.exec(QStringLiteral("RELEASE daysums"));
    return ok;
}

bool SumWriter::commit(QString* error)
{
    if (!m_open) return true;
    // m_open is cleared first, so the destructor does not roll back again after this commit or its
    // failure.
    m_open = false;
    if (m_db.commit()) return true;
    if (error) *error = m_db.lastError().text();
    m_db.rollback();
    return false;
}

QList<SqlStatement> sumStatements(const QString& dayId, const QString& uid, const NutrientSums& sums, double* kcal,
                                  double* sumMenge)
{
    // These are the same writes as SumWriter::write, as a statement list. The kcal and gram values
    // written are also handed back through the optional pointers.
    QList<SqlStatement> list = storedSumStatements(SumSource::Day, dayId, uid, sums);
    const double energy = sums.entryCount > 0 ? sums.value(NutrNo::Energy) : 0.0;
    const double grams = sums.entryCount > 0 ? roundedSum(sums.totalGrams) : 0.0;
    list.append({QStringLiteral("UPDATE DAY_ALL SET Kcal=?, sum_menge=? WHERE dayid=?"),
                 {energy, grams, dayId.toLongLong()}});
    if (kcal) *kcal = energy;
    if (sumMenge) *sumMenge = grams;
    return list;
}

}  // namespace dayinternal

// Builds the statements that replace the stored sums of a day or plan. 450 numbers, for example,
// give one delete followed by inserts of 200, 200 and 50 rows, the largest with 800 bound values.
QList<SqlStatement> storedSumStatements(SumSource source, const QString& key, const QString& uid,
                                        const NutrientSums& sums)
{
    const qint64 k = key.toLongLong();
    const qint64 user = uid.toLongLong();
    const bool day = source == SumSource::Day;
    const QString table = day ? QStringLiteral("DAY_SUM") : QStringLiteral("EP_SUM");
    const QString keyCol = day ? QStringLiteral("dayid") : QStringLiteral("eplanindex");
    QList<SqlStatement> list;
    list.append({QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, keyCol), {k}});
    // Without entries, only the delete is returned, so the key ends up with no stored sums.
    if (sums.entryCount == 0) return list;
    // Multi-row inserts in blocks that stay far below the engine's limit of bound values.
    constexpr int block = 200;
    for (int start = 0; start < sums.numbers.size(); start += block) {
        QString sql = QStringLiteral("INSERT INTO %1 (%2,uid,Nutr_No,Sum_Val) VALUES ").arg(table, keyCol);
        SqlParams params;
        const int end = std::min<int>(start + block, sums.numbers.size());
        for (int i = start; i < end; ++i) {
            sql += i > start ? QStringLiteral(",(?,?,?,?)") : QStringLiteral("(?,?,?,?)");
            params << k << user << sums.numbers.at(i) << sums.values.at(i);
        }
        list.append({sql, params});
    }
    return list;
}

NutrientSums computeNutrientSums(const QSqlDatabase& db, SumSource source, const QString& key,
                                 const QStringList& nutrientNumbers)
{
    // Each call builds a new reader, so its prepared statements and food value cache live only for
    // this one key.
    dayinternal::SumReader reader(db, source, nutrientNumbers);
    return reader.read(key);
}

CalcOutcome calculateDay(const QSqlDatabase& db, const QString& dayId, const QStringList& activeNumbers)
{
    CalcOutcome out;
    const qint64 day = dayId.toLongLong();
    const QString uid = db_getcount(db, QStringLiteral("SELECT uid FROM DAY_ALL WHERE dayid=?"), {day});
    // A day that is not in DAY_ALL gives the default outcome with dayFound left unset.
    if (uid.isEmpty()) return out;
    out.dayFound = true;
    out.dayId = dayId;
    QString error;
    const bool ok = db_inTransaction(
        db,
        [&](QString*) {
            // Locks the day first: another workstation calculating the same day waits here, and
            // the entries are read after it wrote, so the sums stored last cover every entry.
            QSqlQuery lock =
                db_query(db, QStringLiteral("UPDATE DAY_ALL SET Kcal=Kcal WHERE dayid=?"), {day});
            // No row was touched, so the day was deleted between the uid lookup and the lock. The
            // outcome then reports it as not found, and nothing is written.
            if (lock.numRowsAffected() == 0) {  // deleted meanwhile: nothing to store
                out.dayFound = false;
                return true;
            }
            const NutrientSums sums = computeNutrientSums(db, SumSource::Day, dayId, activeNumbers);
            out.entryCount = sums.entryCount;
            // The sums are computed and written inside the same transaction while the lock is
            // held.
            db_run(db, dayinternal::sumStatements(dayId, uid, sums, &out.kcal, &out.sumMenge));
            return true;
        },
        &error);
    if (!ok) {
        out.ok = false;
        out.error = error;
    }
    return out;
}

CalcOutcome CalcLM(const QString& date, const QString& uid, const QStringList& activeNumbers)
{
    const QString dayId = dayIdOf(date, uid);
    // Without a day for the date and user, the default outcome is returned and nothing is
    // calculated.
    if (dayId.isEmpty()) return {};
    return calculateDay(mainDatabase(), dayId, activeNumbers);
}

CalcOutcome CalcLM(const QString& date, const QString& uid)
{
    // The sums cover the currently active nutrients.
    return CalcLM(date, uid, nutrients().ActiveNutrients.numbers);
}

QHash<QString, double> loadStoredSums(const QSqlDatabase& db, SumSource source, const QString& key)
{
    QHash<QString, double> sums;
    const QString sql = source == SumSource::Day
                            ? QStringLiteral("SELECT Nutr_No, Sum_Val FROM DAY_SUM WHERE dayid=?")
                            : QStringLiteral("SELECT Nutr_No, Sum_Val FROM EP_SUM WHERE eplanindex=?");
    QSqlQuery q = db_query(db, sql, {key.toLongLong()});
    while (q.next()) sums.insert(q.value(0).toString().trimmed(), q.value(1).toDouble());
    return sums;
}

EnergyShares energyShares(double kcal, double protein, double carbs, double fat)
{
    EnergyShares s;
    // The negated test also turns away a NaN, 0 or negative kcal, leaving all shares at 0 instead
    // of dividing by them.
    if (!(kcal > 0)) return s;
    // Each share is grams × kcal per gram × 100 / day's kcal, the percentage of the energy that
    // comes from that nutrient.
    s.protein = round2(protein * kKcalPerGramProtein * 100.0 / kcal);
    s.carbs = round2(carbs * kKcalPerGramCarbs * 100.0 / kcal);
    s.fat = round2(fat * kKcalPerGramFat * 100.0 / kcal);
    return s;
}

QList<PieSlice> weightShareSlices(double fat, double protein, double carbs, double water, double totalGrams,
                                  bool withWater)
{
    QList<PieSlice> slices;
    // Without a positive total weight there are no slices, so the pie stays empty.
    if (!(totalGrams > 0)) return slices;
    auto share = [&](double grams) { return round2(grams * 100.0 / totalGrams); };
    slices.append({PieSlice::Fat, QStringLiteral("% Fett"), share(fat)});
    slices.append({PieSlice::Protein, QStringLiteral("% Protein"), share(protein)});
    slices.append({PieSlice::Carbs, QStringLiteral("% Kohlenhydrate"), share(carbs)});
    if (withWater) slices.append({PieSlice::Water, QStringLiteral("% Wasser"), share(water)});
    return slices;
}

SumDisplay sumDisplay(const QSqlDatabase& db, SumSource source, const QString& key, const NutrientList& active,
                      bool withWater)
{
    SumDisplay d;
    d.captions = active.captions();
    d.numbers = active.numbers;
    if (key.trimmed().isEmpty()) {
        // Without a key, every active nutrient shows "0" and hasSums stays false.
        for (int i = 0; i < active.size(); ++i) d.values << QStringLiteral("0");
        return d;
    }
    const QHash<QString, double> sums = loadStoredSums(db, source, key);
    d.hasSums = !sums.isEmpty();
    for (const QString& n : active.numbers) {
        const auto it = sums.constFind(n);
        d.values << (it == sums.constEnd() ? QStringLiteral("0") : numberText(it.value()));
    }
    d.hasEnergy = sums.contains(NutrNo::Energy);
    // Without a stored energy sum, no shares, total weight or pie are computed.
    if (!d.hasEnergy) return d;
    d.kcal = sums.value(NutrNo::Energy);
    d.protein = sums.value(NutrNo::Protein);
    d.carbs = sums.value(NutrNo::Carbohydrate);
    d.fat = sums.value(NutrNo::Fat);
    d.water = sums.value(NutrNo::Water);
    if (d.kcal > 0) {
        d.sharesShown = true;
        d.shares = energyShares(d.kcal, d.protein, d.carbs, d.fat);
    }
    // The total weight is summed from the current entries, not read from the stored sum_menge.
    const QString total = source == SumSource::Day
                              ? db_getcount(db, QStringLiteral("SELECT SUM(menge) FROM DAY_LM WHERE dayid=?"),
                                            {key.toLongLong()})
                              : db_getcount(db, QStringLiteral("SELECT SUM(menge) FROM EP_LM WHERE eplanindex=?"),
                                            {key.toLongLong()});
    // An empty result, as for a key without entries, counts as 0 g.
    d.totalGrams = total.isEmpty() ? 0.0 : total.toDouble();
    // Only the day total is rounded with roundedSum, matching the sum_menge that sumStatements
    // stores. A plan total is used as summed.
    if (source == SumSource::Day) d.totalGrams = roundedSum(d.totalGrams);
    d.pieTitle = QStringLiteral("Anteile auf %1 g").arg(numberText(d.totalGrams));
    d.slices = weightShareSlices(d.fat, d.protein, d.carbs, d.water, d.totalGrams, withWater);
    return d;
}
