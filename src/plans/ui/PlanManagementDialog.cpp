/*
 * Lets the current user manage the plans of one category. The category combo fills a ticked list
 * of plans, and clicking a row loads that plan's name, description and photo into the fields on
 * the right. The six buttons then create, change, delete, clone or empty these fields. m_planId
 * holds the plan last loaded from the list; each list reload tries to select it again and drops it
 * when it is no longer there. Categories are loaded once, either directly before the dialog runs
 * or on its first show, guarded by m_loaded. Cloning uses the optional clonePlan hook and falls
 * back to the plans module's own clonePlan.
 */
#include "plans/ui/PlanManagementDialog.h"

#include "app/ui/MainWindow.h"
#include "widgets/ModalRunner.h"
#include "db/Platform.h"
#include "plans/PlanPhotos.h"
#include "plans/Plans.h"
#include "users/KalveraUser.h"
#include "widgets/UserFileChooser.h"
#include "widgets/TOstListview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kChoosePlan = QStringLiteral("Bitte wählen Sie erst einen Plan aus!");

// An empty id stands for "no user": loadList then shows an empty list, and save, change and delete
// receive an empty uid.
QString currentUid() { return hasCurrentUser() ? currentUser().UserId : QString(); }

// The characters a plan name must not contain are swallowed while typing.
void swallowForbidden(QLineEdit* edit)
{
    // textEdited is emitted only for user edits, not for setText, so the setText below does not
    // re-enter this handler. The cursor moves back by one for each removed character before it:
    // typing "Mo/Di" with the cursor at 5 gives "MoDi" with the cursor at 4.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        static const QString forbidden = QStringLiteral("\"%=?&/_\u00B0^\\");
        QString clean;
        int cursor = edit->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            if (forbidden.contains(text.at(i))) {
                if (i < cursor) --cursor;
                continue;
            }
            clean += text.at(i);
        }
        // Leaving early when nothing was removed keeps the cursor and the undo history, which
        // setText would reset.
        if (clean == text) return;
        edit->setText(clean);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace

PlanManagementDialog::PlanManagementDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Ernährungspläne verwalten"));
    setMinimumSize(640, 500);
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Rubrik:"), this));
    rubrik = new QComboBox(this);
    rubrik->setObjectName(QStringLiteral("rubrik"));
    rubrik->setEditable(false);
    left->addWidget(rubrik);
    plaene = new TListviewDB(this);
    plaene->setObjectName(QStringLiteral("plaene"));
    plaene->setRootIsDecorated(false);
    plaene->setCheckboxes(true);
    plaene->setHeaderLabels({QStringLiteral("Planname"), QStringLiteral("Beschreibung")});
    left->addWidget(plaene, 1);
    outer->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Planname:"), this));
    planname = new QLineEdit(this);
    planname->setObjectName(QStringLiteral("planname"));
    planname->setMaxLength(kPlanNameMaxLength);
    swallowForbidden(planname);
    right->addWidget(planname);
    right->addWidget(new QLabel(QStringLiteral("Beschreibung:"), this));
    beschreibung = new QPlainTextEdit(this);
    beschreibung->setObjectName(QStringLiteral("beschreibung"));
    right->addWidget(beschreibung, 1);
    right->addWidget(new QLabel(QStringLiteral("Zugehöriges Foto:"), this));
    auto* photoLine = new QHBoxLayout;
    foto = new QLineEdit(this);
    foto->setObjectName(QStringLiteral("foto"));
    fotoSuchen = new QPushButton(QStringLiteral("..."), this);
    fotoSuchen->setObjectName(QStringLiteral("fotoSuchen"));
    fotoSuchen->setToolTip(QStringLiteral("Foto auswählen"));
    fotoSuchen->setFixedWidth(32);
    photoLine->addWidget(foto, 1);
    photoLine->addWidget(fotoSuchen);
    right->addLayout(photoLine);
    fotoVorschau = new QLabel(this);
    fotoVorschau->setObjectName(QStringLiteral("fotoVorschau"));
    fotoVorschau->setFixedSize(120, 90);
    fotoVorschau->setAlignment(Qt::AlignCenter);
    fotoVorschau->setFrameShape(QFrame::StyledPanel);
    right->addWidget(fotoVorschau);

    auto* buttons = new QGridLayout;
    // autoDefault is off so that pressing Enter in a field does not click one of these buttons.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    neuSpeichern = button("neuSpeichern", QStringLiteral("Neu speichern"));
    aendern = button("aendern", QStringLiteral("Ändern"));
    loeschen = button("loeschen", QStringLiteral("Löschen"));
    klonen = button("klonen", QStringLiteral("Klonen"));
    neu = button("neu", QStringLiteral("Neu"));
    schliessen = button("schliessen", QStringLiteral("Schließen"));
    buttons->addWidget(neuSpeichern, 0, 0);
    buttons->addWidget(aendern, 0, 1);
    buttons->addWidget(loeschen, 0, 2);
    buttons->addWidget(klonen, 1, 0);
    buttons->addWidget(neu, 1, 1);
    buttons->addWidget(schliessen, 1, 2);
    right->addLayout(buttons);
    outer->addLayout(right, 2);

    // activated is emitted only on a user's choice, so code that sets the index itself
    // (loadCategories, aendernClick) calls loadList directly.
    connect(rubrik, &QComboBox::activated, this, &PlanManagementDialog::loadList);
    connect(plaene, &QTreeWidget::itemClicked, this, &PlanManagementDialog::plaeneClick);
    connect(plaene, &QTreeWidget::itemActivated, this, &PlanManagementDialog::plaeneClick);
    connect(fotoSuchen, &QPushButton::clicked, this, &PlanManagementDialog::fotoSuchenClick);
    connect(neuSpeichern, &QPushButton::clicked, this, &PlanManagementDialog::neuSpeichernClick);
    connect(aendern, &QPushButton::clicked, this, &PlanManagementDialog::aendernClick);
    connect(loeschen, &QPushButton::clicked, this, &PlanManagementDialog::loeschenClick);
    connect(klonen, &QPushButton::clicked, this, &PlanManagementDialog::klonenClick);
    connect(neu, &QPushButton::clicked, this, &PlanManagementDialog::neuClick);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
}

void PlanManagementDialog::showEvent(QShowEvent* event)
{
    // The categories are loaded only once; openPlanManagement loads them before the dialog runs,
    // so its first show skips this.
    if (!m_loaded) loadCategories();
    QDialog::showEvent(event);
}

void PlanManagementDialog::loadCategories()
{
    // The flag is set first so that a show after an explicit call does not load a second time.
    m_loaded = true;
    rubrik->clear();
    rubrik->addItems(planCategories());
    if (rubrik->count() > 0) rubrik->setCurrentIndex(0);
    loadList();
}

void PlanManagementDialog::loadList()
{
    plaene->clear();
    const QString uid = currentUid();
    if (!uid.isEmpty()) {
        // Each row carries the plan number as its Id and the photo file name as its second id. The
        // description is reduced to a single line for the list.
        for (const PlanHead& p : listPlans(uid, rubrik->currentText())) {
            plaene->addRow(p.name, {p.description.simplified()});
            plaene->setRowIds(plaene->count() - 1, p.planId, p.bild);
        }
    }
    plaene->fitColumns();
    // Reselects the plan loaded before, if it is in the new list.
    selectPlan(m_planId);
}

void PlanManagementDialog::selectPlan(const QString& planId)
{
    // Marks the row whose id equals planId; an empty id matches no row. When no row ends up
    // current and selected, m_planId and the photo preview are dropped, but the text fields keep
    // their content.
    plaene->clearSelection();
    for (int i = 0; i < plaene->count(); ++i)
        if (!planId.isEmpty() && plaene->get_IDSTR(i) == planId) {
            plaene->setCurrentItem(plaene->row(i));
            plaene->row(i)->setSelected(true);
        }
    // A plan of another category is no longer the selected one.
    if (!plaene->currentItem() || !plaene->currentItem()->isSelected()) {
        m_planId.clear();
        showPhoto(QString());
    }
}

void PlanManagementDialog::plaeneClick()
{
    QTreeWidgetItem* row = plaene->currentItem();
    if (!row || !row->isSelected()) {
        m_planId.clear();
        showPhoto(QString());
        return;
    }
    // The plan is loaded from storage rather than from the row, so the field gets the full
    // description and not the one-line list form.
    const PlanHead plan = loadPlan(row->data(0, ListRole::Id).toString());
    m_planId = plan.planId;
    planname->setText(plan.name);
    beschreibung->setPlainText(plan.description);
    // The path field is emptied instead of showing the stored photo; the placeholder tells the
    // user that an empty path keeps the existing photo, which inputOf then passes on as an empty
    // path.
    foto->clear();
    foto->setPlaceholderText(plan.bild.isEmpty() ? QString()
                                                 : QStringLiteral("Foto vorhanden (leer lassen, um es zu behalten)"));
    showPhoto(plan.bild);
}

void PlanManagementDialog::showPhoto(const QString& bild)
{
    // An empty path means no file was found. The label then reads "kein Foto" only when the plan
    // has no photo name at all, and stays blank when a named photo is missing.
    const QString path = existingPlanPhotoPath(bild);
    if (path.isEmpty()) {
        fotoVorschau->setPixmap(QPixmap());
        fotoVorschau->setText(bild.isEmpty() ? QStringLiteral("kein Foto") : QString());
        return;
    }
    QImageReader reader(path);
    // The picture is turned according to its orientation data and scaled into the 120x90 label
    // with its aspect ratio kept, so a 1200x600 photo becomes 120x60.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    fotoVorschau->setPixmap(QPixmap::fromImage(
        picture.scaled(fotoVorschau->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PlanManagementDialog::fotoSuchenClick()
{
    const QString file = userFileChooser().openFile(this, QStringLiteral("Foto wählen"),
                                                    QStringLiteral("Bilder (*.jpg *.jpeg *.gif *.bmp *.png)"),
                                                    QStringLiteral("*.jpg"));
    // Only the field is filled; the photo is stored only by a later save or change.
    if (!file.isEmpty()) foto->setText(file);
}

void PlanManagementDialog::clearFields()
{
    planname->clear();
    beschreibung->clear();
    foto->clear();
    foto->setPlaceholderText(QString());
}

// Collects the fields in PlanInput order: name, description, the category from the combo, photo
// path.
static PlanInput inputOf(const PlanManagementDialog& d)
{
    return {d.planname->text(), d.beschreibung->toPlainText(), d.rubrik->currentText(), d.foto->text()};
}

void PlanManagementDialog::neuSpeichernClick()
{
    // Only the name is checked here; a name made only of spaces counts as empty.
    if (planname->text().trimmed().isEmpty()) {
        messages().error(QStringLiteral("Bitte füllen Sie alle Felder aus!"));
        return;
    }
    const PlanSaveResult r = createPlan(currentUid(), inputOf(*this));
    // The cleaned name is written back even when saving fails.
    if (!r.cleanedName.isEmpty()) planname->setText(r.cleanedName);
    if (!r.ok) {
        messages().error(r.error);
        return;
    }
    // A photo problem does not stop the save; its notice is shown after the plan exists.
    if (!r.photoNotice.isEmpty()) messages().error(r.photoNotice);
    // Keeping the new id makes loadList select the new plan, while the fields are then emptied for
    // the next one.
    m_planId = r.planId;
    loadList();
    clearFields();
}

void PlanManagementDialog::aendernClick()
{
    // Works on m_planId as set by plaeneClick, with the field contents as they are now, possibly
    // edited.
    const PlanSaveResult r = updatePlan(currentUid(), m_planId, inputOf(*this));
    if (!r.cleanedName.isEmpty()) planname->setText(r.cleanedName);
    if (!r.ok) {
        messages().error(r.error);
        return;
    }
    if (!r.photoNotice.isEmpty()) messages().error(r.photoNotice);
    // The plan may have moved to another category: the list shows where it is now.
    const int at = rubrik->findText(loadPlan(r.planId).rubrik);
    if (at >= 0) rubrik->setCurrentIndex(at);
    loadList();
    plaeneClick();
}

void PlanManagementDialog::loeschenClick()
{
    QList<QString> ids;
    // Only ticked rows count, not the selected one.
    for (int i = 0; i < plaene->count(); ++i)
        if (plaene->row(i)->checkState(0) == Qt::Checked) ids << plaene->get_IDSTR(i);
    if (ids.isEmpty()) {
        messages().info(QStringLiteral("Bitte markieren Sie erst die Pläne, die gelöscht werden sollen."));
        return;
    }
    if (!messages().confirm(QStringLiteral("Möchten Sie wirklich diese(n) Plan/Pläne löschen ?"))) return;
    QString error;
    // A failed delete still reloads, so the list shows what remains.
    if (!deletePlans(currentUid(), ids, &error)) messages().error(error);
    // Forgetting a deleted plan keeps loadList from reselecting it.
    if (ids.contains(m_planId)) m_planId.clear();
    loadList();
    clearFields();
}

void PlanManagementDialog::klonenClick()
{
    if (m_planId.isEmpty()) {
        messages().error(kChoosePlan);
        return;
    }
    // The hook's return value is ignored. Without a hook, the global clonePlan (the :: prefix
    // skips the member of the same name) is used and its result is reported here.
    if (clonePlan) {
        clonePlan(m_planId);
    } else {
        const PlanCloneResult r = ::clonePlan(m_planId);
        if (r.ok)
            messages().info(QStringLiteral("Ernährungsplan erfolgreich geklont."));
        else
            messages().error(r.error);
    }
    // The list is reloaded so the clone can appear.
    loadList();
}

void PlanManagementDialog::neuClick() { clearFields(); }

void openPlanManagement(const std::function<bool(const QString& planId)>& clonePlan)
{
    // The dialog lives on the stack for the modal run. The hook is set and the categories are
    // loaded before it is shown, so showEvent does not load them again.
    PlanManagementDialog dialog(MainWindow::instance());
    dialog.clonePlan = clonePlan;
    dialog.loadCategories();
    runDayDialog(dialog);
}
