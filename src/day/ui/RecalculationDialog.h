#pragma once
// The recalculation dialog "Neu berechnen" (object name TForm10): the days and plans to calculate again (after a
// food was changed: those with the food; otherwise all of the current user or of all users),
// with a progress bar.
#include "day/Recalculation.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TListviewDB;

class RecalculationDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecalculationDialog(QWidget* parent = nullptr);

    // Fills the lists: with a food number those days and plans of any user that use the
    // food; with "0" or empty all days and plans of the current user, or of all users when
    // "alle Benutzer" is ticked.
    void setFood(const QString& ndbNo);
    QString food() const { return m_ndbNo; }
    const QList<RecalcDay>& days() const { return m_days; }
    const QList<RecalcPlan>& plans() const { return m_plans; }

    // Runs after the days were calculated (the day page shows the current day again).
    std::function<void()> afterDays;

    QLabel* Label1 = nullptr;              // "Folgende Tage müssen neu berechnet werden:"
    TListviewDB* ListView1 = nullptr;      // days: "Tag", "Benutzer"
    QLabel* Label2 = nullptr;              // "Folgende Ernährungspläne müssen neu berechnet werden:"
    TListviewDB* ListView2 = nullptr;      // plans
    QCheckBox* alleBenutzer = nullptr;     // "alle Benutzer"
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;        // "neu berechnen"
    QPushButton* Button2 = nullptr;        // "schließen"

public Q_SLOTS:
    void fillLists();
    void Button1Click();
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markRow(TListviewDB* list, int index, bool inProgress);
    QString m_ndbNo;
    QList<RecalcDay> m_days;
    QList<RecalcPlan> m_plans;
    bool m_running = false;
};

// Opens the dialog modally for a food ("0": all days) over the main window.
void openRecalculationDialog(const QString& ndbNo);
