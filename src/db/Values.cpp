/*
 * Converts between stored ISO dates and shown dd.MM.yyyy dates, builds quoted SQL date literals,
 * tests and parses number texts, and rounds and formats numbers. The hand-written ISO reader
 * serves isoToDisplayDate and isIsoDate, and sqlDate combines isIsoDate with displayToIsoDate.
 * round2 rounds on the shortest decimal text of a value, and formatValue chains toFloat and round2
 * into a fixed-width text. sqlDate, toFloat and toInt raise ConversionError on bad input.
 */
#include "db/Values.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {
// The number of `count` digits from `from`, -1 when one of them is no digit.
int digitsAt(QStringView text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        // Only ASCII digits count. The caller must keep from + count within the text;
        // strictIsoDate checks the length of 10 first.
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// A text of exactly the shape "yyyy-MM-dd" read without the general date parser (dates are
// converted for every row a list or chart shows); an invalid date for any other text.
QDate strictIsoDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return {};
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    // The shape is right here, but QDate still rejects impossible values such as month 13 or day
    // 30 of February, giving an invalid date.
    return QDate(y, m, d);
}

}  // namespace

QString isoToDisplayDate(const QString& iso)
{
    // A stored text may carry a time after the date.
    if (!strictIsoDate(QStringView(iso).left(10)).isValid()) return QString();
    // The fields are sliced by position (day 8–9, month 5–6, year 0–3), and anything after the
    // tenth character is dropped.
    return iso.mid(8, 2) + u'.' + iso.mid(5, 2) + u'.' + iso.left(4);
}

QString displayToIsoDate(const QString& display)
{
    const QDate d = QDate::fromString(display.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool isIsoDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern also demands that nothing surrounds the date; the date check then rejects
    // impossible days.
    return re.match(text).hasMatch() && strictIsoDate(text).isValid();
}

QString sqlDate(const QString& date)
{
    const QString t = date.trimmed();
    // ISO text is used as it is, any other text is read as dd.MM.yyyy; the error message quotes
    // the untrimmed input.
    QString iso = isIsoDate(t) ? t : displayToIsoDate(t);
    if (iso.isEmpty()) throw ConversionError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(date));
    return QLatin1Char('\'') + iso + QLatin1Char('\'');
}

bool isNumber(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) return false;
    return true;
}

bool isNumeric(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(text).hasMatch();
}

double toFloat(const QString& text)
{
    if (text.isEmpty()) return 0.0;
    bool ok = false;
    // The C locale makes ',' invalid. "" gives 0, but a text of spaces trims to empty, fails here
    // and raises.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !isNumeric(text.trimmed())) throw ConversionError(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(text));
    return v;
}

int toInt(const QString& text)
{
    if (text.isEmpty()) return 0;
    bool ok = false;
    // As in toFloat, spaces alone or a value outside the int range raise.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw ConversionError(QStringLiteral("\"%1\" ist keine gültige ganze Zahl.").arg(text));
    return v;
}

QString numberText(double value)
{
    if (value == 0.0) return QStringLiteral("0");  // also folds -0
    // The 'f' form never uses an exponent.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double round2(double value)
{
    if (!std::isfinite(value)) return value;
    // Decide on the shortest decimal text of the value, so that 0.125 is a true tie.
    QString s = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const bool negative = value < 0;
    const int dot = s.indexOf(QLatin1Char('.'));
    // Values with at most two decimals come back unchanged.
    if (dot < 0 || s.size() - dot - 1 <= 2) return value;
    const QString intPart = s.left(dot);
    QString frac = s.mid(dot + 1);
    const QString kept = frac.left(2);
    const QString rest = frac.mid(2);
    // Work in whole hundredths.
    long double hundredths = intPart.toDouble() * 100.0L + kept.toInt();
    bool up;
    if (rest[0] > QLatin1Char('5')) up = true;
    else if (rest[0] < QLatin1Char('5')) up = false;
    else {
        bool beyond = false;
        for (int i = 1; i < rest.size(); ++i)
            if (rest[i] != QLatin1Char('0')) beyond = true;
        // An exact tie goes to the even hundredth: 0.125 has 12 hundredths, which is even, so it
        // stays 0.12.
        up = beyond || (static_cast<long long>(hundredths) % 2 != 0);
    }
    if (up) hundredths += 1;
    const double result = static_cast<double>(hundredths) / 100.0;
    return negative ? -result : result;
}

QString round2Text(double value) { return numberText(round2(value)); }

int roundHalfEven(double value)
{
    if (!std::isfinite(value)) return 0;
    // Only an exact .5 fraction uses the halved rounding: 2.5 gives 2*round(1.25)=2, and -2.5
    // gives -2.
    const double r = value - std::floor(value) == 0.5 ? 2.0 * std::round(value / 2.0) : std::round(value);
    // Both limits are ±2147483647.
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483647.0) return -2147483647;
    return int(r);
}

QString formatValue(const QString& numberText)
{
    QString t = numberText;
    // Empty text counts as 0, and ',' becomes '.' so "1,5" is read. "%8.2f" right-aligns to eight
    // characters: 3.14159 gives "    3.14".
    if (t.isEmpty()) t = QStringLiteral("0");
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = round2(toFloat(t));
    return QString::asprintf("%8.2f", v);
}

QString translateHeader(const QString& column)
{
    // Matching ignores case, and the bezeichnung test comes last; any other name is returned in
    // its original case.
    const QString c = column.toLower();
    if (c == u"carbohydrt") return QStringLiteral("Kohlenhydrate");
    if (c == u"lipid_tot") return QStringLiteral("Fett");
    if (c == u"energ_kcal") return QStringLiteral("KCAL");
    if (c == u"fiber_td") return QStringLiteral("Ballaststoffe");
    if (c == u"water") return QStringLiteral("Wasser");
    if (c.contains(u"bezeichnung")) return QStringLiteral("Bezeichnung");
    return column;
}
