#pragma once
// The one place pages go to show and print a report: the day preview (sub-page
// "Druck-Vorschau" of "Tageseingabe"), the plan preview ("Druck-Vorschau" of
// "Ernährungspläne") and the preview dialog Tdruck_vorschau; and the printouts built from
// the pages that exist: day protocol, calculator results, daily requirement, chart prints
// and the body check.
#include "day/BodyCheck.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QChartView;
class QWidget;
class ReportPreview;

class ReportPrinter : public QObject {
    Q_OBJECT
public:
    // showSubPage brings a preview's sub-page to the front.
    ReportPrinter(ReportPreview* dayPreview, ReportPreview* planPreview, std::function<void(QWidget*)> showSubPage,
                  QObject* parent = nullptr);
    ~ReportPrinter() override;

    // The installed printer (nullptr before the report pages are installed).
    static ReportPrinter* instance();

    ReportPreview* dayPreview() const { return m_day; }
    ReportPreview* planPreview() const { return m_plan; }

public Q_SLOTS:
    // Writes the page to TempDir, shows it in the day preview and switches to it; the file,
    // or empty when it could not be written (the error was shown).
    QString preview(const QString& html);
    // preview, then the print dialog ("printed at once"); false when nothing was printed.
    bool previewAndPrint(const QString& html);
    // The same in the plan preview.
    QString previewPlan(const QString& html);
    // Writes the page to TempDir under fileName and shows it in Tdruck_vorschau (modal).
    bool showInDialog(const QString& html, const QString& fileName);

public:
    // ---- Printouts of the pages ----
    // Day protocol of the user's day at date; with printNow the print dialog follows.
    bool printDayProtocol(const QString& date, bool printNow = false);
    // Calculator results of the current user.
    bool printCalculator();
    // Daily requirement of the day shown on the requirement page (computed anew first).
    bool printRequirement(bool printNow = false);
    // One chart or several below each other, shown and printed at once.
    bool printCharts(const QList<QChartView*>& charts, bool printNow = true);
    // Body check of the chosen rows (newest first) with the page's history chart (may be
    // nullptr), shown in Tdruck_vorschau. afterwards runs once the page is written
    // (the page reloads its list there).
    bool printBodyCheck(const QList<BodyCheckRow>& chosen, QChartView* history,
                        const std::function<void()>& afterwards = {});

private:
    void switchTo(ReportPreview* preview);
    QPointer<ReportPreview> m_day;
    QPointer<ReportPreview> m_plan;
    std::function<void(QWidget*)> m_showSubPage;
};
