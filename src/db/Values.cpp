#include "db/Values.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

QString isoToDisplayDate(const QString& iso)
{
    // Read digit by digit: lists of days convert many dates (a format string is parsed
    // again on every call of QDate::fromString).
    if (iso.size() < 10 || iso.at(4) != u'-' || iso.at(7) != u'-') return QString();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const QChar c = iso.at(i);
            if (c < u'0' || c > u'9') return QString();
            parts[p] = parts[p] * 10 + (c.unicode() - u'0');
        }
    if (!QDate(parts[0], parts[1], parts[2]).isValid()) return QString();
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
    return re.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString sqlDate(const QString& date)
{
    const QString t = date.trimmed();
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
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !isNumeric(text.trimmed())) throw ConversionError(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(text));
    return v;
}

int toInt(const QString& text)
{
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw ConversionError(QStringLiteral("\"%1\" ist keine gültige ganze Zahl.").arg(text));
    return v;
}

QString numberText(double value)
{
    if (value == 0.0) return QStringLiteral("0");  // also folds -0
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double round2(double value)
{
    if (!std::isfinite(value)) return value;
    // Decide on the shortest decimal text of the value, so that 0.125 is a true tie.
    QString s = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const bool negative = value < 0;
    const int dot = s.indexOf(QLatin1Char('.'));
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
        up = beyond || (static_cast<long long>(hundredths) % 2 != 0);
    }
    if (up) hundredths += 1;
    const double result = static_cast<double>(hundredths) / 100.0;
    return negative ? -result : result;
}

QString round2Text(double value) { return numberText(round2(value)); }

QString formatValue(const QString& numberText)
{
    QString t = numberText;
    if (t.isEmpty()) t = QStringLiteral("0");
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = round2(toFloat(t));
    return QString::asprintf("%8.2f", v);
}

QString translateHeader(const QString& column)
{
    const QString c = column.toLower();
    if (c == u"carbohydrt") return QStringLiteral("Kohlenhydrate");
    if (c == u"lipid_tot") return QStringLiteral("Fett");
    if (c == u"energ_kcal") return QStringLiteral("KCAL");
    if (c == u"fiber_td") return QStringLiteral("Ballaststoffe");
    if (c == u"water") return QStringLiteral("Wasser");
    if (c.contains(u"bezeichnung")) return QStringLiteral("Bezeichnung");
    return column;
}
