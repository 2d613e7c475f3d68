/*
 * Builds the main window's tab hierarchy. buildPages adds the top-level pages to PageControl1
 * through addPage, nests a second QTabWidget inside several of them through addPageControl, and
 * then installs the SettingsPage on the settings sub-page. Both helpers record what they create,
 * pages in m_pages and page controls in m_pageControls, each keyed by object name, so other code
 * can look them up by name. addPageControl uses the layout that addPage gives each page, so it
 * must come after addPage for that page. Tab changes save the settings when the user leaves them
 * and reach PageControl1Change unless m_pageFromCode is set.
 */
#include "app/ui/MainWindow.h"

#include "app/ui/InstallPages.h"
#include "widgets/MessageBoxes.h"
#include "app/ui/SettingsPage.h"
#include "widgets/StatusWindow.h"
#include "food/Nutrients.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The pages of the main window: the page controls and their pages, with the pages of every
// subsystem installed in them.

QWidget* MainWindow::addPage(QTabWidget* control, const char* objectName, const QString& caption)
{
    // The page gets a vertical layout with 2-pixel margins, so later content such as a nested page
    // control can be added through page->layout(). The object name is set before the insert, so
    // m_pages is keyed by that name.
    auto* page = new QWidget(control);
    page->setObjectName(QLatin1String(objectName));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    control->addTab(page, caption);
    m_pages.insert(page->objectName(), page);
    return page;
}

// Expects page to already carry a layout, as addPage gives it; the new control fills that layout
// and is recorded under objectName in m_pageControls.
QTabWidget* MainWindow::addPageControl(QWidget* page, const QString& objectName)
{
    auto* control = new QTabWidget(page);
    control->setObjectName(objectName);
    page->layout()->addWidget(control);
    m_pageControls.insert(objectName, control);
    return control;
}

// The tab order in PageControl1 follows the order of these calls, and the tab indices compared
// below, such as PageOptionen and PageVerwaltung, depend on that order.
void MainWindow::buildPages()
{
    using namespace KalveraPages;
    QWidget* day = addPage(PageControl1, Tageseingabe, QStringLiteral("Tageseingabe"));
    QWidget* foods = addPage(PageControl1, Lebensmittel, QStringLiteral("Lebensmittel"));
    addPage(PageControl1, Diaetvorgabe, QStringLiteral("Diätvorgabe"));
    QWidget* expenditure = addPage(PageControl1, Verbrauch, QStringLiteral("Verbrauch"));
    addPage(PageControl1, Berechner, QStringLiteral("Berechner"));
    QWidget* interactive = addPage(PageControl1, Interaktiv, QStringLiteral("Interaktiv"));
    QWidget* plans = addPage(PageControl1, Ernaehrungsplaene, QStringLiteral("Ernährungspläne"));
    QWidget* options = addPage(PageControl1, Optionen, QStringLiteral("Optionen"));
    addPage(PageControl1, Verwaltung, QStringLiteral("Verwaltung"));
    QWidget* blood = addPage(PageControl1, Blutbild, QStringLiteral("Blutbild"));
    addPage(PageControl1, Update, QStringLiteral("Update"));

    // Each sub-control is parented to its top-level page and added to that page's layout; the
    // returned pointer is kept only where a later step needs it.
    QTabWidget* pc3 = addPageControl(day, QStringLiteral("PageControl3"));
    addPage(pc3, TagEingabe, QStringLiteral("Eingabe"));
    addPage(pc3, TagBodyCheck, QStringLiteral("BodyCheck"));
    addPage(pc3, TagUebersicht, QStringLiteral("Übersicht"));
    addPage(pc3, TagDiagramm, QStringLiteral("Diagramm"));
    addPage(pc3, TagGewicht, QStringLiteral("Gewicht / Fettanteil"));
    addPage(pc3, TagZeitdiagramm, QStringLiteral("Zeitdiagramm"));
    addPage(pc3, TagTagesbedarf, QStringLiteral("Tagesbedarf"));
    addPage(pc3, TagWasserhaushalt, QStringLiteral("Wasserhaushalt"));
    addPage(pc3, TagDruckVorschau, QStringLiteral("Druck-Vorschau"));

    QTabWidget* pc6 = addPageControl(foods, QStringLiteral("PageControl6"));
    addPage(pc6, LmNachschlagewerk, QStringLiteral("Nachschlagewerk"));
    addPage(pc6, LmEingabe, QStringLiteral("Eingabe"));
    addPage(pc6, LmGerichte, QStringLiteral("Gerichte verwalten"));

    QTabWidget* pc5 = addPageControl(expenditure, QStringLiteral("PageControl5"));
    addPage(pc5, VerbrauchEingabe, QStringLiteral("Eingabe"));
    addPage(pc5, VerbrauchDiagramm, QStringLiteral("Diagramm"));
    addPage(pc5, VerbrauchUebersicht, QStringLiteral("Übersicht"));

    QTabWidget* pc9 = addPageControl(interactive, QStringLiteral("PageControl9"));
    addPage(pc9, InterInfo, QStringLiteral("Info"));
    addPage(pc9, InterHilfe, QStringLiteral("Hilfe"));
    addPage(pc9, InterOnlineStatus, QStringLiteral("Online Status"));

    QTabWidget* pc7 = addPageControl(plans, QStringLiteral("PageControl7"));
    addPage(pc7, PlanErstellung, QStringLiteral("Ernährungsplan-Erstellung"));
    addPage(pc7, PlanDruckVorschau, QStringLiteral("Druck-Vorschau"));

    QTabWidget* pverwaltung = addPageControl(options, QStringLiteral("pverwaltung"));
    // The settings sheet is kept because the SettingsPage is placed in it and the leave-detection
    // below compares against it.
    QWidget* settingsSheet = addPage(pverwaltung, OptEinstellungen, QStringLiteral("Einstellungen"));
    addPage(pverwaltung, OptTemplates, QStringLiteral("Template Verwaltung"));

    QTabWidget* pc10 = addPageControl(blood, QStringLiteral("PageControl10"));
    addPage(pc10, BlutEingabe, QStringLiteral("Blutbild Eingabe"));
    addPage(pc10, BlutDiagramm, QStringLiteral("Diagramm"));
    addPage(pc10, BlutAnalyse, QStringLiteral("Analyse"));
    addPage(pc10, BlutDruckVorschau, QStringLiteral("Druck-Vorschau"));

    // The maintenance page is never shown.
    PageControl1->setTabVisible(PageVerwaltung, false);

    // The settings page is parented to and laid out in the Einstellungen sub-sheet.
    auto* settings = new SettingsPage(settingsSheet);
    settingsSheet->layout()->addWidget(settings);
    connect(settings, &SettingsPage::displaySettingsChanged, this, &MainWindow::displaySettingsChanged);
    connect(settings, &SettingsPage::closeRequested, this, &QWidget::close);
    // SettingsPage connects its own handler to the same clicked signal in its constructor, which
    // runs earlier, so that handler runs first and the database menu is then rebuilt for the new
    // state.
    connect(settings->isclient_chk, &QCheckBox::clicked, this, [this] {
        updateDatabaseMenu();
    });
    // Leaving the settings sub-page, or the page "Optionen" while it is shown, saves them.
    auto leftSettings = [this, settings, pverwaltung, settingsSheet](QTabWidget* control) {
        return [=, this](int) {
            QWidget* shown = control->currentWidget();
            const bool settingsShown = PageControl1->currentIndex() == PageOptionen
                                       && pverwaltung->currentWidget() == settingsSheet;
            if (!settingsShown && settings->property("kv_wasShown").toBool()) settings->TabSheet7Exit();
            settings->setProperty("kv_wasShown", settingsShown);
            Q_UNUSED(shown);
        };
    };
    connect(pverwaltung, &QTabWidget::currentChanged, this, leftSettings(pverwaltung));
    connect(PageControl1, &QTabWidget::currentChanged, this, leftSettings(PageControl1));

    // Connected after the leave handler, so the settings are saved before PageControl1Change runs.
    // Tab changes made while m_pageFromCode is set skip PageControl1Change.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_pageFromCode) PageControl1Change(index);
    });
}
