#pragma once
// The display of a day's (or plan's) stored sums: the sum row with one column per active
// nutrient, the share gauges of protein, carbohydrates and fat against the diet targets,
// in day mode the energy gauge against the day's limit, the pie of weight shares and the
// water box. The plan page uses it in plan mode with its own object names.
#include "day/DayCalculation.h"
#include "food/Nutrients.h"

#include <QWidget>

class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QPushButton;
class TOstListview;
class TStatusImage;

class NutrientSumPanel : public QWidget {
    Q_OBJECT
public:
    enum Mode { DayMode, PlanMode };
    explicit NutrientSumPanel(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }

    // Shows stored sums of the key (day number or plan number; empty shows zeros and
    // empty gauges). Share gauges use the targets; in day mode the energy gauge uses the
    // given limit.
    void showSums(const QString& key, const DayTargets& targets, double energyLimit = 0);
    // Shows already read sums.
    void showDisplay(const SumDisplay& display, const DayTargets& targets, double energyLimit = 0);
    // Redraws the energy gauge against another limit (day type switch).
    void redrawEnergyGauge(double limit);
    // The nutrient columns of the sum row (captions in def_order).
    void setNutrientColumns(const QStringList& captions);

    const SumDisplay& display() const { return m_display; }
    TListviewColumn& sumRow() { return m_sumRow; }
    bool withWater() const;

    // Controls (day mode names; plan mode: anzeige2, kh_status1, eiw_status1, fett_status1,
    // titelgraph2, CheckBox2).
    TOstListview* anzeige = nullptr;
    TStatusImage* maxKcalImg = nullptr;  // day mode only
    TStatusImage* kh_status = nullptr;
    TStatusImage* eiw_status = nullptr;
    TStatusImage* fett_status = nullptr;
    QChartView* titelgraph = nullptr;
    // The pie with the water box. In day mode it is not part of the panel: the day page
    // puts it where there is room.
    QWidget* pieBox = nullptr;
    QLabel* pieLegend = nullptr;  // one line per slice: its colour, name and share
    QCheckBox* CheckBox1 = nullptr;      // "Wasseranteil berücksichtigen"
    QPushButton* easyButton = nullptr;   // "E": simplified units
    QPushButton* storedButton = nullptr; // "G": units as stored

Q_SIGNALS:
    // The water box was clicked (day mode shows again; plan mode recalculates).
    void waterToggled(bool checked);

public Q_SLOTS:
    void EasyEinheitClick();
    void easyEinheitBackClick();

private:
    void renderSumRow();
    void drawPie();
    Mode m_mode;
    SumDisplay m_display;
    TListviewColumn m_sumRow;
    QChart* m_chart = nullptr;
};
