/*
 * Builds the main window. This includes a header with a product label, a clickable user label and
 * a tray picture, plus the top-level page control, the menus and the tray icon. After that the
 * subsystems install their pages. One instance is reachable through MainWindow::instance().
 * Subsystems query page containers, page controls, commands and menus from maps keyed by name.
 * Handler lists keyed by page index or start-up step run in the order they were added.
 */
#include "app/ui/MainWindow.h"

#include "core/Startup.h"
#include "app/ui/InstallPages.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgressBox.h"
#include "app/ui/SettingsPage.h"
#include "widgets/StatusWindow.h"
#include "db/DataRoutines.h"
#include "food/Nutrients.h"
#include "online/Versions.h"
#include "widgets/THelpPopUp.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Set by the constructor and cleared by the destructor only if it still points to that window.
MainWindow* g_mainWindow = nullptr;

// The version as the program file carries it (an installed update shows its own).
const QString kCaption = QStringLiteral("Kalvera Vital ") + programVersionText();

// A label that reports clicks (user label, tray picture).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Only a left-button release fires the callback; the base handler runs afterwards in every
        // case.
        if (e->button() == Qt::LeftButton && onClick) onClick();
        QLabel::mouseReleaseEvent(e);
    }
};

// Drawn at run time as a 32 by 32 pixel circle in the wait-box colour with a blue border and a
// bold blue K. It serves as the window icon, which the tray also uses, and scaled to 24 pixels as
// the header picture.
QIcon programIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(KalveraColors::WaitBox));
    p.setPen(QColor(KalveraColors::Blue));
    p.drawEllipse(1, 1, 30, 30);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(QColor(KalveraColors::Blue));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return QIcon(pm);
}



}  // namespace

MainWindow* MainWindow::instance() { return g_mainWindow; }

MainWindow::MainWindow(TStatusWindow* waitPopup, QWidget* parent) : QMainWindow(parent)
{
    g_mainWindow = this;
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);
    setWindowIcon(programIcon());

    StatusPopup = new TStatusWindow(this);
    StatusPopup->setObjectName(QStringLiteral("StatusPopup"));
    StatusPopup->Form = this;
    StatusPopup->BoxHeight = 61;
    StatusPopup->BoxFontSize = 12;

    // A wait box handed in by the start-up code is adopted by reparenting. Otherwise one carrying
    // the start text is created here.
    if (waitPopup) {
        WaitPopup = waitPopup;
        WaitPopup->setParent(this);
    } else {
        WaitPopup = new TStatusWindow(this);
        WaitPopup->BoxText = QStringLiteral("Kalvera Vital wird gestartet...");
        WaitPopup->BoxPosition = 5;
        WaitPopup->BoxColor = QColor(KalveraColors::WaitBox);
        WaitPopup->BoxHeight = 41;
        WaitPopup->BoxFontSize = 12;
    }
    WaitPopup->setObjectName(QStringLiteral("WaitPopup"));
    WaitPopup->Form = this;

    // buildFrame must come first, because it creates PageControl1 and the user label that later
    // steps use.
    buildFrame();
    buildPages();
    buildMenus();
    buildTray();

    resize(1024, 740);
    // Comes last, because subsystems look up the page containers and commands that the build steps
    // registered.
    installSubsystemPages(*this);
}

MainWindow::~MainWindow()
{
    if (g_mainWindow == this) g_mainWindow = nullptr;
}

void MainWindow::buildFrame()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel_main"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header picture across the whole width, with the user label and the tray picture.
    auto* header = new QLabel(central);
    header->setObjectName(QStringLiteral("Image1"));
    header->setFixedHeight(44);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    QLinearGradient g(0, 0, 1, 0);
    // ObjectMode maps 0..1 onto the header's own rectangle. The gradient therefore runs from blue
    // at the left edge to light blue at the right, whatever the width.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, QColor(KalveraColors::Blue));
    g.setColorAt(1, QColor(226, 235, 250));
    hp.setBrush(QPalette::Window, g);
    header->setPalette(hp);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 2, 12, 2);
    auto* product = new QLabel(QStringLiteral("Kalvera Vital"), header);
    product->setObjectName(QStringLiteral("Label_produkt"));
    product->setProperty("keepFormStyle", true);
    QFont pf = product->font();
    pf.setPointSize(16);
    pf.setBold(true);
    product->setFont(pf);
    QPalette pp = product->palette();
    pp.setColor(QPalette::WindowText, Qt::white);
    product->setPalette(pp);
    headerLayout->addWidget(product);
    headerLayout->addStretch();

    auto* userLabel = new ClickLabel(header);
    userLabel->setObjectName(QStringLiteral("Label110"));
    userLabel->setCursor(Qt::PointingHandCursor);
    userLabel->setToolTip(QStringLiteral("Kundenverwaltung"));
    userLabel->onClick = [this] { Label110Click(); };
    Label110 = userLabel;
    // Label110 is assigned just above. This call shows "Benutzer: " with no name until a user is
    // loaded.
    setUserLabel(QString());
    headerLayout->addWidget(userLabel);

    auto* trayPicture = new ClickLabel(header);
    trayPicture->setObjectName(QStringLiteral("Image5"));
    trayPicture->setPixmap(programIcon().pixmap(24, 24));
    trayPicture->setCursor(Qt::PointingHandCursor);
    trayPicture->setToolTip(QStringLiteral("Zum Symbol"));
    trayPicture->onClick = [this] { ZumSymbol1Click(); };
    headerLayout->addWidget(trayPicture);
    layout->addWidget(header);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_pageControls.insert(PageControl1->objectName(), PageControl1);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);
}

void MainWindow::buildTray()
{
    tray = new QSystemTrayIcon(windowIcon(), this);
    tray->setObjectName(QStringLiteral("tray"));
    tray->setToolTip(kCaption);
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single or double click on the icon toggles the window; other activation reasons are
        // ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) trayClick();
    });
}

QWidget* MainWindow::pageContainer(const QString& objectName) const { return m_pages.value(objectName); }
QAction* MainWindow::command(const QString& objectName) const { return m_commands.value(objectName); }
QMenu* MainWindow::menu(const QString& objectName) const { return m_menus.value(objectName); }
QTabWidget* MainWindow::pageControl(const QString& objectName) const { return m_pageControls.value(objectName); }

int MainWindow::currentPageIndex() const { return PageControl1->currentIndex(); }

void MainWindow::showPage(int index, const QString& subPageObjectName)
{
    // The flag is true only while the index changes. Code reacting to the change can thus tell a
    // switch made by the program from one made by the user.
    m_pageFromCode = true;
    PageControl1->setCurrentIndex(index);
    m_pageFromCode = false;
    if (subPageObjectName.isEmpty()) return;
    if (QWidget* sub = pageContainer(subPageObjectName)) {
        // A page added to a QTabWidget sits inside the tab widget's internal stacked widget. The
        // walk therefore climbs the parents to the first tab widget and selects the page there. An
        // unknown sub-page name does nothing.
        for (QWidget* p = sub->parentWidget(); p; p = p->parentWidget()) {
            if (auto* control = qobject_cast<QTabWidget*>(p)) {
                control->setCurrentWidget(sub);
                break;
            }
        }
    }
}

void MainWindow::addPageChangeHandler(int pageIndex, std::function<void()> handler)
{
    m_pageHandlers[pageIndex].append(std::move(handler));
}

void MainWindow::addStartupStep(StartupStep step, std::function<void()> handler)
{
    m_startupSteps[int(step)].append(std::move(handler));
}

void MainWindow::runStartupStep(StartupStep step)
{
    // A copy is iterated, so handlers added for the same step during the run do not change this
    // pass.
    const auto handlers = m_startupSteps.value(int(step));
    for (const auto& h : handlers) h();
}

bool MainWindow::dialogsAllowed() const { return !isHeadless(); }

void MainWindow::setUserLabel(const QString& userName)
{
    Label110->setText(QStringLiteral("Benutzer: ") + userName);
}

void MainWindow::PageControl1Change(int index)
{
    // value() gives an empty list for a page without handlers, and then not even the wait box
    // appears.
    const auto handlers = m_pageHandlers.value(index);
    if (handlers.isEmpty()) return;
    // Loading the food lists takes a moment.
    const bool waiting = index == PageLebensmittel;
    if (waiting) {
        WaitPopup->BoxText = QStringLiteral("Daten werden geladen...");
        if (WaitPopup->isVisible()) WaitPopup->closePopUp();
        WaitPopup->showPopupDirect();
    }
    // On an exception the wait box is closed before rethrowing. The error then reaches the
    // application's event handler without leaving the box on screen.
    try {
        for (const auto& h : handlers) h();
    } catch (...) {
        if (waiting) WaitPopup->closePopUp();
        throw;
    }
    if (waiting) WaitPopup->closePopUp();
}
