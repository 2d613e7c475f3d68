/*
 * Lays out and drives the "Eingabe" page: the activity-type list on the left, add and remove in
 * the middle, and on the right the date list, the day's checkable activity rows, the form for new
 * types and the four balance labels. Each change to stored data goes through energy/Expenditure
 * and then re-runs the day's calculation via datumChange or berechne_verb. That calculation
 * reloads the rows and rewrites the balance labels. pageActivated rebuilds the dates and shows the
 * first one, while refreshForUser does this only when the page is visible and otherwise empties
 * it. A missing body weight leads to askForWeight, which is guarded against re-entry.
 */
#include "energy/ui/ExpenditureInputPage.h"

#include "widgets/MessageBoxes.h"
#include "widgets/ModalRunner.h"
#include "db/Values.h"
#include "energy/Expenditure.h"
#include "energy/ui/ActivityHoursDialog.h"
#include "users/KalveraUser.h"
#include "widgets/NumberKeyFilter.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Right-aligned number label that starts at "0", named so it can be found by its object name.
QLabel* valueLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    return l;
}

// Every kcal figure on the page is formatted through round2Text.
QString kcalText(double v) { return round2Text(v); }

}  // namespace

ExpenditureInputPage::ExpenditureInputPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExpenditureInputPage"));
    auto* outer = new QHBoxLayout(this);

    // Left: the activity types.
    auto* table = new QGroupBox(QStringLiteral("Energietabelle"), this);
    auto* tableBox = new QVBoxLayout(table);
    verbrauch = new QListWidget(table);
    verbrauch->setObjectName(QStringLiteral("verbrauch"));
    // Sorting keeps the types ordered by name whatever order activityTypes returns them in.
    verbrauch->setSortingEnabled(true);
    verbrauch->setToolTip(QStringLiteral("Ihre persönliche Energietabelle"));
    verbrauch->setContextMenuPolicy(Qt::CustomContextMenu);
    tableBox->addWidget(verbrauch, 1);
    verbrauchPopup = new QMenu(this);
    Bewegungsartlschen1 = verbrauchPopup->addAction(QStringLiteral("Bewegungsart löschen"));
    Bewegungsartlschen1->setObjectName(QStringLiteral("Bewegungsartlschen1"));
    outer->addWidget(table, 2);

    // Middle: add and remove.
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    addButton = new QPushButton(QStringLiteral("hinzufügen >>"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setToolTip(QStringLiteral("Die gewählte Bewegungsart zum Tag hinzufügen"));
    removeButton = new QPushButton(QStringLiteral("<< entfernen"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setToolTip(QStringLiteral("Die markierten Einträge vom Tag entfernen"));
    middle->addWidget(addButton);
    middle->addWidget(removeButton);
    middle->addStretch();
    outer->addLayout(middle);

    // Right: the day, new types, the balance.
    auto* right = new QVBoxLayout;
    auto* dateLine = new QHBoxLayout;
    dateLine->addWidget(new QLabel(QStringLiteral("Datum:"), this));
    datum = new QComboBox(this);
    datum->setObjectName(QStringLiteral("datum"));
    datum->setEditable(false);
    datum->setMinimumWidth(120);
    dateLine->addWidget(datum);
    loeschen = new QPushButton(QStringLiteral("löschen"), this);
    loeschen->setObjectName(QStringLiteral("loeschen"));
    loeschen->setToolTip(QStringLiteral("Alle Einträge dieses Tages löschen"));
    dateLine->addWidget(loeschen);
    dateLine->addStretch();
    right->addLayout(dateLine);

    vlst = new TOstListview(this);
    vlst->setObjectName(QStringLiteral("vlst"));
    vlst->setCheckboxes(true);
    vlst->setRootIsDecorated(false);
    vlst->setHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Dauer"), QStringLiteral("Verbrauch/KCal")});
    right->addWidget(vlst, 1);

    auto* newType = new QGroupBox(QStringLiteral("Bewegungsarten hinzufügen"), this);
    auto* typeGrid = new QGridLayout(newType);
    bewegungsart = new QLineEdit(newType);
    bewegungsart->setObjectName(QStringLiteral("bewegungsart"));
    bewegungsart->setMaxLength(100);
    kcalProKg = new QLineEdit(newType);
    kcalProKg->setObjectName(QStringLiteral("kcalProKg"));
    kcalProKg->setMaximumWidth(90);
    NumberKeyFilter::install(kcalProKg, [this] { speichernClick(); });
    speichern = new QPushButton(QStringLiteral("Speichern"), newType);
    speichern->setObjectName(QStringLiteral("speichern"));
    typeGrid->addWidget(new QLabel(QStringLiteral("Bewegungsart:"), newType), 0, 0);
    typeGrid->addWidget(bewegungsart, 0, 1, 1, 2);
    typeGrid->addWidget(new QLabel(QStringLiteral("KCal pro KG pro Stunde:"), newType), 1, 0);
    typeGrid->addWidget(kcalProKg, 1, 1);
    typeGrid->addWidget(speichern, 1, 2, Qt::AlignRight);
    right->addWidget(newType);

    auto* sums = new QGroupBox(QStringLiteral("Ihre Verbrauchsüberischt :"), this);
    auto* grid = new QGridLayout(sums);
    Label8 = valueLabel(sums, QStringLiteral("Label8"));
    extraLabel = valueLabel(sums, QStringLiteral("extraLabel"));
    intakeLabel = valueLabel(sums, QStringLiteral("intakeLabel"));
    Label74 = valueLabel(sums, QStringLiteral("Label74"));
    auto* differenceCaption = new QLabel(QStringLiteral("Differenz :"), sums);
    QFont big = Label74->font();
    big.setPointSize(14);
    big.setBold(true);
    // Caption and value share the enlarged bold font so the difference row stands apart from the
    // three rows above.
    for (QLabel* l : {Label74, differenceCaption}) {
        l->setFont(big);
        l->setProperty("keepFormStyle", true);  // the difference stands out in 14 pt
    }
    int r = 0;
    // Rows 0 to 2 hold caption, value and unit; r then is 3, so the rule takes row 3 and the
    // difference row 4.
    for (const auto& [caption, value] : {std::pair<QString, QLabel*>{QStringLiteral("Grundumsatz/Tagesverbrauch:"), Label8},
                                         {QStringLiteral("zusätzlicher Verbrauch :"), extraLabel},
                                         {QStringLiteral("Einnahme :"), intakeLabel}}) {
        grid->addWidget(new QLabel(caption, sums), r, 0);
        grid->addWidget(value, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("Kcal"), sums), r, 2);
        ++r;
    }
    auto* rule = new QFrame(sums);
    rule->setFrameShape(QFrame::HLine);
    grid->addWidget(rule, r++, 0, 1, 3);
    grid->addWidget(differenceCaption, r, 0);
    grid->addWidget(Label74, r, 1);
    auto* unit = new QLabel(QStringLiteral("Kcal"), sums);
    unit->setFont(big);
    unit->setProperty("keepFormStyle", true);
    grid->addWidget(unit, r, 2);
    grid->setColumnStretch(0, 1);
    right->addWidget(sums);
    outer->addLayout(right, 3);

    connect(verbrauch, &QListWidget::itemDoubleClicked, this, &ExpenditureInputPage::addActivityClick);
    // A right-click first makes the item under the cursor current, so the delete action acts on
    // it. A click on empty space keeps the previous current item, and the action is disabled only
    // when there is none.
    connect(verbrauch, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QListWidgetItem* item = verbrauch->itemAt(pos)) verbrauch->setCurrentItem(item);
        Bewegungsartlschen1->setEnabled(verbrauch->currentItem() != nullptr);
        verbrauchPopup->popup(verbrauch->viewport()->mapToGlobal(pos));
    });
    connect(Bewegungsartlschen1, &QAction::triggered, this, &ExpenditureInputPage::deleteTypeClick);
    connect(addButton, &QPushButton::clicked, this, &ExpenditureInputPage::addActivityClick);
    connect(removeButton, &QPushButton::clicked, this, &ExpenditureInputPage::removeClick);
    connect(loeschen, &QPushButton::clicked, this, &ExpenditureInputPage::loeschenClick);
    connect(speichern, &QPushButton::clicked, this, &ExpenditureInputPage::speichernClick);
    // activated fires only on a choice by the user, not on setCurrentIndex, which is why
    // pageActivated calls datumChange itself.
    connect(datum, &QComboBox::activated, this, &ExpenditureInputPage::datumChange);
}

// Trimmed, so a text of only blanks counts as no date.
QString ExpenditureInputPage::currentDate() const { return datum->currentText().trimmed(); }

void ExpenditureInputPage::fillActivityList()
{
    // The selected name is remembered across the rebuild and made current again if it still
    // exists; a deleted type leaves no selection.
    const QString selected = verbrauch->currentItem() ? verbrauch->currentItem()->text() : QString();
    verbrauch->clear();
    for (const ActivityType& t : activityTypes()) {
        auto* item = new QListWidgetItem(t.name, verbrauch);
        item->setToolTip(QStringLiteral("%1 KCal pro KG und Stunde").arg(numberText(t.kcalPerKgHour)));
        if (t.name == selected) verbrauch->setCurrentItem(item);
    }
}

void ExpenditureInputPage::pageActivated()
{
    datum->clear();
    // Without a user the list stays empty and the index becomes -1, so datumChange then clears
    // rows and balance.
    if (hasCurrentUser()) datum->addItems(protocolDates(currentUser().UserId));
    datum->setCurrentIndex(datum->count() > 0 ? 0 : -1);
    datumChange();
    vlst->viewport()->update();
    // Runs after datumChange, so Label8 ends with the profile's rounded chosen basal rate rather
    // than the basal value of the calculation.
    showBasal();
}

void ExpenditureInputPage::refreshForUser()
{
    // Visible: full reload. Hidden: only emptied, since the next page entry runs pageActivated
    // anyway.
    if (isVisible())
        pageActivated();
    else {
        datum->clear();
        vlst->clear();
        clearBalance();
    }
}

void ExpenditureInputPage::showBasal()
{
    Label8->setText(hasCurrentUser() ? kcalText(round2(currentUser().GewaehlterGrundumsatz())) : QStringLiteral("0"));
}

void ExpenditureInputPage::clearBalance()
{
    for (QLabel* l : {extraLabel, intakeLabel, Label74}) l->setText(QStringLiteral("0"));
    // Removing the style sheet drops the colour that berechne_verb gives the difference.
    Label74->setStyleSheet(QString());
    showBasal();
}

void ExpenditureInputPage::datumChange()
{
    // No date or no user: no rows and a zero balance, without touching the stored data.
    if (currentDate().isEmpty() || !hasCurrentUser()) {
        vlst->clear();
        clearBalance();
        return;
    }
    berechne_verb(currentDate());
}

void ExpenditureInputPage::lade_verb(const QString& date)
{
    vlst->clear();
    for (const DayActivity& a : dayActivities(currentUser().UserId, date)) {
        QTreeWidgetItem* item = vlst->addRow(a.name, {a.hours, kcalText(a.kcal)});
        // The type is the row's key: removing never looks a name up.
        item->setData(0, ListRole::Id, QString::number(a.typeIndex));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    vlst->fitColumns();
}

void ExpenditureInputPage::berechne_verb(const QString& date)
{
    lade_verb(date);
    const TKalveraUser& user = currentUser();
    // Basal, intake and extra are written even when the weight is missing; only the difference is
    // then held at an uncoloured 0.
    const BalanceResult r = calculateBalance(user, date);
    Label8->setText(kcalText(r.balance.basal));
    intakeLabel->setText(kcalText(r.balance.intake));
    extraLabel->setText(kcalText(r.balance.extra));
    if (r.status == BalanceStatus::NoWeight) {
        Label74->setText(QStringLiteral("0"));
        Label74->setStyleSheet(QString());
        askForWeight();
        return;
    }
    Label74->setText(kcalText(r.balance.difference));
    // The difference is coloured by differenceColour of its own value.
    Label74->setStyleSheet(QStringLiteral("color: %1;").arg(differenceColour(r.balance.difference).name()));
    // A failed calculation still shows the figures it returned before the error message.
    if (r.status == BalanceStatus::Failed) showError(r.error);
}

void ExpenditureInputPage::askForWeight()
{
    // The flag is cleared only after openUserDialog returns, so it spans the whole dialog and any
    // refreshes it triggers.
    if (m_askingForWeight) return;
    m_askingForWeight = true;
    showError(noWeightMessage());
    if (openUserDialog) openUserDialog();
    m_askingForWeight = false;
}

void ExpenditureInputPage::addActivityClick()
{
    // Checks run in order: date, empty type list, selected type, user, body weight; each stops
    // with its own message, except the missing user, which returns silently.
    if (currentDate().isEmpty()) {
        showInfo(QStringLiteral("Es wurden kein Datum ausgewählt oder Sie haben noch kein Ernährungsprotokoll für diesen "
                                "Tag erstellt."));
        return;
    }
    if (verbrauch->count() == 0) {
        showInfo(QStringLiteral("Die Energietabelle ist leer."));
        return;
    }
    QListWidgetItem* item = verbrauch->currentItem();
    // The current item must also be selected; a current item the user deselected is refused.
    if (!item || !item->isSelected()) {
        showInfo(QStringLiteral("Bitte erst einen Eintrag auswählen."));
        return;
    }
    if (!hasCurrentUser()) return;
    // Without a body weight no energy can be computed: ask for it before anything is stored.
    if (!(currentUser().Gewicht > 0)) {
        askForWeight();
        return;
    }
    ActivityHoursDialog dialog(this);
    // Nothing is stored unless the hours dialog is accepted.
    if (runDayDialog(dialog) != QDialog::Accepted) return;
    const QString date = currentDate();
    QString error;
    // Stored with the dialog's minutes and the profile weight; on failure the error is shown and
    // the page is left as it was.
    if (!addActivity(currentUser().UserId, date, item->text(), dialog.minutes(), currentUser().Gewicht, &error)) {
        showError(error);
        return;
    }
    // A date new to the list is appended at the end, then the day is recalculated.
    if (datum->findText(date) < 0) datum->addItem(date);
    berechne_verb(date);
}

void ExpenditureInputPage::removeClick()
{
    if (currentDate().isEmpty() || !hasCurrentUser()) return;
    QList<qint64> types;
    for (int i = 0; i < vlst->count(); ++i)
        if (vlst->row(i)->checkState(0) == Qt::Checked) types << vlst->row(i)->data(0, ListRole::Id).toLongLong();
    // Nothing checked: nothing is removed and no refresh happens.
    if (types.isEmpty()) return;
    QString error;
    if (!removeActivities(currentUser().UserId, currentDate(), types, &error)) showError(error);
    // Refreshed even after a failure, so the rows show what is actually stored.
    datumChange();
}

void ExpenditureInputPage::loeschenClick()
{
    if (currentDate().isEmpty() || !hasCurrentUser()) return;
    QString error;
    if (!clearActivityDay(currentUser().UserId, currentDate(), &error)) showError(error);
    // As with removing, the refresh follows a failure too.
    datumChange();
}

void ExpenditureInputPage::speichernClick()
{
    // A non-empty returned text means the type was refused; the fields are kept so the input can
    // be corrected.
    const QString error = addActivityType(bewegungsart->text(), kcalProKg->text());
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    bewegungsart->clear();
    // Only after a successful save are both fields emptied and the list rebuilt with the new type.
    kcalProKg->clear();
    fillActivityList();
}

void ExpenditureInputPage::deleteTypeClick()
{
    QListWidgetItem* item = verbrauch->currentItem();
    if (!item) return;
    const QString name = item->text();
    if (!askYesNo(typeDeletionQuestion(name))) return;
    QString error;
    // InUse and Failed show a message, while Deleted and NotFound are silent. The list is rebuilt
    // in every case, so a type already gone from the store disappears.
    switch (deleteActivityType(name, &error)) {
    case TypeDeletion::InUse: showError(typeInUseMessage()); break;
    case TypeDeletion::Failed: showError(error); break;
    case TypeDeletion::Deleted:
    case TypeDeletion::NotFound: break;
    }
    fillActivityList();
}
