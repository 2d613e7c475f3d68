#pragma once
// "Import Ernährungspläne": the plans of another user of this database taken over by the
// current user, whole (entries, amounts, times and sums). The list of the other users, the
// chosen user's plans and the current user's own plans, with check boxes; the ticked plans
// of the other user are added, the ticked own plans removed.
#include <QDialog>

class QLabel;
class QPushButton;
class TListviewDB;

class PlanCopyDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlanCopyDialog(QWidget* parent = nullptr);

    TListviewDB* lv = nullptr;          // the other users; row id pindex
    TListviewDB* lv2 = nullptr;         // the chosen user's plans, with check boxes
    TListviewDB* lv1 = nullptr;         // the current user's plans, with check boxes
    QLabel* lv2Label = nullptr;         // "Ernährungspläne von <user name>:"
    QPushButton* hinzufuegen = nullptr; // adds the ticked plans of lv2
    QPushButton* entfernen = nullptr;   // removes the ticked plans of lv1
    QPushButton* alleMarkieren = nullptr;
    QPushButton* alleDemarkieren = nullptr;
    QPushButton* schliessen = nullptr;

public Q_SLOTS:
    void loadUsers();
    void lvClick();
    void loadOwnPlans();
    void hinzufuegenClick();
    void entfernenClick();

private:
    QString m_otherUid;
};

// Opens the dialog modally over the main window (menu "Ernährungspläne -> Benutzer").
void openPlanCopyDialog();
