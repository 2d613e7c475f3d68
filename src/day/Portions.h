#pragma once
// Household portions of a food for the amount dialog: the choices (a dish of the user offers
// its own total weight; other foods their WEIGHT_LABEL rows) and the arithmetic that keeps
// the amount in grams and the number of portions in step.
#include <QList>
#include <QString>
#include <QStringList>

struct PortionChoices {
    bool dish = false;      // a dish of the user: one choice, its total weight
    double dishTotal = 0;   // grams of one portion of the dish (sum of its components)
    QStringList texts;      // the chooser's texts, in the order read
    QList<double> grams;    // grams of one portion of each choice
    bool isEmpty() const { return texts.isEmpty(); }
};
// The portion choices of a food for a user.
PortionChoices loadPortionChoices(const QString& uid, const QString& ndbNo);

// "<label> - <grams as %8.2f> (g)".
QString portionChoiceText(const QString& label, double grams);
// The grams of a choice text: the text between the first "- " and the next " (", trimmed;
// 0 when there is none or it is not a number.
double gramsOfPortionChoice(const QString& text);
// "<total>g pro Portion" for a dish.
QString dishPortionText(double total);

// The amount field and the portion count of the amount dialog.
class PortionState {
public:
    // A chosen portion: its size; the amount becomes the size rounded to whole grams and the
    // portion count 1.
    void choosePortion(double grams);
    // A dish portion: the amount and the size become the dish's total.
    void chooseDish(double total);
    // No portions known (size 0): the amount stays as typed.
    void clearPortion();
    // The amount field changed: with a size other than 0 and a non-empty amount, the count
    // shown becomes amount / size rounded to 2 decimals and the internal count that rounded
    // to a whole number.
    void amountEdited(const QString& amountText);
    // The spinner: one portion more or less (not below 0); a shown count below 1 becomes 1;
    // the amount becomes count x size rounded to whole grams.
    void stepUp();
    void stepDown();
    // The internal portion count back to 0 (when the dialog is shown).
    void resetCount() { m_count = 0; }
    // The slider: whole grams.
    void sliderMoved(int grams);

    double portionSize() const { return m_size; }
    QString sizeText() const;        // "<size rounded>Gramm"
    QString amountText() const { return m_amount; }
    QString countText() const { return m_countText; }
    int count() const { return m_count; }
    void setAmountText(const QString& text) { m_amount = text; }

private:
    void step(int delta);
    double m_size = 0;
    QString m_amount = QStringLiteral("0");
    QString m_countText = QStringLiteral("0");
    int m_count = 0;
};
