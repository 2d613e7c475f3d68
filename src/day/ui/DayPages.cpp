/*
 * Creates the day input page and the daily requirement page inside the main window's page
 * containers. Both are kept in function-static QPointers, so the free functions here can reach
 * them. The requirement page reads the current day through callbacks into the input page. Tab
 * clicks and tab changes call ensureCurrent on the input page first, so a stale day is
 * recalculated before another page shows. The function also wires the recalculation command,
 * registers start-up steps and connects application-wide change signals to the input page.
 */
#include "day/ui/DayPages.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "day/ui/DailyRequirementPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/RecalculationDialog.h"
#include "food/Nutrients.h"

#include <QAction>
#include <QLayout>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The static is created on the first call. The QPointer falls back to null when the page is
// destroyed, so dayInputPage returns nullptr both before installation and after destruction.
QPointer<DayInputPage>& inputPage()
{
    static QPointer<DayInputPage> page;
    return page;
}

QPointer<DailyRequirementPage>& requirementPage()
{
    static QPointer<DailyRequirementPage> page;
    return page;
}

// Index of the tab of a page control that holds the widget.
int tabOf(QTabWidget* control, QWidget* content)
{
    if (!control || !content) return -1;
    // Returns the first tab whose widget is the content or contains it. Returns -1 when no tab
    // matches or an argument is null.
    for (int i = 0; i < control->count(); ++i)
        if (control->widget(i) == content || control->widget(i)->isAncestorOf(content)) return i;
    return -1;
}

void put(QWidget* container, QWidget* page)
{
    if (!container) return;
    // Constructing a QVBoxLayout with the container as parent installs it as the container's
    // layout. addWidget below then always has a layout to use.
    if (!container->layout()) new QVBoxLayout(container);
    container->layout()->addWidget(page);
}

}  // namespace

DayInputPage* dayInputPage() { return inputPage(); }
DailyRequirementPage* dailyRequirementPage() { return requirementPage(); }

void refreshShownDay()
{
    // Shows the same date again, so the entries and sums are read afresh.
    if (DayInputPage* page = inputPage()) page->showDay(page->currentDate());
}

bool ensureDayCurrent()
{
    DayInputPage* page = inputPage();
    // With no input page installed there is no day to recalculate, so the result counts as
    // success.
    return !page || page->ensureCurrent();
}

void installDayPages(MainWindow& main)
{
    QWidget* inputContainer = main.pageContainer(QString::fromLatin1(KalveraPages::TagEingabe));
    QWidget* requirementContainer = main.pageContainer(QString::fromLatin1(KalveraPages::TagTagesbedarf));
    auto* input = new DayInputPage(inputContainer);
    auto* requirement = new DailyRequirementPage(requirementContainer);
    put(inputContainer, input);
    put(requirementContainer, requirement);
    inputPage() = input;
    requirementPage() = requirement;
    // The lambdas capture the raw input pointer. The requirement page always asks the input page
    // for the current day instead of keeping its own copy.
    requirement->currentDayId = [input] { return input->currentDayId(); };
    requirement->currentDate = [input] { return input->currentDate(); };

    // Before any change of sub-page (and before leaving the page) a day whose display is not
    // current is calculated; a click on a tab arrives before the change.
    if (QTabWidget* days = main.pageControl(QStringLiteral("PageControl3"))) {
        // tabBarClicked comes before the tab change, so the day is recalculated while the old
        // sub-page is still shown.
        QObject::connect(days->tabBar(), &QTabBar::tabBarClicked, input, [input](int) { input->ensureCurrent(); });
        // Computed once at install time. The lambda compares each new index against this value.
        const int requirementTab = tabOf(days, requirementContainer);
        QObject::connect(days, &QTabWidget::currentChanged, requirement, [input, requirement, requirementTab](int i) {
            input->ensureCurrent();
            // pageOpened runs only when the requirement tab becomes current. Every other change
            // only calls ensureCurrent.
            if (i == requirementTab) requirement->pageOpened();
        });
    }
    // PageControl1 may be null, in which case leaving the page gets no hook.
    if (main.PageControl1)
        QObject::connect(main.PageControl1->tabBar(), &QTabBar::tabBarClicked, input,
                         [input](int) { input->ensureCurrent(); });

    // "Optionen" > "Protokolle neu berechnen".
    if (QAction* recalc = main.command(QStringLiteral("Protokolleneuberechnen1"))) {
        QObject::connect(recalc, &QAction::triggered, input, [input] {
            // The dialog opens only when the current day could be made current. "0" asks for all
            // foods.
            if (input->ensureCurrent()) openRecalculationDialog(QStringLiteral("0"));
        });
        recalc->setEnabled(true);
    }

    // Start-up steps.
    main.addStartupStep(MainWindow::StartupStep::YearList, [input] { input->getYearList(); });
    main.addStartupStep(MainWindow::StartupStep::DayTree, [input] {
        input->buildDayFoodTree();
        // Runs after the tree is built, in the same start-up step.
        input->ladepersm();
    });
    main.addStartupStep(MainWindow::StartupStep::NutrientColumns,
                        [input] { input->sums->setNutrientColumns(nutrients().ActiveNutrients.captions()); });
    main.addStartupStep(MainWindow::StartupStep::SelectToday, [input] { input->selectToday(); });

    // Changes made elsewhere.
    AppEvents& events = AppEvents::instance();
    QObject::connect(&events, &AppEvents::userChanged, input, &DayInputPage::refreshForUser);
    QObject::connect(&events, &AppEvents::userDataChanged, input, &DayInputPage::refreshTargets);
    QObject::connect(&events, &AppEvents::personalListChanged, input, &DayInputPage::ladepersm);
    // After a food change, both the personal list and the entries of the shown day for the current
    // user are reloaded.
    QObject::connect(&events, &AppEvents::foodsChanged, input, [input] {
        input->ladepersm();
        input->ladeTPlm(input->currentDate(), input->currentUserId());
    });
    QObject::connect(&main, &MainWindow::displaySettingsChanged, input, [input] {
        input->ladepersm();
        input->ladeTPlm(input->currentDate(), input->currentUserId());
    });
}
