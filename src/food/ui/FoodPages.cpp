/*
 * Creates the three food sub-pages, places them in the main window's containers and keeps them in
 * guarded pointers that the accessors and every handler test before use. Menu commands, the copy
 * and group dialogs, and page and tab changes are wired to reload methods of those pages. Page
 * signals are forwarded to AppEvents, and its foodsChanged, personalListChanged and userChanged
 * signals reload the lists on all pages, so a change made on one page reaches the others. Start-up
 * steps fill the group choosers, give the day page its food search callback, and prepare the dish
 * columns and the nutrient editor.
 */
#include "food/ui/FoodPages.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "food/FoodSearch.h"
#include "food/ui/DishPage.h"
#include "food/ui/FoodDialogs.h"
#include "food/ui/FoodReferencePage.h"
#include "food/ui/FoodUiServices.h"
#include "food/ui/OwnFoodPage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// QPointer turns null when its page is destroyed, which is why each use in this file checks it
// first.
QPointer<FoodReferencePage> g_reference;
QPointer<OwnFoodPage> g_own;
QPointer<DishPage> g_dish;

void put(QWidget* container, QWidget* page)
{
    if (!container) return;
    // A container without a layout gets a vertical one, owned by the container, so that addWidget
    // has a layout to go into.
    if (!container->layout()) new QVBoxLayout(container);
    container->layout()->addWidget(page);
}

void fillCombo(QComboBox* box, const QStringList& items)
{
    if (!box) return;
    const QString current = box->currentText();
    box->clear();
    box->addItems(items);
    const int keep = box->findText(current);
    // The previous choice survives a refill when its text is still listed. Otherwise the first
    // item is chosen, or -1 (no selection) for an empty list. Example: "Obst" was current and the
    // new names lack it, so index 0 is selected.
    box->setCurrentIndex(keep >= 0 ? keep : (items.isEmpty() ? -1 : 0));
}

void connectCommand(MainWindow& w, const char* name, const std::function<void()>& handler)
{
    QAction* a = w.command(QLatin1String(name));
    // A command the main window does not know is skipped without notice; a found one is connected
    // and then enabled, so it only becomes usable once installed here.
    if (!a) return;
    // The action itself is the context object, so the connection lives exactly as long as the
    // action.
    QObject::connect(a, &QAction::triggered, a, [handler] { handler(); });
    a->setEnabled(true);
}

// The sub-page of PageControl6 at the tab index.
void subPageChanged(MainWindow& w, int index)
{
    QTabWidget* pc6 = w.pageControl(QStringLiteral("PageControl6"));
    // QTabWidget reports -1 when no tab remains; that case and a missing tab control end the call
    // without reloading.
    if (!pc6 || index < 0) return;
    QWidget* tab = pc6->widget(index);
    if (!tab) return;
    // Each check is independent, so a tab hosting more than one of the pages reloads every page it
    // contains.
    if (g_reference && tab->isAncestorOf(g_reference)) g_reference->ladenst2();
    if (g_own && tab->isAncestorOf(g_own)) {
        g_own->ladenst();
        // A loaded food keeps its values; otherwise the editor is prepared for a new food.
        const QString loaded = g_own->Label171->text().trimmed();
        // A label that is empty or "?" means no food is loaded, and only then are the editor rows
        // refilled from the visible nutrients.
        if (loaded.isEmpty() || loaded == QLatin1String("?"))
            g_own->setEditorRows(fillNutrientEditor(g_own->viewNutrients(), g_own->editorRows()));
    }
    if (g_dish && tab->isAncestorOf(g_dish)) g_dish->ladeGerichte();
}

void emitFoodsChanged() { emit AppEvents::instance().foodsChanged(); }
void emitPersonalListChanged() { emit AppEvents::instance().personalListChanged(); }
}  // namespace

FoodReferencePage* foodReferencePage() { return g_reference; }
OwnFoodPage* ownFoodPage() { return g_own; }
DishPage* dishPage() { return g_dish; }

void ladeLebensmittelGruppen()
{
    const QStringList names = foodGroupNames(currentFoodUser());
    if (g_reference) fillCombo(g_reference->ComboBox2, names);
    if (g_own) fillCombo(g_own->ComboBox10, names);
    if (g_dish) fillCombo(g_dish->ComboBox6, names);
}

void reloadFoodLists()
{
    if (g_reference) {
        g_reference->ladenst2();
        g_reference->ladepersm();
    }
    if (g_own) g_own->ladenst();
    if (g_dish) g_dish->ladeGerichte();
}

void PersLebenmittel1Click()
{
    MainWindow* main = MainWindow::instance();
    // Dialogs are refused while the main window forbids them; with no main window at all the
    // dialog is still shown.
    if (main && !main->dialogsAllowed()) return;
    PersonalFoodCopyDialog dialog(main);
    QObject::connect(&dialog, &PersonalFoodCopyDialog::personalListChanged, &dialog, &emitPersonalListChanged);
    centerOverMain(&dialog);
    dialog.exec();
    // After the dialog closes, the personal list is reloaded and the change is announced even if
    // nothing was copied.
    if (g_reference) g_reference->ladepersm();
    emitPersonalListChanged();
}

void Lebensmittelgruppen1Click()
{
    MainWindow* main = MainWindow::instance();
    if (main && !main->dialogsAllowed()) return;
    FoodGroupDialog dialog(main);
    // Group edits refill the choosers immediately while the dialog is open, and they are refilled
    // once more after it closes.
    QObject::connect(&dialog, &FoodGroupDialog::groupsChanged, &dialog, [] { ladeLebensmittelGruppen(); });
    centerOverMain(&dialog);
    dialog.exec();
    ladeLebensmittelGruppen();
}

void installFoodPages(MainWindow& w)
{
    // The accessors return null until this runs; calling it again would create new pages and
    // repoint the guarded pointers at them.
    g_reference = new FoodReferencePage;
    g_own = new OwnFoodPage;
    g_dish = new DishPage;
    put(w.pageContainer(QLatin1String(KalveraPages::LmNachschlagewerk)), g_reference);
    put(w.pageContainer(QLatin1String(KalveraPages::LmEingabe)), g_own);
    put(w.pageContainer(QLatin1String(KalveraPages::LmGerichte)), g_dish);

    connectCommand(w, "EigeneLebensmittelDatei1", [] {
        if (g_own) g_own->EigeneLebensmittelDatei1Click();
    });
    connectCommand(w, "DateiEigeneLebensmittel1", [] {
        if (g_own) g_own->DateiEigeneLebensmittel1Click();
    });
    connectCommand(w, "PersLebenmittel1", &PersLebenmittel1Click);
    connectCommand(w, "Lebensmittelgruppen1", &Lebensmittelgruppen1Click);
    // The own-food page can request the group dialog itself, reaching the same handler as the menu
    // command.
    QObject::connect(g_own, &OwnFoodPage::groupsRequested, g_own, &Lebensmittelgruppen1Click);

    // Changes made on these pages reach the other pages through the program-wide events.
    QObject::connect(g_reference, &FoodReferencePage::personalListChanged, g_reference, &emitPersonalListChanged);
    QObject::connect(g_own, &OwnFoodPage::foodsChanged, g_own, &emitFoodsChanged);
    QObject::connect(g_dish, &DishPage::foodsChanged, g_dish, &emitFoodsChanged);
    AppEvents& events = AppEvents::instance();
    // These handlers use g_reference as context and stop when that page is destroyed, while the
    // pointer checks inside still guard the other two pages.
    QObject::connect(&events, &AppEvents::foodsChanged, g_reference, [] {
        if (g_reference) g_reference->ladenst2();
        if (g_own) g_own->ladenst();
        if (g_dish) g_dish->ladeGerichte();
    });
    QObject::connect(&events, &AppEvents::personalListChanged, g_reference, [] {
        if (g_reference) g_reference->ladepersm();
    });
    QObject::connect(&events, &AppEvents::userChanged, g_reference, [] {
        ladeLebensmittelGruppen();
        reloadFoodLists();
        // On a user switch, groups and lists are reloaded first, and then the editor and the dish
        // merge are reset through their button handlers.
        if (g_own) g_own->BitBtn3Click();
        if (g_dish) g_dish->merge_lmClick();
    });
    QObject::connect(&w, &MainWindow::displaySettingsChanged, g_reference, [] { reloadFoodLists(); });

    // Selecting "Lebensmittel": the group filter, the own foods and the personal list.
    w.addPageChangeHandler(MainWindow::PageLebensmittel, [] {
        if (!g_reference) return;
        g_reference->ComboBox2Change();
        g_reference->ladenst2();
        g_reference->ladepersm();
    });
    // Without a tab control named PageControl6, changing sub-pages triggers no reloads.
    if (QTabWidget* pc6 = w.pageControl(QStringLiteral("PageControl6"))) {
        MainWindow* window = &w;
        QObject::connect(pc6, &QTabWidget::currentChanged, g_reference, [window](int i) { subPageChanged(*window, i); });
    }

    w.addStartupStep(MainWindow::StartupStep::FoodGroups, [] {
        ladeLebensmittelGruppen();
        // The day page's search button opens the search dialog.
        if (DayInputPage* day = dayInputPage(); day && !day->searchFood)
            day->searchFood = [](QString* number, QString* name) { return FoodSearchDialog::chooseFood(number, name); };
    });
    w.addStartupStep(MainWindow::StartupStep::NutrientColumns, [] {
        if (g_dish) g_dish->prepareWorkColumns();
    });
    w.addStartupStep(MainWindow::StartupStep::NutrientEditor, [] {
        if (g_own) g_own->BitBtn3Click();
    });
}
