/*
 * Builds the day input page and connects its controls. The head line shows the current date and a
 * status label. A three-column splitter holds the year list and day tree with their buttons and
 * context menu, then the entry list and personal food list, then the body values and day type
 * above the sum panel's pie. The sum panel with its own info button sits below. The current date
 * is the text of day_datum, and the user id, day id and targets come from the current user, or are
 * empty or default without one. m_filling makes the field slots do nothing while a day is being
 * loaded.
 */
#include "day/ui/DayInputPage.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "widgets/StatusWindow.h"
#include "day/Recalculation.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/AmountDialog.h"
#include "day/ui/CalendarDialog.h"
#include "widgets/TStatusLabel.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/ui/FoodDialogs.h"
#include "food/ui/FoodUiServices.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/THelpPopUp.h"
#include "widgets/TOstListview.h"
#include "widgets/TTreeView_DB.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Makes a field that accepts only digits with at most one decimal separator. Its width is bounded,
// and a comma typed as the separator becomes a point, so "12,5" is shown as "12.5".
QLineEdit* numberField(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The pattern also accepts an empty text, "7." or a lone separator, so readers of the field
    // must cope with those. The validator is parented to the field and goes with it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), e));
    // Room for the whole value ("123.45") with the frame and the text margins.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 16);
    // The field is never wider than 90 pixels, even when the font makes the minimum above larger.
    e->setMaximumWidth(90);
    // A typed comma is a decimal point.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // setText does not emit textEdited, so the replacement below never re-enters this slot.
        if (!t.contains(QLatin1Char(','))) return;
        // Each comma is swapped for exactly one point, so the text keeps its length and the saved
        // cursor position stays valid after setText moved it to the end.
        const int pos = e->cursorPosition();
        e->setText(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
        e->setCursorPosition(pos);
    });
    return e;
}

}  // namespace

DayInputPage::DayInputPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DayInputPage"));
    auto* outer = new QVBoxLayout(this);

    // Head line: the current day and the status of the display.
    auto* head = new QHBoxLayout;
    // The label starts at today in the "dd.MM.yyyy" form. Its text is read back as the page's
    // current date, so it must keep the same form as the day node texts it is compared with.
    day_datum = new QLabel(appClock().today().toString(QStringLiteral("dd.MM.yyyy")), this);
    day_datum->setObjectName(QStringLiteral("day_datum"));
    QFont big = day_datum->font();
    big.setPointSize(12);
    day_datum->setFont(big);
    day_datum->setStyleSheet(QStringLiteral("color: rgb(9,145,54);"));
    Label34 = new QLabel(this);
    Label34->setObjectName(QStringLiteral("Label34"));
    // The label's status is what isCurrent reports, and setDayStatus sets it.
    dayStatusSafed = new TStatusLabel(this);
    dayStatusSafed->setObjectName(QStringLiteral("dayStatusSafed"));
    head->addWidget(day_datum);
    head->addWidget(new THelpPopUp(day_datum, this));
    head->addSpacing(16);
    head->addWidget(Label34);
    head->addStretch();
    head->addWidget(dayStatusSafed);
    outer->addLayout(head);

    // The day's sums first: their pie goes into the right column.
    sums = new NutrientSumPanel(NutrientSumPanel::DayMode, this);

    // Three columns that take the free height: days, entries and personal foods, day values.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("daySplitter"));
    // No column can be dragged down to zero width.
    split->setChildrenCollapsible(false);
    // Stretch 1 gives the splitter all free height, while the overview box below is added with 0
    // and keeps only the height it needs.
    outer->addWidget(split, 1);

    // Left: year, day tree, day buttons.
    auto* left = new QWidget(split);
    left->setMinimumWidth(180);  // a date and the start of its food names
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    year_list = new QComboBox(left);
    year_list->setObjectName(QStringLiteral("year_list"));
    year_list->setEditable(false);
    food_tree = new TTreeView_DB(left);
    food_tree->setObjectName(QStringLiteral("food_tree"));
    auto* yearLine = new QHBoxLayout;
    yearLine->addWidget(year_list, 1);
    yearLine->addWidget(new THelpPopUp(food_tree, left));
    leftBox->addLayout(yearLine);
    food_tree->setHeaderHidden(true);
    food_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Long food names are not cut: the column is made as wide as its texts (once per fill,
    // see fitDayTree), the tree scrolls.
    food_tree->header()->setStretchLastSection(false);
    food_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    leftBox->addWidget(food_tree, 1);
    SpeedButton6 = new QPushButton(QStringLiteral("Tagauswahl"), left);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    tag_loeschen = new QPushButton(QStringLiteral("Tag löschen"), left);
    tag_loeschen->setObjectName(QStringLiteral("tag_loeschen"));
    tag_berechnen = new QPushButton(QStringLiteral("Tag berechnen"), left);
    tag_berechnen->setObjectName(QStringLiteral("tag_berechnen"));
    leftBox->addWidget(SpeedButton6);
    leftBox->addWidget(tag_loeschen);
    leftBox->addWidget(tag_berechnen);
    TagDrucken = new QPushButton(QStringLiteral("Tag Drucken"), left);
    TagDrucken->setObjectName(QStringLiteral("TagDrucken"));
    TagDrucken->setEnabled(false);  // until a printout is installed
    leftBox->addWidget(TagDrucken);

    // Tagdrucken1 is enabled each time the menu opens, depending on whether printDay is set.
    treepopup = new QMenu(this);
    treepopup->setObjectName(QStringLiteral("treepopup"));
    // Each action gets its object name besides its caption.
    auto addAction = [this](const QString& name, const QString& caption) {
        QAction* a = treepopup->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    aufklappen1 = addAction(QStringLiteral("aufklappen1"), QStringLiteral("aufklappen"));
    zuklappen1 = addAction(QStringLiteral("zuklappen1"), QStringLiteral("zuklappen"));
    treepopup->addSeparator();
    Tagneuberechnen1 = addAction(QStringLiteral("Tagneuberechnen1"), QStringLiteral("Tag neu berechnen"));
    tag_loe1 = addAction(QStringLiteral("tag_loe1"), QStringLiteral("Tag löschen"));
    Tagdrucken1 = addAction(QStringLiteral("Tagdrucken1"), QStringLiteral("Tag drucken"));
    agklonen1 = addAction(QStringLiteral("agklonen1"), QStringLiteral("Tag klonen"));
    treepopup->addSeparator();
    Neuladen1 = addAction(QStringLiteral("Neuladen1"), QStringLiteral("Neu laden"));

    // Middle: the day's entries and the personal food list, each with its head line.
    auto* middle = new QWidget(split);
    auto* midBox = new QVBoxLayout(middle);
    midBox->setContentsMargins(0, 0, 0, 0);
    tp = new TListviewDB(middle);
    tp->setObjectName(QStringLiteral("tp"));
    // The entry list shows checkboxes and no root decoration.
    tp->setCheckboxes(true);
    tp->setRootIsDecorated(false);
    tp->setFitColumn(1);  // the names; amounts and energy stay visible
    tpInfo = new QPushButton(QStringLiteral("Info"), middle);
    tpInfo->setObjectName(QStringLiteral("tpInfo"));
    tpInfo->setToolTip(QStringLiteral("Nährwerte des markierten Eintrags"));
    auto* tpHead = new QHBoxLayout;
    tpHead->addWidget(new QLabel(QStringLiteral("Tagesprotokoll:"), middle));
    tpHead->addStretch();
    tpHead->addWidget(tpInfo);
    midBox->addLayout(tpHead);
    midBox->addWidget(tp, 4);
    auto* entryButtons = new QHBoxLayout;
    SpeedButton10 = new QPushButton(QStringLiteral("zum Tagesprotokoll hinzufügen"), middle);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton11 = new QPushButton(QStringLiteral("Vom Tagesprotokoll entfernen"), middle);
    SpeedButton11->setObjectName(QStringLiteral("SpeedButton11"));
    SpeedButton5 = new QPushButton(QStringLiteral("Suchen..."), middle);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setToolTip(QStringLiteral("Lebensmittel im Nachschlagewerk suchen und zum Tag hinzufügen"));
    entryButtons->addWidget(SpeedButton10);
    entryButtons->addWidget(SpeedButton11);
    entryButtons->addWidget(SpeedButton5);
    entryButtons->addStretch();
    midBox->addLayout(entryButtons);
    plm = new TListviewDB(middle);
    plm->setObjectName(QStringLiteral("plm"));
    plm->setRootIsDecorated(false);
    plm->setFitColumn(0);
    plmInfo = new QPushButton(QStringLiteral("Info"), middle);
    plmInfo->setObjectName(QStringLiteral("plmInfo"));
    plmInfo->setToolTip(QStringLiteral("Nährwerte des gewählten Lebensmittels (100 g)"));
    auto* plmHead = new QHBoxLayout;
    plmHead->addWidget(new QLabel(QStringLiteral("Persönliche Lebensmittelliste:"), middle));
    plmHead->addWidget(new THelpPopUp(plm, middle));
    plmHead->addStretch();
    plmHead->addWidget(plmInfo);
    midBox->addLayout(plmHead);
    midBox->addWidget(plm, 3);

    // Right: body values and day type, below them the pie of the day's weight shares.
    auto* right = new QWidget(split);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    auto* values = new QGroupBox(QStringLiteral("Tageswerte"), right);
    values->setObjectName(QStringLiteral("GroupBoxTageswerte"));
    auto* grid = new QGridLayout(values);
    // Edit27 holds the weight as text, and UpDown1 only drives it.
    Edit27 = numberField(values, QStringLiteral("Edit27"));
    UpDown1 = new QSpinBox(values);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // Weights outside 1 .. 300 can still be typed into Edit27, since the spinner limits only
    // itself.
    UpDown1->setRange(1, 300);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows: the value is in Edit27.
    UpDown1->setFixedWidth(UpDown1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    // Transparent text hides the spinner's own number, leaving the arrows.
    UpDown1->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    Edit26 = numberField(values, QStringLiteral("Edit26"));
    day_wasser = numberField(values, QStringLiteral("day_wasser"));
    grid->addWidget(new QLabel(QStringLiteral("Tages-Körpergewicht (KG):"), values), 0, 0);
    grid->addWidget(Edit27, 0, 1);
    grid->addWidget(UpDown1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tages-Körperfettanteil (%):"), values), 1, 0);
    grid->addWidget(Edit26, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tages-Wasseranteil (%):"), values), 2, 0);
    grid->addWidget(day_wasser, 2, 1);
    RadioButton5 = new QRadioButton(QStringLiteral("normaler Tag"), values);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    RadioButton5->setChecked(true);
    RadioButton6 = new QRadioButton(QStringLiteral("Trainingstag"), values);
    RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
    grid->addWidget(RadioButton5, 3, 0, 1, 3);
    grid->addWidget(RadioButton6, 4, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    rightBox->addWidget(values);
    // The pie takes the right column's remaining height.
    rightBox->addWidget(sums->pieBox, 1);
    // Extra width is shared 2:6:3 among days, entries and values. Of 1100 extra pixels, that is
    // about 200, 600 and 300.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 6);
    split->setStretchFactor(2, 3);

    // Below: the day's sums and the gauges, as high as they need.
    auto* sumsBox = new QGroupBox(QStringLiteral("Tagesübersicht"), this);
    sumsBox->setObjectName(QStringLiteral("GroupBoxTagesuebersicht"));
    auto* sumsLayout = new QHBoxLayout(sumsBox);
    // Reparenting moves the panel from the page into the overview box that holds its layout.
    sums->setParent(sumsBox);
    sumsLayout->addWidget(sums, 1);
    // At the side: all nutrients of the day, sorted into their categories.
    auto* infoColumn = new QVBoxLayout;
    infoColumn->addStretch();
    dayInfo = new QPushButton(QStringLiteral("Info"), sumsBox);
    dayInfo->setObjectName(QStringLiteral("dayInfo"));
    dayInfo->setToolTip(QStringLiteral("Alle Nährwerte des Tages"));
    // The button is exactly its caption's width plus 28 pixels, so it does not grow with the
    // layout.
    dayInfo->setFixedWidth(dayInfo->fontMetrics().horizontalAdvance(dayInfo->text()) + 28);
    infoColumn->addWidget(dayInfo);
    sumsLayout->addLayout(infoColumn);
    outer->addWidget(sumsBox, 0);

    // activated fires only on user choice. getYearList and setYear additionally block signals
    // while they change the list.
    connect(year_list, &QComboBox::activated, this, &DayInputPage::year_listChange);
    // Opening a day node loads its entries on demand; closing one refits the column.
    connect(food_tree, &QTreeWidget::itemExpanded, this, &DayInputPage::fillDayNode);
    connect(food_tree, &QTreeWidget::itemCollapsed, this, &DayInputPage::fitDayTree);
    connect(food_tree, &QTreeWidget::itemClicked, this, &DayInputPage::food_treeClick);
    // Mouse click and keyboard activation both show the chosen day.
    connect(food_tree, &QTreeWidget::itemActivated, this, &DayInputPage::food_treeClick);
    connect(food_tree, &QWidget::customContextMenuRequested, this, &DayInputPage::treeContextMenu);
    connect(aufklappen1, &QAction::triggered, food_tree, &QTreeWidget::expandAll);
    connect(zuklappen1, &QAction::triggered, food_tree, &QTreeWidget::collapseAll);
    connect(Tagneuberechnen1, &QAction::triggered, this, &DayInputPage::tag_berechnen_click);
    connect(tag_loe1, &QAction::triggered, this, &DayInputPage::tag_loe1Click);
    connect(agklonen1, &QAction::triggered, this, &DayInputPage::agklonen1Click);
    // printDay is optional; while it is empty, the action does nothing.
    connect(Tagdrucken1, &QAction::triggered, this, [this] {
        if (printDay) printDay(currentDate());
    });
    connect(TagDrucken, &QPushButton::clicked, this, [this] {
        if (printDay) printDay(currentDate());
    });
    connect(dayInfo, &QPushButton::clicked, this, [this] {
        // The info window opens only after ensureCurrent succeeds, so a stale display is
        // recalculated first.
        if (showDayInfo && ensureCurrent()) showDayInfo(currentDate());
    });
    // Reloading rebuilds the tree and then shows its top node.
    connect(Neuladen1, &QAction::triggered, this, [this] {
        buildDayFoodTree();
        LoadFirstTreeNode();
    });
    connect(SpeedButton6, &QPushButton::clicked, this, &DayInputPage::SpeedButton6Click);
    connect(tag_loeschen, &QPushButton::clicked, this, &DayInputPage::tag_loe1Click);
    connect(tag_berechnen, &QPushButton::clicked, this, &DayInputPage::tag_berechnen_click);
    connect(SpeedButton10, &QPushButton::clicked, this, &DayInputPage::SpeedButton10Click);
    connect(SpeedButton11, &QPushButton::clicked, this, &DayInputPage::SpeedButton11Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &DayInputPage::SpeedButton5Click);
    // A double click or Enter on a personal food adds it, just like SpeedButton10.
    connect(plm, &QTreeWidget::itemDoubleClicked, this, &DayInputPage::SpeedButton10Click);
    connect(plm, &QTreeWidget::itemActivated, this, &DayInputPage::SpeedButton10Click);
    connect(tp, &QTreeWidget::itemDoubleClicked, this, &DayInputPage::tpDblClick);
    connect(RadioButton5, &QRadioButton::clicked, this, &DayInputPage::RadioButton5Click);
    // Both buttons share one slot, which reads RadioButton6's state.
    connect(RadioButton6, &QRadioButton::clicked, this, &DayInputPage::RadioButton5Click);
    connect(sums, &NutrientSumPanel::waterToggled, this, &DayInputPage::CheckBox1Click);
    // A spinner change is copied into Edit27 as a whole number, marked modified and handled like a
    // finished edit. The m_filling check skips the value that ladeTPlm sets while loading a day.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling) return;
        Edit27->setText(QString::number(v));
        Edit27->setModified(true);
        day_wasserExit();
    });
    // Finishing an edit in any of the three body fields runs the same handler.
    for (QLineEdit* e : {Edit27, Edit26, day_wasser})
        connect(e, &QLineEdit::editingFinished, this, &DayInputPage::day_wasserExit);

    connect(tpInfo, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* row = tp->currentItem())
            showLMInfo(row->data(0, ListRole::Id2).toString(), row->text(2).trimmed().toDouble());
    });
    connect(plmInfo, &QPushButton::clicked, this, [this] {
        // The personal list passes only the row's id, with no amount.
        if (QTreeWidgetItem* row = plm->currentItem()) showLMInfo(row->data(0, ListRole::Id).toString());
    });
    // The default search is the food search dialog. Being a public member, it can be replaced.
    searchFood = [this](QString* number, QString* name) { return FoodSearchDialog::chooseFood(number, name, this); };
    // The print action starts disabled until the tree menu checks printDay.
    Tagdrucken1->setEnabled(false);
    // A fresh page counts as current, since no day has been changed yet.
    setDayStatus(true);
    Label34->setText(QStringLiteral("Tagesprotokoll vom: ") + currentDate());
}

// ---- State ----

QString DayInputPage::currentDate() const { return day_datum->text(); }

// The id is empty without a current user.
QString DayInputPage::currentUserId() const { return hasUser() ? currentUser().UserId : QString(); }

QString DayInputPage::currentDayId() const
{
    // The day id is also empty without a user, with no lookup made.
    return hasUser() ? findDayId(currentUserId(), currentDate()) : QString();
}

bool DayInputPage::isCurrent() const { return dayStatusSafed->Status(); }

bool DayInputPage::hasUser() const { return hasCurrentUser(); }

DayTargets DayInputPage::targets() const
{
    // Without a user, default-constructed targets are used.
    return hasUser() ? DayTargets::fromUser(currentUser()) : DayTargets{};
}

void DayInputPage::setDayStatus(bool current) { dayStatusSafed->setStatus(current); }

void DayInputPage::setBusyState(bool busy)
{
    // The main window is preferred, falling back to the page's top-level window. setBusy receives
    // the inverted flag.
    QWidget* form = MainWindow::instance() ? static_cast<QWidget*>(MainWindow::instance()) : window();
    setBusy(form, !busy);
}

// ---- Lists and refreshes ----

void DayInputPage::ladepersm() { ::ladepersm(plm); }

void DayInputPage::refreshForUser()
{
    // While the main window starts, its own steps show the user's years, days and today.
    if (MainWindow* w = MainWindow::instance(); w && w->isStartingUp()) return;
    setDayStatus(true);
    // Years come first because buildDayFoodTree reads the chosen year.
    getYearList();
    food_tree->clearAll();
    buildDayFoodTree();
    ladepersm();
    // With a user, today is shown. Without one, the head is reset and the entries cleared, and
    // since the reset head does not exist, the sums are shown for an empty day id.
    if (hasUser())
        selectToday();
    else {
        m_head = DayHead();
        tp->clear();
        loadDAY_SUM();
    }
}

void DayInputPage::refreshTargets()
{
    // Reloading the day redraws the energy gauge with the new targets, and the sums follow.
    ladeTPlm(currentDate(), currentUserId());
    loadDAY_SUM();
}
