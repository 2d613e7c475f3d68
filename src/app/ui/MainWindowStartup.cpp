/*
 * Runs the main window's start-up. FormCreate, called once after construction, fills fields,
 * places the window, loads the current user and then runs the runStartupStep stages in a fixed
 * order, interleaved with direct loads and window-wide styling. showEvent calls FormShow on each
 * program-requested show; FormShow refreshes the day's body values, runs table migrations and, on
 * the first show only, guides a new user through creating a user and adding personal foods.
 * FirstShow, set in FormCreate and cleared in FormShow, links the two. Each method catches
 * std::exception, reports it with showError and skips the remaining steps.
 */
#include "app/ui/MainWindow.h"

#include "core/HelpTexts.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/InstallPages.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgressBox.h"
#include "app/ui/SettingsPage.h"
#include "widgets/StatusWindow.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "db/Values.h"
#include "db/Migrations.h"
#include "food/Nutrients.h"
#include "users/KalveraUser.h"
#include "widgets/THelpPopUp.h"

#include <QAction>
#include <QChartView>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTextEdit>

// The start of the main window: the steps of the program start after the window is built,
// the first showing and the guidance of a first start.

namespace {

// Searches all descendants recursively for an object of type W with that name and returns null
// when none matches, so every caller tests the result and skips a missing widget.
template <class W>
W* child(QObject* root, const char* name)
{
    return root->findChild<W*>(QLatin1String(name));
}

void setEditText(QObject* root, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(root, name)) e->setText(text);
}

// The named memo may be either a QPlainTextEdit or a QTextEdit; the plain-text type is tried
// first. Lines are joined with newlines.
void setMemoLines(QObject* root, const char* name, const QStringList& lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    if (auto* m = child<QPlainTextEdit>(root, name))
        m->setPlainText(text);
    else if (auto* t = child<QTextEdit>(root, name))
        t->setPlainText(text);
}

}  // namespace

// m_startingUp is true for the whole call, and the scope guard resets it on every exit, including
// after a caught exception. Today's date is read once, so all date fields filled here agree.
void MainWindow::FormCreate()
{
    FirstShow = true;
    m_startingUp = true;
    const auto startedUp = qScopeGuard([this] { m_startingUp = false; });
    const QDate today = appClock().today();
    const QString todayText = today.toString(QStringLiteral("dd.MM.yyyy"));
    try {
        runStartupStep(StartupStep::PrepareDayDisplay);

        setEditText(this, "Edit28", QString::number(today.year()));
        if (auto* w = child<QWidget>(this, "ComboBox3")) w->hide();
        if (auto* w = child<QWidget>(this, "Button45")) w->hide();
        applyFormStyle(this);
        for (const char* name : {"lv", "vverb"})
            if (auto* v = child<QTableView>(this, name)) v->setShowGrid(true);

        // Window size and place: 1024 x 740, centred horizontally, top edge at y = 1.
        resize(1024, 740);
        // screen() can be null, in which case the window keeps its position. Example: an available
        // area 1920 pixels wide at left 0 and a frame 1030 pixels wide give x = (1920 - 1030) / 2
        // = 445.
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.left() + (area.width() - frameGeometry().width()) / 2, area.top() + 1);
        }
        if (auto* label = child<QLabel>(this, "day_datum")) label->setText(todayText);

        if (auto* settings = findChild<SettingsPage*>()) settings->loadPrintHeader();
        setMemoLines(this, "log_memo", readTextLines(QStringLiteral("log.txt")));

        // The settings page shows German names when neither language was chosen.
        if (!appSettings().radiobutton8 && !appSettings().bez_ger) appSettings().bez_ger = true;
        updateDatabaseMenu();
        if (QSystemTrayIcon::isSystemTrayAvailable()) tray->show();

        // The current user: the one marked as the last active, or none.
        currentUser();
        loadLastActiveUser();
        // The label shows whichever user loadLastActiveUser left as current.
        setUserLabel(currentUser().Username);
        runStartupStep(StartupStep::LoadUser);
        runStartupStep(StartupStep::YearList);
        runStartupStep(StartupStep::DayTree);
        loadNutrientVocabulary(mainDatabase());
        runStartupStep(StartupStep::NutrientLists);
        runStartupStep(StartupStep::BloodValues);
        runStartupStep(StartupStep::SelectToday);
        runStartupStep(StartupStep::ExpenditurePage);

        // Positions 3 and 4 of the dd.MM.yyyy text are the two month digits.
        const QString month = todayText.mid(3, 2);
        setEditText(this, "Edit31", month);
        setEditText(this, "Edit14", month);

        runStartupStep(StartupStep::FoodGroups);
        runStartupStep(StartupStep::Connectivity);
        runStartupStep(StartupStep::NutrientColumns);
        runStartupStep(StartupStep::ActivityList);
        if (auto* label = child<QLabel>(this, "day_datum")) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(KalveraColors::DayLabel));
            label->setPalette(p);
            QFont f = label->font();
            f.setPointSize(12);
            label->setFont(f);
        }
        runStartupStep(StartupStep::PlanFoods);

        clearTempDir();
        runStartupStep(StartupStep::NutrientEditor);
        loadReportStyle();

        // Looks that the whole window shares.
        // Group boxes get a bold title; what they contain keeps its own weight.
        for (QGroupBox* g : findChildren<QGroupBox*>()) {
            QFont f = g->font();
            f.setBold(true);
            g->setFont(f);
            // Only direct children are reset. A child whose font was set explicitly (WA_SetFont)
            // keeps it, and so does a nested group box, which gets its own bold pass. A default
            // QFont with bold turned off replaces the bold font the child would otherwise inherit.
            for (QWidget* inner : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (inner->testAttribute(Qt::WA_SetFont) || qobject_cast<QGroupBox*>(inner)) continue;
                QFont regular;
                regular.setBold(false);
                inner->setFont(regular);
            }
        }
        // Every chart view except chart2, and except views without a chart, gets a vertical
        // gradient from light blue at the top to light grey at the bottom; ObjectBoundingMode
        // makes the 0 to 1 range span the chart's own height.
        for (QChartView* view : findChildren<QChartView*>()) {
            if (view->objectName() == QLatin1String("chart2") || !view->chart()) continue;
            QLinearGradient g(0, 0, 0, 1);
            g.setCoordinateMode(QGradient::ObjectBoundingMode);
            g.setColorAt(0, QColor(226, 235, 250));
            g.setColorAt(1, QColor(239, 239, 239));
            view->chart()->setBackgroundBrush(g);
            view->chart()->setBackgroundVisible(true);
        }
        // Component pass: the help popups get their texts (read once for the whole run).
        loadHelpTexts(mainDatabase());
        applyHelpTexts(this);
        runStartupStep(StartupStep::ComponentPass);
        runStartupStep(StartupStep::DietList);

        // Old tables are migrated only when the main database is open.
        if (mainDatabase().isOpen()) migrateOldTables(mainDatabase());

        setEditText(this, "Edit33", QString::number(today.year()));
        setEditText(this, "Edit31", QString::number(today.weekNumber()));

        QString packageError;
        // A failed template unpack is reported but does not stop the start-up.
        if (!unpackTemplatePackage(&packageError)) showError(packageError);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored; only shows that the program requests, such as window.show(), run FormShow.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void MainWindow::FormShow()
{
    // The wait popup, shown since the program start, is closed on every programmatic show.
    WaitPopup->closePopUp();
    WaitPopup->BoxPosition = 1;
    try {
        fillDayValues();
        // fillDayValues returns early without a current user, so an empty fat or weight field is
        // set to 0 here.
        for (const char* name : {"Edit27", "Edit26"})
            if (auto* e = child<QLineEdit>(this, name); e && e->text().isEmpty()) e->setText(QStringLiteral("0"));
        if (mainDatabase().isOpen()) {
            // One progress box serves both migrations, which run in this order on every
            // programmatic show while the database is open.
            ProgressBox progress(this);
            migrateFoodTable(mainDatabase(), progress);
            migrateCatalogue(mainDatabase(), progress);
        }
        if (FirstShow) {
            FirstShow = false;
            firstShowGuidance();
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

namespace {
// A field may be a line edit or a label; a line edit with the name is preferred.
void setFieldText(QObject* root, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(root, name))
        e->setText(text);
    else if (auto* l = child<QLabel>(root, name))
        l->setText(text);
}
}  // namespace

// Reads the fat share, weight and water share of the current user from DAY_ALL for the date shown
// in day_datum, or for today when that label is missing or empty; the display date is converted to
// ISO form for the query. A missing row gives empty strings through QStringList::value. Example: a
// stored weight of 0, an empty weight or a non-numeric weight all fall back to the user's Gewicht
// rounded to two places; an empty water value becomes 0, while the fat value stays as read.
void MainWindow::fillDayValues()
{
    if (!hasCurrentUser()) return;
    const TKalveraUser& user = currentUser();
    QString date = appClock().today().toString(QStringLiteral("dd.MM.yyyy"));
    if (auto* label = child<QLabel>(this, "day_datum"); label && !label->text().isEmpty()) date = label->text();
    const QStringList values = db_getSatz(
        mainDatabase(), QStringLiteral("SELECT fettanteil, kgewicht, wasseranteil FROM DAY_ALL WHERE uid=? AND datum=?"),
        {QStringLiteral("fettanteil"), QStringLiteral("kgewicht"), QStringLiteral("wasseranteil")},
        {user.UserId.toLongLong(), displayToIsoDate(date)});
    const QString fat = values.value(0);
    QString weight = values.value(1);
    QString water = values.value(2);
    bool ok = false;
    if (weight.isEmpty() || weight.toDouble(&ok) == 0 || !ok) weight = round2Text(user.Gewicht);
    if (water.isEmpty()) water = QStringLiteral("0");
    setFieldText(this, "Edit26", fat);
    setFieldText(this, "Edit27", weight);
    setFieldText(this, "day_wasser", water);
}

// Runs only when there is no current user. It asks the user to create one and triggers
// Kundenverwaltung1 when that action exists, is enabled and dialogs are allowed. That action may
// set a current user, so hasCurrentUser is asked again; without a user the personal-food count is
// taken for uid 0. Only a count of zero opens the foods page on its reference sub-page.
void MainWindow::firstShowGuidance()
{
    if (hasCurrentUser()) return;
    showInfo(QStringLiteral("Legen Sie bitte erst einen Benutzer an."));
    if (QAction* users = command(QStringLiteral("Kundenverwaltung1")); users && users->isEnabled() && dialogsAllowed())
        users->trigger();
    const QString uid = hasCurrentUser() ? currentUser().UserId : QStringLiteral("0");
    const bool noPersonalFoods =
        db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM US_LM WHERE uid=?"), {uid.toLongLong()}).toInt()
        == 0;
    if (!noPersonalFoods) return;
    showInfo(QStringLiteral("Fügen Sie nun aus dem Nachschlagewerk \nIhre persönlichen Lebensmittel zu Ihrer "
                            "Nährwerttabelle hinzu."));
    showPage(PageLebensmittel, QLatin1String(KalveraPages::LmNachschlagewerk));
    PageControl1Change(PageLebensmittel);
}
