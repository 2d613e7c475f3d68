/*
 * Lists the days and plans that need recalculation after a change to one food, or for all foods
 * when the number is blank or "0". It then recalculates them with progress shown. setFood sets the
 * food and fills both lists, so it is called before the dialog runs. Button1Click recalculates
 * days first, then calls afterDays, then recalculates plans. During this it marks the current row
 * bold and shows its date or name on the bar, then emits daysRecalculated, reports failures and
 * accepts. Closing by button or Escape is ignored while running and, after a food change, needs
 * confirmation.
 */
#include "day/ui/RecalculationDialog.h"

#include "core/AppEvents.h"
#include "app/ui/MainWindow.h"
#include "day/ui/DayPages.h"
#include "widgets/ModalRunner.h"
#include "db/Platform.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Blank or "0" after trimming means all foods; " 0 " gives true.
bool allFoods(const QString& ndbNo) { return ndbNo.trimmed().isEmpty() || ndbNo.trimmed() == u"0"; }

// The progress bar of the dialog, with the date of the day in work as its text.
class DialogBarProgress final : public IProgress {
public:
    explicit DialogBarProgress(QProgressBar* bar) : m_bar(bar) {}
    // The caption is not used. The maximum is at least 1, because a QProgressBar with range 0 to 0
    // shows a busy indicator instead of a bar.
    void start(const QString&, int maximum) override
    {
        m_bar->setRange(0, std::max(1, maximum));
        m_bar->setValue(0);
    }
    void setPosition(int position) override { m_bar->setValue(position); }
    // Nothing to do here; Button1Click clears the bar text itself.
    void finish() override {}

private:
    QProgressBar* m_bar;
};

}  // namespace

RecalculationDialog::RecalculationDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Neu berechnen"));
    // Only a title bar and no close button, so Escape and "schließen" are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 520);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Folgende Tage müssen neu berechnet werden:"), this);
    layout->addWidget(Label1);
    ListView1 = new TListviewDB(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Benutzer")});
    layout->addWidget(ListView1, 2);
    alleBenutzer = new QCheckBox(QStringLiteral("alle Benutzer"), this);
    alleBenutzer->setObjectName(QStringLiteral("alleBenutzer"));
    layout->addWidget(alleBenutzer);
    Label2 = new QLabel(QStringLiteral("Folgende Ernährungspläne müssen neu berechnet werden:"), this);
    layout->addWidget(Label2);
    ListView2 = new TListviewDB(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setRootIsDecorated(false);
    ListView2->setHeaderLabels({QStringLiteral("Ernährungsplan")});
    layout->addWidget(ListView2, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(true);
    // An empty format keeps the bar without text until the first day starts.
    ProgressBar1->setFormat(QString());
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("neu berechnen"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("schließen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &RecalculationDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &RecalculationDialog::Button2Click);
    connect(alleBenutzer, &QCheckBox::toggled, this, &RecalculationDialog::fillLists);
}

void RecalculationDialog::setFood(const QString& ndbNo)
{
    // Stored as "0" for all foods, otherwise the trimmed number.
    m_ndbNo = allFoods(ndbNo) ? QStringLiteral("0") : ndbNo.trimmed();
    // Choosing users only makes sense for all foods; after a food change every user's entries are
    // listed.
    alleBenutzer->setVisible(allFoods(m_ndbNo));
    fillLists();
}

void RecalculationDialog::fillLists()
{
    // After a food change every user's days with it; otherwise the current user's or all.
    QString uid;
    // An empty uid stands for all users: after a food change, or when "alle Benutzer" is checked.
    // Without a current user "0" is used.
    if (allFoods(m_ndbNo) && !alleBenutzer->isChecked())
        uid = hasCurrentUser() ? currentUser().UserId : QStringLiteral("0");
    m_days = daysToRecalculate(m_ndbNo, uid);
    m_plans = plansToRecalculate(m_ndbNo, uid);
    ListView1->clear();
    for (const RecalcDay& d : m_days) {
        ListView1->addRow(d.date, {d.userName});
        // Attaches the day id to the row just added, at the last index.
        ListView1->setRowIds(ListView1->count() - 1, d.dayId);
    }
    ListView2->clear();
    for (const RecalcPlan& p : m_plans) {
        ListView2->addRow(p.name);
        ListView2->setRowIds(ListView2->count() - 1, p.planId);
    }
    ListView1->fitColumns();
    ListView2->fitColumns();
    // The plan list is shown only when a plan calculator exists.
    Label2->setVisible(hasPlanCalculator());
    ListView2->setVisible(hasPlanCalculator());
}

void RecalculationDialog::markRow(TListviewDB* list, int index, bool inProgress)
{
    QTreeWidgetItem* row = list->row(index);
    // An index with no row does nothing.
    if (!row) return;
    QFont f = row->font(0);
    f.setBold(inProgress);
    // The same bold state is applied to every column of the row.
    for (int c = 0; c < list->columnCount(); ++c) row->setFont(c, f);
    if (inProgress) list->scrollToItem(row);
}

void RecalculationDialog::Button1Click()
{
    // processEvents in the progress callbacks can deliver another click, so a running flag blocks
    // re-entry.
    if (m_running) return;
    m_running = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    alleBenutzer->setEnabled(false);
    if (MainWindow* main = MainWindow::instance()) main->showPage(MainWindow::PageTageseingabe);

    // The bar lives on the stack and serves both the day run and the plan run.
    DialogBarProgress bar(ProgressBar1);
    RecalcObserver observer;
    observer.dayStarted = [this](int i) {
        ProgressBar1->setFormat(m_days.at(i).date);
        markRow(ListView1, i, true);
        // Lets the bar text and the bold row repaint while the loop runs.
        QCoreApplication::processEvents();
    };
    observer.dayFinished = [this](int i, bool) { markRow(ListView1, i, false); };
    RecalcReport report = recalculateDays(m_days, &bar, observer);
    // Runs between the day and plan runs, so the shown day is refreshed before plans start.
    if (afterDays) afterDays();

    observer.planStarted = [this](int i) {
        ProgressBar1->setFormat(m_plans.at(i).name);
        markRow(ListView2, i, true);
        QCoreApplication::processEvents();
    };
    observer.planFinished = [this](int i, bool) { markRow(ListView2, i, false); };
    const RecalcReport planReport = recalculatePlans(m_plans, &bar, observer);
    // Plan errors are appended to the day errors so a single message lists both.
    report.errors += planReport.errors;
    emit AppEvents::instance().daysRecalculated();

    ProgressBar1->setFormat(QString());
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    alleBenutzer->setEnabled(true);
    m_running = false;
    // Failures are reported first, then "Fertig." is shown and the dialog accepts in every case.
    if (!report.errors.isEmpty())
        messages().error(QStringLiteral("Folgende Protokolle konnten nicht neu berechnet werden; ihre bisherigen "
                                        "Werte bleiben erhalten:\n") +
                         report.errors.join(QLatin1Char('\n')));
    messages().info(QStringLiteral("Fertig."));
    accept();
}

void RecalculationDialog::Button2Click()
{
    if (m_running) return;
    // Confirmation is asked only after a specific food changed; for all foods the dialog closes at
    // once.
    if (!allFoods(m_ndbNo) &&
        !messages().confirm(QStringLiteral("Sie haben die Zusammenstellung eines Lebensmittel geändert. Daher sollten "
                                           "Sie Ihre Protokolle neu berechnen lassen.\rWollen Sie wirklich abbrechen?")))
        return;
    reject();
}

void RecalculationDialog::keyPressEvent(QKeyEvent* event)
{
    // No close box: Escape goes the way of "schließen".
    if (event->key() == Qt::Key_Escape) {
        // Escape runs the same checks as the button instead of QDialog's default rejection.
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void openRecalculationDialog(const QString& ndbNo)
{
    // A stack object parented to the main window; afterDays refreshes the shown day between the
    // two runs.
    RecalculationDialog dialog(MainWindow::instance());
    dialog.setFood(ndbNo);
    dialog.afterDays = [] { refreshShownDay(); };
    runDayDialog(dialog);
}
