#pragma once
// Character substitution that keeps stored food names unreadable in the database file.
// Stored (marked) form: the marker "?EJ1$3" followed by the substituted text.
#include <QString>

inline constexpr char16_t kScrambleMarker[] = u"?EJ1$3";
QString scrambleMarker();

QString scramble(const QString& text);      // trimmed, substituted, marker in front
QString scrambleBare(const QString& text);  // trimmed, substituted, no marker
QString unscramble(const QString& text);    // trimmed; marked text translated back, plain text kept
bool isScrambled(const QString& text);      // starts with the marker

// The same rules under the names the user profile uses.
QString codiere(const QString& text);
QString codierenorm(const QString& text);
QString codiereFree(const QString& text);
QString decodiere(const QString& text);      // drops the first six characters unseen
QString decodierenorm(const QString& text);

// Removes the characters and words that names must not contain (table names among them),
// then trims; every name passes here before it is stored.
QString cleanName(const QString& text);

// The two alphabets (76 characters each, position k pairs with position k).
const QString& plainAlphabet();
const QString& scrambledAlphabet();
