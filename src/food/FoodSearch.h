#pragma once
// Food lookup: the standard food query behind every food list, the search by word and by
// food group, the lists of the user's own foods and dishes, the personal food list and the
// values shown by the simple food information.
#include "db/DataRoutines.h"

#include <QString>
#include <QStringList>
#include <memory>

// ---- Name language ----
// German (default): lists show and search Bezeichnung; English: Bezeichnung_ENG, with the
// German name shown where a food has no English one. Kept in the program settings
// ("deutsche Sprache" bez_ger / "english language" radiobutton8); the setter changes them
// in memory only.
bool foodNamesGerman();
void setFoodNamesGerman(bool german);

// ---- The standard food query (loadFoodList) ----
// condition: a WHERE condition of our own, optionally followed by "ORDER BY ..." (values
// come as bound parameters). A condition that mentions "F." joins FOOD_DES F. The name
// columns in the order part follow the language (so a search in A.Bezeichnung becomes a
// search in A.Bezeichnung_ENG with English chosen); an empty order part orders by the name.
// Columns: name in the language, Protein, Carbohydrt, Lipid_Tot, Energ_Kcal, Water,
// Fiber_TD, the other name, NDB_NO.
// extraColumns (", A.x AS x") follow NDB_NO.
QString foodListStatement(const QString& condition, bool german, const QString& extraColumns = QString());
std::unique_ptr<DbTable> loadFoodList(const QString& condition, const SqlParams& params, bool german);
// Number of value columns of the standard food query (for the list filler).
inline constexpr int kFoodValueColumns = 6;

// ---- Search by word and by group ----
inline const QString kMinThreeLetters = QStringLiteral("Bitte mindestens 3 Buchstaben angeben!");
inline const QString kNothingFound = QStringLiteral("Es wurde kein Begriff gefunden.");

// The condition that matches foods whose German (or English) name contains the word: a plain
// LIKE on the stored search key (db/SearchKey.h), so case, umlauts in both forms ("Käse",
// "Kase", "Kaese") and accents do not matter and no function runs per row. A word without
// letters or digits matches nothing. Appends its bound value to params.
QString wordSearchCondition(const QString& word, SqlParams& params, bool german);

struct FoodSearchResult {
    enum Status { Ok, EmptyWord, TooShort, NoHits };
    Status status = EmptyWord;
    // Set when the search ran (also with NoHits). Rows in the order of the hits: names that
    // start with the word, then names that hold it as a whole word, then the rest, each
    // alphabetically; the name columns follow the chosen language.
    std::unique_ptr<DbTable> table;
    bool searchedGerman = true;  // the language whose names gave the hits
    bool fallback = false;       // the chosen language gave none; the other one was searched
    // The message the page shows for the status (empty for Ok and EmptyWord).
    QString message() const;
    // Which names were searched, for the label beside the result list ("" before a search).
    QString languageNote() const;
};
// An empty word does nothing; fewer than 3 characters give TooShort. The names of the chosen
// language are searched first; without a hit there, those of the other language.
FoodSearchResult searchFoodsByWord(const QString& word, bool german);
// All foods of the group with that German name (a shipped one or one of the user),
// ordered by name; an unknown group gives an empty table.
std::unique_ptr<DbTable> foodsOfGroup(const QString& groupName, int uid, bool german);

// ---- Group names for the choosers (ladeLebensmittelGruppen) ----
// German names of the shipped groups and those of the user (uid <= 0: shipped only), by name.
QStringList foodGroupNames(int uid);
// Code of the group with that German name among the shipped groups and those of the user;
// empty when there is none.
QString foodGroupCodeOfName(const QString& groupName, int uid);

// ---- The user's own foods and dishes ----
// All own foods and dishes of the user through the standard query (ladenst2).
std::unique_ptr<DbTable> ownFoodList(int uid, bool german);
// Columns Bezeichnung, Bezeichnung_ENG, NDB_NO of the user's own foods (ladenst, list nst).
std::unique_ptr<DbTable> ownFoodNames(int uid, bool german);
// The same columns for the user's dishes (own foods with component rows).
std::unique_ptr<DbTable> dishNames(int uid, bool german);
// True when the food belongs to the user and has component rows of the user.
bool isDishOfUser(const QString& number, int uid);

// ---- Personal food list (US_LM) ----
// ladepersm: the standard columns for the foods of the user's list, ordered by name.
std::unique_ptr<DbTable> personalFoodList(int uid, bool german);
// Columns Bezeichnung, NDB_NO of the user's list (the import dialog's lists).
std::unique_ptr<DbTable> personalFoodNames(int uid);
bool isInPersonalList(const QString& number, int uid);
// Adds the foods that are not yet in the list; returns how many were added, -1 when the
// write failed (nothing added then).
int addToPersonalList(const QStringList& numbers, int uid);
// Removes the foods from the list; false when the write failed (nothing removed then).
bool removeFromPersonalList(const QStringList& numbers, int uid);
// Columns uname, pindex of all users (the import dialog).
std::unique_ptr<DbTable> userNames();

// ---- Simple food information ----
// Columns Naehrstoff, Menge, Einheit: the active nutrients of the food in def_order, the
// amount for the given grams (100 g when grams <= 0), rounded to 2 decimals.
std::unique_ptr<DbTable> foodNutrientValues(const QString& number, double grams);
