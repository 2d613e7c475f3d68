#include "plans/ui/PlanExchangePanel.h"

#include "core/Settings.h"
#include "db/Platform.h"
#include "food/ui/FoodUiServices.h"
#include "online/PlanExchange.h"
#include "widgets/SafeHtmlView.h"
#include "online/PlanPublishing.h"
#include "plans/ui/PlanPages.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString currentUid() { return hasCurrentUser() ? currentUser().UserId : QString(); }
}  // namespace

QString planExchangeHelpText()
{
    return QStringLiteral(
        "<h3>Pläne tauschen</h3>"
        "<p><b>Online Gerichte</b> listet die Ernährungspläne auf, die andere Benutzer zur Verfügung stellen. "
        "Ein Klick auf einen Plan zeigt ihn auf der Seite \"Info\".</p>"
        "<p><b>Download</b>: Haken Sie die gewünschten Pläne an und klicken Sie auf \"Download\". Die Pläne "
        "erscheinen danach unter der Rubrik \"Internet Import\" bei Ihren Ernährungsplänen.</p>"
        "<p><b>Upload</b> stellt Ihre Ernährungspläne anderen Benutzern zur Verfügung. Pläne mit selbst "
        "eingegebenen Lebensmitteln können nicht ins Internet gestellt werden. Was Sie früher hochgeladen "
        "haben, wird dabei ersetzt.</p>");
}

PlanExchangePanel::PlanExchangePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("planExchange"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    onlineGerichte = button("OnlineGerichte", QStringLiteral("Online Gerichte"), QStringLiteral("Listet alle Pläne auf"));
    upload = button("Upload", QStringLiteral("Upload"), QStringLiteral("Stellt Ihre Pläne anderen Benutzern zur Verfügung"));
    download = button("Download", QStringLiteral("Download"), QStringLiteral("Importiert markierte Pläne"));
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("ProgressBar_ep"));
    progress->setTextVisible(false);
    progress->setValue(0);
    row->addWidget(onlineGerichte);
    row->addWidget(upload);
    row->addWidget(download);
    row->addWidget(progress, 1);
    layout->addLayout(row);

    plan_ep = new TListviewDB(this);
    plan_ep->setObjectName(QStringLiteral("plan_ep"));
    plan_ep->setRootIsDecorated(false);
    plan_ep->setCheckboxes(true);
    plan_ep->setHeaderLabels({QStringLiteral("NO"), QStringLiteral("Plan"), QStringLiteral("Ersteller")});
    layout->addWidget(plan_ep, 1);

    // Shown on the sub-page "Info" once installed there.
    webplan = new SafeHtmlView(this);
    webplan->setObjectName(QStringLiteral("webplan"));
    webplan->hide();

    connect(onlineGerichte, &QPushButton::clicked, this, &PlanExchangePanel::OnlineGerichteClick);
    connect(upload, &QPushButton::clicked, this, &PlanExchangePanel::UploadClick);
    connect(download, &QPushButton::clicked, this, &PlanExchangePanel::DownloadClick);
    connect(plan_ep, &QTreeWidget::itemClicked, this, &PlanExchangePanel::plan_epClick);
}

void PlanExchangePanel::setBusy(bool busy)
{
    for (QPushButton* b : {onlineGerichte, upload, download}) b->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PlanExchangePanel::OnlineGerichteClick()
{
    setBusy(true);
    ExchangeClient client(exchangeConfigFromSettings());
    const ExchangeResult<int> count = client.countIt();
    if (!count.ok) {
        setBusy(false);
        messages().error(count.error);
        return;
    }
    if (count.value == 0) {
        setBusy(false);
        messages().plain(QStringLiteral("Es stehen zur Zeit keine fremden Pläne zur Verfügung."));
        return;
    }
    const ExchangeResult<PlanListAnswer> list = client.list();
    setBusy(false);
    if (!list.ok) {
        messages().error(list.error);
        return;
    }
    plan_ep->clear();
    for (const OfferedPlan& p : list.value.plans) plan_ep->addRow(p.pid, {p.name, p.author});
    plan_ep->sortRows(1, true);
    plan_ep->fitColumnsTitle();
}

void PlanExchangePanel::plan_epClick()
{
    QTreeWidgetItem* row = plan_ep->currentItem();
    if (!row) return;
    setBusy(true);
    ExchangeClient client(exchangeConfigFromSettings());
    const ExchangeResult<QString> page = client.show(row->text(0));
    setBusy(false);
    if (!page.ok) {
        messages().error(page.error);
        return;
    }
    webplan->showPage(page.value);
    if (subPages && webplan->parentWidget()) subPages->setCurrentWidget(webplan->parentWidget());
}

void PlanExchangePanel::UploadClick()
{
    const QString uid = currentUid();
    if (uid.isEmpty()) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    setBusy(true);
    ExchangeClient client(exchangeConfigFromSettings());
    const KalveraSettings& s = appSettings();
    BarProgress bar(progress);
    const PlanUploadResult r = uploadPlans(client, uid, exchangeAuthor(s.ownerFirstName, s.ownerLastName), bar);
    progress->setValue(0);
    setBusy(false);
    if (r.ok)
        messages().plain(QStringLiteral("Pläne erfolgreich im Internet gespeichert."));
    else
        messages().error(r.error);
    OnlineGerichteClick();
}

void PlanExchangePanel::DownloadClick()
{
    QList<OfferedPlan> chosen;
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < plan_ep->count(); ++i) {
        QTreeWidgetItem* row = plan_ep->row(i);
        if (row->checkState(0) != Qt::Checked) continue;
        chosen.append({row->text(0), row->text(1), row->text(2)});
        rows << row;
    }
    if (chosen.isEmpty()) {
        messages().plain(QStringLiteral("Bitte erst Pläne auswählen."));
        return;
    }
    const QString uid = currentUid();
    if (uid.isEmpty()) {
        messages().error(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
        return;
    }
    setBusy(true);
    ExchangeClient client(exchangeConfigFromSettings());
    QStringList errors;
    int stored = 0;
    for (int i = 0; i < chosen.size(); ++i) {
        const PlanDownloadResult r = downloadPlan(client, uid, chosen.at(i));
        if (r.ok) {
            ++stored;
            rows.at(i)->setCheckState(0, Qt::Unchecked);
        } else {
            errors << r.error;
        }
    }
    setBusy(false);
    if (stored > 0) reloadPlanList();
    if (errors.isEmpty())
        messages().plain(QStringLiteral("Import erfolgreich"));
    else
        messages().error(errors.join(QLatin1Char('\n')));
}
