#include "db/catalogue/MeasureLabels.h"

#include "db/catalogue/BuildError.h"
#include "db/catalogue/TsvFile.h"

#include <algorithm>
#include <cmath>

MeasureLabels::MeasureLabels(const TsvFile& table)
{
    const int kind = table.requireColumn(QStringLiteral("kind"));
    const int en = table.requireColumn(QStringLiteral("english"));
    const int de = table.requireColumn(QStringLiteral("german"));
    const int pl = table.requireColumn(QStringLiteral("german_plural"));
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList& row = table.rows.at(r);
        if (row.at(en).isEmpty() || row.at(de).isEmpty())
            throw BuildError(QStringLiteral("In %1 fehlt der englische oder deutsche Text.").arg(table.where(r)));
        if (row.at(kind) == QLatin1String("measure"))
            m_measures.append({row.at(en), row.at(de), row.at(pl).isEmpty() ? row.at(de) : row.at(pl)});
        else if (row.at(kind) == QLatin1String("detail"))
            m_details.insert(row.at(en).toLower(), row.at(de));
        else
            throw BuildError(QStringLiteral("In %1 ist \"%2\" keine bekannte Art (measure oder detail).")
                                 .arg(table.where(r), row.at(kind)));
    }
    std::stable_sort(m_measures.begin(), m_measures.end(),
                     [](const Measure& a, const Measure& b) { return a.english.size() > b.english.size(); });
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
    if (std::fabs(amount - 1.0) < 1e-9) return name;
    return amountText(amount) + QLatin1Char(' ') + name;
}

QString MeasureLabels::germanLabel(double amount, const QString& name) const
{
    // The measure at the start, followed by the end, a blank, a comma or a bracket.
    QString head, rest = name;
    for (const Measure& m : m_measures) {
        if (!name.startsWith(m.english, Qt::CaseInsensitive)) continue;
        if (name.size() > m.english.size()) {
            const QChar next = name.at(m.english.size());
            if (next != QLatin1Char(' ') && next != QLatin1Char(',') && next != QLatin1Char('(')) continue;
        }
        head = amount > 1.0 + 1e-9 ? m.plural : m.singular;
        rest = name.mid(m.english.size());
        break;
    }
    // Details after commas: each part up to a bracket is translated when the table knows it.
    if (!m_details.isEmpty() && rest.contains(QLatin1Char(','))) {
        QStringList parts = rest.split(QLatin1Char(','));
        for (int i = 1; i < parts.size(); ++i) {
            QString part = parts.at(i).trimmed();
            const int bracket = int(part.indexOf(QLatin1Char('(')));
            const QString word = (bracket < 0 ? part : part.left(bracket)).trimmed();
            const auto it = m_details.constFind(word.toLower());
            if (it != m_details.constEnd())
                part = bracket < 0 ? *it : *it + QLatin1Char(' ') + part.mid(bracket);
            parts[i] = QLatin1Char(' ') + part;
        }
        rest = parts.join(QLatin1Char(','));
    }
    const QString label = head + rest;
    if (std::fabs(amount - 1.0) < 1e-9) return label;
    return amountText(amount) + QLatin1Char(' ') + label;
}
