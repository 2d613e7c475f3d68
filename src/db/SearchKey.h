#pragma once
// Stored search keys of food names. Every ABBREV row keeps, beside its two names, one key per
// language (Suchname for the German name, Suchname_ENG for the English one) in which the name
// is folded for searching and then scrambled like the names themselves:
//   - lower case, accents removed ("é" -> "e"), "ß" -> "ss";
//   - umlauts in both forms: the key holds the name with "ä" read as "a" and, when that
//     differs, a second time with "ä" read as "ae", so that "Käse", "Kase" and "Kaese" all
//     find "Käse";
//   - every run of characters other than letters and digits becomes one blank, and each form
//     is framed by blanks (" kase gouda "), so that a word search can tell a word start and a
//     whole word from a match inside a word; two forms are separated by "|";
//   - blank, digits and a-z are then replaced by a permutation of the same characters, so the
//     key stays one byte per character.
// A search word is folded and replaced the same way (one form, "ä" -> "a") and matched with
// a plain LIKE, so the query needs no function per row and runs alike on every database
// engine.
#include "db/DataRoutines.h"

#include <QSqlDatabase>
#include <QString>

// The stored key of a plain (unscrambled) name; empty for an empty name.
QString searchKeyOf(const QString& plainName);
// The stored English key: that of the English name, or of the German one when a food has no
// English name (dishes), since lists show the German name then.
QString englishSearchKeyOf(const QString& plainEnglish, const QString& plainGerman);

// A search word in the stored form (folded, inner blanks kept, replaced, no framing blanks);
// empty when nothing searchable remains (a word of punctuation only). It holds no LIKE
// wildcard.
QString searchKeyWord(const QString& word);

// How a stored key relates to a search word in stored form: 0 the name starts with the word,
// 1 the word stands in the name as a whole word, 2 it occurs only inside a word, -1 not at all.
int searchBandOfKey(const QString& key, const QString& keyWord);
// The same for a plain name and a plain word.
int searchBandOf(const QString& plainName, const QString& word);
// The name folded for ordering within a band ("ä" sorted as "a"), from the plain name or
// from its stored key.
QString searchSortKey(const QString& plainName);
QString searchSortKeyOfKey(const QString& key);

// The statement that sets both keys of a food from its names (plain or stored scrambled).
SqlStatement searchKeyUpdate(const QString& number, const QString& german, const QString& english);

// Computes the keys of the rows of ABBREV whose keys are missing (all rows with all=true)
// from their names, in one transaction. Returns the number of rows written. Raises DbError.
int refreshSearchKeys(const QSqlDatabase& db, bool all = false);
