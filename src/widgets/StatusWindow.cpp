/*
 * TStatusWindow creates its status box on first show as a parentless, frameless, stay-on-top
 * tool-tip window. Its look and place are taken from the public fields each time it is shown. A
 * single-shot timer hides the box after a delay when auto-hide is requested, and closePopUp stops
 * the timer and hides the box. Calling showPopup while the box is visible hides it instead.
 */
#include "widgets/StatusWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

TStatusWindow::TStatusWindow(QObject* parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &TStatusWindow::closePopUp);
}

// The box has no parent, so Qt does not delete it; the destructor does.
TStatusWindow::~TStatusWindow() { delete m_box; }

void TStatusWindow::ensureBox()
{
    if (m_box) return;
    // The tool-tip flag together with WA_ShowWithoutActivating keeps focus in the window the user
    // is working in.
    m_box = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_box->setObjectName(QStringLiteral("StatusBox"));
    m_box->setAttribute(Qt::WA_ShowWithoutActivating);
    m_box->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(6, 4, 6, 4);
    m_label = new QLabel(m_box);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
}

QWidget* TStatusWindow::box() const { return m_box; }

bool TStatusWindow::isVisible() const { return m_box && m_box->isVisible(); }

QRect TStatusWindow::boxGeometry() const
{
    QScreen* screen = nullptr;
    if (Form) screen = Form->screen();
    // Form may have been deleted (the QPointer then reads null) or may have no screen yet. The
    // code then uses the primary screen, and finally a fixed 1024x768 area.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int w = BoxWidth;
    const int h = BoxHeight;
    switch (BoxPosition) {
    case 1:
        if (Form) {
            const QRect f = Form->frameGeometry();
            return QRect(f.left() + (f.width() - w) / 2, f.top() + (f.height() - h) / 2, w, h);
        }
        // Without a Form, position 1 falls through to the centre of the screen.
        break;
    case 2:
        // Example: a screen 1920 wide with w 300 gives x = 1920 - 300 - 1 = 1619, one pixel from
        // the right edge.
        return QRect(area.left() + area.width() - w - 1, area.top() + 1, w, h);
    case 3:
        return QRect(area.left() + 1, area.top() + 1, w, h);
    default:
        break;
    }
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

void TStatusWindow::showPopup(bool autoHide, int seconds)
{
    if (isVisible()) {
        // A call while the box is visible closes it, so repeated calls toggle the box.
        closePopUp();
        return;
    }
    ensureBox();
    QPalette pal = m_box->palette();
    pal.setColor(QPalette::Window, BoxColor);
    pal.setColor(QPalette::WindowText, Qt::black);
    m_box->setPalette(pal);
    m_label->setPalette(pal);
    QFont font = m_label->font();
    if (BoxFontSize > 0) font.setPointSize(BoxFontSize);
    m_label->setFont(font);
    QString text = BoxText;
    // CR LF is turned into LF so that the label does not show stray CR characters.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_label->setText(text);
    m_box->setGeometry(boxGeometry());
    m_box->show();
    m_box->raise();
    // Drawn at once: the box usually announces work that keeps the event loop busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (autoHide) {
        // Zero or negative seconds give an interval of 0, so the box hides at the next pass of the
        // event loop.
        m_timer->setInterval(qMax(0, seconds) * 1000);
        m_timer->start();
    }
}

void TStatusWindow::showPopupDirect() { showPopup(false, 0); }

void TStatusWindow::closePopUp()
{
    m_timer->stop();
    if (m_box) m_box->hide();
}
