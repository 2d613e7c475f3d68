/*
 * Fills and drives the day tree, shows a chosen day, and deletes or clones days. Each top-level
 * node is one day of the chosen year, and its entries are read only when it is opened. Choosing a
 * day first recalculates a display that is not current through ensureCurrent. It then goes through
 * showDay: date label, ladeTPlm for entries, body values and day type, loadDAY_SUM for the sums,
 * and the dayShown signal. Tree rebuilds reselect the node whose text equals the current date, so
 * the date label is set before the tree is built.
 */
#include "day/ui/DayInputPage.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "day/Recalculation.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/AmountDialog.h"
#include "day/ui/CalendarDialog.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodDialogs.h"
#include "food/ui/FoodUiServices.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"
#include "widgets/TTreeView_DB.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

// The day tree of the input page: years, days and their entries, choosing and showing a day,
// deleting and cloning days.

namespace {

const QString kNoDayData = QStringLiteral("Für diesen Tag liegen noch keine Daten vor.");

// The date is in "dd.MM.yyyy" form, so characters 6 to 9 are the four-digit year.
QString yearOf(const QString& date) { return date.mid(6, 4); }

}  // namespace

// ---- Day tree ----

void DayInputPage::getYearList()
{
    // On the first fill the list is empty, so today's year is shown.
    const QString shown = year_list->currentText().isEmpty() ? QString::number(appClock().today().year())
                                                              : year_list->currentText();
    QStringList years = dayYears();
    // The shown year stays in the list even with no stored days, and the list is sorted again
    // after adding it.
    if (!years.contains(shown)) {
        years << shown;
        years.sort();
    }
    // No change signals reach listeners while the list is refilled and reselected.
    year_list->blockSignals(true);
    year_list->clear();
    year_list->addItems(years);
    // After the insertion above, the shown year is always in the list, so the index is valid.
    year_list->setCurrentIndex(int(years.indexOf(shown)));
    year_list->blockSignals(false);
}

void DayInputPage::setYear(const QString& year)
{
    // A missing year is added and the list re-sorted. Four-digit years sort as strings in numeric
    // order.
    if (year_list->findText(year) < 0) {
        QStringList years;
        for (int i = 0; i < year_list->count(); ++i) years << year_list->itemText(i);
        years << year;
        years.sort();
        year_list->blockSignals(true);
        year_list->clear();
        year_list->addItems(years);
        year_list->blockSignals(false);
    }
    year_list->blockSignals(true);
    // The year is now surely in the list, so findText finds a valid index.
    year_list->setCurrentIndex(year_list->findText(year));
    year_list->blockSignals(false);
}

void DayInputPage::year_listChange() { buildDayFoodTree(); }

void DayInputPage::buildDayFoodTree()
{
    if (!hasUser()) return;
    food_tree->clearAll();
    // An empty year list falls back to today's year.
    if (year_list->currentText().isEmpty()) setYear(QString::number(appClock().today().year()));
    // A day's entries are read when its node opens: a year of days is shown at once.
    const QList<DayTreeDay> days = dayTree(currentUserId(), year_list->currentText());
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(days.size());
    for (const DayTreeDay& d : days) {
        auto* node = new QTreeWidgetItem(QStringList{d.date});
        node->setData(0, TreeRole::Id, d.dayId);
        // Day nodes are marked "dayid", while their entries get "entry" in fillDayNode.
        node->setData(0, TreeRole::Bereich, QStringLiteral("dayid"));
        // The expand arrow is forced on a node without children, so it can be opened, which
        // triggers fillDayNode.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        nodes << node;
    }
    food_tree->addTopLevelItems(nodes);  // in one step: the view lays them out once
    // Expanding the current day's node runs fillDayNode through itemExpanded, which fits the
    // column. Without that node, the fit is done here.
    if (QTreeWidgetItem* node = nodeOfDate(currentDate())) {
        food_tree->setCurrentItem(node);
        node->setSelected(true);
        node->setExpanded(true);
        food_tree->scrollToItem(node);  // opening it fits the column
    } else {
        fitDayTree();
    }
}

void DayInputPage::fitDayTree()
{
    // Only the shown texts count: the dates (all of one width) and the entries of the open
    // days. The widest of them is measured as the view measures it.
    const QFontMetrics fm(food_tree->font());
    // All dates have one width, so the first one stands for them. Only the entries of expanded
    // days, plus one indentation, can be wider.
    QTreeWidgetItem* widest = food_tree->topLevelItem(0);
    int widestText = widest ? fm.horizontalAdvance(widest->text(0)) : 0;
    for (int i = 0; i < food_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* day = food_tree->topLevelItem(i);
        if (!day->isExpanded()) continue;
        for (int c = 0; c < day->childCount(); ++c) {
            const int w = fm.horizontalAdvance(day->child(c)->text(0)) + food_tree->indentation();
            if (w > widestText) {
                widestText = w;
                widest = day->child(c);
            }
        }
    }
    if (!widest) return;
    // An entry is one level deep, and a decorated root adds one more. With an indentation of 20,
    // an entry's widest width grows by 40 pixels.
    const int depth = (widest->parent() ? 1 : 0) + (food_tree->rootIsDecorated() ? 1 : 0);
    const QModelIndex index = food_tree->indexFromItem(widest);
    food_tree->setColumnWidth(0, food_tree->sizeHintForIndex(index).width() + food_tree->indentation() * depth);
}

void DayInputPage::fillDayNode(QTreeWidgetItem* node)
{
    // Only top-level day nodes carry entries.
    if (!node || node->parent()) return;
    const QString dayId = food_tree->getDB_ID_FromNode(node);
    // Entries are read once per node, and only for a stored day. A node added for an unstored date
    // has no id and stays empty. Afterwards the arrow disappears if the day had no entries.
    if (node->childCount() == 0 && !dayId.isEmpty()) {
        for (const QString& name : dayEntryNames(dayId)) {
            QTreeWidgetItem* entry = food_tree->addChildNodeDB(node, name, QString(), QStringLiteral("entry"));
            entry->setToolTip(0, name);
        }
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    fitDayTree();
}

QTreeWidgetItem* DayInputPage::nodeOfDate(const QString& date) const
{
    for (int i = 0; i < food_tree->topLevelItemCount(); ++i)
        if (food_tree->topLevelItem(i)->text(0) == date) return food_tree->topLevelItem(i);
    return nullptr;
}

void DayInputPage::food_treeClick()
{
    QTreeWidgetItem* node = food_tree->currentItem();
    // Only a selected day node counts; entry rows and empty clicks leave the current day as it is.
    if (!node || node->parent() || !node->isSelected()) return;
    const QString date = node->text(0);
    // If the recalculation fails, the current day is kept.
    if (!isCurrent() && !ensureCurrent()) return;
    showDay(date);
    // The recalculation may have rebuilt the tree: select the day again.
    if (QTreeWidgetItem* again = nodeOfDate(date)) {
        food_tree->setCurrentItem(again);
        again->setSelected(true);
    }
}

void DayInputPage::LoadFirstTreeNode()
{
    if (food_tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* top = food_tree->topLevelItem(0);
    food_tree->setCurrentItem(top);
    top->setSelected(true);
    food_tree->scrollToItem(top);
    food_treeClick();
}

void DayInputPage::selectToday()
{
    const QString today = appClock().today().toString(QStringLiteral("dd.MM.yyyy"));
    if (QTreeWidgetItem* node = nodeOfDate(today)) {
        food_tree->setCurrentItem(node);
        node->setSelected(true);
        food_tree->scrollToItem(node);
        food_treeClick();
        return;
    }
    // No entries today yet: today stays the current day, with an empty list.
    showDay(today);
}

void DayInputPage::treeContextMenu(const QPoint& pos)
{
    // A right click on a day node first shows that day, so the menu's actions work on it.
    if (QTreeWidgetItem* node = food_tree->itemAt(pos); node && !node->parent()) {
        food_tree->setCurrentItem(node);
        node->setSelected(true);
        food_treeClick();
    }
    Tagdrucken1->setEnabled(bool(printDay));
    treepopup->exec(food_tree->viewport()->mapToGlobal(pos));
}

// ---- Showing a day ----

void DayInputPage::showDay(const QString& date)
{
    day_datum->setText(date);
    Label34->setText(QStringLiteral("Tagesprotokoll vom: ") + date);
    ladeTPlm(date, currentUserId());
    loadDAY_SUM();
    emit dayShown(date);
}

void DayInputPage::goToDay(const QString& date)
{
    if (!isCurrent()) ensureCurrent();
    // The date is set before the tree rebuild so that its node gets selected and opened.
    day_datum->setText(date);
    getYearList();
    setYear(yearOf(date));
    buildDayFoodTree();
    showDay(date);
    setDayStatus(true);
}

void DayInputPage::ladeTPlm(const QString& date, const QString& uid)
{
    // m_filling stays set while the fields, spinner and radio buttons are written, so their slots
    // ignore those changes.
    m_filling = true;
    tp->clear();
    // The header is set only when the column count is not 5, as on the first fill.
    if (tp->columnCount() != 5)
        tp->setHeaderLabels({QStringLiteral("Uhrzeit"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                             QStringLiteral("KCal"), QStringLiteral("% KCAL")});
    m_head = DayHead();
    // Without a user, the list stays empty and the head keeps its defaults.
    if (!uid.isEmpty() && hasUser()) {
        m_head = loadDayHead(uid, date);
        // Each row stands for exactly one entry: its row id is the entry number.
        for (const DayEntry& e : loadDayEntries(uid, date, foodNamesGerman())) {
            tp->addRow(e.time, {e.name, formatValue(numberText(e.amount)), formatValue(numberText(e.kcal)),
                                numberText(e.kcalShare)});
            // Each row keeps its entry number and food number as ids.
            tp->setRowIds(tp->count() - 1, QString::number(e.entryId), e.ndbNo);
        }
    }
    tp->fitColumns();

    // Body values of the day (the profile's where none are stored).
    const DayTargets t = targets();
    const DayBodyValues body = shownBodyValues(m_head, t);
    Edit27->setText(numberText(body.weight));
    Edit26->setText(numberText(body.fat));
    day_wasser->setText(numberText(body.water));
    // The spinner takes the whole kilograms, clamped. A weight of 0 becomes 1, and 72.6 becomes
    // 72.
    UpDown1->setValue(std::clamp(int(body.weight), 1, 300));
    for (QLineEdit* e : {Edit27, Edit26, day_wasser}) e->setModified(false);

    // Day type: a training day only when the user chose one for this day.
    const DayLimits limits = dayLimits(m_head, t);
    (limits.training ? RadioButton6 : RadioButton5)->setChecked(true);
    sums->redrawEnergyGauge(limits.limit);
    m_filling = false;
}

void DayInputPage::loadDAY_SUM()
{
    const DayTargets t = targets();
    // The day id is passed only for a stored day, and the limit follows the chosen day type.
    sums->showSums(m_head.exists ? m_head.dayId : QString(), t, dayLimitFor(m_head, t, RadioButton6->isChecked()));
}

void DayInputPage::RadioButton5Click()
{
    // Ignored while ladeTPlm sets the day type.
    if (m_filling) return;
    const DayTargets t = targets();
    sums->redrawEnergyGauge(dayLimitFor(m_head, t, RadioButton6->isChecked()));
    // The choice belongs to the day: keep it at once when the day is stored.
    if (m_head.exists) saveDailyFatAndWeight();
}

void DayInputPage::CheckBox1Click() { loadDAY_SUM(); }


// ---- Days ----

void DayInputPage::SpeedButton6Click()
{
    if (!isCurrent() && !ensureCurrent()) return;
    const QString date = CalendarDialog::chooseDate(this);
    if (date.isEmpty()) return;
    // The tree is collapsed first, so only the chosen day will be opened.
    food_tree->collapseAll();
    day_datum->setText(date);
    // The tree is rebuilt only when the chosen date lies in another year.
    if (yearOf(date) != year_list->currentText()) {
        setYear(yearOf(date));
        buildDayFoodTree();
    }
    QTreeWidgetItem* node = nodeOfDate(date);
    if (!node) {
        // A day without entries is shown, not stored.
        node = new QTreeWidgetItem(QStringList{date});
        node->setData(0, TreeRole::Bereich, QStringLiteral("dayid"));
        int at = 0;
        const QString iso = displayToIsoDate(date);
        // The walk passes every node whose ISO date is later, keeping later days above. With nodes
        // for days 10 and 1 of a month, day 5 is inserted at index 1.
        while (at < food_tree->topLevelItemCount() &&
               displayToIsoDate(food_tree->topLevelItem(at)->text(0)) > iso)
            ++at;
        food_tree->insertTopLevelItem(at, node);
    }
    food_tree->setCurrentItem(node);
    node->setSelected(true);
    food_tree->scrollToItem(node);
    showDay(date);
}

void DayInputPage::tag_loe1Click()
{
    if (!hasUser()) return;
    const QString date = currentDate();
    if (!messages().confirm(QStringLiteral("Sind Sie sich sicher, daß der Tag %1 gelöscht werden soll ?").arg(date)))
        return;
    setBusyState(true);
    QString error;
    const bool ok = deleteDay(currentUserId(), date, &error);
    setBusyState(false);
    // The tree is rebuilt even after a failed delete, so it shows what is stored.
    if (!ok) messages().error(error);
    setDayStatus(true);
    buildDayFoodTree();
    // Afterwards the top remaining day is shown. If none is left, the deleted date is shown with
    // its now empty data.
    if (food_tree->topLevelItemCount() > 0)
        LoadFirstTreeNode();
    else
        showDay(date);
    // The signal carries an empty day id, since the day is gone.
    emit AppEvents::instance().dayChanged(QString());
}

void DayInputPage::agklonen1Click()
{
    if (!hasUser()) return;
    // The source day must be current before it is copied.
    if (!isCurrent() && !ensureCurrent()) return;
    const QString source = currentDate();
    const QString target = CalendarDialog::chooseDate(this);
    if (target.isEmpty()) return;
    setBusyState(true);
    const CloneResult r = cloneDay(currentUserId(), source, target);
    setBusyState(false);
    // Every status other than Cloned shows its message and leaves the current day unchanged.
    switch (r.status) {
    case CloneStatus::TargetExists: messages().error(cloneExistsMessage(target)); return;
    case CloneStatus::NoSource: messages().error(kNoDayData); return;
    case CloneStatus::Failed: messages().error(r.error); return;
    case CloneStatus::Cloned: break;
    }
    // The target becomes the current day: date, years, tree and display, in the same order as
    // goToDay.
    day_datum->setText(target);
    getYearList();
    setYear(yearOf(target));
    buildDayFoodTree();
    showDay(target);
    setDayStatus(true);
    // Follow-up work gets the new day's id, date and the current user's id and name.
    runDayFollowUp({r.dayId, target, currentUserId(), currentUser().Username}, currentUser());
    emit AppEvents::instance().dayChanged(r.dayId);
    messages().info(clonedMessage(source, target));
}
