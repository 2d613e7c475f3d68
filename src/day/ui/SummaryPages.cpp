/*
 * Builds the day overview and body check pages into their main-window containers and records them
 * in a function-local registry that dayOverviewPage and bodyCheckPage read. It then wires them up:
 * a sub-tab switch or a user change reloads them, and a startup step sets the overview's nutrient
 * columns. Two menu commands export the day logs and open the averages dialog, and the body check
 * page prints through the report printer. The page callbacks look up the current user each time
 * they run, so they stay correct after a user change. installSummaryPages must run before the
 * getters return anything.
 */
#include "day/ui/SummaryPages.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "day/ui/AveragesDialog.h"
#include "day/ui/BodyCheckPage.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayOverviewPage.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "db/Platform.h"
#include "reports/ui/ChartImageMenus.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportPrinter.h"
#include "users/KalveraUser.h"

#include <QAction>
#include <QLayout>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// QPointer turns an entry into null once its page is destroyed, so the getters never return a
// dangling pointer.
struct Installed {
    QPointer<DayOverviewPage> overview;
    QPointer<BodyCheckPage> bodyCheck;
};
// A function-local static is created on first use, independent of the order in which globals are
// initialised.
Installed& installed()
{
    static Installed pages;
    return pages;
}

const QString kNoUser = QStringLiteral("Legen Sie bitte erst einen Benutzer an.");

// Gives an empty id when no user is loaded. It is assigned as the pages' userId callback, so the
// id is read anew at every call.
QString userId() { return hasCurrentUser() ? currentUser().UserId : QString(); }

// Puts the page into the named container and gives the container a vertical layout if it has none.
// When the container is missing, the page is returned without a parent.
template <class W>
W* put(MainWindow& main, const char* container, W* page)
{
    QWidget* c = main.pageContainer(QLatin1String(container));
    if (!c) return page;
    page->setParent(c);
    // The new layout installs itself on c, so c->layout() on the next line is not null.
    if (!c->layout()) new QVBoxLayout(c);
    c->layout()->addWidget(page);
    return page;
}

}  // namespace

DayOverviewPage* dayOverviewPage() { return installed().overview; }
BodyCheckPage* bodyCheckPage() { return installed().bodyCheck; }

bool openAveragesDialog()
{
    if (!hasCurrentUser()) {
        messages().error(kNoUser);
        return false;
    }
    // setDatum and ber run before the dialog is shown, so it opens with the period already set and
    // the results filled.
    AveragesDialog dialog(currentUser().UserId, currentUser().Username, MainWindow::instance());
    dialog.setDatum();
    dialog.ber();
    runDayDialog(dialog);
    return true;
}

void installSummaryPages(MainWindow& main)
{
    using namespace KalveraPages;
    auto* overview = put(main, TagUebersicht, new DayOverviewPage);
    auto* body = put(main, TagBodyCheck, new BodyCheckPage);
    // Both pages are stored before any wiring, so handlers that call the getters already find
    // them.
    installed() = {overview, body};
    overview->userId = userId;
    overview->userName = [] { return hasCurrentUser() ? currentUser().Username : QString(); };
    body->userId = userId;
    body->userHeight = [] { return hasCurrentUser() ? currentUser().Groesse : 0.0; };

    // Opening a sub-page fills it (the day page has recalculated a day that was not current).
    if (QTabWidget* days = main.pageControl(QStringLiteral("PageControl3"))) {
        QWidget* overviewTab = main.pageContainer(QLatin1String(TagUebersicht));
        QWidget* bodyTab = main.pageContainer(QLatin1String(TagBodyCheck));
        // The lambda compares the tab's widget with the containers, so it does not depend on tab
        // positions. With overview as the context object, the connection ends when that page is
        // destroyed.
        QObject::connect(days, &QTabWidget::currentChanged, overview, [days, overviewTab, bodyTab, overview, body](int i) {
            if (days->widget(i) == overviewTab) overview->loadTagesProtokolle();
            if (days->widget(i) == bodyTab) body->loadBodyCheck();
        });
    }
    // Another user: the pages that are shown follow.
    QObject::connect(&AppEvents::instance(), &AppEvents::userChanged, overview, [overview, body] {
        // Only visible pages reload here; a hidden page is filled when its tab is opened, by the
        // handler above.
        if (overview->isVisible()) overview->loadTagesProtokolle();
        if (body->isVisible()) body->loadBodyCheck();
    });

    main.addStartupStep(MainWindow::StartupStep::NutrientColumns, [overview] { overview->setNutrientColumns(); });

    // "Datei" > "Exportieren" > "Tagesprotokolle -> Excel".
    if (QAction* a = main.command(QStringLiteral("agesprotokollenachExcel1"))) {
        QObject::connect(a, &QAction::triggered, overview, [overview] {
            if (!hasCurrentUser()) {
                messages().error(kNoUser);
                return;
            }
            // The export runs only when ensureDayCurrent returns true.
            if (ensureDayCurrent()) overview->agesprotokollenachExcel1Click();
        });
        a->setEnabled(true);
    }
    // "Nährwertanalysen" > "Tagesdurchschnitt".
    if (QAction* a = main.command(QStringLiteral("Tagesdurchschnitt1"))) {
        QObject::connect(a, &QAction::triggered, overview, [] {
            if (ensureDayCurrent()) openAveragesDialog();
        });
        a->setEnabled(true);
    }

    // The body check printout and the picture menu of its chart.
    body->print = [](const QList<BodyCheckRow>& ticked, QChartView* chart, const std::function<void()>& reload) {
        if (ReportPrinter* printer = ReportPrinter::instance()) printer->printBodyCheck(ticked, chart, reload);
    };
    // The chart picture menu is installed only when the day input page exists at this point; it is
    // given that page's sums.
    if (DayInputPage* input = dayInputPage()) installChartImageMenu(body->bodycheck_chart, input->sums);
}
