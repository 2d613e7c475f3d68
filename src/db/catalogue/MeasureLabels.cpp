/*
 * Maps English measure names to their German singular and plural forms, and writes amounts as
 * text. The constructor fills the hash, and germanLabel looks up a name for a given amount.
 * germanLabelOfEnglish parses a stored English label back into an amount and a name, so its
 * pattern has to accept every form that amountText and englishLabel produce.
 */
#include "db/catalogue/MeasureLabels.h"

#include "db/catalogue/BuildError.h"
#include "db/catalogue/TsvFile.h"

#include <QRegularExpression>
#include <cmath>

MeasureLabels::MeasureLabels(const TsvFile& table)
{
    const int en = table.requireColumn(QStringLiteral("english"));
    const int de = table.requireColumn(QStringLiteral("german"));
    const int pl = table.requireColumn(QStringLiteral("german_plural"));
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList& row = table.rows.at(r);
        // Names are compared with runs of blanks as one blank, as the source reader gives them.
        const QString english = row.at(en).simplified(), german = row.at(de).trimmed(), plural = row.at(pl).trimmed();
        if (english.isEmpty() || german.isEmpty())
            throw BuildError(QStringLiteral("In %1 fehlt der englische oder deutsche Text.").arg(table.where(r)));
        // An empty plural falls back to the singular.
        const Forms forms{german, plural.isEmpty() ? german : plural};
        const auto it = m_forms.constFind(english);
        // A repeated row with the same German forms is accepted; only differing forms throw.
        if (it != m_forms.constEnd() && (it->singular != forms.singular || it->plural != forms.plural))
            throw BuildError(QStringLiteral("In %1 steht das Haushaltsmaß \"%2\" zum zweiten Mal mit anderem deutschen Text.")
                                 .arg(table.where(r), english));
        m_forms.insert(english, forms);
    }
}

QString MeasureLabels::amountText(double amount)
{
    static const struct {
        double value;
        const char* text;
    } fractions[] = {{0.5, "1/2"},   {0.25, "1/4"},  {0.75, "3/4"},  {1.0 / 3, "1/3"}, {2.0 / 3, "2/3"},
                     {0.125, "1/8"}, {1.0 / 6, "1/6"}, {0.2, "1/5"}, {1.0 / 12, "1/12"}};
    for (const auto& f : fractions)
        if (std::fabs(amount - f.value) < 0.004) return QString::fromLatin1(f.text);
    return QString::number(amount, 'g', 6);
}

QString MeasureLabels::englishLabel(double amount, const QString& name)
{
    // An amount of one, within 1e-9, gives the bare name.
    if (std::fabs(amount - 1.0) < 1e-9) return name;
    return amountText(amount) + QLatin1Char(' ') + name;
}

QString MeasureLabels::germanLabel(double amount, const QString& name) const
{
    const auto it = m_forms.constFind(name.simplified());
    if (it == m_forms.constEnd()) return QString();
    if (std::fabs(amount - 1.0) < 1e-9) return it->singular;
    // The plural is used only above one, so 0.5 takes the singular and 2 the plural.
    return amountText(amount) + QLatin1Char(' ') + (amount > 1.0 + 1e-9 ? it->plural : it->singular);
}

QString MeasureLabels::germanLabelOfEnglish(const QString& englishLabel) const
{
    const QString label = englishLabel.simplified();
    // A label that is a measure name itself has the amount one ("6 oz container (6 oz)" is
    // such a name); otherwise an amount as amountText writes it stands in front.
    if (m_forms.contains(label)) return germanLabel(1.0, label);
    // Accepts either an integer fraction such as "1/2 " or a decimal with an optional exponent
    // such as "1.23457e+06 ", each followed by one blank. These are the forms that amountText
    // writes.
    static const QRegularExpression amount(QStringLiteral("^([0-9]+)/([0-9]+) |^([0-9]+(?:\\.[0-9]+)?(?:e[-+]?[0-9]+)?) "));
    const QRegularExpressionMatch m = amount.match(label);
    if (!m.hasMatch()) return QString();
    const double value = m.captured(1).isEmpty() ? m.captured(3).toDouble()
                                                 : m.captured(1).toDouble() / m.captured(2).toDouble();
    const QString name = label.mid(m.capturedLength());
    // A zero amount, such as "0/2 cup", and a name missing from the table both give an empty
    // label.
    if (!m_forms.contains(name) || !(value > 0)) return QString();
    // The amount keeps the text it was stored with.
    const auto it = m_forms.constFind(name);
    // The amount text is copied as stored, not rewritten by amountText; only the name is
    // translated.
    return label.left(m.capturedLength()) + (value > 1.0 + 1e-9 ? it->plural : it->singular);
}
