#pragma once
// The sub-page "Eingabe" of "Lebensmittel": the editor of own foods with its value editor,
// the list of the user's own foods, and the export and import of own foods.
#include "food/OwnFoods.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TListviewDB;

class OwnFoodPage : public QWidget {
    Q_OBJECT
public:
    explicit OwnFoodPage(QWidget* parent = nullptr);

    // The value editor's rows (number, caption, value) and setting them.
    NutrientEditorRows editorRows() const;
    void setEditorRows(const NutrientEditorRows& rows);
    // The nutrient list of the chosen view (full or simple).
    const NutrientList& viewNutrients() const;

    QLineEdit* Edit1 = nullptr;          // "deutsche Bezeichnung:"
    QLineEdit* eng_bez = nullptr;        // "englische Bezeichnung:"
    QComboBox* ComboBox10 = nullptr;     // "Lebensmittelgruppe:"
    QLabel* Label171 = nullptr;          // "?" or the loaded food's number
    QTableWidget* keyvalues = nullptr;   // "Bezeichnung", "Menge"
    QRadioButton* RadioButton7 = nullptr;  // "Experten Ansicht"
    QRadioButton* RadioButton9 = nullptr;  // "Einfache Ansicht"
    TListviewDB* nst = nullptr;          // the user's own foods
    QPushButton* BitBtn1 = nullptr;      // "Neu speichern"
    QPushButton* BitBtn5 = nullptr;      // "Ändern"
    QPushButton* BitBtn6 = nullptr;      // "markierte löschen"
    QPushButton* BitBtn3 = nullptr;      // "Neu"
    QGroupBox* importExport = nullptr;   // "Import / Export"
    QPushButton* lmm_export = nullptr;   // "Export -> Excel"
    QPushButton* lmm_exportDatei = nullptr;  // "Export -> Datei"
    QPushButton* lmm_importDatei = nullptr;  // "Import <- Datei"
    QPushButton* lmm_gruppen = nullptr;      // "Lebensmittelgruppen"
    QProgressBar* ProgressBar = nullptr;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn3Click();
    void nstClick();
    void RadioButton7Click();
    void lmm_exportClick();
    void EigeneLebensmittelDatei1Click();
    void DateiEigeneLebensmittel1Click();
    // The list nst of the user's own foods.
    void ladenst();

Q_SIGNALS:
    // Own foods were added, changed or removed.
    void foodsChanged();
    // "Lebensmittelgruppen" was clicked.
    void groupsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OwnFoodInput input() const;
    void loadFood(const QString& number);
    void showOnInputPage();
};
