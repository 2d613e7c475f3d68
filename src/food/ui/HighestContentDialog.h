#pragma once
// The dialog "Nährwertanalyse aus Ihrer Nährwerttabelle" (menu "Nährwertanalysen" >
// "Höchster Gehalt"): the foods of the personal list with the most protein, carbohydrates,
// energy and fat, as four lines and four gauges.
#include "food/NutrientAnalyses.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;

class HighestContentDialog : public QDialog {
    Q_OBJECT
public:
    HighestContentDialog(const HighestContentReport& report, QWidget* parent = nullptr);

    QLabel* Hinweis = nullptr;       // the note on an empty personal list
    QList<QLabel*> lines;            // protein, carbohydrates, energy, fat
    QList<QProgressBar*> gauges;     // the same order; energy / 10
    QPushButton* Schliessen = nullptr;
};
