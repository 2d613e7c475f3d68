#pragma once
// The widgets of the page "Blutbild": the entry sub-page (test dates, value table, calendar
// and entry date), the year chart and the analysis with its range chart and min/max bar.
// They only lay out their controls; BloodPages drives them.
#include <QStyledItemDelegate>
#include <QWidget>

class QCalendarWidget;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScatterSeries;
class QTableWidget;
class TMinMax;
class TOstListview;

// Editor of the value column: a comma becomes a point, only digits and the point are typed.
class BloodValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// "Blutbild Eingabe".
class BloodInputPage : public QWidget {
    Q_OBJECT
public:
    explicit BloodInputPage(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;        // the user's test dates (no typing)
    QTableWidget* bluteditor = nullptr;    // "Bezeichnung", "Menge"; column 0 carries the short name
    QPushButton* speichern = nullptr;      // "Speichern"
    QPushButton* neu = nullptr;            // "Neu"
    QPushButton* tagLoeschen = nullptr;    // "Tag löschen"
    QCalendarWidget* blut_datum = nullptr; // "Tag der Analyse:"
    QLineEdit* dat_blut = nullptr;         // "Direkte Datumseingabe:"
    QPushButton* heute = nullptr;          // "Heute"
};

// "Diagramm".
class BloodChartPage : public QWidget {
    Q_OBJECT
public:
    explicit BloodChartPage(QWidget* parent = nullptr);

    QListWidget* blut_check = nullptr;     // blood values with check boxes; data: short name
    QComboBox* blut_jahr = nullptr;        // "Ansicht:" years
    QCheckBox* wertesichtbar = nullptr;    // "Werte sichtbar"
    QCheckBox* ansicht3d = nullptr;        // "3D Ansicht" (kept; the chart has no 3-D view)
    QPushButton* drucken = nullptr;        // "Drucken"
    QChartView* blut_chart = nullptr;
};

// "Analyse".
class BloodAnalysisPage : public QWidget {
    Q_OBJECT
public:
    explicit BloodAnalysisPage(QWidget* parent = nullptr);

    TOstListview* blut_lv = nullptr;       // icon, Bezeichnung, Ergebnis, Min. Bereich, Max. Bereich, Auswertung
    QCheckBox* prozentual = nullptr;       // "Prozentual"
    QChartView* rangeChart = nullptr;
    QScatterSeries* minSeries = nullptr;   // "Min. Dosis"
    QScatterSeries* maxSeries = nullptr;   // "Max. Dosis"
    QScatterSeries* reachedSeries = nullptr;  // "erreichte Dosis"
    TMinMax* blut_minmax = nullptr;
    QPushButton* drucken = nullptr;        // "Drucken"
};

