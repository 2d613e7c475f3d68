/*
 * Carries out the DayInputPage edits of the current day. The three body fields, the training
 * choice and the day limit form a DayHeadInput, which storeHead saves before reloading m_head.
 * Adding, changing or removing entries goes through addDayEntry, changeDayEntry or
 * removeDayEntries; afterwards the day is marked not current and the lists are rebuilt.
 * calculateCurrentDay runs CalcLM, sets the day status, reloads the head and the sums, and for a
 * found day runs the follow‑up. Saves and calculations emit dayChanged, and m_filling keeps the
 * page from reacting to text it writes itself.
 */
#include "day/ui/DayInputPage.h"

#include "core/AppEvents.h"
#include "core/TextRoutines.h"
#include "app/ui/MainWindow.h"
#include "widgets/StatusWindow.h"
#include "day/Recalculation.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/AmountDialog.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/ui/FoodDialogs.h"
#include "food/ui/FoodUiServices.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"
#include "widgets/TTreeView_DB.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

// The entries and head values of the input page's current day: adding, changing and removing
// entries, the body values and day type, and the day's calculation.

namespace {

const QString kNoPersonalRow =
    QStringLiteral("Bitte wählen Sie erst einen Eintrag aus Ihrer persönlichen Lebensmittelliste aus.");

const QString kEmptyProtocol = QStringLiteral("Es befinden sich keine Werte in Ihrem Protkoll.");

const QString kEmptyDay = QStringLiteral("Ihr Tagesprotokoll ist leer. Ein Neubrechnung ist nicht möglich.");

}  // namespace

// ---- Head values ----

bool DayInputPage::readBodyField(QLineEdit* field, const QString& caption, double* value)
{
    // A blank field counts as 0 and is accepted.
    const QString t = normalizeNumberText(field->text());
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    const AmountInput in = parseAmount(t);
    // On a bad number the message names the field, focus moves to it and *value is left unchanged.
    if (!in.ok) {
        messages().error(QStringLiteral("Bitte geben Sie bei \"%1\" eine gültige Zahl ein.").arg(caption));
        field->setFocus();
        return false;
    }
    *value = in.value;
    return true;
}

void DayInputPage::day_wasserExit()
{
    // Only a change made by the user triggers a save; the modified flags are cleared only when the
    // save succeeds, so a failed save is tried again on the next exit.
    if (m_filling || !hasUser()) return;
    const bool modified = Edit27->isModified() || Edit26->isModified() || day_wasser->isModified();
    if (!modified) return;
    if (saveDailyFatAndWeight())
        for (QLineEdit* e : {Edit27, Edit26, day_wasser}) e->setModified(false);
}

bool DayInputPage::collectHeadInput(DayHeadInput* in)
{
    // Reading stops at the first bad field, and later fields are not read.
    if (!readBodyField(Edit27, QStringLiteral("Tages-Körpergewicht (KG):"), &in->weight) ||
        !readBodyField(Edit26, QStringLiteral("Tages-Körperfettanteil (%):"), &in->fat) ||
        !readBodyField(day_wasser, QStringLiteral("Tages-Wasseranteil (%):"), &in->water))
        return false;
    in->training = RadioButton6->isChecked();
    // The limit depends on the current m_head, the targets and the training choice.
    in->limit = dayLimitFor(m_head, targets(), in->training);
    return true;
}

bool DayInputPage::storeHead(const DayHeadInput& in)
{
    QString error;
    const QString dayId = saveDayHead(currentUserId(), currentDate(), in, targets().weight, &error);
    // An empty day id means the save failed, and error holds the reason.
    if (dayId.isEmpty()) {
        messages().error(error);
        return false;
    }
    m_head = loadDayHead(currentUserId(), currentDate());
    // With no weight entered, the field shows the weight stored in the reloaded head.
    if (in.weight == 0) {
        // Handlers that check m_filling ignore this text change made by the page itself.
        m_filling = true;
        Edit27->setText(numberText(m_head.weight));
        m_filling = false;
    }
    for (QLineEdit* e : {Edit27, Edit26, day_wasser}) e->setModified(false);
    emit AppEvents::instance().dayChanged(dayId);
    return true;
}

bool DayInputPage::saveDailyFatAndWeight()
{
    if (!hasUser()) return false;
    // A day that is not current is calculated first, and a failed calculation stops the save.
    if (!isCurrent() && !calculateCurrentDay()) return false;
    DayHeadInput in;
    return collectHeadInput(&in) && storeHead(in);
}

// ---- Calculation ----

bool DayInputPage::calculateCurrentDay()
{
    // Without a user there is nothing to calculate, which counts as success.
    if (!hasUser()) return true;
    const CalcOutcome out = CalcLM(currentDate(), currentUserId());
    if (!out.ok) {
        // The old sums are kept; the display stays marked as not current.
        messages().error(QStringLiteral("Der Tag %1 konnte nicht berechnet werden:\n%2").arg(currentDate(), out.error));
        setDayStatus(false);
        return false;
    }
    setDayStatus(true);
    m_head = loadDayHead(currentUserId(), currentDate());
    loadDAY_SUM();
    // The follow‑up and dayChanged run only when CalcLM found a day row.
    if (out.dayFound) {
        runDayFollowUp({out.dayId, currentDate(), currentUserId(), currentUser().Username}, currentUser());
        emit AppEvents::instance().dayChanged(out.dayId);
    }
    return true;
}

bool DayInputPage::ensureCurrent()
{
    if (isCurrent()) return true;
    // With no entries the button path would only show a message, so the day is calculated
    // directly.
    if (tp->isEmpty()) return calculateCurrentDay();
    tag_berechnen_click();
    return isCurrent();
}

void DayInputPage::tag_berechnen_click()
{
    if (!hasUser()) return;
    // An empty protocol gives a message, and nothing is saved or calculated.
    if (tp->isEmpty()) {
        messages().error(kEmptyDay);
        return;
    }
    TStatusWindow* popup = MainWindow::instance() ? MainWindow::instance()->StatusPopup : nullptr;
    if (popup) {
        popup->BoxText = QStringLiteral("Berechne Tag ") + currentDate();
        popup->showPopupDirect();
    }
    setBusyState(true);
    // The head values first (the display is made current by the calculation below).
    const bool wasCurrent = isCurrent();
    // Marking the day current for the moment stops saveDailyFatAndWeight from running its own
    // calculation; the old status is restored right after.
    setDayStatus(true);
    const bool saved = saveDailyFatAndWeight();
    setDayStatus(wasCurrent);
    // The calculation runs only after a successful save; the year list and the tree are rebuilt
    // either way.
    if (saved) calculateCurrentDay();
    getYearList();
    buildDayFoodTree();
    setBusyState(false);
    if (popup) popup->closePopUp();
}

// ---- Entries ----

void DayInputPage::SpeedButton10Click()
{
    QTreeWidgetItem* row = plm->currentItem();
    if (!row) {
        messages().info(kNoPersonalRow);
        return;
    }
    // The personal list keeps the food number in ListRole::Id and the name in column 0.
    addFoodToDay(row->data(0, ListRole::Id).toString(), row->text(0));
}

void DayInputPage::SpeedButton5Click()
{
    if (!searchFood) return;
    QString ndbNo, name;
    // Adding needs the search to succeed with a non‑empty food number.
    if (searchFood(&ndbNo, &name) && !ndbNo.isEmpty()) addFoodToDay(ndbNo, name);
}

void DayInputPage::addFoodToDay(const QString& ndbNo, const QString& name)
{
    if (!hasUser() || ndbNo.trimmed().isEmpty()) return;
    // The day's head values are kept first; a day that has no row yet gets it (with them)
    // only when the food is really added.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each step runs only when the one before it succeeded, and the wait cursor is restored before
    // any return.
    bool ready = isCurrent() || calculateCurrentDay();
    DayHeadInput head;
    if (ready) ready = collectHeadInput(&head);
    // An existing day gets its head values now; a new day gets them only after the entry is added.
    if (ready && m_head.exists) ready = storeHead(head);
    QApplication::restoreOverrideCursor();
    if (!ready) return;
    AmountDialog& dialog = amountDialog();
    dialog.setFood(ndbNo, name);
    if (!dialog.execute()) return;
    setBusyState(true);
    // Read before addDayEntry, since m_head changes only when storeHead reloads it.
    const bool newDay = !m_head.exists;
    const EntryResult r = addDayEntry(currentUserId(), currentDate(), ndbNo, dialog.amountText(), dialog.timeText());
    if (r.ok && newDay) storeHead(head);
    setBusyState(false);
    if (!r.ok) {
        // An empty error text returns without a message.
        if (!r.error.isEmpty()) messages().error(r.error);
        return;
    }
    afterEntriesChanged();
}

void DayInputPage::afterEntriesChanged()
{
    setDayStatus(false);
    buildDayFoodTree();
    ladeTPlm(currentDate(), currentUserId());
    // dayChanged is emitted only when the head has a day id.
    if (!m_head.dayId.isEmpty()) emit AppEvents::instance().dayChanged(m_head.dayId);
}

void DayInputPage::tpDblClick()
{
    QTreeWidgetItem* row = tp->currentItem();
    if (!row || !hasUser()) return;
    // ListRole::Id holds the entry number that is changed, and ListRole::Id2 holds the food number
    // for the dialog.
    const qint64 entry = row->data(0, ListRole::Id).toLongLong();
    const QString ndbNo = row->data(0, ListRole::Id2).toString();
    AmountDialog& dialog = amountDialog();
    dialog.setFood(ndbNo, row->text(1));
    dialog.presetEntry(row->text(2).trimmed(), row->text(0));
    if (!dialog.execute()) return;
    const EntryResult r = changeDayEntry(entry, dialog.amountText(), dialog.timeText());
    if (!r.ok) {
        if (!r.error.isEmpty()) messages().error(r.error);
        return;
    }
    afterEntriesChanged();
}

void DayInputPage::SpeedButton11Click()
{
    if (tp->isEmpty()) {
        messages().info(kEmptyProtocol);
        return;
    }
    QList<qint64> entries;
    // Ticked rows are collected first, and all of them are removed together.
    for (int i = 0; i < tp->count(); ++i)
        if (tp->row(i)->checkState(0) == Qt::Checked) entries << tp->row(i)->data(0, ListRole::Id).toLongLong();
    // Nothing ticked: the selected row is meant.
    if (entries.isEmpty() && tp->currentItem() && tp->currentItem()->isSelected())
        entries << tp->currentItem()->data(0, ListRole::Id).toLongLong();
    if (entries.isEmpty()) return;
    const RemoveResult r = removeDayEntries(currentUserId(), currentDate(), entries, targets());
    if (!r.ok) {
        messages().error(r.error);
        return;
    }
    setDayStatus(false);
    ladeTPlm(currentDate(), currentUserId());
    if (r.dayEmpty) {
        // Without entries there is nothing to sum: the day is current with empty sums.
        calculateCurrentDay();
        loadDAY_SUM();
    }
    buildDayFoodTree();
    // An empty id is sent when the day row itself was removed.
    emit AppEvents::instance().dayChanged(r.dayRemoved ? QString() : m_head.dayId);
}
