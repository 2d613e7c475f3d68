#pragma once
// The dialog "Durschnittswerte" (menu "Nährwertanalysen" > "Tagesdurchschnitt"): the average
// of every active nutrient over a period of the current user, per calendar day and per
// protocolled day, with the export of the list to a spreadsheet.
#include "day/DaySummaries.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class TOstListview;

class AveragesDialog : public QDialog {
    Q_OBJECT
public:
    // The user whose days are averaged (id and name).
    AveragesDialog(const QString& userId, const QString& userName, QWidget* parent = nullptr);

    const DayAverages& result() const { return m_result; }

    QDateEdit* DateTimePicker1 = nullptr;  // start
    QDateEdit* DateTimePicker2 = nullptr;  // end
    TOstListview* ListView1 = nullptr;     // "Nährstoff", "Ø pro Tag", "Ø pro protokolliertem Tag"
    QLabel* Label_zeitraum = nullptr;      // beside "Zeitraum :"
    QLabel* Label_tage = nullptr;          // beside "Tage im Zeitraum:"
    QLabel* Label_protokolliert = nullptr; // beside "Protokollierte Tage:"
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Berechnen = nullptr;
    QPushButton* Export = nullptr;         // "Export->Excel"
    QPushButton* Schliessen = nullptr;

public Q_SLOTS:
    // The period from the user's first to the last day (unchanged without days).
    void setDatum();
    // Computes and shows the averages; false when the period was refused (message shown).
    bool ber();
    // "Export->Excel": false when cancelled or failed.
    bool ExportClick();

private:
    void setButtonsEnabled(bool on);
    QString m_userId;
    QString m_userName;
    DayAverages m_result;
};
