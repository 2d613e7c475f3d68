#pragma once
// Text routines shared by all windows: typed numbers and times, separated texts, HTML escaping.
#include <QString>
#include <QStringList>

// The text without control characters (U+0000..U+001F, U+007F..U+009F).
QString withoutControlCharacters(const QString& text);
// Every "," becomes ".", then the text is trimmed.
QString normalizeNumberText(const QString& text);
// A time of day "H:MM" or "H:MM:SS" in the stored form "HH:mm:ss" (which sorts as text);
// empty when the text is not a time.
QString normalizeTimeText(const QString& text);
// The message for a time that is not one.
QString invalidTimeMessage();
// Pieces before each separator; the rest after the last separator is not taken.
void splitText(const QString& separator, const QString& text, QStringList& target);
QStringList splitText(const QString& separator, const QString& text);

// A data value as HTML text: "&", "<", ">", double and single quotes become entities, so that
// a name can neither end an attribute nor open a tag. Every value put into a report or an
// HTML export passes here.
QString htmlEscape(const QString& text);
