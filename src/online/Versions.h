#pragma once
// Versions of the program and of the food data ("3.0.0.9", "24.1") and how they compare.
//
// A version text is one or more runs of digits joined by single points. Two versions
// compare component by component as whole numbers (3.1.0.0 > 3.0.0.10 > 3.0.0.9); a
// missing trailing component counts as 0, so "3.1" equals "3.1.0". A text that is not a
// version (an empty answer, an error page, a time-out) counts as "0": it is never newer
// than anything.
#include <QString>

// True for digits joined by single points, nothing else (surrounding blanks are allowed).
bool isVersionText(const QString& text);

// Negative, zero or positive as a is older than, equal to or newer than b.
int compareVersions(const QString& a, const QString& b);

// True when remote is a version and newer than local.
bool isNewerVersion(const QString& remote, const QString& local);

// The program's own version text, "3.0.0.9 / 01.02.2020", as the program file carries it.
QString programVersionText();
// Its version part before the first blank, "3.0.0.9".
QString programVersion();
// The version text a program file carries, read from its bytes (nothing is run); empty when
// the file holds none. Used to publish a program and to check one before it is installed.
QString programVersionTextOfFile(const QString& fileName);
// The version part of a version text: the part before the first blank.
QString versionPart(const QString& versionText);
