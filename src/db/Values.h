#pragma once
// Conversions and tests of values used with statements and for display.
#include <QString>
#include <QVariant>
#include <stdexcept>

// Raised where a text that must be a number (or date) is not one.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// "dd.mm.yyyy" (or ISO "yyyy-MM-dd") -> SQL literal of the date as stored: 'yyyy-MM-dd'.
QString sqlDate(const QString& date);
// Date conversion between the stored ISO form and the shown "dd.mm.yyyy" form.
// Texts that are not valid dates give the empty text.
QString isoToDisplayDate(const QString& iso);
QString displayToIsoDate(const QString& display);
bool isIsoDate(const QString& text);

QString formatValue(const QString& numberText);  // "%8.2f" of the rounded number
bool isNumber(const QString& text);              // only digits and full stops, not empty
double toFloat(const QString& text);             // "" -> 0; raises ConversionError
int toInt(const QString& text);                  // "" -> 0; raises ConversionError
bool isNumeric(const QString& text);             // standard number syntax
double round2(double value);                     // two decimals, halves to the even hundredth
QString round2Text(double value);                // round2 in its shortest decimal form
// Rounds to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4); beyond the
// range of int the nearest limit, not a number 0.
int roundHalfEven(double value);
QString numberText(double value);                // shortest decimal form, "." as separator
QString translateHeader(const QString& column);
