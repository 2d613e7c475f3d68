/*
 * Offers household portions for a food and keeps the amount dialog's grams and portion count in
 * step. loadPortionChoices treats a food as a dish when its ABBREV.uid is set and not 0 and the
 * calling user has component rows for it in US_MERGELM; it then offers a single choice of the
 * component sum, and otherwise lists the WEIGHT_LABEL rows in WEIGHT_ORD order. PortionState holds
 * the portion size, the amount text and the count; portion choice, dish, spinner and slider all
 * pass through amountEdited, which derives the count from amount divided by size.
 */
#include "day/Portions.h"

#include "core/TextRoutines.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/Values.h"

#include <QSqlQuery>

PortionChoices loadPortionChoices(const QString& uid, const QString& ndbNo)
{
    PortionChoices c;
    const QSqlDatabase db = mainDatabase();
    const QString food = ndbNo.trimmed();
    const QString owner = db_getcount(db, QStringLiteral("SELECT uid FROM ABBREV WHERE NDB_NO=?"), {food}).trimmed();
    // The component query uses the caller's uid, not the owner's, so a food owned by another user
    // falls through to the weight rows unless this user has components for it.
    if (!owner.isEmpty() && owner != u"0") {
        const qint64 user = uid.trimmed().toLongLong();
        const int parts = db_getcount(db, QStringLiteral("SELECT COUNT(*) FROM US_MERGELM WHERE uid=? AND NDB_NO=?"),
                                      {user, food})
                              .toInt();
        if (parts > 0) {
            const QString total = db_getcount(
                db, QStringLiteral("SELECT SUM(menge) FROM US_MERGELM WHERE uid=? AND NDB_NO=?"), {user, food});
            c.dish = true;
            // SUM over no rows gives an empty text, which becomes a total of 0.
            c.dishTotal = total.isEmpty() ? 0.0 : total.toDouble();
            c.texts << dishPortionText(c.dishTotal);
            c.grams << c.dishTotal;
            return c;
        }
    }
    QSqlQuery q = db_query(db,
                           QStringLiteral("SELECT w.wlabel_ger, w.Gm_Wgt FROM WEIGHT_ORD o "
                                          "JOIN WEIGHT_LABEL w ON w.ID = o.wid WHERE o.NDB_NO=? ORDER BY o.rowid"),
                           {food});
    while (q.next()) {
        const double grams = q.value(1).isNull() ? 0.0 : q.value(1).toDouble();
        c.texts << portionChoiceText(q.value(0).toString().trimmed(), grams);
        c.grams << grams;
    }
    return c;
}

QString portionChoiceText(const QString& label, double grams)
{
    // %8.2f pads to eight characters, so 28.35 g with the label "Tasse" gives "Tasse -    28.35
    // (g)".
    return label + QStringLiteral(" - ") + QString::asprintf("%8.2f", round2(grams)) + QStringLiteral(" (g)");
}

double gramsOfPortionChoice(const QString& text)
{
    // Reading starts after the first "- " in the text, so "Tasse -    28.35 (g)" yields "28.35"; a
    // label that itself contains "- " is cut there.
    const qsizetype start = text.indexOf(QStringLiteral("- "));
    if (start < 0) return 0;
    const qsizetype end = text.indexOf(QStringLiteral(" ("), start + 2);
    const QString grams = (end < 0 ? text.mid(start + 2) : text.mid(start + 2, end - start - 2)).trimmed();
    if (!isNumeric(grams)) return 0;
    return toFloat(grams);
}

QString dishPortionText(double total) { return numberText(total) + QStringLiteral("g pro Portion"); }

void PortionState::choosePortion(double grams)
{
    m_size = grams;
    amountEdited(QString::number(roundHalfEven(grams)));
    // Set after amountEdited, which would otherwise show 28 / 28.35 = 0.99 for a 28.35 g portion
    // whose amount was rounded to 28.
    m_countText = QStringLiteral("1");
}

void PortionState::chooseDish(double total)
{
    m_size = total;
    m_amount = numberText(total);
    amountEdited(m_amount);
}

void PortionState::clearPortion() { m_size = 0; }

void PortionState::amountEdited(const QString& amountText)
{
    m_amount = amountText;
    const QString t = normalizeNumberText(amountText);
    // With size 0 or an amount that is not a number the count keeps its old values, though the
    // amount text is stored; amount 150 with size 60 shows count 2.5.
    if (m_size == 0 || t.isEmpty() || !isNumeric(t)) return;
    const double count = round2(toFloat(t) / m_size);
    m_countText = numberText(count);
    m_count = roundHalfEven(count);
}

void PortionState::step(int delta)
{
    // The move starts from the internal count, not the shown text; a shown count below 1 then
    // resets both to 1, so a step from "0" or "0.5" in either direction gives 1 portion.
    m_count = std::max(0, m_count + delta);
    const QString shown = normalizeNumberText(m_countText);
    if (!isNumeric(shown) || toFloat(shown) < 1) {
        m_countText = QStringLiteral("1");
        m_count = 1;
    }
    // Only the shown count is restored after amountEdited: size 28.4 and count 3 give amount 85,
    // which would otherwise show 2.99.
    const int count = m_count;
    amountEdited(QString::number(roundHalfEven(count * m_size)));
    m_countText = QString::number(count);
}

void PortionState::stepUp() { step(+1); }
void PortionState::stepDown() { step(-1); }

void PortionState::sliderMoved(int grams) { amountEdited(QString::number(grams)); }

QString PortionState::sizeText() const { return numberText(round2(m_size)) + QStringLiteral("Gramm"); }
