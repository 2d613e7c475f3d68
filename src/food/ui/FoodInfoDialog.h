#pragma once
// The simple food information ("LM Info"): the active nutrients of a food with their amounts
// for 100 g or for the amount eaten.
#include <QDialog>

class QLabel;
class QPushButton;
class TOstListview;

class FoodInfoDialog : public QDialog {
    Q_OBJECT
public:
    FoodInfoDialog(const QString& number, const QString& name, bool dish, double amount, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;       // name and amount
    TOstListview* werte = nullptr;  // "Nährstoff", "Menge", "Einheit"
    QPushButton* schliessen = nullptr;
};
