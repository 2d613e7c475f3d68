#pragma once
// The "Status:" label and the two status images of the connectivity detector.
#include <QWidget>

class QLabel;
class TOnline;

class OnlineStatusPanel final : public QWidget {
    Q_OBJECT
public:
    OnlineStatusPanel(TOnline& online, QWidget* parent = nullptr);

    QLabel* OnlineLabel = nullptr;    // "Online", "Offline", "Offline (blocked by Firewall)"
    QLabel* onlineImage = nullptr;
    QLabel* offlineImage = nullptr;

private:
    void showStatus();
    TOnline& m_online;
};

// The pictures of the two states.
QPixmap onlineStatusPicture(bool online, int size = 32);
