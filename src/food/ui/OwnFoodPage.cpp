/*
 * Builds the page for entering a user's own foods and handles its actions. The left pane holds
 * German and English name fields, a group combo, a number label, a view switch and a two-column
 * value table. The right pane holds a checkable list of the user's own foods, a delete button, the
 * import/export buttons and a progress bar. Label171 is the shared state: "?" means a new food is
 * being entered, and any other text is the number of the loaded food that "Ändern" changes.
 * Saving, changing, deleting and importing reload the list through ladenst and emit foodsChanged
 * when data changed.
 */
#include "food/ui/OwnFoodPage.h"

#include "app/ui/MainWindow.h"
#include "db/Platform.h"
#include "food/ExpFile.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodUiServices.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/THelpPopUp.h"
#include "widgets/TOstListview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Column-0 items of the value table carry the nutrient number under this role. setEditorRows
// writes it and editorRows reads it back, so the caption text never has to be mapped back to a
// number.
constexpr int kNumberRole = Qt::UserRole;

// Value cells accept digits and the decimal point; a comma becomes a point; backspace and
// the cursor keys work; every other key, Enter included, is discarded.
class ValueKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets the key reach the cell editor, and returning true swallows it; events
    // other than key presses go to the base class. For example, "5" and "." pass through, ","
    // inserts a point and is swallowed, and "a" is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape: return false;
        default: break;
        }
        // Keys with an empty text (modifier keys) or a longer text never match the one-character
        // test, so they are discarded by the final return.
        const QString text = key->text();
        if (text.size() == 1 && (text.at(0).isDigit() || text == QLatin1String("."))) return false;
        if (text == QLatin1String(",")) {
            // The point is inserted only when the watched object is a QLineEdit; otherwise the
            // comma is simply dropped.
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->insert(QStringLiteral("."));
            return true;
        }
        return true;
    }
};

// Installed only on column 1 ("Menge"), so only value cells get the key filter.
class ValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setObjectName(QStringLiteral("Edit2"));
        // The filter is parented to the editor, so it is destroyed with it; every newly created
        // editor gets its own filter.
        editor->installEventFilter(new ValueKeyFilter(editor));
        return editor;
    }
};

// Characters the name fields never take.
bool forbiddenNameCharacter(const QString& text)
{
    // Only a one-character key text is tested, so a text of any other length is never counted as
    // forbidden.
    static const QString forbidden = QStringLiteral("\"%=?&/_\u00B0^\\");
    return text.size() == 1 && forbidden.contains(text.at(0));
}
}  // namespace

OwnFoodPage::OwnFoodPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OwnFoodPage"));
    auto* outer = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split);

    // Left: names, group, view and value editor.
    auto* left = new QWidget(split);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    auto* form = new QGridLayout;
    Edit1 = named(new QLineEdit(left), "Edit1");
    // Both name fields take at most 49 characters.
    Edit1->setMaxLength(49);
    eng_bez = named(new QLineEdit(left), "eng_bez");
    eng_bez->setMaxLength(49);
    ComboBox10 = named(new QComboBox(left), "ComboBox10");
    // Not editable, so input() receives the text of a list entry, or an empty text while the list
    // is empty.
    ComboBox10->setEditable(false);
    // "?" is the marker that RadioButton7Click and the change path treat as "no food loaded".
    Label171 = named(new QLabel(QStringLiteral("?"), left), "Label171");
    form->addWidget(new QLabel(QStringLiteral("deutsche Bezeichnung:"), left), 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("englische Bezeichnung:"), left), 1, 0);
    form->addWidget(eng_bez, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Lebensmittelgruppe:"), left), 2, 0);
    form->addWidget(ComboBox10, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Nummer:"), left), 3, 0);
    form->addWidget(Label171, 3, 1);
    leftBox->addLayout(form);
    auto* views = new QHBoxLayout;
    RadioButton7 = named(new QRadioButton(QStringLiteral("Experten Ansicht"), left), "RadioButton7");
    // The expert view starts checked, so viewNutrients returns ActiveNutrients until the simple
    // view is picked.
    RadioButton7->setChecked(true);
    RadioButton9 = named(new QRadioButton(QStringLiteral("Einfache Ansicht"), left), "RadioButton9");
    views->addWidget(RadioButton7);
    views->addWidget(RadioButton9);
    views->addStretch();
    leftBox->addLayout(views);
    // Starts with no rows; rows come only from setEditorRows.
    keyvalues = named(new QTableWidget(0, 2, left), "keyvalues");
    auto* valuesHead = new QHBoxLayout;
    valuesHead->addWidget(new QLabel(QStringLiteral("Menge bezieht sich immer auf 100g !"), left));
    valuesHead->addWidget(new THelpPopUp(keyvalues, left));
    valuesHead->addStretch();
    leftBox->addLayout(valuesHead);
    keyvalues->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Menge")});
    keyvalues->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    keyvalues->verticalHeader()->setVisible(false);
    // Column 0 gets no editing delegate; its items are also made read-only in setEditorRows.
    keyvalues->setItemDelegateForColumn(1, new ValueDelegate(keyvalues));
    keyvalues->setEditTriggers(QAbstractItemView::AllEditTriggers);
    leftBox->addWidget(keyvalues, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(QStringLiteral("Neu speichern"), left), "BitBtn1");
    BitBtn5 = named(new QPushButton(QStringLiteral("Ändern"), left), "BitBtn5");
    BitBtn3 = named(new QPushButton(QStringLiteral("Neu"), left), "BitBtn3");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn3);
    leftBox->addLayout(buttons);

    // Right: own foods, deleting, import and export.
    auto* right = new QWidget(split);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(new QLabel(QStringLiteral("Eigene Lebensmittel:"), right));
    nst = named(new TListviewDB(right), "nst");
    // The checkboxes mark the foods that BitBtn6Click deletes.
    nst->setCheckboxes(true);
    nst->setRootIsDecorated(false);
    nst->addColumn(QStringLiteral("Bezeichnung"));
    nst->addColumn(QStringLiteral("englische Bezeichnung"));
    rightBox->addWidget(nst, 1);
    BitBtn6 = named(new QPushButton(QStringLiteral("markierte löschen"), right), "BitBtn6");
    rightBox->addWidget(BitBtn6, 0, Qt::AlignLeft);
    importExport = named(new QGroupBox(QStringLiteral("Import / Export"), right), "importExport");
    auto* ie = new QGridLayout(importExport);
    lmm_export = named(new QPushButton(QStringLiteral("Export -> Excel"), importExport), "lmm_export");
    lmm_exportDatei = named(new QPushButton(QStringLiteral("Export -> Datei"), importExport), "lmm_exportDatei");
    lmm_importDatei = named(new QPushButton(QStringLiteral("Import <- Datei"), importExport), "lmm_importDatei");
    lmm_gruppen = named(new QPushButton(QStringLiteral("Lebensmittelgruppen"), importExport), "lmm_gruppen");
    ie->addWidget(lmm_export, 0, 0);
    ie->addWidget(lmm_exportDatei, 0, 1);
    ie->addWidget(lmm_importDatei, 1, 0);
    ie->addWidget(lmm_gruppen, 1, 1);
    rightBox->addWidget(importExport);
    ProgressBar = named(new QProgressBar(right), "ProgressBar");
    ProgressBar->setVisible(false);
    rightBox->addWidget(ProgressBar);
    // When the splitter is resized, the left pane grows and shrinks in a 3:2 ratio against the
    // right pane.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // The page itself filters key presses of both name fields; see eventFilter.
    Edit1->installEventFilter(this);
    eng_bez->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &OwnFoodPage::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &OwnFoodPage::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &OwnFoodPage::BitBtn6Click);
    connect(BitBtn3, &QPushButton::clicked, this, &OwnFoodPage::BitBtn3Click);
    connect(nst, &QTreeWidget::itemClicked, this, &OwnFoodPage::nstClick);
    connect(RadioButton7, &QRadioButton::clicked, this, &OwnFoodPage::RadioButton7Click);
    // Both view buttons use the same slot, which reads the checked state through viewNutrients.
    connect(RadioButton9, &QRadioButton::clicked, this, &OwnFoodPage::RadioButton7Click);
    connect(lmm_export, &QPushButton::clicked, this, &OwnFoodPage::lmm_exportClick);
    connect(lmm_exportDatei, &QPushButton::clicked, this, &OwnFoodPage::EigeneLebensmittelDatei1Click);
    connect(lmm_importDatei, &QPushButton::clicked, this, &OwnFoodPage::DateiEigeneLebensmittel1Click);
    // Signal-to-signal connection: the page only forwards the click as groupsRequested.
    connect(lmm_gruppen, &QPushButton::clicked, this, &OwnFoodPage::groupsRequested);
}

// Handles key presses in both name fields. Return or Enter saves the food as new and is swallowed.
// Forbidden characters are swallowed. A lowercase a–z letter typed at the start of the field or
// after a space is inserted in upper case. For example, typing "apfel kuchen" gives "Apfel
// Kuchen". Letters outside a–z, such as umlauts, are not raised.
bool OwnFoodPage::eventFilter(QObject* watched, QEvent* event)
{
    // Edit1KeyPress, for both name fields.
    if ((watched == Edit1 || watched == eng_bez) && event->type() == QEvent::KeyPress) {
        auto* edit = static_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BitBtn1Click();
            return true;
        }
        const QString text = key->text();
        if (forbiddenNameCharacter(text)) return true;
        if (text.size() == 1 && text.at(0) >= QLatin1Char('a') && text.at(0) <= QLatin1Char('z')) {
            // With a selection, the typed letter replaces it, so the text before the selection
            // start decides. For example, in "Brot" with "rot" selected, the text before is "B",
            // so "x" stays lowercase.
            const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            const QString before = edit->text().left(at);
            if (before.isEmpty() || before.endsWith(QLatin1Char(' '))) {
                // insert also replaces a selection, matching what the swallowed key would have
                // done.
                edit->insert(text.toUpper());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

const NutrientList& OwnFoodPage::viewNutrients() const
{
    // The simple view uses EasyNutrients and the expert view uses ActiveNutrients.
    return RadioButton9->isChecked() ? nutrients().EasyNutrients : nutrients().ActiveNutrients;
}

NutrientEditorRows OwnFoodPage::editorRows() const
{
    NutrientEditorRows rows;
    // Produces one entry per table row; a missing item gives an empty string, so the number of
    // entries always equals the number of table rows.
    for (int r = 0; r < keyvalues->rowCount(); ++r) {
        const QTableWidgetItem* key = keyvalues->item(r, 0);
        const QTableWidgetItem* value = keyvalues->item(r, 1);
        rows.append({key ? key->data(kNumberRole).toString() : QString(), key ? key->text() : QString(),
                     value ? value->text() : QString()});
    }
    return rows;
}

void OwnFoodPage::setEditorRows(const NutrientEditorRows& rows)
{
    // Setting the row count first drops surplus rows; setItem then replaces the items of every
    // remaining row.
    keyvalues->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* key = new QTableWidgetItem(rows[r].caption);
        key->setData(kNumberRole, rows[r].number);
        // Leaving out ItemIsEditable keeps captions fixed; only the value column can be edited.
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        keyvalues->setItem(r, 0, key);
        keyvalues->setItem(r, 1, new QTableWidgetItem(rows[r].value));
    }
}

OwnFoodInput OwnFoodPage::input() const
{
    return {Edit1->text(), eng_bez->text(), ComboBox10->currentText(), editorRows()};
}

void OwnFoodPage::ladenst()
{
    // Cleared first, so the list stays empty when there is no user (uid zero or negative).
    nst->clear();
    const int uid = currentFoodUser();
    if (uid <= 0) return;
    // The names of the user's own foods are passed to db_putinLVid with NDB_NO as the id field;
    // get_IDSTR reads that id back in the click and delete handlers.
    db_putinLVid(*ownFoodNames(uid, foodNamesGerman()), nst, QStringLiteral("NDB_NO"));
}

void OwnFoodPage::loadFood(const QString& number)
{
    const OwnFoodDetails food = ownFoodDetails(number);
    // An unknown number leaves the whole editor untouched.
    if (!food.found) return;
    Edit1->setText(food.german);
    eng_bez->setText(food.english);
    Label171->setText(number);
    // The rows are built for the current view, which is why switching the view reloads the food.
    setEditorRows(nutrientEditorRowsOfFood(number, viewNutrients()));
    const int g = ComboBox10->findText(food.groupName);
    // The group is selected only when its name is in the combo; otherwise the previous selection
    // stays.
    if (g >= 0) ComboBox10->setCurrentIndex(g);
}

void OwnFoodPage::nstClick()
{
    const QString number = nst->get_IDSTR_From_Selected();
    // Nothing is loaded when no list entry is selected.
    if (number.isEmpty()) return;
    setBusy(this, false);
    loadFood(number);
    setBusy(this, true);
}

// Runs after either view button is clicked. With a loaded food, its stored values are shown in the
// new view. Otherwise the rows are rebuilt for the view, and the current rows are passed to
// fillNutrientEditor.
void OwnFoodPage::RadioButton7Click()
{
    const QString number = Label171->text().trimmed();
    if (!number.isEmpty() && number != QLatin1String("?"))
        loadFood(number);
    else
        setEditorRows(fillNutrientEditor(viewNutrients(), editorRows()));
}

void OwnFoodPage::BitBtn3Click()
{
    // Clears both names and sets the "?" marker. The group combo keeps its selection, and the rows
    // are rebuilt for the current view.
    Edit1->clear();
    eng_bez->clear();
    Label171->setText(QStringLiteral("?"));
    setEditorRows(fillNutrientEditor(viewNutrients(), editorRows()));
}

void OwnFoodPage::BitBtn1Click()
{
    setBusy(this, false);
    // The number label plays no part here; a new food is saved for the current user.
    const OwnFoodSaveResult r = saveNewOwnFood(input(), currentFoodUser());
    // Edit1 shows the name returned in the result even when saving fails.
    Edit1->setText(r.german);
    setBusy(this, true);
    // On failure the entered values stay in place so they can be corrected.
    if (!r.saved) return;
    ladenst();
    // After a successful save the editor is reset for the next new food.
    BitBtn3Click();
    emit foodsChanged();
}

void OwnFoodPage::BitBtn5Click()
{
    // Without a loaded food (Label171 "?") changeOwnFood says that a choice is needed.
    setBusy(this, false);
    const QString number = Label171->text().trimmed();
    // The trimmed label text is passed as is, "?" included.
    const OwnFoodSaveResult r = changeOwnFood(number, input(), currentFoodUser());
    setBusy(this, true);
    if (!r.saved) return;
    ladenst();
    // Shows the food again as it is now stored.
    loadFood(number);
    emit foodsChanged();
    // The recalculation is offered only after foodsChanged has been emitted, and only when the
    // result asks for it.
    if (r.offerRecalculation) offerChangedFoodRecalculation(number);
}

void OwnFoodPage::BitBtn6Click()
{
    QStringList numbers;
    // Collects the ids of all checked entries, not of the selected one.
    for (int i = 0; i < nst->count(); ++i)
        if (nst->row(i)->checkState(0) == Qt::Checked) numbers << nst->get_IDSTR(i);
    if (numbers.isEmpty()) {
        messages().info(QStringLiteral("Sie müssen erst eine Auswahl gemacht haben."));
        return;
    }
    if (!messages().confirm(QStringLiteral("Sind Sie sicher ?"))) return;
    setBusy(this, false);
    bool any = false;
    // |= does not short-circuit, so a delete is attempted for every number. For example, with
    // three checked foods of which one is deleted, any becomes true and foodsChanged is emitted
    // once.
    for (const QString& n : numbers) any |= deleteOwnFood(n, currentFoodUser()) == DeleteOutcome::Deleted;
    setBusy(this, true);
    // The list is reloaded and the editor reset even when nothing was deleted.
    ladenst();
    BitBtn3Click();
    if (any) emit foodsChanged();
}

void OwnFoodPage::showOnInputPage()
{
    // The page switch happens only when a main window instance exists.
    if (MainWindow* main = MainWindow::instance())
        main->showPage(MainWindow::PageLebensmittel, QString::fromLatin1(KalveraPages::LmEingabe));
}

void OwnFoodPage::lmm_exportClick()
{
    const int uid = currentFoodUser();
    // Without a user this export returns silently, whereas the file export shows an error.
    if (uid <= 0) return;
    const QString file =
        foodFileChooser().saveFileName(this, QStringLiteral("Export -> Excel"), ownFoodsSheetFileName(), QStringLiteral("*.xls"));
    // An empty file name means the dialog was cancelled.
    if (file.isEmpty()) return;
    setBusy(this, false);
    QString error;
    const bool ok = exportOwnFoodsSheet(uid, file, &error);
    setBusy(this, true);
    if (!ok) {
        messages().error(error);
        return;
    }
    // The file opened is the one that spreadsheetFileName derives from the chosen name.
    documentOpener().open(spreadsheetFileName(file));
}

void OwnFoodPage::EigeneLebensmittelDatei1Click()
{
    const int uid = currentFoodUser();
    if (uid <= 0) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    const QString file = foodFileChooser().saveFileName(this, QStringLiteral("Eigene Lebensmittel -> Datei"),
                                                        expProposedFileName(currentUser().Username),
                                                        QStringLiteral("*.exp"));
    if (file.isEmpty()) return;
    showOnInputPage();
    // The page switch and the list reload happen before the export starts.
    ladenst();
    setBusy(this, false);
    BarProgress progress(ProgressBar);
    QString error;
    // A negative count signals failure, with the text in error; zero or more counts as success.
    const int written = exportOwnFoodsFile(uid, file, progress, &error);
    progress.finish();
    setBusy(this, true);
    if (written < 0)
        messages().error(error);
    else
        messages().info(QStringLiteral("Fertig."));
}

void OwnFoodPage::DateiEigeneLebensmittel1Click()
{
    const int uid = currentFoodUser();
    if (uid <= 0) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    const QString file =
        foodFileChooser().openFileName(this, QStringLiteral("Datei -> Eigene Lebensmittel"), QStringLiteral("*.exp"));
    if (file.isEmpty()) return;
    showOnInputPage();
    setBusy(this, false);
    BarProgress progress(ProgressBar);
    // The import gets the file first and the user id second, the reverse of the export's argument
    // order.
    const ExpImportResult r = importOwnFoodsFile(file, uid, progress);
    progress.finish();
    setBusy(this, true);
    // The list is reloaded whatever the outcome, but foodsChanged is emitted only when at least
    // one food was imported.
    ladenst();
    if (r.imported > 0) emit foodsChanged();
}
