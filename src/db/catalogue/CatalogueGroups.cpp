#include "db/catalogue/CatalogueGroups.h"

#include "db/catalogue/BuildError.h"
#include "db/catalogue/TsvFile.h"

#include <QRegularExpression>
#include <algorithm>

CatalogueGroups::CatalogueGroups(const QSet<QString>& groupCodes, const TsvFile& rules) : m_groups(groupCodes)
{
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    const int prefix = rules.requireColumn(QStringLiteral("prefix"));
    const int start = rules.requireColumn(QStringLiteral("name_start"));
    const int group = rules.requireColumn(QStringLiteral("FdGrp_Cd"));
    for (int r = 0; r < rules.rowCount(); ++r) {
        const QStringList& row = rules.rows.at(r);
        if (!twoDigits.match(row.at(prefix)).hasMatch())
            throw BuildError(QStringLiteral("In %1 ist \"%2\" kein zweistelliges Präfix.").arg(rules.where(r), row.at(prefix)));
        if (!m_groups.contains(row.at(group)))
            throw BuildError(QStringLiteral("In %1 ist \"%2\" keine bekannte Lebensmittelgruppe.").arg(rules.where(r), row.at(group)));
        if (row.at(start).isEmpty())
            throw BuildError(QStringLiteral("In %1 fehlt der Namensanfang (\"*\" für alle).").arg(rules.where(r)));
        m_rules[row.at(prefix)].append({row.at(start) == QLatin1String("*") ? QString() : row.at(start), row.at(group)});
    }
    for (auto& list : m_rules)
        std::stable_sort(list.begin(), list.end(),
                         [](const Rule& a, const Rule& b) { return a.nameStart.size() > b.nameStart.size(); });
}

QString CatalogueGroups::groupOf(const QString& number, const QString& name) const
{
    // A rule with a name start decides first (it also moves foods out of the group their
    // digits name, such as the snacks numbered 19xxx); then the digits; then "*".
    const QString prefix = number.left(2);
    const auto it = m_rules.constFind(prefix);
    if (it != m_rules.constEnd()) {
        for (const Rule& rule : *it) {
            if (rule.nameStart.isEmpty() || !name.startsWith(rule.nameStart, Qt::CaseInsensitive)) continue;
            // The name start must end at a word boundary: "Oil" fits "Oil, corn" but not "Oilseed".
            if (name.size() == rule.nameStart.size() || !name.at(rule.nameStart.size()).isLetterOrNumber())
                return rule.group;
        }
    }
    const QString own = prefix + QStringLiteral("00");
    if (m_groups.contains(own)) return own;
    if (it != m_rules.constEnd())
        for (const Rule& rule : *it)
            if (rule.nameStart.isEmpty()) return rule.group;
    return {};
}
