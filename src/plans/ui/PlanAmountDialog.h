#pragma once
// The amount change of one plan entry ("Mengenänderung"): the food's name, the new amount in
// grams and "Übernehmen", which stores it for exactly that entry. A typed comma is a decimal
// point; an amount that is not a number above 0 is refused with a message and the dialog stays.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class PlanAmountDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlanAmountDialog(QWidget* parent = nullptr);

    // The entry (EP_LM key), its food name and its amount as shown.
    void setEntry(qint64 entryId, const QString& foodName, const QString& amountText);
    qint64 entryId() const { return m_entryId; }

    QLabel* Label1 = nullptr;      // food name
    QLineEdit* Edit1 = nullptr;    // "Neue Menge:"
    QPushButton* Button1 = nullptr; // "Übernehmen"

public Q_SLOTS:
    void Button1Click();

private:
    qint64 m_entryId = 0;
};
