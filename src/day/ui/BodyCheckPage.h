#pragma once
// The sub-page "BodyCheck" of "Tageseingabe": the body values of every day with sums in
// bodycheck_lv (check boxes, newest first) with the masses derived from them, and the chart
// of the ticked days: "Gewicht", "fettfreies Gewicht", "Fett kg", "Wasser kg" and "BMI" as
// bars or lines, each column switched on and off by its own check box. "Drucken" prints
// the body check of the ticked days with this chart.
#include "day/BodyCheck.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QChartView;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class TOstListview;

class BodyCheckPage : public QWidget {
    Q_OBJECT
public:
    explicit BodyCheckPage(QWidget* parent = nullptr);

    // The current user's id (empty or "0": none) and height in cm.
    std::function<QString()> userId;
    std::function<double()> userHeight;
    // "Drucken": the ticked rows newest first, the chart, and the reload of the list once
    // the printout is written. Set by the report installer.
    std::function<void(const QList<BodyCheckRow>& ticked, QChartView* chart, const std::function<void()>& reload)> print;

    // The rows of the list, and the ticked ones, in list order (newest first).
    const QList<BodyCheckRow>& rows() const { return m_rows; }
    QList<BodyCheckRow> tickedRows() const;
    // The check box of a drawn column (nullptr before the column was first drawn).
    QCheckBox* columnBox(const QString& header) const;

    TOstListview* bodycheck_lv = nullptr;
    QChartView* bodycheck_chart = nullptr;
    QComboBox* ComboBox_art = nullptr;        // "Balken" / "Linien", typing blocked
    QCheckBox* Legende = nullptr;             // "Legende"
    QCheckBox* alleTage = nullptr;            // "alle Tage auswählen"
    QCheckBox* Ansicht3D = nullptr;           // "3D Ansicht" (kept as an option; the charts are flat)
    QPushButton* Drucken = nullptr;

public Q_SLOTS:
    // Fills the list from the stored days, ticks all rows and draws the chart.
    void loadBodyCheck();
    void drawBodyCheck();
    void alleTageClick();
    void LegendeClick();
    void DruckenClick();

private:
    QCheckBox* ensureColumnBox(int column, const QString& header);
    QList<BodyCheckRow> m_rows;
    QHBoxLayout* m_options = nullptr;
    QMap<int, QCheckBox*> m_columnBoxes;
    bool m_filling = false;
};
