#pragma once
// A database for the day protocol tests: the mini catalogue, its nutrient vocabulary loaded
// as the program's start-up lists, and helpers to add foods, users and entries.
#include "TestSupport.h"

#include <QMap>
#include <QString>

class DayFixture {
public:
    DayFixture();
    ~DayFixture();

    TestDatabase database;

    // Adds a food (ABBREV, FOOD_DES and NUT_DATA rows) with values per 100 g by nutrient
    // number; the ABBREV summary columns take the values of 203/204/205/208/255/291.
    void addFood(const QString& ndbNo, const QString& name, const QMap<QString, double>& values, int owner = 0) const;
    // Adds an entry through the day protocol and fails the test run when it is refused.
    qint64 addEntry(const QString& uid, const QString& date, const QString& ndbNo, double grams,
                    const QString& time = QStringLiteral("08:00:00")) const;
    // Stored sum of a nutrient of a day; NaN when the row is missing.
    double storedSum(const QString& dayId, const QString& nutrient) const;
    int sumRows(const QString& dayId) const;
    int entryRows(const QString& dayId) const;
    // Number of active nutrients of the mini catalogue.
    int activeCount() const;
    QString scalar(const QString& sql, const QVariantList& params = {}) const;
};
