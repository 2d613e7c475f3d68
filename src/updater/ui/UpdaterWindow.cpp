/*
 * Builds the updater's fixed-size window and implements IUpdaterView for it. status writes to the
 * status bar, and progress rescales and sets the bar. Both then process pending non-input events,
 * so the window repaints while the update runs on the same thread.
 */
#include "updater/ui/UpdaterWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Draws the picture in code on a 96 by 96 transparent pixmap: an orange disc with a blue outline
// and a blue downward arrow.
QPixmap updatePicture()
{
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 176, 0));
    p.setPen(QPen(QColor(9, 91, 149), 3));
    p.drawEllipse(6, 6, 84, 84);
    p.setPen(QPen(QColor(9, 91, 149), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(48, 24, 48, 62);
    p.drawLine(48, 66, 34, 50);
    p.drawLine(48, 66, 62, 50);
    return pm;
}
}  // namespace

UpdaterWindow::UpdaterWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kalvera Update v3.1"));
    // Gives a title bar without close or minimize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TabSheet1"));
    pages->addTab(page, QStringLiteral("Internet Update"));
    auto* layout = new QVBoxLayout(page);

    auto* wait = new QLabel(QStringLiteral("Bitte warten..."), page);
    wait->setObjectName(QStringLiteral("Label1"));
    QFont f = wait->font();
    f.setBold(true);
    f.setPointSize(12);
    wait->setFont(f);
    QPalette pal = wait->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    wait->setPalette(pal);
    layout->addWidget(wait);

    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // This range holds only until the first progress call replaces it.
    ProgressBar1->setRange(1, 100);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);

    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(updatePicture());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);

    setCentralWidget(pages);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    setFixedSize(420, 260);
}

void UpdaterWindow::status(const QString& text)
{
    StatusBar1->showMessage(text);
    // User input is excluded, so clicks are not handled in the middle of the update while paint
    // events still go through.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UpdaterWindow::progress(int value, int maximum)
{
    // The maximum is at least 1 and the value is clamped to 0..maximum. A script with no lines
    // shows an empty bar, and progress(150, 100) shows a full one.
    ProgressBar1->setRange(0, qMax(1, maximum));
    ProgressBar1->setValue(qBound(0, value, qMax(1, maximum)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
