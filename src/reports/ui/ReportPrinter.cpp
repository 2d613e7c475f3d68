#include "reports/ui/ReportPrinter.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "widgets/MessageBoxes.h"
#include "day/DayCalculation.h"
#include "day/DailyRequirement.h"
#include "day/ui/DailyRequirementPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "day/ui/NutrientSumPanel.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "food/FoodSearch.h"
#include "reports/BodyCheckReport.h"
#include "reports/ChartImages.h"
#include "reports/ReportData.h"
#include "reports/ReportFiles.h"
#include "reports/ui/ChartPictures.h"
#include "reports/ui/PrintPreviewDialog.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportOutput.h"
#include "users/DisplayGeometry.h"
#include "users/KalveraUser.h"
#include "users/ui/UserPages.h"

#include <QApplication>
#include <QChartView>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {
ReportPrinter* g_printer = nullptr;

QString noUserMessage() { return QStringLiteral("Legen Sie bitte erst einen Benutzer an."); }

// Saves a picture into TempDir; its path, or empty after showing the error.
QString tempPicture(const QImage& image, const QString& name)
{
    if (image.isNull()) return QString();
    const QString file = tempDir() + name;
    QString error;
    const bool jpeg = name.endsWith(QStringLiteral(".jpg"));
    const bool ok = jpeg ? saveJpeg(image, file, &error) : image.save(file, "BMP");
    if (!ok) {
        showError(error.isEmpty() ? QStringLiteral("Das Bild \"%1\" konnte nicht gespeichert werden.").arg(file) : error);
        return QString();
    }
    return file;
}

// The object name of a chart as a file name ("graph", "Chart2").
QString chartFileName(QChartView* view, int index)
{
    QString name = view->objectName();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
    if (name.isEmpty()) name = QStringLiteral("chart%1").arg(index + 1);
    return name + QStringLiteral(".bmp");
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

ReportPrinter::ReportPrinter(ReportPreview* dayPreview, ReportPreview* planPreview,
                             std::function<void(QWidget*)> showSubPage, QObject* parent)
    : QObject(parent), m_day(dayPreview), m_plan(planPreview), m_showSubPage(std::move(showSubPage))
{
    g_printer = this;
}

ReportPrinter::~ReportPrinter()
{
    if (g_printer == this) g_printer = nullptr;
}

ReportPrinter* ReportPrinter::instance() { return g_printer; }

void ReportPrinter::switchTo(ReportPreview* preview)
{
    if (preview && m_showSubPage) m_showSubPage(preview);
}

QString ReportPrinter::preview(const QString& html)
{
    if (!m_day) return QString();
    const QString file = m_day->showReport(html);
    if (!file.isEmpty()) switchTo(m_day);
    return file;
}

bool ReportPrinter::previewAndPrint(const QString& html)
{
    return !preview(html).isEmpty() && m_day->printReport();
}

QString ReportPrinter::previewPlan(const QString& html)
{
    if (!m_plan) return QString();
    const QString file = m_plan->showReport(html);
    if (!file.isEmpty()) switchTo(m_plan);
    return file;
}

bool ReportPrinter::showInDialog(const QString& html, const QString& fileName)
{
    return PrintPreviewDialog::showReport(html, fileName, m_day ? m_day->window() : nullptr);
}

bool ReportPrinter::printDayProtocol(const QString& date, bool printNow)
{
    if (!hasCurrentUser()) {
        showError(noUserMessage());
        return false;
    }
    if (!ensureDayCurrent()) return false;
    const TKalveraUser& user = currentUser();
    DayProtocolReport report;
    bool found = false;
    {
        WaitCursor wait;
        found = dayProtocolReport(user.UserId, user.Username, date, DayTargets::fromUser(user), foodNamesGerman(), &report);
        // The bars and the pie of the day page, when it shows this day.
        DayInputPage* page = dayInputPage();
        if (found && page && page->sums && page->currentDate() == date) {
            const QColor background(appSettings().colorpanel);
            QImage picture = barsAndPiePicture(page->sums, background);
            if (appSettings().werbung1) picture = stampedImage(picture);
            report.pictureFile = tempPicture(picture, QStringLiteral("graph.jpg"));
        }
    }
    if (!found) {
        showError(noDayDataMessage());
        return false;
    }
    const QString html = dayProtocolHtml(report, currentReportFrame());
    return printNow ? previewAndPrint(html) : !preview(html).isEmpty();
}

bool ReportPrinter::printCalculator()
{
    if (!hasCurrentUser()) {
        showError(noUserMessage());
        return false;
    }
    if (TUserPages* pages = userPages()) pages->berechnerechner();
    const TKalveraUser& user = currentUser();
    CalculatorReport report;
    report.userName = user.Username;
    report.date = appClock().today().toString(QStringLiteral("dd.MM.yyyy"));
    report.photoFile = templatePerson(user).photoFile;
    report.bmiPicture = tempPicture(display::renderBmiBar(user.BMI_neu()), QStringLiteral("bmi.bmp"));
    report.lines = calculatorLines(user);
    return !preview(calculatorHtml(report, currentReportFrame())).isEmpty();
}

bool ReportPrinter::printRequirement(bool printNow)
{
    if (!hasCurrentUser()) {
        showError(noUserMessage());
        return false;
    }
    DailyRequirementPage* page = dailyRequirementPage();
    if (!page) return false;
    if (!ensureDayCurrent()) return false;
    const QString dayId = page->currentDayId ? page->currentDayId() : QString();
    if (dayId.isEmpty()) {
        showError(noDayDataMessage());
        return false;
    }
    page->pageOpened();
    RequirementReport report;
    report.userName = currentUser().Username;
    report.date = page->currentDate ? page->currentDate() : QString();
    report.rows = requirementTable(page->rows());
    report.chartPicture = tempPicture(chartPicture(page->Chart10, Qt::white), chartFileName(page->Chart10, 0));
    const QString html = requirementHtml(report, currentReportFrame());
    return printNow ? previewAndPrint(html) : !preview(html).isEmpty();
}

bool ReportPrinter::printCharts(const QList<QChartView*>& charts, bool printNow)
{
    if (!hasCurrentUser()) {
        showError(noUserMessage());
        return false;
    }
    ChartReport report;
    report.userName = currentUser().Username;
    for (int i = 0; i < charts.size(); ++i) {
        if (!charts.at(i)) continue;
        const QString file = tempPicture(chartPicture(charts.at(i), Qt::white), chartFileName(charts.at(i), i));
        if (!file.isEmpty()) report.pictures << file;
    }
    const QString html = chartHtml(report, currentReportFrame());
    return printNow ? previewAndPrint(html) : !preview(html).isEmpty();
}

bool ReportPrinter::printBodyCheck(const QList<BodyCheckRow>& chosen, QChartView* history,
                                   const std::function<void()>& afterwards)
{
    if (!hasCurrentUser()) {
        showError(noUserMessage());
        return false;
    }
    const TKalveraUser& user = currentUser();
    QString templateText, error;
    if (!readTemplateFile(programDir(), QStringLiteral("templates/tmpl_kv.tpl"), &templateText, &error)) {
        showError(error);
        return false;
    }
    BodyCheckReport report;
    {
        WaitCursor wait;
        report.templateText = templateText;
        report.header = currentPrintHeader();
        report.person = templatePerson(user);
        if (report.person.photoFile.isEmpty()) report.person.photoFile = tempPicture(noPhotoPicture(), QStringLiteral("no_pic.bmp"));
        report.date = appClock().today().toString(QStringLiteral("dd.MM.yyyy"));
        report.chosen = chosen;
        const BodyCheckRow newest = chosen.isEmpty() ? BodyCheckRow() : chosen.first();
        const BodyCheckRow oldest = chosen.isEmpty() ? BodyCheckRow() : chosen.last();
        BodyCheckPictures& pictures = report.pictures;
        pictures.circleFat = tempPicture(bodyCheckFatPie(newest, pictures.circleSize), QStringLiteral("kv_circle_fett1.bmp"));
        pictures.circleWater =
            tempPicture(bodyCheckWaterPie(newest, pictures.circleSize), QStringLiteral("kv_circle_wasser1.bmp"));
        pictures.diffChart = tempPicture(bodyCheckDiffBars(newest, oldest, pictures.diffSize), QStringLiteral("kv_bewert.bmp"));
        if (history) {
            const QImage image = chartPicture(history, Qt::white);
            pictures.historyChart = tempPicture(image, QStringLiteral("kv_verlauf.bmp"));
            QSize shown = image.size();
            if (shown.width() > 640 || shown.height() > 400) shown.scale(640, 400, Qt::KeepAspectRatio);
            pictures.historySize = shown;
        }
    }
    const QString html = bodyCheckHtml(report, currentReportFrame());
    if (afterwards) afterwards();
    return showInDialog(html, bodyCheckFileName(user.UserId));
}
