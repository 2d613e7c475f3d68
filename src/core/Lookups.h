#pragma once
// Small lookups on the main connection: keys of a user's day and plan, food names and
// numbers, food group codes. Each gives the empty text when no row matches; a failing
// query raises DbError.
#include <QString>

// dayid of the user's day at the date ("dd.mm.yyyy" or ISO). Without a user (empty id or
// "0") or with an invalid date the result is empty and the database is not touched.
QString dayIdOf(const QString& date, const QString& userId);
// eplanindex of the user's plan of that name.
QString planIndexOf(const QString& planName, const QString& userId);
// Readable German name of a food.
QString foodNameOf(const QString& foodNumber);
// Food number of a German name (names are stored scrambled).
QString foodNumberOfName(const QString& name);
// Food group code of a German group name.
QString foodGroupCodeOf(const QString& groupName);
