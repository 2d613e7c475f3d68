/*
 * Opens the grouped nutrient overview for a food, a day or a plan of the current user, and wires
 * two analysis menu commands. Each show function checks its key and fills a GroupedOverviewRequest
 * with mode, key and title. It also fills a GroupedOverviewContext with the user name, optional
 * panel pictures and a table of entries, then hands both to runOverview. runOverview builds the
 * dialog under a wait cursor and runs it modally. installAnalysisPages registers these functions
 * as handlers for the food lists, the plan page and the day page, and connects the menu actions by
 * their object names.
 */
#include "food/ui/AnalysisPages.h"

#include "core/Lookups.h"
#include "core/Settings.h"
#include "app/ui/MainWindow.h"
#include "day/DayProtocol.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "day/ui/NutrientSumPanel.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/Dishes.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodUiServices.h"
#include "food/ui/GroupedOverviewDialog.h"
#include "food/ui/HighestContentDialog.h"
#include "food/ui/NutrientChartDialog.h"
#include "plans/Plans.h"
#include "plans/ui/PlanPage.h"
#include "plans/ui/PlanPages.h"
#include "reports/ui/ChartPictures.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "users/KalveraUser.h"

#include <QAction>
#include <QApplication>
#include <QChartView>

namespace {

// Without a current user both helpers return an empty string, so the lookups and the overview's
// user name work with empty text.
QString userId() { return hasCurrentUser() ? currentUser().UserId : QString(); }
QString userName() { return hasCurrentUser() ? currentUser().Username : QString(); }

// Captures the panel's status bar and its title chart against the configured panel colour; the
// chart is rendered at 480×240. A null panel gives an empty list.
QList<QImage> panelPictures(NutrientSumPanel* panel)
{
    if (!panel) return {};
    const QColor background(appSettings().colorpanel);
    return {statusBarPicture(panel, background), chartPicture(panel->titelgraph, background, QSize(480, 240))};
}

void runOverview(const GroupedOverviewRequest& request, const GroupedOverviewContext& context)
{
    // The wait cursor covers only the dialog's construction. It is restored before a constructor
    // exception is rethrown and before the modal run, so the dialog is never open under a busy
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GroupedOverviewDialog* dialog = nullptr;
    try {
        dialog = new GroupedOverviewDialog(request, context, MainWindow::instance());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    runDayDialog(*dialog);
    delete dialog;
}

// Looks up an action by name, connects it and enables it; when the main window has no such
// command, nothing is connected. The action is the connection context, so the connection ends with
// the action.
void connectCommand(MainWindow& main, const char* name, const std::function<void()>& run)
{
    if (QAction* a = main.command(QLatin1String(name))) {
        QObject::connect(a, &QAction::triggered, a, run);
        a->setEnabled(true);
    }
}

}  // namespace

void showGroupedFoodInfo(const QString& number, const QString& name, bool dish, double amount)
{
    // A blank or whitespace-only number shows an error instead of an empty overview; the trimmed
    // number becomes the key.
    if (number.trimmed().isEmpty()) {
        messages().error(QStringLiteral("Bitte erst ein Lebensmittel markieren."));
        return;
    }
    GroupedOverviewRequest r;
    r.mode = OverviewMode::Food;
    r.key = number.trimmed();
    r.title = name;
    r.dish = dish;
    r.amount = amount;
    // For a dish, the recipe's total grams are looked up for the overview; for a plain food,
    // dishTotal keeps its default.
    if (dish) r.dishTotal = dishTotalGrams(r.key, currentFoodUser());
    runOverview(r, {userName(), {}, {}});
}

bool showDayInfo(const QString& date)
{
    const QString uid = userId();
    // dayIdOf maps the date text to this user's day key; an empty result means no day row exists,
    // so the function returns false and opens nothing.
    const QString day = dayIdOf(date, uid);
    if (day.isEmpty()) {
        messages().error(QStringLiteral("Für diesen Tag liegen noch keine Daten vor."));
        return false;
    }
    GroupedOverviewRequest r;
    r.mode = OverviewMode::Day;
    r.key = day;
    r.title = date;
    GroupedOverviewContext context;
    context.userName = userName();
    DayInputPage* page = dayInputPage();
    // The gauges and the pie show the day only when the day page shows it.
    if (page && page->currentDate() == date) context.pictures = [page] { return panelPictures(page->sums); };
    // Builds one table row per protocol entry: time, name, amount and kcal formatted and trimmed,
    // then the kcal share as plain number text.
    context.entries.headers = {QStringLiteral("Uhrzeit"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                               QStringLiteral("KCal"), QStringLiteral("% KCAL")};
    for (const DayEntry& e : loadDayEntries(uid, date, foodNamesGerman()))
        context.entries.rows.append({e.time, e.name, formatValue(numberText(e.amount)).trimmed(),
                                     formatValue(numberText(e.kcal)).trimmed(), numberText(e.kcalShare)});
    runOverview(r, context);
    return true;
}

bool showEplanInfo(const QString& planId, const QString& planName)
{
    // A blank id skips the lookup and yields an empty PlanHead. The check below rejects that, as
    // well as a plan that belongs to another user.
    const PlanHead plan = planId.trimmed().isEmpty() ? PlanHead() : loadPlan(planId);
    if (plan.planId.isEmpty() || plan.uid != userId()) {
        messages().info(QStringLiteral("Für diesen Plan liegen noch keine Daten vor."));
        return false;
    }
    GroupedOverviewRequest r;
    r.mode = OverviewMode::Plan;
    r.key = plan.planId;
    // A non-empty name from the caller wins over the stored plan name.
    r.title = planName.isEmpty() ? plan.name : planName;
    GroupedOverviewContext context;
    context.userName = userName();
    PlanPage* page = planPage();
    // As for days, pictures are offered only when the plan page currently shows this plan; the
    // lambda captures them only when the dialog asks.
    if (page && page->shownPlan() == plan.planId) context.pictures = [page] { return panelPictures(page->sums); };
    context.entries.headers = {QStringLiteral("Uhrzeit"), QStringLiteral("Produkt"), QStringLiteral("Menge (g)")};
    for (const PlanEntry& e : planEntries(plan.planId, foodNamesGerman()))
        context.entries.rows.append({e.time, e.name, formatValue(numberText(e.amount)).trimmed()});
    runOverview(r, context);
    return true;
}

void installAnalysisPages(MainWindow& main)
{
    setFoodInfoHandler(showGroupedFoodInfo);
    // The plan and day handlers discard the bool result; the message shown inside already tells
    // the user why nothing opened.
    setPlanInfoHandler([](const QString& planId, const QString& name) { showEplanInfo(planId, name); });
    if (DayInputPage* day = dayInputPage()) day->showDayInfo = [](const QString& date) { showDayInfo(date); };

    // "Nährwertanalysen" > "Höchster Gehalt".
    connectCommand(main, "HchterEiweigehalt1", [] {
        // The report is computed under the wait cursor in its own block, so the cursor is restored
        // both on success and when highestContents throws, before the dialog appears.
        HighestContentReport report;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                report = highestContents(mainDatabase(), currentFoodUser(), foodNamesGerman());
            } catch (...) {
                QApplication::restoreOverrideCursor();
                throw;
            }
            QApplication::restoreOverrideCursor();
        }
        HighestContentDialog dialog(report, MainWindow::instance());
        runDayDialog(dialog);
    });
    // "Nährwertanalysen" > "Nährwertinformation".
    connectCommand(main, "Diagramm1", [] {
        NutrientChartDialog dialog(currentFoodUser(), foodNamesGerman(), MainWindow::instance());
        // Printing goes through the ReportPrinter instance when one exists; without one, the print
        // request does nothing.
        dialog.printChart = [](QChartView* chart) {
            if (ReportPrinter* printer = ReportPrinter::instance()) printer->printCharts({chart});
        };
        runDayDialog(dialog);
    });
}
