#pragma once
// The sub-page "Tagesbedarf": the current day's amounts against the minimum and maximum
// daily doses of a reference standard, as a list with verdicts, a point chart (absolute or
// in % of the maximum) and the band gauge of the selected row.
#include "day/DailyRequirement.h"

#include <QList>
#include <QWidget>
#include <functional>

class QChart;
class QChartView;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QScatterSeries;
class TMinMax;
class TOstListview;

class DailyRequirementPage : public QWidget {
    Q_OBJECT
public:
    explicit DailyRequirementPage(QWidget* parent = nullptr);

    // Where the page finds the day to show (day number, empty for none) and its date.
    std::function<QString()> currentDayId;
    std::function<QString()> currentDate;
    // What "Drucken" runs (the requirement printout); the button is disabled until it is set.
    std::function<void()> printRequirement;

    ReferenceStandard standard() const;
    const QList<RequirementRow>& rows() const { return m_rows; }
    // Whether the reached amounts are written at their points (only when they fit).
    bool valueLabelsShown() const;

    QRadioButton* tdis = nullptr;          // "internationaler Standard"
    QRadioButton* tddge = nullptr;         // "DGE Standard" (chosen at start)
    QRadioButton* tddri = nullptr;         // "DRI Report"
    QRadioButton* RadioButton12 = nullptr; // the fourth standard
    TOstListview* lv4 = nullptr;
    QChartView* Chart10 = nullptr;
    QCheckBox* CheckBox10 = nullptr;       // "Prozentual"
    QPushButton* Drucken = nullptr;        // "Drucken"
    TMinMax* MinMax1 = nullptr;
    QScatterSeries* minSeries = nullptr;     // "Min. Dosis"
    QScatterSeries* maxSeries = nullptr;     // "Max. Dosis"
    QScatterSeries* reachedSeries = nullptr; // "erreichte Dosis"

public Q_SLOTS:
    // Opening the page: the list for the current day, the first row in the band gauge.
    void pageOpened();
    void fillTagesDosis(bool percent);
    void tddgeClick();
    void CheckBox10Click();
    void lv4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValueLabels();
    void putintagesdosis(const RequirementRow& row, bool percent);
    void layoutAxes(bool percent);
    QChart* m_chart = nullptr;
    QList<RequirementRow> m_rows;
};
