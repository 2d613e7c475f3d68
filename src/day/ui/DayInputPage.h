#pragma once
// The sub-page "Eingabe" of "Tageseingabe": the day tree of a year, the day's entries, the
// personal food list, adding foods through the amount dialog, removing and changing entries,
// deleting and cloning days, the day's body values and day type, and the display of the
// day's sums with its status label.
#include "day/DayCalculation.h"
#include "day/DayProtocol.h"

#include <QWidget>
#include <functional>

class NutrientSumPanel;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidgetItem;
class TListviewDB;
class TStatusLabel;
class TTreeView_DB;

class DayInputPage : public QWidget {
    Q_OBJECT
public:
    explicit DayInputPage(QWidget* parent = nullptr);

    // The current day ("dd.mm.yyyy", shown in day_datum) and user.
    QString currentDate() const;
    QString currentUserId() const;
    QString currentDayId() const;  // empty when the day has no row
    bool isCurrent() const;

    // Adds a food to the current day through the amount dialog.
    void addFoodToDay(const QString& ndbNo, const QString& name);
    // Loads the entry list, the body values and the day type of a day.
    void ladeTPlm(const QString& date, const QString& uid);
    // Shows the stored sums of the current day.
    void loadDAY_SUM();
    // Stores the current day's head values (recalculating first when the display is not
    // current). False when a field holds no valid number or the write failed (shown).
    bool saveDailyFatAndWeight();
    // Before the day is left: recalculates it when its display is not current. False when
    // the calculation failed (the error was shown).
    bool ensureCurrent();
    // Makes the date the current day and shows it.
    void showDay(const QString& date);
    // Leaves the current day (calculating it when its display is not current) for the date:
    // its year in the year list, its node selected in the tree, its entries and sums shown.
    void goToDay(const QString& date);
    void setDayStatus(bool current);

    // What other pages provide: the search dialog (food number and name of the chosen food,
    // false when cancelled) and the printout of a day.
    std::function<bool(QString* ndbNo, QString* name)> searchFood;
    std::function<void(const QString& date)> printDay;

    // Controls (object names as described for the page).
    QLabel* day_datum = nullptr;
    QLabel* Label34 = nullptr;
    QComboBox* year_list = nullptr;
    TTreeView_DB* food_tree = nullptr;
    QMenu* treepopup = nullptr;
    QAction* aufklappen1 = nullptr;
    QAction* zuklappen1 = nullptr;
    QAction* Tagneuberechnen1 = nullptr;
    QAction* tag_loe1 = nullptr;
    QAction* Tagdrucken1 = nullptr;
    QAction* agklonen1 = nullptr;
    QAction* Neuladen1 = nullptr;
    TListviewDB* tp = nullptr;
    TListviewDB* plm = nullptr;
    QPushButton* SpeedButton10 = nullptr;  // "zum Tagesprotokoll hinzufügen"
    QPushButton* SpeedButton11 = nullptr;  // "Vom Tagesprotokoll entfernen"
    QPushButton* SpeedButton5 = nullptr;   // search dialog
    QPushButton* SpeedButton6 = nullptr;   // "Tagauswahl"
    QPushButton* tpInfo = nullptr;         // food information of the marked entry
    QPushButton* plmInfo = nullptr;        // food information of the chosen personal food
    QPushButton* tag_loeschen = nullptr;   // "Tag löschen"
    QPushButton* tag_berechnen = nullptr;  // "Tag berechnen"
    QPushButton* TagDrucken = nullptr;     // "Tag Drucken": printDay of the current day
    TStatusLabel* dayStatusSafed = nullptr;
    QLineEdit* Edit27 = nullptr;           // "Tages-Körpergewicht (KG):"
    QSpinBox* UpDown1 = nullptr;           // its spinner, 1 .. 300
    QLineEdit* Edit26 = nullptr;           // "Tages-Körperfettanteil (%):"
    QLineEdit* day_wasser = nullptr;       // "Tages-Wasseranteil (%):"
    QRadioButton* RadioButton5 = nullptr;  // "normaler Tag"
    QRadioButton* RadioButton6 = nullptr;  // "Trainingstag"
    NutrientSumPanel* sums = nullptr;

public Q_SLOTS:
    void buildDayFoodTree();
    void getYearList();
    void year_listChange();
    void food_treeClick();
    void LoadFirstTreeNode();
    void selectToday();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void tag_loe1Click();
    void agklonen1Click();
    void tag_berechnen_click();
    void tpDblClick();
    void RadioButton5Click();
    void CheckBox1Click();
    void day_wasserExit();
    void ladepersm();
    // After a switch of the user: years, tree, personal list and today's day anew.
    void refreshForUser();
    // After the profile's targets changed: the gauges again.
    void refreshTargets();

Q_SIGNALS:
    // A day was shown (date of the new current day).
    void dayShown(const QString& date);

private:
    DayTargets targets() const;
    bool hasUser() const;
    bool calculateCurrentDay();
    bool readBodyField(QLineEdit* field, const QString& caption, double* value);
    bool collectHeadInput(DayHeadInput* in);
    bool storeHead(const DayHeadInput& in);
    void treeContextMenu(const QPoint& pos);
    void setYear(const QString& year);
    void setBusyState(bool busy);
    void afterEntriesChanged();
    QTreeWidgetItem* nodeOfDate(const QString& date) const;
    // Puts the day's entries under its node (when it is opened the first time).
    void fillDayNode(QTreeWidgetItem* node);
    // The tree's column as wide as its longest shown text.
    void fitDayTree();

    DayHead m_head;
    bool m_filling = false;
};
