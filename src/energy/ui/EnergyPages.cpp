/*
 * Builds the three sub-pages of "Verbrauch" into the main window's page containers and records
 * them in a function-local registry that the accessor functions read. It then wires the pages to
 * the main window, the reports and the application events. Page entry and tab switches both go
 * through one lambda, which refreshes only the sub-page being shown: the input page's date, the
 * chart or the table. installEnergyPages needs the main window's containers and the "PageControl5"
 * tab widget to exist, and the accessors return nullptr until it has run.
 */
#include "energy/ui/EnergyPages.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "energy/Expenditure.h"
#include "energy/ui/BalancePages.h"
#include "energy/ui/ExpenditureInputPage.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"

#include <QAction>
#include <QLayout>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// QPointer fields become null when their page is destroyed, so the accessors cannot hand out a
// dangling pointer.
struct Installed {
    QPointer<ExpenditureInputPage> input;
    QPointer<BalanceChartPage> chart;
    QPointer<BalanceOverviewPage> overview;
};
Installed& installed()
{
    // Function-local static, created on the first call and shared by the accessors and
    // installEnergyPages.
    static Installed pages;
    return pages;
}

// A container gets a vertical layout on first use, so the page fills it; a null container gets
// nothing added.
void put(QWidget* container, QWidget* page)
{
    if (!container) return;
    if (!container->layout()) new QVBoxLayout(container);
    container->layout()->addWidget(page);
}

}  // namespace

ExpenditureInputPage* expenditureInputPage() { return installed().input; }
BalanceChartPage* balanceChartPage() { return installed().chart; }
BalanceOverviewPage* balanceOverviewPage() { return installed().overview; }

void installEnergyPages(MainWindow& main)
{
    QWidget* inputSheet = main.pageContainer(QString::fromLatin1(KalveraPages::VerbrauchEingabe));
    QWidget* chartSheet = main.pageContainer(QString::fromLatin1(KalveraPages::VerbrauchDiagramm));
    QWidget* overviewSheet = main.pageContainer(QString::fromLatin1(KalveraPages::VerbrauchUebersicht));
    auto* input = new ExpenditureInputPage(inputSheet);
    auto* chart = new BalanceChartPage(chartSheet);
    auto* overview = new BalanceOverviewPage(overviewSheet);
    put(inputSheet, input);
    put(chartSheet, chart);
    put(overviewSheet, overview);
    installed() = {input, chart, overview};

    // A profile without weight: the user management, where the weight is entered.
    MainWindow* window = &main;
    // Does nothing while dialogs are not allowed, or when the "Kundenverwaltung1" command is
    // missing or disabled.
    input->openUserDialog = [window] {
        if (!window->dialogsAllowed()) return;
        if (QAction* users = window->command(QStringLiteral("Kundenverwaltung1")); users && users->isEnabled())
            users->trigger();
    };

    // "Drucken" of the chart: the chart printing of the reports.
    chart->setPrintHandler([](QChartView* view) {
        if (ReportPrinter* printer = ReportPrinter::instance()) printer->printCharts({view});
    });

    // Every day calculation brings the day's balance row up to date.
    installBalanceFollowUp();

    QTabWidget* subPages = main.pageControl(QStringLiteral("PageControl5"));
    // Picks the refresh by comparing the current tab with the three containers; a tab that is none
    // of them refreshes nothing.
    auto showSubPage = [subPages, inputSheet, chartSheet, overviewSheet, input, chart, overview] {
        QWidget* shown = subPages ? subPages->currentWidget() : nullptr;
        if (shown == inputSheet)
            input->datumChange();
        else if (shown == chartSheet)
            chart->zeigegraph();
        else if (shown == overviewSheet)
            overview->fill();
    };
    // pageActivated always reloads the input page, so a second refresh is run only when another
    // sub-page is in front.
    main.addPageChangeHandler(MainWindow::PageVerbrauch, [input, subPages, inputSheet, showSubPage] {
        input->pageActivated();
        if (subPages && subPages->currentWidget() != inputSheet) showSubPage();
    });
    // The connection's context is the input page, so it ends when that page is destroyed.
    if (subPages) QObject::connect(subPages, &QTabWidget::currentChanged, input, [showSubPage](int) { showSubPage(); });

    main.addStartupStep(MainWindow::StartupStep::ActivityList, [input] { input->fillActivityList(); });

    AppEvents& events = AppEvents::instance();
    QObject::connect(&events, &AppEvents::userChanged, input, &ExpenditureInputPage::refreshForUser);
    // The profile changed (weight, basal rate): a shown day is balanced again.
    QObject::connect(&events, &AppEvents::userDataChanged, input, [input] {
        // A hidden page is not recalculated; it is reloaded by pageActivated on the next entry.
        if (input->isVisible()) input->datumChange();
    });
}
