/*
 * Draws the two status pictures and shows the detector's state as a bold "Status:" label beside an
 * online and an offline image. The panel holds no state of its own: each statusChanged signal
 * makes showStatus copy text, colour and image visibility from the detector's status view. It
 * keeps a reference to the detector, so the detector must outlive the panel.
 */
#include "online/ui/OnlineStatusPanel.h"

#include "core/Settings.h"
#include "online/Connectivity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// Paints a green disc with a white tick for online, or a red disc with a white cross for offline,
// on a transparent square of the given size.
QPixmap onlineStatusPicture(bool online, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = online ? QColor(46, 160, 67) : QColor(204, 0, 0);
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(130), 2));
    // The disc sits 2 px in from every edge, so its 2 px outline is not clipped at the border.
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    // Stroke width scales with the size: 32 px gives a 4 px line with round ends.
    p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = size;
    if (online) {
        // Points are fractions of the size; at 32 px the tick runs from (8.96, 16.64) down to
        // (14.08, 21.76) and up to (23.04, 10.88).
        const QPointF tick[] = {{s * 0.28, s * 0.52}, {s * 0.44, s * 0.68}, {s * 0.72, s * 0.34}};
        p.drawPolyline(tick, 3);
    } else {
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    }
    return pm;
}

OnlineStatusPanel::OnlineStatusPanel(TOnline& online, QWidget* parent) : QWidget(parent), m_online(online)
{
    setObjectName(QStringLiteral("OnlineStatusPanel"));
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Status:"), this);
    caption->setObjectName(QStringLiteral("Label_status"));
    OnlineLabel = new QLabel(this);
    OnlineLabel->setObjectName(QStringLiteral("OnlineLabel"));
    OnlineLabel->setTextFormat(Qt::PlainText);
    OnlineLabel->setProperty("keepFormStyle", true);
    QFont f = OnlineLabel->font();
    f.setBold(true);
    OnlineLabel->setFont(f);
    onlineImage = new QLabel(this);
    onlineImage->setObjectName(QStringLiteral("onlineImage"));
    // Both images are always created and laid out side by side; showStatus decides which of them
    // is visible.
    onlineImage->setPixmap(onlineStatusPicture(true));
    offlineImage = new QLabel(this);
    offlineImage->setObjectName(QStringLiteral("offlineImage"));
    offlineImage->setPixmap(onlineStatusPicture(false));
    row->addWidget(caption);
    row->addWidget(OnlineLabel);
    row->addSpacing(8);
    row->addWidget(onlineImage);
    row->addWidget(offlineImage);
    row->addStretch(1);
    outer->addLayout(row);

    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("Label_statusnote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setText(QStringLiteral("Kalvera prüft beim Start und danach jede Minute, ob eine Verbindung ins Internet "
                                 "besteht. Ist der Rechner offline, ruhen die Prüfungen, bis Sie unter "
                                 "„Optionen“ den Online Modus aktivieren oder auf der Seite „Update“ die "
                                 "Internetverbindung überprüfen."));
    outer->addWidget(note);
    outer->addStretch(1);

    // Connected before the first showStatus call, so the panel shows the current state right away
    // and then follows every later change.
    connect(&m_online, &TOnline::statusChanged, this, &OnlineStatusPanel::showStatus);
    showStatus();
}

void OnlineStatusPanel::showStatus()
{
    const OnlineStatusView v = m_online.status();
    OnlineLabel->setText(v.labelText);
    QPalette p = OnlineLabel->palette();
    // The status colour is set through the palette's WindowText role, which is the role a QLabel
    // uses for its text.
    p.setColor(QPalette::WindowText, v.labelColor);
    OnlineLabel->setPalette(p);
    onlineImage->setVisible(v.onlineImageVisible);
    offlineImage->setVisible(v.offlineImageVisible);
}
