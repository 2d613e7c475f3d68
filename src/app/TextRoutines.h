#pragma once
// Text routines shared by all windows: name cleaning, typed numbers, separated texts.
#include <QString>
#include <QStringList>

// Removes the characters and words that names must not contain, then trims.
QString cleanName(const QString& text);
// The text without control characters (U+0000..U+001F, U+007F..U+009F).
QString withoutControlCharacters(const QString& text);
// Every "," becomes ".", then the text is trimmed.
QString normalizeNumberText(const QString& text);
// Pieces before each separator; the rest after the last separator is not taken.
void splitText(const QString& separator, const QString& text, QStringList& target);
QStringList splitText(const QString& separator, const QString& text);

// A data value as HTML text: "&", "<", ">", double and single quotes become entities, so that
// a name can neither end an attribute nor open a tag. Every value put into a report or an
// HTML export passes here.
QString htmlEscape(const QString& text);
