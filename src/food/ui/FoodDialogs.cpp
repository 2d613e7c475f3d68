/*
 * Provides three dialogs on the food data: a word search that returns one chosen food, a copy
 * dialog that adds ticked foods of another user to the current user's personal list, and a manager
 * for the user's own food groups. Each dialog fills TListviewDB lists from query results, reading
 * ids from the row id and names from column 0. The copy and group dialogs reload their lists on
 * every show. After changes they emit a signal so callers can refresh.
 */
#include "food/ui/FoodDialogs.h"

#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "db/Platform.h"
#include "food/FoodGroups.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodUiServices.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// checkboxes decides whether rows can be ticked; tree decoration is always off.
TListviewDB* list(QWidget* parent, const char* name, bool checkboxes)
{
    auto* l = named(new TListviewDB(parent), name);
    l->setCheckboxes(checkboxes);
    l->setRootIsDecorated(false);
    return l;
}

// Collects the ids of ticked rows in list order; with nothing ticked the result is empty.
QStringList tickedIds(TOstListview* view)
{
    QStringList ids;
    for (int i = 0; i < view->count(); ++i)
        if (view->row(i)->checkState(0) == Qt::Checked) ids << view->get_IDSTR(i);
    return ids;
}

// Works like tickedIds but returns the visible names from column 0.
QStringList tickedCaptions(TOstListview* view)
{
    QStringList captions;
    for (int i = 0; i < view->count(); ++i)
        if (view->row(i)->checkState(0) == Qt::Checked) captions << view->getCaptionOfItemindex(i);
    return captions;
}
}  // namespace

// ---- FoodSearchDialog (TForm5) ----

FoodSearchDialog::FoodSearchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Suche im Nachschlagewerk"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Suchwort:"), this));
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->installEventFilter(this);
    row->addWidget(Edit1, 1);
    Suche = named(new QPushButton(QStringLiteral("Suche"), this), "Suche");
    // Auto-default is off on every button, so Return in the search field reaches only the event
    // filter and does not also press a dialog button.
    Suche->setAutoDefault(false);
    row->addWidget(Suche);
    layout->addLayout(row);
    searchLanguage = named(new QLabel(this), "searchLanguage");
    layout->addWidget(searchLanguage);
    lv = list(this, "lv", false);
    layout->addWidget(lv, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    uebernehmen = named(new QPushButton(QStringLiteral("übernehmen"), this), "uebernehmen");
    uebernehmen->setAutoDefault(false);
    abbrechen = named(new QPushButton(QStringLiteral("abbrechen"), this), "abbrechen");
    abbrechen->setAutoDefault(false);
    buttons->addWidget(uebernehmen);
    buttons->addWidget(abbrechen);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(Suche, &QPushButton::clicked, this, &FoodSearchDialog::SucheClick);
    connect(uebernehmen, &QPushButton::clicked, this, &FoodSearchDialog::uebernehmenClick);
    connect(abbrechen, &QPushButton::clicked, this, &FoodSearchDialog::abbrechenClick);
    connect(lv, &QTreeWidget::itemDoubleClicked, this, &FoodSearchDialog::uebernehmenClick);
}

bool FoodSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter in the search field starts the search and is consumed.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SucheClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FoodSearchDialog::SucheClick()
{
    const bool german = foodNamesGerman();
    const FoodSearchResult r = searchFoodsByWord(Edit1->text(), german);
    if (r.status == FoodSearchResult::TooShort) {
        messages().error(r.message());
        return;
    }
    // When the result has no table, the list is left as it is; no message is shown when nothing is
    // found.
    if (!r.table) return;
    lv->clear();
    db_putinFoodLV(*r.table, lv, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"), nullptr, false);
    searchLanguage->setText(r.languageNote());
}

void FoodSearchDialog::uebernehmenClick()
{
    QTreeWidgetItem* current = lv->currentItem();
    // Without a current row, the previous choice is cleared and the dialog stays open with an
    // error.
    if (!current) {
        m_number.clear();
        m_name.clear();
        messages().error(QStringLiteral("Bitte wählen Sie erst ein Lebensmittel aus oder klicken Sie auf den Button "
                                        "\"Abbruch\"."));
        return;
    }
    // The number is the row's id; the name is the trimmed caption.
    m_number = lv->get_IDSTR(lv->indexOfTopLevelItem(current));
    m_name = current->text(0).trimmed();
    accept();
}

void FoodSearchDialog::abbrechenClick()
{
    // Clearing the choice before reject makes chooseFood report false.
    m_number.clear();
    m_name.clear();
    reject();
}

bool FoodSearchDialog::chooseFood(QString* number, QString* name, QWidget* parent)
{
    MainWindow* main = MainWindow::instance();
    // Returns false without opening anything when the main window disallows dialogs. The result
    // depends only on whether a number was chosen, so the output pointers are written only on
    // success and must then be non-null.
    if (main && !main->dialogsAllowed()) return false;
    // Without a parent, the main window is used.
    FoodSearchDialog dialog(parent ? parent : main);
    centerOverMain(&dialog);
    dialog.exec();
    if (dialog.chosenNumber().isEmpty()) return false;
    *number = dialog.chosenNumber();
    *name = dialog.chosenName();
    return true;
}

// ---- PersonalFoodCopyDialog (TForm7) ----

PersonalFoodCopyDialog::PersonalFoodCopyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Import"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Import der Lebensmittel anderer Benutzer:"), this));
    auto* grid = new QGridLayout;
    lv = list(this, "lv", false);
    lv->addColumn(QStringLiteral("Benutzer"));
    lv->addColumn(QStringLiteral("Benutzer-ID"));
    lv2 = list(this, "lv2", true);
    lv1 = list(this, "lv1", true);
    grid->addWidget(new QLabel(QStringLiteral("Benutzer:"), this), 0, 0);
    grid->addWidget(lv, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Lebensmittel des Benutzers:"), this), 0, 1);
    grid->addWidget(lv2, 1, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    hinzufuegen = named(new QPushButton(QStringLiteral(">>"), this), "hinzufuegen");
    hinzufuegen->setToolTip(QStringLiteral("Markierte Lebensmittel zu Ihren Lebensmitteln hinzufügen"));
    entfernen = named(new QPushButton(QStringLiteral("<<"), this), "entfernen");
    entfernen->setToolTip(QStringLiteral("Markierte Lebensmittel aus Ihren Lebensmitteln entfernen"));
    middle->addWidget(hinzufuegen);
    middle->addWidget(entfernen);
    middle->addStretch();
    grid->addLayout(middle, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ihre Lebensmittel:"), this), 0, 3);
    grid->addWidget(lv1, 1, 3);
    layout->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    allemarkieren = named(new QPushButton(QStringLiteral("Alle makieren"), this), "allemarkieren");
    alledemarkieren = named(new QPushButton(QStringLiteral("Alle demakieren"), this), "alledemarkieren");
    Ok = named(new QPushButton(QStringLiteral("Ok"), this), "Ok");
    buttons->addWidget(allemarkieren);
    buttons->addWidget(alledemarkieren);
    buttons->addStretch();
    buttons->addWidget(Ok);
    layout->addLayout(buttons);
    resize(860, 520);

    connect(lv, &QTreeWidget::itemClicked, this, &PersonalFoodCopyDialog::lvClick);
    connect(allemarkieren, &QPushButton::clicked, lv2, &TOstListview::SelectAllRows);
    connect(alledemarkieren, &QPushButton::clicked, lv2, &TOstListview::DeSelectAllRows);
    connect(hinzufuegen, &QPushButton::clicked, this, &PersonalFoodCopyDialog::hinzufuegenClick);
    connect(entfernen, &QPushButton::clicked, this, &PersonalFoodCopyDialog::entfernenClick);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
}

void PersonalFoodCopyDialog::showEvent(QShowEvent* event)
{
    // The lists are refilled on every show, so they reflect changes made since the last opening.
    fillLists();
    QDialog::showEvent(event);
}

void PersonalFoodCopyDialog::fillLists()
{
    lv->clear();
    // User rows take their ids from pindex; the other user's food list stays empty until a user is
    // clicked.
    db_putinLV(*userNames(), lv, QStringLiteral("pindex"));
    lv2->clear();
    ladeLv1();
}

void PersonalFoodCopyDialog::ladeLv1()
{
    lv1->clear();
    const int uid = currentFoodUser();
    if (uid > 0) db_putinLV(*personalFoodNames(uid), lv1, QStringLiteral("NDB_NO"));
}

void PersonalFoodCopyDialog::lvClick()
{
    QTreeWidgetItem* current = lv->currentItem();
    if (!current) return;
    // The user row's id is converted to int; text that is not a number gives 0.
    const int uid = lv->get_IDSTR(lv->indexOfTopLevelItem(current)).toInt();
    lv2->clear();
    db_putinLV(*personalFoodNames(uid), lv2, QStringLiteral("NDB_NO"));
}

void PersonalFoodCopyDialog::hinzufuegenClick()
{
    // A negative result shows an error, and only a positive one emits personalListChanged; zero
    // does neither. The own list is reloaded in every case.
    const int added = addToPersonalList(tickedIds(lv2), currentFoodUser());
    if (added < 0) messages().error(QStringLiteral("Die Lebensmittel konnten nicht hinzugefügt werden."));
    ladeLv1();
    if (added > 0) emit personalListChanged();
}

void PersonalFoodCopyDialog::entfernenClick()
{
    const QStringList ids = tickedIds(lv1);
    // With nothing ticked it returns early; otherwise the list is reloaded and personalListChanged
    // is emitted even when removal failed.
    if (ids.isEmpty()) return;
    if (!removeFromPersonalList(ids, currentFoodUser()))
        messages().error(QStringLiteral("Die Lebensmittel konnten nicht entfernt werden."));
    ladeLv1();
    emit personalListChanged();
}

// ---- FoodGroupDialog (TForm12) ----

FoodGroupDialog::FoodGroupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Lebensmittelgruppen verwalten"));
    auto* layout = new QVBoxLayout(this);
    lv = list(this, "lv", true);
    lv->addColumn(QStringLiteral("Lebensmittelgruppe"));
    layout->addWidget(lv, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Bezeichnung:"), this));
    Edit1 = named(new QLineEdit(this), "Edit1");
    // Group names are limited to 49 characters.
    Edit1->setMaxLength(49);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    neuSpeichern = named(new QPushButton(QStringLiteral("Neu speichern"), this), "neuSpeichern");
    loeschen = named(new QPushButton(QStringLiteral("Löschen"), this), "loeschen");
    neu = named(new QPushButton(QStringLiteral("Neu"), this), "neu");
    schliessen = named(new QPushButton(QStringLiteral("Schließen"), this), "schliessen");
    for (QPushButton* b : {neuSpeichern, loeschen, neu, schliessen}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    resize(420, 420);

    connect(neuSpeichern, &QPushButton::clicked, this, &FoodGroupDialog::neuSpeichernClick);
    connect(loeschen, &QPushButton::clicked, this, &FoodGroupDialog::loeschenClick);
    connect(neu, &QPushButton::clicked, this, &FoodGroupDialog::neuClick);
    connect(schliessen, &QPushButton::clicked, this, &FoodGroupDialog::schliessenClick);
}

void FoodGroupDialog::showEvent(QShowEvent* event)
{
    ladeGruppen();
    QDialog::showEvent(event);
}

void FoodGroupDialog::ladeGruppen()
{
    lv->clear();
    const int uid = currentFoodUser();
    // Group rows take their ids from FdGrp_Cd; without a positive user the list stays empty.
    if (uid > 0) db_putinLVid(*ownFoodGroups(uid), lv, QStringLiteral("FdGrp_Cd"));
}

void FoodGroupDialog::neuSpeichernClick()
{
    const int uid = currentFoodUser();
    // Saving needs a positive user id. groupsChanged fires only on success, and the list is
    // reloaded either way.
    if (uid <= 0) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    if (saveNewFoodGroup(Edit1->text(), uid)) emit groupsChanged();
    ladeGruppen();
}

void FoodGroupDialog::loeschenClick()
{
    // Deletion goes by the ticked group names, not their codes; the signal fires when at least one
    // group was deleted.
    const QStringList names = tickedCaptions(lv);
    if (names.isEmpty()) return;
    if (!messages().confirm(QStringLiteral("Möchten Sie wirklich diese(n) Lebensmittelgruppe löschen ?"))) return;
    if (deleteFoodGroups(names, currentFoodUser()) > 0) emit groupsChanged();
    ladeGruppen();
}

void FoodGroupDialog::neuClick() { Edit1->clear(); }

void FoodGroupDialog::schliessenClick()
{
    // Closing always emits groupsChanged, even when nothing changed, and then accepts.
    emit groupsChanged();
    accept();
}
