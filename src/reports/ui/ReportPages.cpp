#include "reports/ui/ReportPages.h"

#include "core/AppEvents.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "day/ui/DailyRequirementPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "day/ui/NutrientSumPanel.h"
#include "food/Nutrients.h"
#include "plans/Plans.h"
#include "plans/ui/PlanPage.h"
#include "plans/ui/PlanPages.h"
#include "reports/ui/ChartImageMenus.h"
#include "reports/ui/HistoryChartPages.h"
#include "reports/ui/PlanPreviewPage.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TemplatePage.h"
#include "users/KalveraUser.h"
#include "users/ui/UserPages.h"

#include <QAction>
#include <QChartView>
#include <QLayout>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
struct Installed {
    QPointer<NutrientHistoryPage> history;
    QPointer<WeightChartPage> weight;
    QPointer<TimeChartPage> time;
    QPointer<WaterChartPage> water;
    QPointer<PlanPreviewPage> plan;
    QPointer<TemplatePage> templates;
};
Installed& installed()
{
    static Installed pages;
    return pages;
}

template <class W>
W* put(MainWindow& main, const char* container, W* page)
{
    QWidget* c = main.pageContainer(QLatin1String(container));
    if (!c) return page;
    page->setParent(c);
    if (!c->layout()) new QVBoxLayout(c);
    c->layout()->addWidget(page);
    return page;
}

// Runs when the sub-page holding the widget becomes the current one of its page control.
void onSubPageShown(MainWindow& main, const QString& control, const char* container, QObject* receiver,
                    std::function<void()> run)
{
    QTabWidget* tabs = main.pageControl(control);
    QWidget* page = main.pageContainer(QLatin1String(container));
    if (!tabs || !page) return;
    QObject::connect(tabs, &QTabWidget::currentChanged, receiver, [tabs, page, run](int index) {
        if (tabs->widget(index) == page) run();
    });
}

void connectCommand(MainWindow& main, const char* name, QObject* receiver, std::function<void()> run)
{
    if (QAction* a = main.command(QLatin1String(name))) {
        QObject::connect(a, &QAction::triggered, receiver, run);
        a->setEnabled(true);
    }
}

QString currentUid() { return hasCurrentUser() ? currentUser().UserId : QString(); }

QString shownDay()
{
    DayInputPage* page = dayInputPage();
    return page ? page->currentDate() : QString();
}
}  // namespace

NutrientHistoryPage* nutrientHistoryPage() { return installed().history; }
WeightChartPage* weightChartPage() { return installed().weight; }
TimeChartPage* timeChartPage() { return installed().time; }
WaterChartPage* waterChartPage() { return installed().water; }
PlanPreviewPage* planPreviewPage() { return installed().plan; }
TemplatePage* templatePage() { return installed().templates; }

void installReportPages(MainWindow& main)
{
    using namespace KalveraPages;
    MainWindow* window = &main;

    // Previews and the printer service.
    auto* dayPreview = put(main, TagDruckVorschau, new ReportPreview(QStringLiteral("WebBrowser_tag")));
    PlanPreviewPage* plan = put(main, PlanDruckVorschau, new PlanPreviewPage);
    auto* printer = new ReportPrinter(dayPreview, plan->preview, [window, dayPreview, plan](QWidget* shown) {
        if (shown == dayPreview)
            window->showPage(MainWindow::PageTageseingabe, QLatin1String(TagDruckVorschau));
        else if (shown == plan->preview)
            window->showPage(MainWindow::PageErnaehrungsplaene, QLatin1String(PlanDruckVorschau));
    }, window);

    // Chart pages.
    ChartPageContext context;
    context.userId = currentUid;
    context.shownDay = shownDay;
    context.printCharts = [printer](const QList<QChartView*>& charts) { printer->printCharts(charts); };
    NutrientHistoryPage* history = put(main, TagDiagramm, new NutrientHistoryPage(context));
    WeightChartPage* weight = put(main, TagGewicht, new WeightChartPage(context));
    TimeChartPage* time = put(main, TagZeitdiagramm, new TimeChartPage(context));
    WaterChartPage* water = put(main, TagWasserhaushalt, new WaterChartPage(context));
    TemplatePage* templates = put(main, OptTemplates, new TemplatePage);
    installed() = {history, weight, time, water, plan, templates};

    const QString days = QStringLiteral("PageControl3");
    onSubPageShown(main, days, TagDiagramm, history, [history] { history->redraw(); });
    onSubPageShown(main, days, TagGewicht, weight, [weight] { weight->refresh(); });
    onSubPageShown(main, days, TagZeitdiagramm, time, [time] { time->refresh(); });
    onSubPageShown(main, days, TagWasserhaushalt, water, [water] { water->refresh(); });
    onSubPageShown(main, QStringLiteral("pverwaltung"), OptTemplates, templates, [templates] { templates->pageOpened(); });
    onSubPageShown(main, QStringLiteral("PageControl7"), PlanDruckVorschau, plan, [plan] { plan->pageOpened(); });
    // The report stylesheet is read again whenever "Optionen" changes its sub-page.
    if (QTabWidget* options = main.pageControl(QStringLiteral("pverwaltung")))
        QObject::connect(options, &QTabWidget::currentChanged, printer, [] { loadReportStyle(); });

    // A stored weight or fat share, another user: the charts that are shown follow.
    QObject::connect(&AppEvents::instance(), &AppEvents::dayChanged, weight, [weight, time] {
        weight->refresh();
        if (time->isVisible()) time->refresh();
    });
    QObject::connect(&AppEvents::instance(), &AppEvents::userChanged, weight, [history, weight, time, water] {
        if (history->isVisible()) history->redraw();
        weight->refresh();
        if (time->isVisible()) time->refresh();
        if (water->isVisible()) water->refresh();
    });
    if (DayInputPage* input = dayInputPage())
        QObject::connect(input, &DayInputPage::dayShown, time, [time, weight] {
            // Showing a day refreshes the weight charts, as loading its entries does.
            weight->refresh();
            if (time->isVisible()) time->refresh();
        });

    // Start-up: the nutrient lines of the history chart.
    main.addStartupStep(MainWindow::StartupStep::NutrientColumns,
                        [history] { history->setNutrientLines(nutrients().ActiveNutrients.captions()); });

    // Menu "Datei" > "Drucken": each command opens the print dialog once.
    connectCommand(main, "Tageseingabe1", printer, [printer] { printer->printDayProtocol(shownDay(), true); });
    connectCommand(main, "Tagesbedarf1", printer, [printer] { printer->printRequirement(true); });
    connectCommand(main, "aktuellesTagesdiagramm1", printer, [printer, history] {
        history->redraw();
        printer->printCharts({history->printedChart()});
    });
    connectCommand(main, "GewichtDiagramme1", printer, [printer, weight] {
        weight->refresh();
        printer->printCharts({weight->Chart2, weight->Chart3});
    });

    // The "Drucken" buttons of the other pages.
    if (TUserPages* users = userPages()) users->setPrintHandler([printer] { printer->printCalculator(); });
    if (DayInputPage* input = dayInputPage()) {
        input->printDay = [printer](const QString& date) { printer->printDayProtocol(date); };
        if (input->TagDrucken) input->TagDrucken->setEnabled(true);
        installSumPanelMenus(input->sums);
        for (QChartView* chart : {history->graph, history->Chart4, weight->Chart2, weight->Chart3, time->Chart1,
                                  water->Chart9})
            installChartImageMenu(chart, input->sums);
        if (DailyRequirementPage* requirement = dailyRequirementPage()) {
            requirement->printRequirement = [printer] { printer->printRequirement(); };
            if (requirement->Drucken) requirement->Drucken->setEnabled(true);
            installChartImageMenu(requirement->Chart10, input->sums);
        }
    }

    // The plan page: the plans of the printout, and the picture menus of its control display.
    if (PlanPage* plans = planPage()) {
        PlanPrintSource source;
        source.plansOfCategory = [](const QString& category) {
            QStringList names;
            if (!hasCurrentUser()) return names;
            for (const PlanHead& p : listPlans(currentUser().UserId, category)) names << p.name;
            return names;
        };
        source.planBlock = [plans](const QString& name, const QString& category) { return plans->printBlock(name, category); };
        plan->setSource(source);
        installSumPanelMenus(plans->sums);
        installChartImageMenu(plans->sums->titelgraph, plans->sums);
    }
}
