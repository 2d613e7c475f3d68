#include "day/ui/DayInputPage.h"

#include "core/AppEvents.h"
#include "core/TextRoutines.h"
#include "app/ui/MainWindow.h"
#include "widgets/StatusWindow.h"
#include "day/Recalculation.h"
#include "day/ui/NutrientSumPanel.h"
#include "day/ui/AmountDialog.h"
#include "day/ui/CalendarDialog.h"
#include "widgets/TStatusLabel.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodDialogs.h"
#include "food/ui/FoodUiServices.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/THelpPopUp.h"
#include "widgets/TOstListview.h"
#include "widgets/TTreeView_DB.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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

const QString kNoPersonalRow =
    QStringLiteral("Bitte wählen Sie erst einen Eintrag aus Ihrer persönlichen Lebensmittelliste aus.");
const QString kEmptyProtocol = QStringLiteral("Es befinden sich keine Werte in Ihrem Protkoll.");
const QString kEmptyDay = QStringLiteral("Ihr Tagesprotokoll ist leer. Ein Neubrechnung ist nicht möglich.");
const QString kNoDayData = QStringLiteral("Für diesen Tag liegen noch keine Daten vor.");

QLineEdit* numberField(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), e));
    // Room for the whole value ("123.45") with the frame and the text margins.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 16);
    e->setMaximumWidth(90);
    // A typed comma is a decimal point.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (!t.contains(QLatin1Char(','))) return;
        const int pos = e->cursorPosition();
        e->setText(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
        e->setCursorPosition(pos);
    });
    return e;
}

QString yearOf(const QString& date) { return date.mid(6, 4); }

}  // namespace

DayInputPage::DayInputPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DayInputPage"));
    auto* outer = new QVBoxLayout(this);

    // Head line: the current day and the status of the display.
    auto* head = new QHBoxLayout;
    day_datum = new QLabel(appClock().today().toString(QStringLiteral("dd.MM.yyyy")), this);
    day_datum->setObjectName(QStringLiteral("day_datum"));
    QFont big = day_datum->font();
    big.setPointSize(12);
    day_datum->setFont(big);
    day_datum->setStyleSheet(QStringLiteral("color: rgb(9,145,54);"));
    Label34 = new QLabel(this);
    Label34->setObjectName(QStringLiteral("Label34"));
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
    split->setChildrenCollapsible(false);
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

    treepopup = new QMenu(this);
    treepopup->setObjectName(QStringLiteral("treepopup"));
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
    Edit27 = numberField(values, QStringLiteral("Edit27"));
    UpDown1 = new QSpinBox(values);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 300);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows: the value is in Edit27.
    UpDown1->setFixedWidth(UpDown1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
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
    rightBox->addWidget(sums->pieBox, 1);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 6);
    split->setStretchFactor(2, 3);

    // Below: the day's sums and the gauges, as high as they need.
    auto* sumsBox = new QGroupBox(QStringLiteral("Tagesübersicht"), this);
    sumsBox->setObjectName(QStringLiteral("GroupBoxTagesuebersicht"));
    auto* sumsLayout = new QHBoxLayout(sumsBox);
    sums->setParent(sumsBox);
    sumsLayout->addWidget(sums, 1);
    // At the side: all nutrients of the day, sorted into their categories.
    auto* infoColumn = new QVBoxLayout;
    infoColumn->addStretch();
    dayInfo = new QPushButton(QStringLiteral("Info"), sumsBox);
    dayInfo->setObjectName(QStringLiteral("dayInfo"));
    dayInfo->setToolTip(QStringLiteral("Alle Nährwerte des Tages"));
    dayInfo->setFixedWidth(dayInfo->fontMetrics().horizontalAdvance(dayInfo->text()) + 28);
    infoColumn->addWidget(dayInfo);
    sumsLayout->addLayout(infoColumn);
    outer->addWidget(sumsBox, 0);

    connect(year_list, &QComboBox::activated, this, &DayInputPage::year_listChange);
    connect(food_tree, &QTreeWidget::itemExpanded, this, &DayInputPage::fillDayNode);
    connect(food_tree, &QTreeWidget::itemCollapsed, this, &DayInputPage::fitDayTree);
    connect(food_tree, &QTreeWidget::itemClicked, this, &DayInputPage::food_treeClick);
    connect(food_tree, &QTreeWidget::itemActivated, this, &DayInputPage::food_treeClick);
    connect(food_tree, &QWidget::customContextMenuRequested, this, &DayInputPage::treeContextMenu);
    connect(aufklappen1, &QAction::triggered, food_tree, &QTreeWidget::expandAll);
    connect(zuklappen1, &QAction::triggered, food_tree, &QTreeWidget::collapseAll);
    connect(Tagneuberechnen1, &QAction::triggered, this, &DayInputPage::tag_berechnen_click);
    connect(tag_loe1, &QAction::triggered, this, &DayInputPage::tag_loe1Click);
    connect(agklonen1, &QAction::triggered, this, &DayInputPage::agklonen1Click);
    connect(Tagdrucken1, &QAction::triggered, this, [this] {
        if (printDay) printDay(currentDate());
    });
    connect(TagDrucken, &QPushButton::clicked, this, [this] {
        if (printDay) printDay(currentDate());
    });
    connect(dayInfo, &QPushButton::clicked, this, [this] {
        if (showDayInfo && ensureCurrent()) showDayInfo(currentDate());
    });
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
    connect(plm, &QTreeWidget::itemDoubleClicked, this, &DayInputPage::SpeedButton10Click);
    connect(plm, &QTreeWidget::itemActivated, this, &DayInputPage::SpeedButton10Click);
    connect(tp, &QTreeWidget::itemDoubleClicked, this, &DayInputPage::tpDblClick);
    connect(RadioButton5, &QRadioButton::clicked, this, &DayInputPage::RadioButton5Click);
    connect(RadioButton6, &QRadioButton::clicked, this, &DayInputPage::RadioButton5Click);
    connect(sums, &NutrientSumPanel::waterToggled, this, &DayInputPage::CheckBox1Click);
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling) return;
        Edit27->setText(QString::number(v));
        Edit27->setModified(true);
        day_wasserExit();
    });
    for (QLineEdit* e : {Edit27, Edit26, day_wasser})
        connect(e, &QLineEdit::editingFinished, this, &DayInputPage::day_wasserExit);

    connect(tpInfo, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* row = tp->currentItem())
            showLMInfo(row->data(0, ListRole::Id2).toString(), row->text(2).trimmed().toDouble());
    });
    connect(plmInfo, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* row = plm->currentItem()) showLMInfo(row->data(0, ListRole::Id).toString());
    });
    searchFood = [this](QString* number, QString* name) { return FoodSearchDialog::chooseFood(number, name, this); };
    Tagdrucken1->setEnabled(false);
    setDayStatus(true);
    Label34->setText(QStringLiteral("Tagesprotokoll vom: ") + currentDate());
}

// ---- State ----

QString DayInputPage::currentDate() const { return day_datum->text(); }

QString DayInputPage::currentUserId() const { return hasUser() ? currentUser().UserId : QString(); }

QString DayInputPage::currentDayId() const
{
    return hasUser() ? findDayId(currentUserId(), currentDate()) : QString();
}

bool DayInputPage::isCurrent() const { return dayStatusSafed->Status(); }

bool DayInputPage::hasUser() const { return hasCurrentUser(); }

DayTargets DayInputPage::targets() const
{
    return hasUser() ? DayTargets::fromUser(currentUser()) : DayTargets{};
}

void DayInputPage::setDayStatus(bool current) { dayStatusSafed->setStatus(current); }

void DayInputPage::setBusyState(bool busy)
{
    QWidget* form = MainWindow::instance() ? static_cast<QWidget*>(MainWindow::instance()) : window();
    setBusy(form, !busy);
}

// ---- Day tree ----

void DayInputPage::getYearList()
{
    const QString shown = year_list->currentText().isEmpty() ? QString::number(appClock().today().year())
                                                              : year_list->currentText();
    QStringList years = dayYears();
    if (!years.contains(shown)) {
        years << shown;
        years.sort();
    }
    year_list->blockSignals(true);
    year_list->clear();
    year_list->addItems(years);
    year_list->setCurrentIndex(int(years.indexOf(shown)));
    year_list->blockSignals(false);
}

void DayInputPage::setYear(const QString& year)
{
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
    year_list->setCurrentIndex(year_list->findText(year));
    year_list->blockSignals(false);
}

void DayInputPage::year_listChange() { buildDayFoodTree(); }

void DayInputPage::buildDayFoodTree()
{
    if (!hasUser()) return;
    food_tree->clearAll();
    if (year_list->currentText().isEmpty()) setYear(QString::number(appClock().today().year()));
    // A day's entries are read when its node opens: a year of days is shown at once.
    const QList<DayTreeDay> days = dayTree(currentUserId(), year_list->currentText());
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(days.size());
    for (const DayTreeDay& d : days) {
        auto* node = new QTreeWidgetItem(QStringList{d.date});
        node->setData(0, TreeRole::Id, d.dayId);
        node->setData(0, TreeRole::Bereich, QStringLiteral("dayid"));
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        nodes << node;
    }
    food_tree->addTopLevelItems(nodes);  // in one step: the view lays them out once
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
    const int depth = (widest->parent() ? 1 : 0) + (food_tree->rootIsDecorated() ? 1 : 0);
    const QModelIndex index = food_tree->indexFromItem(widest);
    food_tree->setColumnWidth(0, food_tree->sizeHintForIndex(index).width() + food_tree->indentation() * depth);
}

void DayInputPage::fillDayNode(QTreeWidgetItem* node)
{
    if (!node || node->parent()) return;
    const QString dayId = food_tree->getDB_ID_FromNode(node);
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
    if (!node || node->parent() || !node->isSelected()) return;
    const QString date = node->text(0);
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
    day_datum->setText(date);
    getYearList();
    setYear(yearOf(date));
    buildDayFoodTree();
    showDay(date);
    setDayStatus(true);
}

void DayInputPage::ladeTPlm(const QString& date, const QString& uid)
{
    m_filling = true;
    tp->clear();
    if (tp->columnCount() != 5)
        tp->setHeaderLabels({QStringLiteral("Uhrzeit"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                             QStringLiteral("KCal"), QStringLiteral("% KCAL")});
    m_head = DayHead();
    if (!uid.isEmpty() && hasUser()) {
        m_head = loadDayHead(uid, date);
        // Each row stands for exactly one entry: its row id is the entry number.
        for (const DayEntry& e : loadDayEntries(uid, date, foodNamesGerman())) {
            tp->addRow(e.time, {e.name, formatValue(numberText(e.amount)), formatValue(numberText(e.kcal)),
                                numberText(e.kcalShare)});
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
    sums->showSums(m_head.exists ? m_head.dayId : QString(), t, dayLimitFor(m_head, t, RadioButton6->isChecked()));
}

void DayInputPage::RadioButton5Click()
{
    if (m_filling) return;
    const DayTargets t = targets();
    sums->redrawEnergyGauge(dayLimitFor(m_head, t, RadioButton6->isChecked()));
    // The choice belongs to the day: keep it at once when the day is stored.
    if (m_head.exists) saveDailyFatAndWeight();
}

void DayInputPage::CheckBox1Click() { loadDAY_SUM(); }

// ---- Head values ----

bool DayInputPage::readBodyField(QLineEdit* field, const QString& caption, double* value)
{
    const QString t = normalizeNumberText(field->text());
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    const AmountInput in = parseAmount(t);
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
    if (m_filling || !hasUser()) return;
    const bool modified = Edit27->isModified() || Edit26->isModified() || day_wasser->isModified();
    if (!modified) return;
    if (saveDailyFatAndWeight())
        for (QLineEdit* e : {Edit27, Edit26, day_wasser}) e->setModified(false);
}

bool DayInputPage::collectHeadInput(DayHeadInput* in)
{
    if (!readBodyField(Edit27, QStringLiteral("Tages-Körpergewicht (KG):"), &in->weight) ||
        !readBodyField(Edit26, QStringLiteral("Tages-Körperfettanteil (%):"), &in->fat) ||
        !readBodyField(day_wasser, QStringLiteral("Tages-Wasseranteil (%):"), &in->water))
        return false;
    in->training = RadioButton6->isChecked();
    in->limit = dayLimitFor(m_head, targets(), in->training);
    return true;
}

bool DayInputPage::storeHead(const DayHeadInput& in)
{
    QString error;
    const QString dayId = saveDayHead(currentUserId(), currentDate(), in, targets().weight, &error);
    if (dayId.isEmpty()) {
        messages().error(error);
        return false;
    }
    m_head = loadDayHead(currentUserId(), currentDate());
    if (in.weight == 0) {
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
    if (!isCurrent() && !calculateCurrentDay()) return false;
    DayHeadInput in;
    return collectHeadInput(&in) && storeHead(in);
}

// ---- Calculation ----

bool DayInputPage::calculateCurrentDay()
{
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
    if (out.dayFound) {
        runDayFollowUp({out.dayId, currentDate(), currentUserId(), currentUser().Username}, currentUser());
        emit AppEvents::instance().dayChanged(out.dayId);
    }
    return true;
}

bool DayInputPage::ensureCurrent()
{
    if (isCurrent()) return true;
    if (tp->isEmpty()) return calculateCurrentDay();
    tag_berechnen_click();
    return isCurrent();
}

void DayInputPage::tag_berechnen_click()
{
    if (!hasUser()) return;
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
    setDayStatus(true);
    const bool saved = saveDailyFatAndWeight();
    setDayStatus(wasCurrent);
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
    addFoodToDay(row->data(0, ListRole::Id).toString(), row->text(0));
}

void DayInputPage::SpeedButton5Click()
{
    if (!searchFood) return;
    QString ndbNo, name;
    if (searchFood(&ndbNo, &name) && !ndbNo.isEmpty()) addFoodToDay(ndbNo, name);
}

void DayInputPage::addFoodToDay(const QString& ndbNo, const QString& name)
{
    if (!hasUser() || ndbNo.trimmed().isEmpty()) return;
    // The day's head values are kept first; a day that has no row yet gets it (with them)
    // only when the food is really added.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ready = isCurrent() || calculateCurrentDay();
    DayHeadInput head;
    if (ready) ready = collectHeadInput(&head);
    if (ready && m_head.exists) ready = storeHead(head);
    QApplication::restoreOverrideCursor();
    if (!ready) return;
    AmountDialog& dialog = amountDialog();
    dialog.setFood(ndbNo, name);
    if (!dialog.execute()) return;
    setBusyState(true);
    const bool newDay = !m_head.exists;
    const EntryResult r = addDayEntry(currentUserId(), currentDate(), ndbNo, dialog.amountText(), dialog.timeText());
    if (r.ok && newDay) storeHead(head);
    setBusyState(false);
    if (!r.ok) {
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
    if (!m_head.dayId.isEmpty()) emit AppEvents::instance().dayChanged(m_head.dayId);
}

void DayInputPage::tpDblClick()
{
    QTreeWidgetItem* row = tp->currentItem();
    if (!row || !hasUser()) return;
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
    emit AppEvents::instance().dayChanged(r.dayRemoved ? QString() : m_head.dayId);
}

// ---- Days ----

void DayInputPage::SpeedButton6Click()
{
    if (!isCurrent() && !ensureCurrent()) return;
    const QString date = CalendarDialog::chooseDate(this);
    if (date.isEmpty()) return;
    food_tree->collapseAll();
    day_datum->setText(date);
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
    if (!ok) messages().error(error);
    setDayStatus(true);
    buildDayFoodTree();
    if (food_tree->topLevelItemCount() > 0)
        LoadFirstTreeNode();
    else
        showDay(date);
    emit AppEvents::instance().dayChanged(QString());
}

void DayInputPage::agklonen1Click()
{
    if (!hasUser()) return;
    if (!isCurrent() && !ensureCurrent()) return;
    const QString source = currentDate();
    const QString target = CalendarDialog::chooseDate(this);
    if (target.isEmpty()) return;
    setBusyState(true);
    const CloneResult r = cloneDay(currentUserId(), source, target);
    setBusyState(false);
    switch (r.status) {
    case CloneStatus::TargetExists: messages().error(cloneExistsMessage(target)); return;
    case CloneStatus::NoSource: messages().error(kNoDayData); return;
    case CloneStatus::Failed: messages().error(r.error); return;
    case CloneStatus::Cloned: break;
    }
    day_datum->setText(target);
    getYearList();
    setYear(yearOf(target));
    buildDayFoodTree();
    showDay(target);
    setDayStatus(true);
    runDayFollowUp({r.dayId, target, currentUserId(), currentUser().Username}, currentUser());
    emit AppEvents::instance().dayChanged(r.dayId);
    messages().info(clonedMessage(source, target));
}

// ---- Lists and refreshes ----

void DayInputPage::ladepersm() { ::ladepersm(plm); }

void DayInputPage::refreshForUser()
{
    // While the main window starts, its own steps show the user's years, days and today.
    if (MainWindow* w = MainWindow::instance(); w && w->isStartingUp()) return;
    setDayStatus(true);
    getYearList();
    food_tree->clearAll();
    buildDayFoodTree();
    ladepersm();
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
    ladeTPlm(currentDate(), currentUserId());
    loadDAY_SUM();
}
