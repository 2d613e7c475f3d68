#pragma once
// Labels of household measures: the English label as the source gives it (with the amount in
// front when it is not one) and its German form, translated by the table data/measures.tsv.
//
// The table has the columns kind, english, german, german_plural:
//   kind "measure": the measure itself at the start of the source name ("cup", "tbsp", "fl oz");
//                   the longest matching entry wins; german_plural is used for amounts above 1;
//   kind "detail":  a comma-separated detail after the measure ("chopped", "bone removed").
// Parts without an entry stay as the source gives them.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

struct TsvFile;

class MeasureLabels {
public:
    MeasureLabels() = default;
    explicit MeasureLabels(const TsvFile& table);  // raises BuildError on an unknown kind

    // "1/2 cup, chopped" for amount 0.5 and name "cup, chopped".
    static QString englishLabel(double amount, const QString& name);
    // "1/2 Tasse, gehackt".
    QString germanLabel(double amount, const QString& name) const;
    // "1/2", "3", "1.5": fractions for the usual parts of a measure.
    static QString amountText(double amount);

private:
    struct Measure {
        QString english, singular, plural;
    };
    QList<Measure> m_measures;         // longest English name first
    QHash<QString, QString> m_details; // lower-case English detail -> German
};
