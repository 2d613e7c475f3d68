#pragma once
// Food group of a catalogue food, by the rules of data/food_group_rules.tsv (columns prefix:
// two digits of the number, name_start: the start of the food name or "*", FdGrp_Cd) and the
// number: a rule whose name start fits the name decides (the longest start wins); otherwise
// the first two digits followed by "00" when a group of that code exists
// (data/tables/FD_GROUP.tsv); otherwise the "*" rule of the prefix.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

struct TsvFile;

class CatalogueGroups {
public:
    // groupCodes: the codes of the catalogue groups. Raises BuildError when a rule names an
    // unknown group or a malformed prefix.
    CatalogueGroups(const QSet<QString>& groupCodes, const TsvFile& rules);
    // The group code of a food; empty when no group and no rule fits.
    QString groupOf(const QString& number, const QString& name) const;

private:
    struct Rule {
        QString nameStart;  // empty: every name
        QString group;
    };
    QSet<QString> m_groups;
    QHash<QString, QList<Rule>> m_rules;  // prefix -> rules, longest name start first
};
