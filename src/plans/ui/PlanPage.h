#pragma once
// The sub-page "Ernährungsplan-Erstellung" of "Ernährungspläne": the current user's plans of
// a category, the entries of the shown plan, the time of day and the food sources (the whole
// catalogue through a search, or the personal food list) for new entries, cloning a plan,
// copying it into a day of the day protocol, and the control display of the plan's sums.
// Plans are addressed by the number each list row carries.
#include <QString>
#include <QWidget>
#include <functional>

class NutrientSumPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TListviewDB;

class PlanPage : public QWidget {
    Q_OBJECT
public:
    explicit PlanPage(QWidget* parent = nullptr);

    // The plan shown (its number; empty when none) and its name.
    QString shownPlan() const { return m_planId; }
    // Whether a row of the plan list is selected (adding needs one).
    bool planSelected() const;

    // What the main window provides: showing a day on the day page after a plan was copied
    // into it, and the choice of that day ("dd.mm.yyyy", empty when cancelled).
    std::function<void(const QString& date)> showDayPage;
    std::function<QString()> chooseDay;
    // The plan information (the grouped overview in plan mode); set by the installer.
    std::function<void(const QString& planId, const QString& name)> showPlanInfo;

    // Controls (object names as described for the page).
    QComboBox* ComboBox4 = nullptr;          // category
    TListviewDB* eplan = nullptr;            // plans: "Planname", "Beschreibung"; row id eplanindex
    QPushButton* planKlonen = nullptr;       // "Plan klonen"
    QPushButton* inTagesprotokoll = nullptr; // "In Tagesprotokoll übernehmen"
    QLabel* eplanname = nullptr;             // name of the shown plan
    QSpinBox* Edit10 = nullptr;              // hour 0..23, arrows only
    QSpinBox* Edit25 = nullptr;              // minute 0..59, arrows only
    QLabel* Label73 = nullptr;               // time of new entries "HH:mm:ss"
    QRadioButton* nachschlagewerk = nullptr; // "Nachschlagewerk"
    QRadioButton* persListe = nullptr;       // "pers. Lebensmittelliste"
    QLineEdit* suchfeld = nullptr;           // search text
    QPushButton* suche = nullptr;            // "Suche"
    TListviewDB* nsw2 = nullptr;             // search results, with check boxes
    TListviewDB* naehr = nullptr;            // personal food list, with check boxes
    QPushButton* speedbutton8 = nullptr;     // add the ticked foods
    QPushButton* entfernen = nullptr;        // remove the ticked entries
    QPushButton* lmInfo = nullptr;           // food information of the focused food
    TListviewDB* leliste = nullptr;          // entries: "Produkt", "Menge (g)", "Uhrzeit"; row ids entry, food
    QPushButton* planInfo = nullptr;         // plan information
    NutrientSumPanel* sums = nullptr;        // control display (anzeige2, gauges, pie, water box)

public Q_SLOTS:
    // The page became active: categories, plan list, first plan, time of now.
    void pageLoad();
    // The plans of the chosen category; selects the shown plan again when it is listed.
    void ladeeplaene();
    // Back on the sub-page: the list again and its first plan.
    void subPageShown();
    // Shows the plan (calculating it first when it has no sums).
    void ladeplan(const QString& planId);
    void eplanClick();
    void ComboBox4Change();
    void timeChanged();
    void sourceChanged();
    void sucheClick();
    void nsw2Click();
    void speedbutton8Click();
    void entfernenClick();
    void lelisteDblClick();
    void planKlonenClick();
    void inTagesprotokollClick();
    void planInfoClick();
    void lmInfoClick();
    void waterClick();
    // Personal foods for plan entry (ladePLMEplan).
    void ladePLMEplan();
    // After a switch of the user: lists anew, no plan shown.
    void refreshForUser();
    // The entries and the display of the shown plan again (names or sums changed elsewhere).
    void refreshShownPlan();
    // Clones the plan ("Plan klonen", "Klonen" of the management dialog); true when done.
    bool clonePlanAndReport(const QString& planId);
    // Calculates the plan and shows its display (CalcEplan with status box and busy window).
    bool calculateShownPlan();

Q_SIGNALS:
    // The plan list was reloaded for the category (the print page follows).
    void planListReloaded(const QString& rubrik);

private:
    bool hasUser() const;
    QString userId() const;
    void showEntries();
    void showSums();
    void setBusyState(bool busy);
    TListviewDB* visibleFoodList() const;
    void selectPlanRow(const QString& planId);
    void clearShownPlan();

    QString m_planId;
    bool m_filling = false;
};
