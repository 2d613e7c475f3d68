#pragma once
// Pieces of the day calculation shared with the bulk recalculation (not for other callers).
#include "day/DayCalculation.h"
#include "db/DataRoutines.h"

#include <QHash>
#include <QSqlQuery>

namespace dayinternal {

// Reads the entries of days or plans and sums them in memory. The values of each food are
// read once per reader and kept, so that a reader that serves many days reads every food
// only once.
class SumReader {
public:
    SumReader(const QSqlDatabase& db, SumSource source, const QStringList& numbers);
    // Raises DbError when a query fails.
    NutrientSums read(const QString& key);

private:
    void loadFoodsOf(qint64 key);
    QStringList m_numbers;
    QHash<QString, int> m_index;
    QSqlQuery m_entries;
    QSqlQuery m_foods;
    QString m_entriesSql, m_foodsSql;
    bool m_prepared = false;
    bool m_nutrientFilter = false;  // the food query lists the nutrients summed
    QHash<QString, QList<double>> m_values;  // food -> value per 100 g of each nutrient
};

// Writes the sums of many days in a few transactions: each day inside a savepoint of its
// own, so that a day whose statements fail keeps its old sums and the others are kept.
class SumWriter {
public:
    explicit SumWriter(const QSqlDatabase& db);
    ~SumWriter();
    // Opens the enclosing transaction (when none is open).
    bool begin(QString* error);
    // Writes one day; false with the error when it was rolled back.
    bool write(const QString& dayId, const QString& uid, const NutrientSums& sums, QString* error);
    // Commits the enclosing transaction.
    bool commit(QString* error);

private:
    bool exec(QSqlQuery& q, QString* error);
    QSqlDatabase m_db;
    QSqlQuery m_delete, m_insert, m_update, m_control;
    bool m_open = false;
};

// The statements that replace a day's sums and update its energy and grams.
QList<SqlStatement> sumStatements(const QString& dayId, const QString& uid, const NutrientSums& sums, double* kcal,
                                  double* sumMenge);

}  // namespace dayinternal
