/*
 * Reads the rows of the history charts with bound parameters, and computes the month and year
 * ranges and the arrow steps that drive those charts. Dates arrive as dd.MM.yyyy and are turned
 * into ISO dates for the queries, and uid strings become integers. The weight and fat queries
 * share bodyHistory, the two time-of-day queries share dayEntries, and every query goes through
 * one helper around db_getTable.
 */
#include "reports/ChartData.h"

#include "db/Values.h"

#include <QDate>

namespace {
QString dayText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// Whitespace is trimmed first; a uid that is not a number converts to 0 through
// QString::toLongLong.
qint64 userOf(const QString& uid) { return uid.trimmed().toLongLong(); }

DbTable table(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    return *db_getTable(db, sql, params);
}

DbTable bodyHistory(const QSqlDatabase& db, const QString& column, const QString& uid, const ChartRange* range)
{
    // The column name is put into the SQL text rather than bound; in this file it comes only from
    // the fixed names that weightHistory and fatHistory pass.
    QString sql = QStringLiteral("SELECT %1, datum FROM DAY_ALL WHERE uid=?").arg(column);
    SqlParams params{userOf(uid)};
    // Without a range every day of the user is returned; with one, both ends are inclusive.
    if (range) {
        sql += QStringLiteral(" AND datum>=? AND datum<=?");
        params << displayToIsoDate(range->from) << displayToIsoDate(range->to);
    }
    return table(db, sql + QStringLiteral(" ORDER BY datum"), params);
}

DbTable dayEntries(const QSqlDatabase& db, const QString& valueColumn, const QString& uid, const QString& date)
{
    // Ordering by time and then by entryid keeps entries that share a time in a fixed order.
    return table(db,
                 QStringLiteral("SELECT TP.%1, TP.Uhrzeit, DA.Bezeichnung FROM DAY_LM TP JOIN ABBREV DA "
                                "ON DA.NDB_NO=TP.NDB_NO WHERE TP.uid=? AND TP.datum=? ORDER BY TP.Uhrzeit, TP.entryid")
                     .arg(valueColumn),
                 {userOf(uid), displayToIsoDate(date)});
}
}  // namespace

ChartRange monthRange(int month, int year)
{
    // e.g. month 2 of 2024: daysInMonth is 29, giving 01.02.2024 to 29.02.2024.
    const QDate first(year, month, 1);
    return {dayText(first), dayText(QDate(year, month, first.daysInMonth()))};
}

ChartRange yearRange(int year) { return {dayText(QDate(year, 1, 1)), dayText(QDate(year, 12, 31))}; }

// The steps clamp instead of wrapping: up from 12 stays 12, down from 1 stays 1, and the year does
// not change.
int monthUp(int month) { return month < 12 ? month + 1 : 12; }
int monthDown(int month) { return month > 1 ? month - 1 : 1; }
// Pads to two digits with zeros, e.g. 3 gives "03".
QString monthText(int month) { return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }
// Stops at kFirstWeightYear: 2004 gives 2003, and 2003 stays 2003.
int weightYearDown(int year) { return year > kFirstWeightYear ? year - 1 : year; }

int monthOfText(const QString& text, int fallback)
{
    bool ok = false;
    const int m = text.trimmed().toInt(&ok);
    // The text is trimmed first; "13", "0" or "abc" give the fallback.
    return ok && m >= 1 && m <= 12 ? m : fallback;
}

int yearOfText(const QString& text, int fallback)
{
    bool ok = false;
    const int y = text.trimmed().toInt(&ok);
    return ok && y >= 1 && y <= 9999 ? y : fallback;
}

DbTable nutrientHistory(const QSqlDatabase& db, const QString& uid, const QString& nutrientNo, const ChartRange& range)
{
    return table(db,
                 QStringLiteral("SELECT S.Sum_Val, D.datum FROM DAY_SUM S JOIN DAY_ALL D ON D.dayid=S.dayid "
                                "WHERE S.Nutr_No=? AND D.uid=? AND D.datum>=? AND D.datum<=? ORDER BY D.datum"),
                 {nutrientNo, userOf(uid), displayToIsoDate(range.from), displayToIsoDate(range.to)});
}

DbTable weightHistory(const QSqlDatabase& db, const QString& uid, const ChartRange* range)
{
    return bodyHistory(db, QStringLiteral("kgewicht"), uid, range);
}

DbTable fatHistory(const QSqlDatabase& db, const QString& uid, const ChartRange* range)
{
    return bodyHistory(db, QStringLiteral("fettanteil"), uid, range);
}

DbTable timeOfDayAmounts(const QSqlDatabase& db, const QString& uid, const QString& date)
{
    return dayEntries(db, QStringLiteral("menge"), uid, date);
}

DbTable timeOfDayEnergy(const QSqlDatabase& db, const QString& uid, const QString& date)
{
    return dayEntries(db, QStringLiteral("KCal"), uid, date);
}

DbTable waterHistory(const QSqlDatabase& db, const QString& uid)
{
    // The nutrient number is bound as the string "255", and there is no date range, so every day
    // of the user is returned.
    return table(db,
                 QStringLiteral("SELECT S.Sum_Val, D.datum FROM DAY_SUM S JOIN DAY_ALL D ON D.dayid=S.dayid "
                                "WHERE S.Nutr_No=? AND D.uid=? ORDER BY D.datum"),
                 {QStringLiteral("255"), userOf(uid)});
}
