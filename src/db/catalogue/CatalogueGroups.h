#pragma once
// Food group of a catalogue food. The first two digits of the food number followed by "00"
// name its group when a group of that code exists (data/tables/FD_GROUP.tsv). Numbers whose
// first two digits name no group are assigned by data/food_group_rules.tsv with the columns
// prefix (two digits), name_start (the start of the food name, "*" for every other name) and
// FdGrp_Cd; the longest matching name_start wins.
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
