#pragma once
// Labels of household measures: the English label as the source gives it (with the amount in
// front when it is not one) and its German form from the table data/measure_names.tsv.
//
// The table has one row per measure name of the source (columns english, german,
// german_plural): the whole German form of the name ("cup, chopped" -> "Tasse, gehackt"),
// and the form for amounts above 1 where it differs (empty: the same as german). The German
// label is the amount and the German form: "1/2 Tasse, gehackt", "2 Tassen, gehackt".
#include <QHash>
#include <QString>

struct TsvFile;

class MeasureLabels {
public:
    MeasureLabels() = default;
    // Raises BuildError on a row without German form or an English name given twice with
    // different German forms (names are compared with runs of blanks as one blank).
    explicit MeasureLabels(const TsvFile& table);

    bool isEmpty() const { return m_forms.isEmpty(); }
    bool contains(const QString& name) const { return m_forms.contains(name.simplified()); }

    // "1/2 cup, chopped" for amount 0.5 and name "cup, chopped".
    static QString englishLabel(double amount, const QString& name);
    // "1/2 Tasse, gehackt"; empty when the table has no row for the name.
    QString germanLabel(double amount, const QString& name) const;
    // The German label of a stored English label (as englishLabel makes it); empty when the
    // label is no known measure name, with or without an amount in front.
    QString germanLabelOfEnglish(const QString& englishLabel) const;
    // "1/2", "3", "1.5": fractions for the usual parts of a measure.
    static QString amountText(double amount);

private:
    struct Forms {
        QString singular, plural;
    };
    QHash<QString, Forms> m_forms;  // English measure name -> German forms
};
