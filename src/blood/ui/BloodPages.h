#pragma once
// The page "Blutbild" in the main window and what drives its sub-pages: the blood value set
// read once at start, entering, saving, showing and deleting the current user's tests, the
// year chart of chosen values, the analysis of the shown test against the reference ranges
// (a woman's values against the women's ranges) and the analysis report in the preview.
#include "blood/BloodAnalysis.h"
#include "blood/BloodValues.h"
#include "blood/ui/BloodSubPages.h"
#include "reports/ui/ReportPreview.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class MainWindow;

class BloodPages : public QObject {
    Q_OBJECT
public:
    // Builds the sub-pages into the given containers (nullptr: free-standing widgets).
    BloodPages(QWidget* inputSheet, QWidget* chartSheet, QWidget* analysisSheet, QWidget* previewSheet,
               QObject* parent = nullptr);
    ~BloodPages() override;

    BloodInputPage* input() const { return m_input; }
    BloodChartPage* chart() const { return m_chart; }
    BloodAnalysisPage* analysis() const { return m_analysis; }
    ReportPreview* preview() const { return m_preview; }
    const BloodValueSet& values() const { return m_set; }

    // The date shown (the text of the date list), empty when none.
    QString shownDate() const;
    // The rows of the last analysis.
    const QList<BloodAnalysisRow>& analysisRows() const { return m_rows; }

    // What makes the preview sub-page the shown one after the report was built.
    std::function<void()> showPreview;
    // What sets the caption of the analysis sub-page.
    std::function<void(const QString&)> setAnalysisCaption;
    // What "Drucken" of the year chart runs (the chart printing of the reports); the button is
    // disabled until one is set.
    void setChartPrintHandler(std::function<void()> handler);

public Q_SLOTS:
    // At start: the set is read, the value table filled, the dates loaded, calendar and entry
    // date set to today, the check list filled, the shown test loaded.
    void startup();
    // One row per blood value, every value empty (not measured).
    void fillValueTable();
    // The test dates and the years of the current user, the shown date kept.
    void loadDates();
    // The test of the shown date into the value table.
    void ComboBox1Change();
    void speichernClick();
    void neuClick();
    void tagLoeschenClick();
    void calendarClicked(const QDate& date);
    void dat_blutExit();
    void heuteClick();
    // The year chart of the checked values.
    void yearChart();
    // The analysis of the shown test.
    void analyse();
    void analysisRowClicked();
    // The analysis report into the preview ("Druck-Vorschau", with printing and PDF).
    void report();
    // After a switch of the user: that user's dates and test.
    void refreshForUser();

private:
    void setShownDate(const QString& date);
    int itemOfDate(const QString& date) const;
    QList<BloodEntry> typedEntries() const;

    QPointer<BloodInputPage> m_input;
    QPointer<BloodChartPage> m_chart;
    QPointer<BloodAnalysisPage> m_analysis;
    QPointer<ReportPreview> m_preview;
    BloodValueSet m_set;
    QList<BloodAnalysisRow> m_rows;
    std::function<void()> m_printChart;
    bool m_checkingDate = false;
};

// The instance installed in the main window (nullptr before).
BloodPages* bloodPages();
// Puts the page into the main window: the sub-pages, the start-up step, the sub-page change
// that analyses, the switch of the user.
void installBloodPages(MainWindow& mainWindow);
