/*
 * Builds the plan page: the plans of a category on the left, a meal time and two food sources in
 * the middle, the entries of the shown plan on the right, and the plan's nutrient sums below.
 * m_planId names the shown plan: ladeplan sets it and clearShownPlan clears it. planSelected also
 * requires that the current, selected row of eplan still carries this id. Each change to the
 * entries is stored through the plans module, then CalcEplan recalculates the sums and the lists
 * are rebuilt. m_filling is raised while the page fills its own widgets, so that the signal
 * handlers ignore these changes.
 */
#include "plans/ui/PlanPage.h"

#include "core/AppEvents.h"
#include "core/Paths.h"
#include "app/ui/MainWindow.h"
#include "widgets/StatusWindow.h"
#include "day/DayCalculation.h"
#include "day/DayProtocol.h"
#include "day/Recalculation.h"
#include "widgets/ModalRunner.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/AmountDialog.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodUiServices.h"
#include "plans/PlanCalculation.h"
#include "plans/Plans.h"
#include "plans/ui/PlanAmountDialog.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kChoosePlan = QStringLiteral("Bitte wählen Sie erst einen Plan aus!");
const QString kNoData = QStringLiteral("Für diesen Plan liegen noch keine Daten vor.");

// A spin box whose value changes with its arrows only (typing is blocked), shown with two digits.
class ArrowSpinBox final : public QSpinBox {
public:
    // With wrapping on, the minutes step from 59 to 0 and the hours from 23 to 0. The width fits
    // three digits plus room for the arrows.
    ArrowSpinBox(int maximum, QWidget* parent) : QSpinBox(parent)
    {
        setRange(0, maximum);
        setWrapping(true);
        lineEdit()->setReadOnly(true);
        setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")) + 34);
    }

protected:
    // Pads to two digits, so 7 is shown as "07".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

// Returns the rows whose first column is ticked, in list order.
QList<QTreeWidgetItem*> tickedRows(TListviewDB* list)
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->row(i)->checkState(0) == Qt::Checked) rows << list->row(i);
    return rows;
}

}  // namespace

PlanPage::PlanPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PlanPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    // The lists above, the control display below; the user may move the border.
    auto* rows = new QSplitter(Qt::Vertical, this);
    // Neither the lists nor the control display can be dragged down to zero height.
    rows->setChildrenCollapsible(false);
    outer->addWidget(rows, 1);
    auto* split = new QSplitter(Qt::Horizontal, rows);

    // Left: the plans of a category.
    auto* choice = new QGroupBox(QStringLiteral("Plan-Auswahl"), split);
    auto* choiceBox = new QVBoxLayout(choice);
    ComboBox4 = new QComboBox(choice);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setEditable(false);
    choiceBox->addWidget(ComboBox4);
    eplan = new TListviewDB(choice);
    eplan->setObjectName(QStringLiteral("eplan"));
    eplan->setRootIsDecorated(false);
    eplan->setHeaderLabels({QStringLiteral("Planname"), QStringLiteral("Beschreibung")});
    choiceBox->addWidget(eplan, 1);
    auto* shownLine = new QHBoxLayout;
    shownLine->addWidget(new QLabel(QStringLiteral("Ausgewählter Plan :"), choice));
    eplanname = new QLabel(choice);
    eplanname->setObjectName(QStringLiteral("eplanname"));
    eplanname->setStyleSheet(QStringLiteral("font-weight: bold;"));
    eplanname->setProperty("keepFormStyle", true);
    shownLine->addWidget(eplanname, 1);
    choiceBox->addLayout(shownLine);
    planKlonen = new QPushButton(QStringLiteral("Plan klonen"), choice);
    planKlonen->setObjectName(QStringLiteral("planKlonen"));
    inTagesprotokoll = new QPushButton(QStringLiteral("In Tagesprotokoll übernehmen"), choice);
    inTagesprotokoll->setObjectName(QStringLiteral("inTagesprotokoll"));
    inTagesprotokoll->setToolTip(QStringLiteral("Die Lebensmittel des Plans mit Menge und Uhrzeit in einen Tag Ihres "
                                                "Tagesprotokolls übernehmen"));
    choiceBox->addWidget(planKlonen);
    choiceBox->addWidget(inTagesprotokoll);

    // Middle: time of day and the foods to add.
    auto* foods = new QGroupBox(QStringLiteral("Lebensmittel hinzufügen"), split);
    auto* foodBox = new QVBoxLayout(foods);
    foodBox->addWidget(new QLabel(QStringLiteral("Wann möchten Sie Ihre Mahlzeit essen?"), foods));
    auto* timeLine = new QHBoxLayout;
    Edit10 = new ArrowSpinBox(23, foods);
    Edit10->setObjectName(QStringLiteral("Edit10"));
    Edit25 = new ArrowSpinBox(59, foods);
    Edit25->setObjectName(QStringLiteral("Edit25"));
    Label73 = new QLabel(foods);
    Label73->setObjectName(QStringLiteral("Label73"));
    timeLine->addWidget(Edit10);
    timeLine->addWidget(new QLabel(QStringLiteral(":"), foods));
    timeLine->addWidget(Edit25);
    timeLine->addWidget(new QLabel(QStringLiteral("Uhr"), foods));
    timeLine->addSpacing(12);
    timeLine->addWidget(Label73);
    timeLine->addStretch();
    foodBox->addLayout(timeLine);
    auto* sourceLine = new QHBoxLayout;
    nachschlagewerk = new QRadioButton(QStringLiteral("Nachschlagewerk"), foods);
    nachschlagewerk->setObjectName(QStringLiteral("nachschlagewerk"));
    persListe = new QRadioButton(QStringLiteral("pers. Lebensmittelliste"), foods);
    persListe->setObjectName(QStringLiteral("persListe"));
    persListe->setChecked(true);
    sourceLine->addWidget(nachschlagewerk);
    sourceLine->addWidget(persListe);
    sourceLine->addStretch();
    foodBox->addLayout(sourceLine);
    auto* searchLine = new QHBoxLayout;
    suchfeld = new QLineEdit(foods);
    suchfeld->setObjectName(QStringLiteral("suchfeld"));
    suchfeld->setPlaceholderText(QStringLiteral("Lebensmittel (mind. 3 Buchstaben)"));
    suche = new QPushButton(QStringLiteral("Suche"), foods);
    suche->setObjectName(QStringLiteral("suche"));
    searchLine->addWidget(suchfeld, 1);
    searchLine->addWidget(suche);
    foodBox->addLayout(searchLine);
    nsw2 = new TListviewDB(foods);
    nsw2->setObjectName(QStringLiteral("nsw2"));
    nsw2->setRootIsDecorated(false);
    nsw2->setCheckboxes(true);
    foodBox->addWidget(nsw2, 1);
    naehr = new TListviewDB(foods);
    naehr->setObjectName(QStringLiteral("naehr"));
    naehr->setRootIsDecorated(false);
    naehr->setCheckboxes(true);
    foodBox->addWidget(naehr, 1);
    auto* addLine = new QHBoxLayout;
    speedbutton8 = new QPushButton(QStringLiteral("Zum Plan hinzufügen"), foods);
    speedbutton8->setObjectName(QStringLiteral("speedbutton8"));
    speedbutton8->setToolTip(QStringLiteral("Die markierten Lebensmittel zum Plan hinzufügen"));
    lmInfo = new QPushButton(QStringLiteral("Info"), foods);
    lmInfo->setObjectName(QStringLiteral("lmInfo"));
    lmInfo->setToolTip(QStringLiteral("Nährwerte des gewählten Lebensmittels (100 g)"));
    addLine->addWidget(speedbutton8);
    addLine->addStretch();
    addLine->addWidget(lmInfo);
    foodBox->addLayout(addLine);

    // Right: the plan's entries.
    auto* content = new QGroupBox(QStringLiteral("Lebensmittel des Plans"), split);
    auto* contentBox = new QVBoxLayout(content);
    leliste = new TListviewDB(content);
    leliste->setObjectName(QStringLiteral("leliste"));
    leliste->setRootIsDecorated(false);
    leliste->setCheckboxes(true);
    leliste->setHeaderLabels({QStringLiteral("Produkt"), QStringLiteral("Menge (g)"), QStringLiteral("Uhrzeit")});
    leliste->setToolTip(QStringLiteral("Doppelklick: Menge ändern"));
    // Amount and time stay in view; the name takes the rest of the width.
    leliste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    leliste->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    leliste->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    contentBox->addWidget(leliste, 1);
    auto* removeLine = new QHBoxLayout;
    entfernen = new QPushButton(QStringLiteral("Vom Plan entfernen"), content);
    entfernen->setObjectName(QStringLiteral("entfernen"));
    entfernen->setToolTip(QStringLiteral("Die markierten Einträge aus dem Plan entfernen"));
    removeLine->addWidget(entfernen);
    removeLine->addStretch();
    contentBox->addLayout(removeLine);
    // The plan list gets two parts of the width, the foods and the entries three each.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 3);

    // Below: the control display, its information button at the side.
    auto* control = new QGroupBox(QStringLiteral("Kontroll - Anzeige"), rows);
    auto* controlBox = new QHBoxLayout(control);
    sums = new NutrientSumPanel(NutrientSumPanel::PlanMode, control);
    controlBox->addWidget(sums, 1);
    auto* infoColumn = new QVBoxLayout;
    infoColumn->addStretch();
    planInfo = new QPushButton(QStringLiteral("Info"), control);
    planInfo->setObjectName(QStringLiteral("planInfo"));
    planInfo->setToolTip(QStringLiteral("Alle Nährwerte des Plans"));
    planInfo->setFixedWidth(planInfo->fontMetrics().horizontalAdvance(planInfo->text()) + 28);
    infoColumn->addWidget(planInfo);
    controlBox->addLayout(infoColumn);
    // The lists get three parts of the height, the control display two.
    rows->setStretchFactor(0, 3);
    rows->setStretchFactor(1, 2);

    // pageLoad and printBlock refill or set the combo under m_filling and then reload the list
    // themselves, so it is not loaded twice.
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) ComboBox4Change();
    });
    // A click or keyboard activation loads a plan directly. A change of the current row does so
    // only outside m_filling, so clearing and reselecting rows does not load plans.
    connect(eplan, &QTreeWidget::itemClicked, this, &PlanPage::eplanClick);
    connect(eplan, &QTreeWidget::itemActivated, this, &PlanPage::eplanClick);
    connect(eplan, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling) eplanClick();
    });
    connect(planKlonen, &QPushButton::clicked, this, &PlanPage::planKlonenClick);
    connect(inTagesprotokoll, &QPushButton::clicked, this, &PlanPage::inTagesprotokollClick);
    connect(Edit10, &QSpinBox::valueChanged, this, &PlanPage::timeChanged);
    connect(Edit25, &QSpinBox::valueChanged, this, &PlanPage::timeChanged);
    connect(nachschlagewerk, &QRadioButton::toggled, this, &PlanPage::sourceChanged);
    connect(suche, &QPushButton::clicked, this, &PlanPage::sucheClick);
    connect(suchfeld, &QLineEdit::returnPressed, this, &PlanPage::sucheClick);
    connect(nsw2, &QTreeWidget::itemClicked, this, &PlanPage::nsw2Click);
    connect(speedbutton8, &QPushButton::clicked, this, &PlanPage::speedbutton8Click);
    connect(entfernen, &QPushButton::clicked, this, &PlanPage::entfernenClick);
    connect(leliste, &QTreeWidget::itemDoubleClicked, this, &PlanPage::lelisteDblClick);
    connect(planInfo, &QPushButton::clicked, this, &PlanPage::planInfoClick);
    connect(lmInfo, &QPushButton::clicked, this, &PlanPage::lmInfoClick);
    // Switching water on or off in the sum panel recalculates the shown plan.
    connect(sums, &NutrientSumPanel::waterToggled, this, &PlanPage::waterClick);

    // The starting state: the personal list is visible because persListe is checked, adding stays
    // disabled until a plan is shown, and the time label is filled.
    sourceChanged();
    speedbutton8->setEnabled(false);
    timeChanged();
}

// ---- State ----

bool PlanPage::hasUser() const { return hasCurrentUser(); }

// Gives an empty id without a user. ladeplan then rejects every plan, because its owner check
// compares against this id.
QString PlanPage::userId() const { return hasUser() ? currentUser().UserId : QString(); }

bool PlanPage::planSelected() const
{
    // All four parts must hold: a current row, which is selected, a non-empty m_planId, and the
    // row's id equal to it. After a reload of a category that does not hold the shown plan, this
    // is false although m_planId is still set.
    QTreeWidgetItem* row = eplan->currentItem();
    return row && row->isSelected() && !m_planId.isEmpty() && row->data(0, ListRole::Id).toString() == m_planId;
}

void PlanPage::setBusyState(bool busy)
{
    // Acts on the main window when there is one, otherwise on this page's top-level window.
    QWidget* form = MainWindow::instance() ? static_cast<QWidget*>(MainWindow::instance()) : window();
    setBusy(form, !busy);
}

TListviewDB* PlanPage::visibleFoodList() const { return nachschlagewerk->isChecked() ? nsw2 : naehr; }

// ---- Plans ----

void PlanPage::pageLoad()
{
    // The refill is hidden from ComboBox4Change; the list is loaded once below instead.
    m_filling = true;
    ComboBox4->clear();
    ComboBox4->addItems(planCategories());
    if (ComboBox4->count() > 0) ComboBox4->setCurrentIndex(0);
    m_filling = false;
    // The shown plan is cleared first, so the reload does not reselect an old plan, and the first
    // plan of the category is then shown.
    clearShownPlan();
    ladeeplaene();
    if (eplan->isEmpty()) {
        speedbutton8->setEnabled(false);
    } else {
        selectPlanRow(eplan->get_IDSTR(0));
        ladeplan(eplan->get_IDSTR(0));
    }
    // The spin boxes are set under m_filling so timeChanged does not run; the label is set once.
    // At 7:05 the boxes show 07 and 05, and Label73 shows planTimeText(7, 5).
    const QTime now = appClock().now().time();
    m_filling = true;
    Edit10->setValue(now.hour());
    Edit25->setValue(now.minute());
    m_filling = false;
    Label73->setText(planTimeText(now.hour(), now.minute()));
}

void PlanPage::ladeeplaene()
{
    const QString rubrik = ComboBox4->currentText();
    // Without any category the list stays as it is and no signal is emitted.
    if (rubrik.isEmpty() && ComboBox4->count() == 0) return;
    // Rows are cleared and added under m_filling, so currentItemChanged does not load plans in the
    // middle of the fill.
    m_filling = true;
    eplan->clear();
    if (hasUser()) {
        for (const PlanHead& p : listPlans(userId(), rubrik)) {
            eplan->addRow(p.name, {p.description.simplified()});
            eplan->setRowIds(eplan->count() - 1, p.planId, p.bild);
        }
    }
    eplan->fitColumns();
    m_filling = false;
    // Reselects the shown plan. When it belongs to another category, planSelected is false and
    // adding is disabled, while its entries and sums stay shown.
    selectPlanRow(m_planId);
    speedbutton8->setEnabled(planSelected());
    emit planListReloaded(rubrik);
}

void PlanPage::selectPlanRow(const QString& planId)
{
    // The current item is first set to none, so no old row stays current when planId is not in the
    // list. m_filling keeps currentItemChanged from loading a plan, and an empty planId selects
    // nothing.
    m_filling = true;
    eplan->clearSelection();
    eplan->setCurrentItem(nullptr);
    for (int i = 0; i < eplan->count(); ++i) {
        if (!planId.isEmpty() && eplan->get_IDSTR(i) == planId) {
            eplan->setCurrentItem(eplan->row(i));
            eplan->row(i)->setSelected(true);
            eplan->scrollToItem(eplan->row(i));
        }
    }
    m_filling = false;
}

void PlanPage::ComboBox4Change() { ladeeplaene(); }

void PlanPage::subPageShown()
{
    // Unlike a category change, showing the sub-page always switches to the first plan of the
    // category.
    ladeeplaene();
    if (eplan->isEmpty()) return;
    selectPlanRow(eplan->get_IDSTR(0));
    ladeplan(eplan->get_IDSTR(0));
}

void PlanPage::eplanClick()
{
    QTreeWidgetItem* row = eplan->currentItem();
    if (!row || !row->isSelected()) {
        speedbutton8->setEnabled(false);
        return;
    }
    const QString id = row->data(0, ListRole::Id).toString();
    // When the plan is already shown and selected, nothing is reloaded or recalculated.
    if (id == m_planId && planSelected()) return;
    ladeplan(id);
}

void PlanPage::ladeplan(const QString& planId)
{
    const PlanHead plan = loadPlan(planId);
    // A plan that does not load, or that belongs to another user, clears the page instead of being
    // shown.
    if (plan.planId.isEmpty() || plan.uid != userId()) {
        clearShownPlan();
        return;
    }
    m_planId = plan.planId;
    eplanname->setText(plan.name);
    // The sums are calculated only when none are stored; otherwise the stored sums are shown.
    if (!planHasSums(m_planId))
        calculateShownPlan();
    else
        showSums();
    showEntries();
    speedbutton8->setEnabled(planSelected());
}

void PlanPage::clearShownPlan()
{
    m_planId.clear();
    eplanname->clear();
    leliste->clear();
    showSums();
    speedbutton8->setEnabled(false);
}

void PlanPage::showEntries()
{
    leliste->clear();
    if (!m_planId.isEmpty()) {
        // Each row carries the entry number as its Id, which removing and the amount dialog use,
        // and the food's NDB number as its second id. The names come in the language chosen by
        // foodNamesGerman.
        for (const PlanEntry& e : planEntries(m_planId, foodNamesGerman())) {
            leliste->addRow(e.name, {formatValue(numberText(e.amount)), e.time});
            leliste->setRowIds(leliste->count() - 1, QString::number(e.entryId), e.ndbNo);
        }
    }
}

void PlanPage::showSums()
{
    // Without a user, default targets are used.
    const DayTargets targets = hasUser() ? DayTargets::fromUser(currentUser()) : DayTargets{};
    sums->showSums(m_planId, targets);
}

bool PlanPage::calculateShownPlan()
{
    if (m_planId.isEmpty()) {
        showSums();
        return false;
    }
    // A popup and the busy state cover the calculation. The sums are shown again even after a
    // failure, and the message says that the previous values remain.
    TStatusWindow* popup = MainWindow::instance() ? MainWindow::instance()->StatusPopup : nullptr;
    if (popup) {
        popup->BoxText = QStringLiteral("Zusammenstellung wird erneut berechnet...");
        popup->showPopupDirect();
    }
    setBusyState(true);
    const PlanCalcOutcome out = CalcEplan(m_planId);
    showSums();
    setBusyState(false);
    if (popup) popup->closePopUp();
    if (!out.ok) {
        messages().error(QStringLiteral("Der Plan \"%1\" konnte nicht berechnet werden; seine bisherigen Werte bleiben "
                                        "erhalten:\n%2")
                             .arg(eplanname->text(), out.error));
        return false;
    }
    // Returns true only on success; the callers on this page ignore the result.
    return true;
}

void PlanPage::refreshShownPlan()
{
    if (m_planId.isEmpty()) return;
    // When the shown plan no longer loads, it is dropped and the list is rebuilt without it.
    if (loadPlan(m_planId).planId.isEmpty()) {
        clearShownPlan();
        ladeeplaene();
        return;
    }
    showEntries();
    showSums();
}

void PlanPage::refreshForUser()
{
    // The personal list is refreshed and old search hits are dropped before the full reload of
    // pageLoad.
    ladePLMEplan();
    nsw2->clear();
    pageLoad();
}

// ---- Time and food sources ----

void PlanPage::timeChanged()
{
    if (m_filling) return;
    // Label73 holds the time text passed to adding; it changes only through the spin boxes.
    Label73->setText(planTimeText(Edit10->value(), Edit25->value()));
}

void PlanPage::sourceChanged()
{
    // Only one list is visible at a time, and visibleFoodList picks that same one, so ticks in the
    // hidden list are ignored when adding.
    const bool catalogue = nachschlagewerk->isChecked();
    suchfeld->setVisible(catalogue);
    suche->setVisible(catalogue);
    nsw2->setVisible(catalogue);
    naehr->setVisible(!catalogue);
}

void PlanPage::sucheClick()
{
    const FoodSearchResult r = searchFoodsByWord(suchfeld->text(), foodNamesGerman());
    // An empty word returns silently, a too short word gives an error and leaves nsw2 untouched.
    // With no hits, the table is still put into nsw2 before the message is shown.
    if (r.status == FoodSearchResult::EmptyWord) return;
    if (r.status == FoodSearchResult::TooShort) {
        messages().error(r.message());
        return;
    }
    const bool german = foodNamesGerman();
    db_putinFoodLV(*r.table, nsw2, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"));
    if (r.status == FoodSearchResult::NoHits) messages().info(r.message());
}

void PlanPage::nsw2Click()
{
    // A click in the catalogue only reminds the user to choose a plan; foods are added through the
    // button.
    if (!planSelected()) messages().info(QStringLiteral("Bitte erst einen Ernährungsplan auswählen oder anlegen."));
}

void PlanPage::ladePLMEplan()
{
    // Without a user the personal list is just emptied.
    if (!hasUser()) {
        naehr->clear();
        return;
    }
    ladepersm(naehr);
}

void PlanPage::lmInfoClick()
{
    TListviewDB* list = visibleFoodList();
    // Shows the current row of the visible list, whether it is ticked or not.
    if (QTreeWidgetItem* row = list->currentItem()) showLMInfo(row->data(0, ListRole::Id).toString());
}

// ---- Entries ----

void PlanPage::speedbutton8Click()
{
    if (!planSelected()) {
        messages().info(QStringLiteral("Bitte erst einen Plan anlegen oder auswählen."));
        return;
    }
    // The sum panel is switched back to stored units before the plan changes.
    sums->easyEinheitBackClick();
    const QList<QTreeWidgetItem*> rows = tickedRows(visibleFoodList());
    if (rows.isEmpty()) {
        messages().info(QStringLiteral("Bitte markieren Sie erst min. ein Lebensmittel."));
        return;
    }
    // Each food gets its amount; a cancelled one is skipped. The dialog offers the page's
    // time, which stays unless it is changed there.
    QList<PlanEntryInput> foods;
    // Each row is unticked before its dialog, so a cancelled food is unticked too. The dialog
    // starts with an empty amount and the page's time, which may be changed for each food. With
    // three ticked foods and one cancelled, two entries are stored.
    for (QTreeWidgetItem* row : rows) {
        row->setCheckState(0, Qt::Unchecked);
        const QString ndbNo = row->data(0, ListRole::Id).toString();
        AmountDialog& dialog = amountDialog();
        dialog.setFood(ndbNo, QStringLiteral("Lebensmittel: ") + row->text(0).trimmed());
        dialog.presetEntry(QString(), Label73->text());
        if (!dialog.execute()) continue;
        foods.append({ndbNo, dialog.amountText(), dialog.timeText()});
    }
    // When every dialog was cancelled, nothing is stored.
    if (foods.isEmpty()) return;
    const PlanEntryResult r = addPlanEntries(m_planId, foods, Label73->text());
    if (!r.ok) {
        messages().error(r.error);
        return;
    }
    // New entries first recalculate the sums, then the entry list is rebuilt.
    calculateShownPlan();
    showEntries();
}

void PlanPage::entfernenClick()
{
    sums->easyEinheitBackClick();
    QList<qint64> entries;
    // Ticked entries are collected by their entry number.
    for (QTreeWidgetItem* row : tickedRows(leliste)) entries << row->data(0, ListRole::Id).toLongLong();
    // Nothing ticked: the selected row is meant.
    if (entries.isEmpty() && leliste->currentItem() && leliste->currentItem()->isSelected())
        entries << leliste->currentItem()->data(0, ListRole::Id).toLongLong();
    // With nothing to remove or no plan shown, the click does nothing.
    if (entries.isEmpty() || m_planId.isEmpty()) return;
    QString error;
    if (!removePlanEntries(m_planId, entries, &error)) {
        messages().error(error);
        return;
    }
    showEntries();
    calculateShownPlan();
}

void PlanPage::lelisteDblClick()
{
    QTreeWidgetItem* row = leliste->currentItem();
    // A double-click acts on the current row and needs a shown plan.
    if (!row || m_planId.isEmpty()) return;
    PlanAmountDialog dialog(this);
    // The dialog gets the entry number, product name and amount text as shown in the list.
    dialog.setEntry(row->data(0, ListRole::Id).toLongLong(), row->text(0).trimmed(), row->text(1).trimmed());
    // Only an accepted dialog leads to recalculation and a rebuilt list.
    if (runDayDialog(dialog) != QDialog::Accepted) return;
    calculateShownPlan();
    showEntries();
}

// ---- Plan operations ----

bool PlanPage::clonePlanAndReport(const QString& planId)
{
    // Reports each outcome itself and returns whether cloning succeeded; this matches the
    // bool(const QString&) form of the plan management dialog's clonePlan hook.
    if (planId.isEmpty()) {
        messages().error(kChoosePlan);
        return false;
    }
    setBusyState(true);
    const PlanCloneResult r = clonePlan(planId);
    setBusyState(false);
    if (!r.ok) {
        messages().error(r.error);
        return false;
    }
    // The list is reloaded so the clone can appear; the shown plan stays.
    ladeeplaene();
    messages().info(QStringLiteral("Ernährungsplan erfolgreich geklont."));
    return true;
}

void PlanPage::planKlonenClick() { clonePlanAndReport(m_planId); }

void PlanPage::inTagesprotokollClick()
{
    if (m_planId.isEmpty() || !hasUser()) {
        messages().error(kChoosePlan);
        return;
    }
    // Checks the shown entry list, not storage, for an empty plan.
    if (leliste->isEmpty()) {
        messages().info(QStringLiteral("Der Plan enthält noch keine Lebensmittel."));
        return;
    }
    // The day comes from the chooseDay hook; no hook or an empty date counts as cancelled.
    const QString date = chooseDay ? chooseDay() : QString();
    if (date.isEmpty()) return;
    // A day that already has entries needs confirmation; an empty day is filled without asking.
    if (!loadDayEntries(userId(), date).isEmpty() &&
        !messages().confirm(QStringLiteral("Der Tag %1 enthält schon Einträge. Sollen die Lebensmittel des Plans \"%2\" "
                                           "hinzugefügt werden?")
                                .arg(date, eplanname->text())))
        return;
    setBusyState(true);
    const PlanToDayResult r = copyPlanIntoDay(m_planId, userId(), date);
    setBusyState(false);
    if (!r.ok) {
        messages().error(r.error);
        return;
    }
    // The day's follow-up runs only when the copy also calculated the day. dayChanged is emitted
    // after each successful copy, then the day page is opened through its hook.
    if (r.calculated)
        runDayFollowUp({r.dayId, date, userId(), currentUser().Username}, currentUser());
    emit AppEvents::instance().dayChanged(r.dayId);
    if (showDayPage) showDayPage(date);
    // An error text after a successful copy is shown instead of the success message; the day has
    // already been changed.
    if (!r.error.isEmpty()) {
        messages().error(r.error);
        return;
    }
    // The second arg call fills %3 with the number of entries after the two strings have filled %1
    // and %2.
    messages().info(QStringLiteral("Der Plan \"%1\" wurde in das Tagesprotokoll vom %2 übernommen (%3 Lebensmittel).")
                        .arg(eplanname->text(), date)
                        .arg(r.entries));
}

void PlanPage::planInfoClick()
{
    // The plan must still load before the info hook is called.
    if (m_planId.isEmpty() || loadPlan(m_planId).planId.isEmpty()) {
        messages().info(kNoData);
        return;
    }
    if (showPlanInfo) showPlanInfo(m_planId, eplanname->text());
}

void PlanPage::waterClick()
{
    // Without a plan the sums are only shown again.
    if (m_planId.isEmpty()) {
        showSums();
        return;
    }
    calculateShownPlan();
}

// ---- Printout ----

PlanReportBlock PlanPage::printBlock(const QString& planName, const QString& category)
{
    // The plan is looked up by name in the category, and the first match is used. Without a user
    // or a match, the block holds only the name. Otherwise the page is switched to show this plan,
    // and the category, selection and shown plan stay changed afterwards.
    PlanReportBlock block;
    block.name = planName;
    if (!hasUser()) return block;
    PlanHead plan;
    for (const PlanHead& p : listPlans(userId(), category)) {
        if (p.name == planName) {
            plan = p;
            break;
        }
    }
    if (plan.planId.isEmpty()) return block;
    // The last unit switch of the sum row (showing a plan starts it in stored units again).
    const bool convenient = sums->sumRow().status == 0;

    // Shown on this page with the printout's category.
    m_filling = true;
    // The category is set under m_filling, then the list is reloaded explicitly, so
    // ComboBox4Change does not load it a second time.
    const int at = ComboBox4->findText(category);
    if (at >= 0) ComboBox4->setCurrentIndex(at);
    m_filling = false;
    ladeeplaene();
    selectPlanRow(plan.planId);
    ladeplan(plan.planId);

    // The sums in stored units; convenient units again when they were shown.
    sums->easyEinheitBackClick();
    // Takes each column's caption with the trimmed text of its first row.
    const TListviewColumn& row = sums->sumRow();
    for (int c = 0; c < row.columnCount(); ++c)
        block.sums.append({row.columnCaption(c), row.cellText(0, c).trimmed()});
    // Switches the units back to how they were shown before the printout.
    if (convenient) sums->EasyEinheitClick();

    // The photo is looked for in "bilder/" under the program directory.
    if (!plan.bild.isEmpty()) block.photoFile = programDir() + QStringLiteral("bilder/") + plan.bild;
    // The entries are taken as time, name and amount, in the order planEntries gives them.
    for (const PlanEntry& e : planEntries(plan.planId, foodNamesGerman())) block.entries.append({e.time, e.name, e.amount});
    return block;
}
