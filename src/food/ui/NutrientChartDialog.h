#pragma once
// The dialog "Diagramm" (menu "Nährwertanalysen" > "Nährwertinformation"): the foods ranked
// by one nutrient, from the personal list (ascending) or the catalogue (the 100 highest), as
// one bar per food in a colour of its own, shown a page of bars at a time, and as a list.
#include "food/NutrientAnalyses.h"

#include <QDialog>
#include <QList>

#include <functional>

class QChartView;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TOstListview;

class NutrientChartDialog : public QDialog {
    Q_OBJECT
public:
    NutrientChartDialog(int uid, bool germanNames, QWidget* parent = nullptr);

    // "Drucken" (set by the installer).
    std::function<void(QChartView* chart)> printChart;

    const QList<RankedFood>& rows() const { return m_rows; }
    int page() const { return m_page; }

    QListWidget* ListBox1 = nullptr;             // names of the active nutrients
    QRadioButton* persListe = nullptr;           // "persönliche Lebensmittelliste" (default)
    QRadioButton* nachschlagewert = nullptr;     // "Nachschlagewert"
    QSpinBox* Anzahl = nullptr;                  // "Anzahl Balken:", 50 at start
    QToolButton* zurueck = nullptr;              // "<"
    QToolButton* vor = nullptr;                  // ">"
    QLabel* Label_seite = nullptr;               // "<page> / <pages>"
    QCheckBox* Ansicht3D = nullptr;              // "3D-Ansicht" (kept as an option; the charts are flat)
    QChartView* Chart1 = nullptr;
    TOstListview* liste = nullptr;               // "Lebensmittel", "Wert"
    QPushButton* Drucken = nullptr;
    QPushButton* Schliessen = nullptr;

public Q_SLOTS:
    // A nutrient or a source was chosen: the ranking anew, its first page.
    void nutrientChosen();
    void zurueckClick();
    void vorClick();
    void showPage();

private:
    int m_uid;
    bool m_german;
    QList<RankedFood> m_rows;
    QString m_title;
    QString m_unit;
    int m_page = 0;
};
