#pragma once
// A borderless box that shows a short status or waiting text over the main window or on
// the screen, shown and hidden by the program (not by the user).
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

class TStatusWindow : public QObject {
    Q_OBJECT
public:
    explicit TStatusWindow(QObject* parent = nullptr);
    ~TStatusWindow() override;

    // Lines are separated by CR LF (or LF).
    QString BoxText;
    // Window over which the box is centred for BoxPosition 1.
    QPointer<QWidget> Form;
    int BoxWidth = 300;
    int BoxHeight = 200;
    // 1: centred over Form; 2: top right corner of the screen; 3: top left corner;
    // any other value: centred on the screen.
    int BoxPosition = 1;
    QColor BoxColor = QColor(181, 190, 214);
    int BoxFontSize = 0;  // 0: the box's default size

    // Shows the box at its place with BoxText; when autoHide is set it hides itself after
    // the given seconds. Called while the box is visible, it hides it instead.
    void showPopup(bool autoHide, int seconds);
    // Shows the box until closePopUp.
    void showPopupDirect();
    // Hides the box and stops the hide timer.
    void closePopUp();

    bool isVisible() const;
    // The place the box takes for the current properties (screen coordinates).
    QRect boxGeometry() const;
    QWidget* box() const;
    QTimer* hideTimer() const { return m_timer; }

private:
    void ensureBox();
    QWidget* m_box = nullptr;
    QLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
};
