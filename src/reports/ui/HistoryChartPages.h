#pragma once
// The history charts of "Tageseingabe": "Diagramm" (one nutrient's daily sums as line or
// bars, or several nutrients as lines, over a month or a year), "Gewicht / Fettanteil"
// (weight and body-fat share of the month or of all days), "Zeitdiagramm" (the shown day's
// entries by time of day) and "Wasserhaushalt" (the water of all days). The rows come from
// ChartData; the charts are filled with db_putingraph, so the horizontal axis is the
// sequence of labels.
#include "reports/ChartData.h"

#include <QList>
#include <QWidget>

#include <functional>

class QBarSeries;
class QChart;
class QChartView;
class QCheckBox;
class QLineEdit;
class QLineSeries;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

// Where the chart pages find the user and the day, and how they print.
struct ChartPageContext {
    std::function<QString()> userId;                           // empty: no user
    std::function<QString()> shownDay;                         // "dd.mm.yyyy" of the day page
    std::function<void(const QList<QChartView*>&)> printCharts;
};

// A month or year field with its up and down arrows.
struct ArrowField {
    QLineEdit* edit = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

class NutrientHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit NutrientHistoryPage(const ChartPageContext& context, QWidget* parent = nullptr);

    // The nutrient captions of both lists (ActiveNutrients in def_order).
    void setNutrientLines(const QStringList& captions);
    // The chart "Drucken" prints: Chart4 with "Mehrfachauswahl", else graph.
    QChartView* printedChart() const;
    ChartRange range() const;

    QListWidget* ListBox3 = nullptr;       // nutrient list
    QListWidget* CheckListBox2 = nullptr;  // nutrient check list
    QChartView* graph = nullptr;
    QChartView* Chart4 = nullptr;
    QLineSeries* lineSeries = nullptr;     // series 0 of graph
    QBarSeries* barSeries = nullptr;       // series 1 of graph
    ArrowField month;                      // Edit14
    ArrowField year;                       // Edit28
    QRadioButton* Linien = nullptr;
    QRadioButton* Balken = nullptr;
    QCheckBox* Ansicht3D = nullptr;        // "3D - Ansicht" (no 3D view here: kept as an option)
    QCheckBox* JahresAnsicht = nullptr;    // "Jahres - Ansicht"
    QCheckBox* Mehrfachauswahl = nullptr;
    QPushButton* Drucken = nullptr;

public Q_SLOTS:
    void ListBox3Click();
    void CheckListBox2Click();
    void MehrfachauswahlClick();
    void redraw();
    void printClick();

private:
    void step(ArrowField& field, bool up);
    ChartPageContext m_context;
};

class WeightChartPage : public QWidget {
    Q_OBJECT
public:
    explicit WeightChartPage(const ChartPageContext& context, QWidget* parent = nullptr);

    QChartView* Chart2 = nullptr;  // "Gewicht"
    QChartView* Chart3 = nullptr;  // "Fettanteil"
    ArrowField month;
    ArrowField year;
    QCheckBox* Ansicht3D = nullptr;     // "3D-Ansicht"
    QCheckBox* Jahresansicht = nullptr; // all days of the user
    QPushButton* Drucken = nullptr;

public Q_SLOTS:
    // The month of the fields, or all days with "Jahresansicht".
    void refresh();
    void drawMonth();
    void printClick();

private:
    void step(ArrowField& field, bool up);
    ChartPageContext m_context;
};

class TimeChartPage : public QWidget {
    Q_OBJECT
public:
    explicit TimeChartPage(const ChartPageContext& context, QWidget* parent = nullptr);
    QChartView* Chart1 = nullptr;

public Q_SLOTS:
    // The entries of the day page's day: "Menge (gramm)" and "KCal" by time and food.
    void refresh();

private:
    ChartPageContext m_context;
};

class WaterChartPage : public QWidget {
    Q_OBJECT
public:
    explicit WaterChartPage(const ChartPageContext& context, QWidget* parent = nullptr);
    QChartView* Chart9 = nullptr;

public Q_SLOTS:
    void refresh();

private:
    ChartPageContext m_context;
};

// A random colour (red, green and blue each from 0 to 255) for the series of Chart4.
QColor randomSeriesColour();
