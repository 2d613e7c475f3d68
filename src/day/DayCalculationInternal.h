#pragma once
// Pieces of the day calculation shared with the bulk recalculation (not for other callers).
#include "day/DayCalculation.h"
#include "db/DataRoutines.h"

#include <QHash>
#include <QSqlQuery>

namespace dayinternal {

// Reads the entries of days or plans with one prepared query and sums them in memory.
class SumReader {
public:
    SumReader(const QSqlDatabase& db, SumSource source, const QStringList& numbers);
    // Raises DbError when the query fails.
    NutrientSums read(const QString& key);

private:
    QStringList m_numbers;
    QHash<QString, int> m_index;
    QSqlQuery m_query;
    QString m_sql;
    bool m_prepared = false;
};

// The statements that replace a day's sums and update its energy and grams.
QList<SqlStatement> sumStatements(const QString& dayId, const QString& uid, const NutrientSums& sums, double* kcal,
                                  double* sumMenge);

}  // namespace dayinternal
