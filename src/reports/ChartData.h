#pragma once
// What the history charts of "Tageseingabe" show: the date range of a month or a year,
// the steps of the month and year arrows, and the rows of each chart (value first, then
// the label columns), read with bound values. Dates are "dd.mm.yyyy" on this interface.
#include "db/DataRoutines.h"

#include <QRgb>
#include <QSqlDatabase>
#include <QString>

struct ChartRange {
    QString from;  // "dd.mm.yyyy"
    QString to;
};
// The month of a year: the 1st to its last day (28, 29, 30 or 31).
ChartRange monthRange(int month, int year);
// 01.01. to 31.12. of the year.
ChartRange yearRange(int year);

// The month arrows: up stops at 12, down at 1. The month field shows two digits.
int monthUp(int month);
int monthDown(int month);
QString monthText(int month);
// The year of the weight charts does not go below 2003; the nutrient history has no bound.
inline constexpr int kFirstWeightYear = 2003;
int weightYearDown(int year);
// A month or year field's number; fallback when the text is not one (or out of range).
int monthOfText(const QString& text, int fallback);
int yearOfText(const QString& text, int fallback);

// One nutrient's daily sums of the user in the range: SUM_VAL, date; by date.
DbTable nutrientHistory(const QSqlDatabase& db, const QString& uid, const QString& nutrientNo, const ChartRange& range);
// Weight (kgewicht) or body-fat share (fettanteil) of the user's days, by date; with a range
// only the days in it.
DbTable weightHistory(const QSqlDatabase& db, const QString& uid, const ChartRange* range = nullptr);
DbTable fatHistory(const QSqlDatabase& db, const QString& uid, const ChartRange* range = nullptr);
// The entries of the user's day by time of day: amount (or energy) in grams, time, food name.
DbTable timeOfDayAmounts(const QSqlDatabase& db, const QString& uid, const QString& date);
DbTable timeOfDayEnergy(const QSqlDatabase& db, const QString& uid, const QString& date);
// The water (nutrient 255) of all days of the user, by date.
DbTable waterHistory(const QSqlDatabase& db, const QString& uid);

// Colours of the history charts.
namespace ChartColours {
inline constexpr QRgb HistoryGreen = 0xFF008000;  // RGB(0,128,0): nutrient history
inline constexpr QRgb SeriesBlue = 0xFF095B95;    // RGB(9,91,149): weight, body fat, amounts
inline constexpr QRgb SeriesGreen = 0xFF099136;   // RGB(9,145,54): energy on the time-of-day chart
inline constexpr QRgb SeriesOrange = 0xFFFD7D0B;  // RGB(253,125,11): total expenditure
inline constexpr QRgb Teal = 0xFF008080;          // RGB(0,128,128): intake on the expenditure chart
inline constexpr QRgb PureBlue = 0xFF0000FF;      // RGB(0,0,255): water
}  // namespace ChartColours
