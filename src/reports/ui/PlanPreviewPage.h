#pragma once
// The sub-page "Druck-Vorschau" of "Ernährungspläne": the category box, the plan list with
// check boxes, "Druckoptionen:" with "Detail Ansicht", the browser eplanweb with the plan
// printout and the buttons "Plan erzeugen", "Drucken", "Als PDF speichern" and "Speichern".
// The plans themselves come from the plan pages through a PlanPrintSource; until one is
// set the page can only show and print what it was given.
#include "reports/ReportBuilders.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class ReportPreview;
class TOstListview;

// What the plan pages provide to the printout.
struct PlanPrintSource {
    // The current user's plans of a category, in list order.
    std::function<QStringList(const QString& category)> plansOfCategory;
    // One plan as printed: its entries in order of time and its sum row in grams (the
    // plan page shows the plan with the category of this sub-page first).
    std::function<PlanReportBlock(const QString& planName, const QString& category)> planBlock;
};

class PlanPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PlanPreviewPage(QWidget* parent = nullptr);

    void setSource(const PlanPrintSource& source);
    bool hasSource() const;
    // The plans ticked in the list, in list order.
    QStringList tickedPlans() const;
    // The printout of the ticked plans (page frame, header block, plan blocks, footer).
    QString buildReport() const;

    QComboBox* ComboBox8 = nullptr;      // category
    TOstListview* planList = nullptr;    // plans with check boxes
    QCheckBox* DetailAnsicht = nullptr;  // "Detail Ansicht", ticked at start
    QPushButton* PlanErzeugen = nullptr; // "Plan erzeugen"
    QPushButton* Speichern = nullptr;    // "Speichern"
    ReportPreview* preview = nullptr;    // browser eplanweb with "Drucken" and "Als PDF speichern"

public Q_SLOTS:
    // Opening the sub-page: the categories of ERubriken.
    void pageOpened();
    void categoryChosen();
    // "Plan erzeugen": builds the printout and shows it here.
    void PlanErzeugenClick();
    // "Speichern": builds the printout and saves it as an HTML file. False when not saved.
    bool SpeichernClick();

private:
    PlanPrintSource m_source;
};
