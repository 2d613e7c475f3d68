#pragma once
// The sub-pages "Diagramm" and "Übersicht" of "Verbrauch": the history of the current user's
// day balances as bars or lines (total expenditure, intake, difference), and the table of all
// balance rows.
#include <QColor>
#include <QWidget>
#include <functional>

class QAbstractSeries;
class QChart;
class QChartView;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

class BalanceChartPage : public QWidget {
    Q_OBJECT
public:
    explicit BalanceChartPage(QWidget* parent = nullptr);

    // What "Drucken" runs with the chart (the chart printing of the reports); the button is
    // disabled until one is set.
    void setPrintHandler(std::function<void(QChartView*)> handler);
    QChart* chart() const;

    QChartView* graph3 = nullptr;
    QRadioButton* Balken = nullptr;       // "Balken"
    QRadioButton* Linie = nullptr;        // "Linie"
    QCheckBox* CheckBox3d = nullptr;      // "3D - Ansicht" (kept; the chart has no 3-D view)
    QPushButton* drucken = nullptr;       // "Drucken"

public Q_SLOTS:
    // Fills the chart with all balance rows of the current user, ordered by date.
    void zeigegraph();

private:
    std::function<void(QChartView*)> m_print;
};

class BalanceOverviewPage : public QWidget {
    Q_OBJECT
public:
    explicit BalanceOverviewPage(QWidget* parent = nullptr);
    QTableWidget* vverb = nullptr;

public Q_SLOTS:
    // Datum, Grundumsatz, Verbrauch, Gesamtverbrauch, Einnahme and Differenz of every balance
    // row of the current user, ordered by date.
    void fill();
};

// The colours of the three series: total expenditure, intake, difference.
QColor balanceTotalColour();
QColor balanceIntakeColour();
QColor balanceDifferenceColour();
// Fills the chart's series for the user's balances: with bars the bar series 4, 5 and 6,
// else the line series 0, 1 and 2 (through the chart filler); the others are emptied.
// The chart must hold the page's eight series. Values are shown on bars when there are few;
// the dates are the axis labels up to 120 days, beyond that the title names the period and the
// tooltips give each point's date.
void fillBalanceChart(QChart* chart, const QString& uid, bool bars);
// A chart with the eight series of the page (four line series, then four bar series).
QChart* makeBalanceChart();
// "<date>: <value> KCal" of the point at index of a filled series (its tooltip).
QString balancePointText(const QAbstractSeries* series, int index, double value);
