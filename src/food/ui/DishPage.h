#pragma once
// The sub-page "Gerichte verwalten" of "Lebensmittel": search foods, compose a recipe with
// amounts, save it as a dish, open, change and delete dishes.
#include "food/Dishes.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TListviewDB;

class DishPage : public QWidget {
    Q_OBJECT
public:
    explicit DishPage(QWidget* parent = nullptr);

    // The recipe as listed in merget (component number, name, grams).
    Recipe recipe() const;
    // Puts the nutrient columns into the work list mergesum ("pname", one per active nutrient).
    void prepareWorkColumns();

    QLineEdit* Edit43 = nullptr;            // "Suchwort:"
    QLabel* searchLanguage = nullptr;       // which names the word search searched
    QPushButton* Office97Button15 = nullptr; // "Suche"
    QComboBox* ComboBox6 = nullptr;         // food group (picking only)
    TListviewDB* merge = nullptr;           // search result
    QPushButton* SpeedButton25 = nullptr;   // add marked foods to the recipe
    QPushButton* SpeedButton26 = nullptr;   // remove marked recipe rows
    TListviewDB* merget = nullptr;          // the recipe: "Name", "Menge (g)"
    QLineEdit* Edit42 = nullptr;            // "Bezeichnung:"
    QPushButton* Office97Button8 = nullptr; // "Speichern"
    QPushButton* merge_lm = nullptr;        // "Neu"
    TListviewDB* gerichte = nullptr;        // "Bestehende Gerichte:"
    QPushButton* Office97Button21 = nullptr; // "Löschen"
    QProgressBar* ProgressBar = nullptr;    // "lade Gericht..."
    TListviewDB* mergesum = nullptr;        // hidden: nutrient amounts per component
    TListviewDB* mergeaddition = nullptr;   // hidden work list

public Q_SLOTS:
    void Office97Button15Click();
    void ComboBox6Change();
    void SpeedButton25Click();
    void SpeedButton26Click();
    void Office97Button8Click();
    void gerichteClick();
    void Office97Button21Click();
    void merge_lmClick();
    // Fills mergesum with the nutrient amounts of the recipe's components.
    void analyseRecipe();
    // The list gerichte of the user's dishes.
    void ladeGerichte();

Q_SIGNALS:
    // A dish was saved or deleted.
    void foodsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
