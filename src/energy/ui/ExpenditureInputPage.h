#pragma once
// The sub-page "Eingabe" of "Verbrauch": the activity types ("Energietabelle") with adding
// and deleting own types, the activities of the chosen protocol date with adding (through the
// hours dialog), removing and clearing, and the day's balance of basal rate, activities and
// intake. The logic lives in energy/Expenditure.
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TOstListview;

class ExpenditureInputPage : public QWidget {
    Q_OBJECT
public:
    explicit ExpenditureInputPage(QWidget* parent = nullptr);

    // The page's date (the text of the date list), "dd.mm.yyyy" or empty.
    QString currentDate() const;
    // What opens the user dialog when the profile has no body weight; without one the
    // warning is all.
    std::function<void()> openUserDialog;

    QListWidget* verbrauch = nullptr;       // activity types
    QMenu* verbrauchPopup = nullptr;
    QAction* Bewegungsartlschen1 = nullptr; // "Bewegungsart löschen"
    QPushButton* addButton = nullptr;       // adds the selected type to the day
    QPushButton* removeButton = nullptr;    // removes the checked activities
    TOstListview* vlst = nullptr;           // the day's activities
    QComboBox* datum = nullptr;             // protocol dates
    QPushButton* loeschen = nullptr;        // "löschen"
    QLineEdit* bewegungsart = nullptr;      // "Bewegungsart:"
    QLineEdit* kcalProKg = nullptr;         // "KCal pro KG pro Stunde:"
    QPushButton* speichern = nullptr;       // "Speichern"
    QLabel* Label8 = nullptr;               // basal rate
    QLabel* extraLabel = nullptr;           // "zusätzlicher Verbrauch :"
    QLabel* intakeLabel = nullptr;          // "Einnahme :"
    QLabel* Label74 = nullptr;              // "Differenz :"

public Q_SLOTS:
    // The page "Verbrauch" became active: the dates anew, the first one shown.
    void pageActivated();
    // The activity types anew, ordered by name.
    void fillActivityList();
    void datumChange();
    void addActivityClick();
    void removeClick();
    void loeschenClick();
    void speichernClick();
    void deleteTypeClick();
    // After a switch of the user: the dates of the new user.
    void refreshForUser();

private:
    void berechne_verb(const QString& date);
    void lade_verb(const QString& date);
    void showBasal();
    void clearBalance();
    // The warning for a profile without weight and the user dialog, once: while the dialog
    // is open, the refreshes it causes do not ask again.
    void askForWeight();

    bool m_askingForWeight = false;
};
