/*
 * Installs the sub-page "Ernährungsplan-Erstellung" into its container in the main window and
 * wires it to menu commands, page and tab changes, start-up steps and application events, all of
 * which end in reloads of the page. The page is kept in a function-local QPointer, so the free
 * functions planPage and reloadPlanList can reach it without an owner; before installPlanPages has
 * run, or after the widget is destroyed, that pointer is null and they do nothing. The plan
 * information goes to an installed handler and falls back to a plain dialog of the plan's stored
 * sums.
 */
#include "plans/ui/PlanPages.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/CalendarDialog.h"
#include "food/Nutrients.h"
#include "food/ui/FoodUiServices.h"
#include "widgets/SafeHtmlView.h"
#include "plans/PlanCalculation.h"
#include "plans/PlanFile.h"
#include "plans/ui/PlanCopyDialog.h"
#include "plans/ui/PlanExchangePanel.h"
#include "plans/ui/PlanManagementDialog.h"
#include "plans/ui/PlanPage.h"
#include "widgets/Fillers.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<PlanPage>& page()
{
    // QPointer turns null by itself when the PlanPage widget is deleted, so callers never hold a
    // dangling page.
    static QPointer<PlanPage> p;
    return p;
}

PlanInfoHandler& infoHandler()
{
    // Empty until setPlanInfoHandler is called; the showPlanInfo lambda tests it at every call, so
    // a handler set after installation still takes over.
    static PlanInfoHandler h;
    return h;
}

// The plan's stored sums as a list: what is shown until the grouped overview takes over.
void showPlanSums(const QString& planId, const QString& name)
{
    // Modal dialog on the stack: the label, the list and the button are its children and go with
    // it when the function returns.
    QDialog dialog(MainWindow::instance());
    dialog.setObjectName(QStringLiteral("planSumsDialog"));
    dialog.setWindowTitle(QStringLiteral("Nährwerte des Plans"));
    dialog.setMinimumSize(440, 500);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Ernährungsplan: ") + name, &dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(title);
    auto* list = new TOstListview(&dialog);
    list->setObjectName(QStringLiteral("werte"));
    list->setRootIsDecorated(false);
    // Fills the columns of the list with the values for planId; stretching column 0 afterwards
    // lets the first column take the spare width.
    db_putinLV(*planNutrientValues(planId), list);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(list, 1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), &dialog);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    runDayDialog(dialog);
}

// An empty id stands for "no user"; the export and import below test it before doing anything.
QString currentUid() { return hasCurrentUser() ? currentUser().UserId : QString(); }

// "Datei" > "Exportieren" > "Ernährungspläne -> Datei".
void exportPlansToFile()
{
    const QString uid = currentUid();
    if (uid.isEmpty()) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    // The plan file is examined before the save dialog opens, so the user is never asked for a
    // file name when there is nothing to write or an error to report.
    const PlanFileExport file = planFileOf(uid);
    if (!file.ok) {
        messages().plain(file.error);
        return;
    }
    const QString name = foodFileChooser().saveFileName(MainWindow::instance(), QStringLiteral("Ernährungspläne -> Datei"),
                                                        planFileProposedName(currentUser().Username),
                                                        QStringLiteral("*.dat"));
    // An empty name means the file dialog was cancelled; nothing is reported then.
    if (name.isEmpty()) return;
    QString error;
    if (!exportPlanFile(uid, name, &error)) messages().error(error);
}

// "Datei" > "Importieren" > "aus Datei" > "Datei->Ernährungspläne".
void importPlansFromFile()
{
    const QString uid = currentUid();
    if (uid.isEmpty()) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    const QString name = foodFileChooser().openFileName(MainWindow::instance(), QStringLiteral("Datei->Ernährungspläne"),
                                                        QStringLiteral("*.dat"));
    if (name.isEmpty()) return;
    const PlanFileImportResult r = importPlanFile(name, uid);
    // The plan list is reloaded only when at least one plan came in, not after a failed or empty
    // import.
    if (!r.imported.isEmpty()) reloadPlanList();
}

// A command that the main window does not know is left alone and stays disabled. Using the page as
// receiver ties the connection to the page's lifetime.
void connectPlanCommand(MainWindow& main, const char* name, QObject* receiver, void (*run)())
{
    if (QAction* action = main.command(QLatin1String(name))) {
        QObject::connect(action, &QAction::triggered, receiver, run);
        action->setEnabled(true);
    }
}

// The exchange on the page "Interaktiv": buttons and list above the sub-pages, the plan's
// page on "Info", the help on "Hilfe".
void installPlanExchange(MainWindow& main)
{
    QWidget* interactive = main.pageContainer(QString::fromLatin1(KalveraPages::Interaktiv));
    // Only a box layout allows inserting at a position. Without one, the whole exchange (panel,
    // info page, help) is skipped.
    auto* box = interactive ? qobject_cast<QBoxLayout*>(interactive->layout()) : nullptr;
    if (!box) return;
    auto* panel = new PlanExchangePanel(interactive);
    // At index 0 with stretch 1, and with the sub-pages also given stretch 1, the panel and the
    // sub-pages share the height equally.
    box->insertWidget(0, panel, 1);
    panel->subPages = main.pageControl(QStringLiteral("PageControl9"));
    if (panel->subPages) box->setStretchFactor(panel->subPages, 1);
    if (QWidget* info = main.pageContainer(QString::fromLatin1(KalveraPages::InterInfo))) {
        // The plan view is created by the panel and then moved to the "Info" page. The explicit
        // show is needed because a widget that was reparented stays hidden.
        panel->webplan->setParent(info);
        info->layout()->addWidget(panel->webplan);
        panel->webplan->show();
    }
    if (QWidget* help = main.pageContainer(QString::fromLatin1(KalveraPages::InterHilfe))) {
        auto* text = new QTextBrowser(help);
        text->setObjectName(QStringLiteral("hilfeText"));
        text->setHtml(planExchangeHelpText());
        help->layout()->addWidget(text);
    }
}

}  // namespace

PlanPage* planPage() { return page(); }

void reloadPlanList()
{
    // Reloads the list first and then the shown plan. That way the entries and sums match a plan
    // that may have changed elsewhere.
    if (PlanPage* p = page()) {
        p->ladeeplaene();
        p->refreshShownPlan();
    }
}

void setPlanInfoHandler(PlanInfoHandler handler) { infoHandler() = std::move(handler); }

void installPlanPages(MainWindow& main)
{
    QWidget* container = main.pageContainer(QString::fromLatin1(KalveraPages::PlanErstellung));
    if (!container) return;
    auto* plans = new PlanPage(container);
    // A container without a layout gets a vertical one, so addWidget below always has a layout.
    if (!container->layout()) new QVBoxLayout(container);
    container->layout()->addWidget(plans);
    page() = plans;

    plans->chooseDay = [plans] { return CalendarDialog::chooseDate(plans); };
    // The main window is captured by reference, so it has to outlive the page. The day page is
    // shown before goToDay, so the copied day appears on the active page.
    plans->showDayPage = [&main](const QString& date) {
        main.showPage(MainWindow::PageTageseingabe, QString::fromLatin1(KalveraPages::TagEingabe));
        if (DayInputPage* day = dayInputPage()) day->goToDay(date);
    };
    plans->showPlanInfo = [](const QString& planId, const QString& name) {
        if (infoHandler())
            infoHandler()(planId, name);
        else
            showPlanSums(planId, name);
    };

    // The page "Ernährungspläne" chosen by the user, and the way back to its first sub-page.
    main.addPageChangeHandler(MainWindow::PageErnaehrungsplaene, [plans] { plans->pageLoad(); });
    // The sub-page reloads only when its own container becomes the current tab, not on every tab
    // change of "PageControl7".
    if (QTabWidget* sub = main.pageControl(QStringLiteral("PageControl7"))) {
        QObject::connect(sub, &QTabWidget::currentChanged, plans, [sub, container, plans](int) {
            if (sub->currentWidget() == container) plans->subPageShown();
        });
    }

    // "Ernährungspläne" > "Verwaltung": the management dialog, then the page's list anew.
    if (QAction* manage = main.command(QStringLiteral("Verwaltung1"))) {
        QObject::connect(manage, &QAction::triggered, plans, [plans] {
            // The management dialog's "Klonen" runs through the page, so cloning reports the same
            // way as "Plan klonen". The list is reloaded afterwards because plans may have been
            // added or deleted in the dialog.
            openPlanManagement([plans](const QString& planId) { return plans->clonePlanAndReport(planId); });
            reloadPlanList();
        });
        manage->setEnabled(true);
    }

    // Plan files, the copy between users and the exchange.
    connectPlanCommand(main, "ErnhrungsplneDatei1", plans, &exportPlansToFile);
    connectPlanCommand(main, "DateiErnhrungsplne1", plans, &importPlansFromFile);
    connectPlanCommand(main, "ErnhrungsplneBenutzer1", plans, &openPlanCopyDialog);
    installPlanExchange(main);

    // The personal foods and the nutrient columns of the sum display are loaded as start-up steps
    // instead of in the constructor. The columns come from the captions of the active nutrients.
    main.addStartupStep(MainWindow::StartupStep::PlanFoods, [plans] { plans->ladePLMEplan(); });
    main.addStartupStep(MainWindow::StartupStep::NutrientColumns,
                        [plans] { plans->sums->setNutrientColumns(nutrients().ActiveNutrients.captions()); });

    // The recalculation dialog calculates plans too.
    installPlanRecalculation();

    AppEvents& events = AppEvents::instance();
    // A user switch clears the page. Changes to user data, foods or recalculated days only refresh
    // the list and sums of the shown plan. Food and display changes also reload the personal food
    // list.
    QObject::connect(&events, &AppEvents::userChanged, plans, &PlanPage::refreshForUser);
    QObject::connect(&events, &AppEvents::userDataChanged, plans, &PlanPage::refreshShownPlan);
    QObject::connect(&events, &AppEvents::personalListChanged, plans, &PlanPage::ladePLMEplan);
    QObject::connect(&events, &AppEvents::foodsChanged, plans, [plans] {
        plans->ladePLMEplan();
        plans->refreshShownPlan();
    });
    QObject::connect(&events, &AppEvents::daysRecalculated, plans, &PlanPage::refreshShownPlan);
    QObject::connect(&main, &MainWindow::displaySettingsChanged, plans, [plans] {
        plans->ladePLMEplan();
        plans->refreshShownPlan();
    });
}
