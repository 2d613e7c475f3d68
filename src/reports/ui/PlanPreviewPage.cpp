/*
 * Shows and saves the HTML printout of the nutrition plans ticked on the page. The plans and their
 * printed blocks come from a PlanPrintSource; until a source with both callbacks is set, "Plan
 * erzeugen" and "Speichern" stay disabled with a tooltip. pageOpened fills the categories from
 * ERubriken and then lists the plans of the chosen category. The buttons build the report from the
 * ticks, the category and Detail Ansicht through buildReport, then either show it in the
 * ReportPreview or write it to a file.
 */
#include "reports/ui/PlanPreviewPage.h"

#include "widgets/MessageBoxes.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "reports/ReportData.h"
#include "reports/ReportFiles.h"
#include "reports/ui/ReportOutput.h"
#include "reports/ui/ReportPreview.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QVBoxLayout>

PlanPreviewPage::PlanPreviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PlanPreviewPage"));
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Kategorie:"), this));
    ComboBox8 = new QComboBox(this);
    ComboBox8->setObjectName(QStringLiteral("ComboBox8"));
    left->addWidget(ComboBox8);
    planList = new TOstListview(this);
    planList->setObjectName(QStringLiteral("eplan_druckliste"));
    planList->setCheckboxes(true);
    planList->setRootIsDecorated(false);
    planList->setHeaderLabels({QStringLiteral("Ernährungsplan")});
    left->addWidget(planList, 1);
    auto* options = new QGroupBox(QStringLiteral("Druckoptionen:"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    DetailAnsicht = new QCheckBox(QStringLiteral("Detail Ansicht"), options);
    DetailAnsicht->setObjectName(QStringLiteral("DetailAnsicht"));
    DetailAnsicht->setChecked(true);
    optionsLayout->addWidget(DetailAnsicht);
    left->addWidget(options);
    PlanErzeugen = new QPushButton(QStringLiteral("Plan erzeugen"), this);
    PlanErzeugen->setObjectName(QStringLiteral("PlanErzeugen"));
    left->addWidget(PlanErzeugen);
    outer->addLayout(left, 1);

    preview = new ReportPreview(QStringLiteral("eplanweb"), this);
    // Speichern is placed in the preview's own button row at position 1, among the preview's
    // buttons.
    Speichern = new QPushButton(QStringLiteral("Speichern"), preview);
    Speichern->setObjectName(QStringLiteral("eplanweb_speichern"));
    preview->buttonRow->insertWidget(1, Speichern);
    outer->addWidget(preview, 3);

    connect(ComboBox8, &QComboBox::activated, this, &PlanPreviewPage::categoryChosen);
    connect(PlanErzeugen, &QPushButton::clicked, this, &PlanPreviewPage::PlanErzeugenClick);
    connect(Speichern, &QPushButton::clicked, this, &PlanPreviewPage::SpeichernClick);
    // An empty source disables both buttons, with the tooltip, until the plan pages supply one.
    setSource({});
}

void PlanPreviewPage::setSource(const PlanPrintSource& source)
{
    m_source = source;
    const bool ready = hasSource();
    for (QPushButton* b : {PlanErzeugen, Speichern}) {
        b->setEnabled(ready);
        b->setToolTip(ready ? QString() : QStringLiteral("Die Ernährungspläne stehen noch nicht zur Verfügung."));
    }
}

// Both callbacks are required. A source with only plansOfCategory still lists plans but cannot
// print or save.
bool PlanPreviewPage::hasSource() const { return m_source.plansOfCategory && m_source.planBlock; }

QStringList PlanPreviewPage::tickedPlans() const
{
    QStringList plans;
    for (int i = 0; i < planList->count(); ++i)
        if (planList->row(i)->checkState(0) == Qt::Checked) plans << planList->row(i)->text(0);
    return plans;
}

void PlanPreviewPage::pageOpened()
{
    // The shown category is remembered so refilling keeps it when it still exists; otherwise the
    // first category is chosen.
    const QString shown = ComboBox8->currentText();
    ComboBox8->clear();
    ComboBox8->addItems(db_getlist(mainDatabase(), QStringLiteral("SELECT Rubrik FROM ERubriken ORDER BY Rubrik"),
                                   QStringLiteral("Rubrik")));
    const int i = ComboBox8->findText(shown);
    ComboBox8->setCurrentIndex(i >= 0 ? i : 0);
    // Called directly because setCurrentIndex does not emit activated, which fires only on a
    // user's choice.
    categoryChosen();
}

void PlanPreviewPage::categoryChosen()
{
    // Clearing first also drops every tick. Without plansOfCategory the list stays empty.
    planList->clear();
    if (!m_source.plansOfCategory) return;
    for (const QString& plan : m_source.plansOfCategory(ComboBox8->currentText())) planList->addRow(plan);
}

QString PlanPreviewPage::buildReport() const
{
    PlanReport report;
    // Without a current user the name is left empty.
    report.userName = hasCurrentUser() ? currentUser().Username : QString();
    report.header = currentPrintHeader();
    report.detail = DetailAnsicht->isChecked();
    if (m_source.planBlock)
        for (const QString& plan : tickedPlans()) report.plans << m_source.planBlock(plan, ComboBox8->currentText());
    return planReportHtml(report, currentReportFrame());
}

void PlanPreviewPage::PlanErzeugenClick()
{
    if (!hasSource()) return;
    QWidget* form = window();
    // setBusy is called with false before the build and with true after it, on the normal and the
    // exception path alike. This restores the window before an exception from buildReport is
    // passed on.
    setBusy(form, false);
    QString html;
    try {
        html = buildReport();
    } catch (...) {
        setBusy(form, true);
        throw;
    }
    setBusy(form, true);
    preview->showReport(html);
}

bool PlanPreviewPage::SpeichernClick()
{
    if (!hasSource()) return false;
    QWidget* form = window();
    setBusy(form, false);
    QString html;
    try {
        html = buildReport();
    } catch (...) {
        setBusy(form, true);
        throw;
    }
    setBusy(form, true);
    const QString target = chooseSaveTarget(form, QStringLiteral("Ernährungsplan speichern"),
                                            proposedPlanName(hasCurrentUser() ? currentUser().Username : QString()),
                                            QStringLiteral(".html"), QStringLiteral("HTML-Seiten (*.html)"));
    // Cancelling the dialog gives an empty target, and nothing is saved.
    if (target.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(target);
    // Opening, writing the UTF-8 bytes and committing must all succeed. Any failure shows the file
    // name with errorString and returns false.
    if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit()) {
        showError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden:\n%2").arg(target, f.errorString()));
        return false;
    }
    showInfo(QStringLiteral("Plan wurde erfolgreich gespeichert."));
    return true;
}
