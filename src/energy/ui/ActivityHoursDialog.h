#pragma once
// The hours dialog (form TForm14): a slider from 1 to 600 minutes with the minutes and the
// hours shown, "Weiter" to take the duration and "Abbrechen". The hours text keeps the form
// the day's list shows ("1.66" for 100 minutes); the exact minutes are what the energy of the
// activity is computed from.
#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

class ActivityHoursDialog : public QDialog {
    Q_OBJECT
public:
    explicit ActivityHoursDialog(QWidget* parent = nullptr);

    int minutes() const;
    QString hours() const;  // hoursText of the minutes

    QSlider* TrackBar1 = nullptr;
    QLabel* minutesLabel = nullptr;
    QLabel* hoursLabel = nullptr;
    QPushButton* weiter = nullptr;     // "Weiter"
    QPushButton* abbrechen = nullptr;  // "Abbrechen"

public Q_SLOTS:
    void TrackBar1Change(int position);

protected:
    void showEvent(QShowEvent* event) override;
};
