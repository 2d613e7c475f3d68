#include "plans/ui/PlanCopyDialog.h"

#include "app/ui/MainWindow.h"
#include "widgets/ModalRunner.h"
#include "db/Platform.h"
#include "plans/PlanSharing.h"
#include "plans/Plans.h"
#include "plans/ui/PlanPages.h"
#include "users/KalveraUser.h"
#include "users/UserManagement.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString currentUid() { return hasCurrentUser() ? currentUser().UserId : QString(); }

QList<QString> checkedIds(TListviewDB* list)
{
    QList<QString> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->row(i)->checkState(0) == Qt::Checked) ids << list->get_IDSTR(i);
    return ids;
}

void setAllChecked(TListviewDB* list, bool on)
{
    for (int i = 0; i < list->count(); ++i) list->row(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void fillPlans(TListviewDB* list, const QString& uid)
{
    list->clear();
    if (!uid.isEmpty())
        for (const PlanHead& p : listPlans(uid)) {
            list->addRow(p.name, {p.rubrik});
            list->setRowIds(list->count() - 1, p.planId);
        }
    list->fitColumns();
}

}  // namespace

PlanCopyDialog::PlanCopyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Import Ernährungspläne"));
    setMinimumSize(720, 460);
    auto* outer = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    auto list = [this](const char* name, const QStringList& headers, bool checks) {
        auto* l = new TListviewDB(this);
        l->setObjectName(QLatin1String(name));
        l->setRootIsDecorated(false);
        l->setCheckboxes(checks);
        l->setHeaderLabels(headers);
        return l;
    };
    lv = list("lv", {QStringLiteral("Benutzer")}, false);
    lv2 = list("lv2", {QStringLiteral("Plan"), QStringLiteral("Rubrik")}, true);
    lv1 = list("lv1", {QStringLiteral("Plan"), QStringLiteral("Rubrik")}, true);
    lv2Label = new QLabel(QStringLiteral("Ernährungspläne von :"), this);
    lv2Label->setObjectName(QStringLiteral("Label2"));
    lists->addWidget(new QLabel(QStringLiteral("Benutzer:"), this), 0, 0);
    lists->addWidget(lv2Label, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Ihre Pläne:"), this), 0, 2);
    lists->addWidget(lv, 1, 0);
    lists->addWidget(lv2, 1, 1);
    lists->addWidget(lv1, 1, 2);
    lists->setRowStretch(1, 1);
    outer->addLayout(lists, 1);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    hinzufuegen = button("hinzufuegen", QStringLiteral("Markierte Pläne übernehmen >>"));
    entfernen = button("entfernen", QStringLiteral("Markierte eigene Pläne entfernen"));
    alleMarkieren = button("alleMarkieren", QStringLiteral("Alle makieren"));
    alleDemarkieren = button("alleDemarkieren", QStringLiteral("Alle demakieren"));
    schliessen = button("schliessen", QStringLiteral("Schließen"));
    auto* row = new QHBoxLayout;
    row->addWidget(alleMarkieren);
    row->addWidget(alleDemarkieren);
    row->addWidget(hinzufuegen);
    row->addWidget(entfernen);
    row->addStretch(1);
    row->addWidget(schliessen);
    outer->addLayout(row);

    connect(lv, &QTreeWidget::itemClicked, this, &PlanCopyDialog::lvClick);
    connect(lv, &QTreeWidget::itemActivated, this, &PlanCopyDialog::lvClick);
    connect(hinzufuegen, &QPushButton::clicked, this, &PlanCopyDialog::hinzufuegenClick);
    connect(entfernen, &QPushButton::clicked, this, &PlanCopyDialog::entfernenClick);
    connect(alleMarkieren, &QPushButton::clicked, this, [this] { setAllChecked(lv2, true); });
    connect(alleDemarkieren, &QPushButton::clicked, this, [this] { setAllChecked(lv2, false); });
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    loadUsers();
}

void PlanCopyDialog::loadUsers()
{
    lv->clear();
    const QString self = currentUid();
    for (const UserListEntry& u : listUsers()) {
        if (u.pindex == self) continue;
        lv->addRow(u.uname);
        lv->setRowIds(lv->count() - 1, u.pindex);
    }
    lv->fitColumns();
    lv2->clear();
    m_otherUid.clear();
    loadOwnPlans();
}

void PlanCopyDialog::lvClick()
{
    QTreeWidgetItem* row = lv->currentItem();
    if (!row) return;
    m_otherUid = lv->get_IDSTR(lv->indexOfTopLevelItem(row));
    lv2Label->setText(QStringLiteral("Ernährungspläne von %1:").arg(row->text(0)));
    fillPlans(lv2, m_otherUid);
}

void PlanCopyDialog::loadOwnPlans() { fillPlans(lv1, currentUid()); }

void PlanCopyDialog::hinzufuegenClick()
{
    const QList<QString> ids = checkedIds(lv2);
    if (ids.isEmpty() || m_otherUid.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PlanCopyResult r = copyPlansToUser(m_otherUid, ids, currentUid());
    QApplication::restoreOverrideCursor();
    setAllChecked(lv2, false);
    loadOwnPlans();
    if (!r.error.isEmpty()) messages().error(r.error);
    if (!r.copied.isEmpty()) reloadPlanList();
}

void PlanCopyDialog::entfernenClick()
{
    const QList<QString> ids = checkedIds(lv1);
    if (ids.isEmpty()) return;
    QString error;
    if (!deletePlans(currentUid(), ids, &error)) messages().error(error);
    loadOwnPlans();
    reloadPlanList();
}

void openPlanCopyDialog()
{
    if (currentUid().isEmpty()) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    PlanCopyDialog dialog(MainWindow::instance());
    runDayDialog(dialog);
}
