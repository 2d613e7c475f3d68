#pragma once
// The body check list: the body values of every day of a user that has stored sums, newest
// first, with the masses derived from them (fat-free weight, fat and water in kg) and the
// BMI of the newer formula. The body check page fills its list from it; the body check
// report reads the newest and the oldest chosen rows.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct BodyCheckRow {
    QString date;        // "dd.mm.yyyy"
    QString dayId;
    // Stored values; a missing one counts as 0 (and shows as an empty cell).
    double weight = 0;   // kgewicht
    double kcal = 0;     // the day's sum of nutrient 208
    double fatPercent = 0;    // fettanteil
    double waterPercent = 0;  // wasseranteil
    bool hasWeight = false, hasFat = false, hasWater = false;
    // Derived, rounded to 2 decimals.
    double fatFree = 0;  // weight - fat kg
    double fatKg = 0;    // fatPercent x weight / 100
    double waterKg = 0;  // waterPercent x weight / 100
    double bmi = 0;      // newer formula from the user's height, weight and fat share

    // The cells of the list after the date: "Gewicht", "KCAL", "fettfreies Gewicht",
    // "Fett %", "Fett kg", "Wasser %", "Wasser kg", "BMI" ("80 kg", "1850 KCAL", ...).
    QStringList cells() const;
};

// Column titles of the list, "Datum" first.
QStringList bodyCheckHeaders();

// The rows of the user's days that have sums, newest first. heightCm is the user's height
// for the BMI. A failing query raises DbError.
QList<BodyCheckRow> loadBodyCheck(const QSqlDatabase& db, const QString& uid, double heightCm);
