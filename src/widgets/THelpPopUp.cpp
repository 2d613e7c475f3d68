/*
 * A small "?" tool button tied to a control through the control's object name. setHelpText shows
 * or hides the button. A click opens a popup label below the button, kept within the screen.
 * applyHelpTexts looks up each popup's text by that name.
 */
#include "widgets/THelpPopUp.h"

#include "core/HelpTexts.h"

#include <QLabel>
#include <QScreen>

#include <algorithm>

THelpPopUp::THelpPopUp(QWidget* control, QWidget* parent)
    : QToolButton(parent ? parent : (control ? control->parentWidget() : nullptr)),
      m_helpName(control ? control->objectName() : QString())
{
    setObjectName(m_helpName + QStringLiteral("Help"));
    setText(QStringLiteral("?"));
    setAutoRaise(true);
    setCursor(Qt::WhatsThisCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(18, 18);
    // keepFormStyle makes applyFormStyle skip this button.
    setProperty("keepFormStyle", true);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setStyleSheet(QStringLiteral("QToolButton { color: rgb(9,91,149); }"));
    setVisible(false);  // until it has a text
    connect(this, &QToolButton::clicked, this, &THelpPopUp::showHelp);
}

QLabel* THelpPopUp::helpBox() const { return m_box; }

void THelpPopUp::setHelpText(const QString& text)
{
    m_text = text.trimmed();
    setToolTip(m_text);
    setVisible(!m_text.isEmpty());
    // A box that is already created follows text changes.
    if (m_box) m_box->setText(m_text);
}

void THelpPopUp::showHelp()
{
    if (m_text.isEmpty()) return;
    if (m_box && m_box->isVisible()) {
        m_box->hide();
        return;
    }
    if (!m_box) {
        // A Qt::Popup window closes on a click outside it; because m_box is a QPointer, it reads
        // null once the label is deleted.
        m_box = new QLabel(this, Qt::Popup);
        m_box->setObjectName(objectName() + QStringLiteral("Box"));
        m_box->setWordWrap(true);
        m_box->setMargin(8);
        m_box->setFrameShape(QFrame::Box);
        m_box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_box->setStyleSheet(QStringLiteral("QLabel { background: rgb(255,255,225); color: black; }"));
        m_box->setMaximumWidth(340);
    }
    m_box->setText(m_text);
    // The width is the text's single-line width plus 20 for margins, capped at 340. For example,
    // text 200 wide gives 220, and longer texts wrap at 340.
    m_box->setFixedWidth(std::min(340, m_box->fontMetrics().horizontalAdvance(m_text) + 20));
    m_box->adjustSize();
    // Below the button, kept on the screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // x is clamped so that the box's right edge stays inside the available area; the max keeps
        // the range valid when the box is wider than the area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_box->width())));
        // If the box would reach past the bottom, it is placed above the button instead.
        if (at.y() + m_box->height() > area.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - m_box->height());
    }
    m_box->move(at);
    m_box->show();
}

void applyHelpTexts(QWidget* root)
{
    if (!root) return;
    for (THelpPopUp* popup : root->findChildren<THelpPopUp*>()) popup->setHelpText(helpText(popup->helpName()));
}
