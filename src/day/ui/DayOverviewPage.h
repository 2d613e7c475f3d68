#pragma once
// The sub-page "Übersicht" of "Tageseingabe": the stored nutrient sums of every day of the
// current user in the list lv (a table over DayOverviewModel, since three years of days
// make some 70 000 cells), the context menu that fits its columns to the headers or to the
// content, and the exports to a spreadsheet from the button "Export nach Excel" and from
// the menu "Datei" > "Exportieren" > "Tagesprotokolle -> Excel". Exported files open with
// the desktop's program for them.
#include <QString>
#include <QWidget>

#include <functional>

class DayOverviewModel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

class DayOverviewPage : public QWidget {
    Q_OBJECT
public:
    explicit DayOverviewPage(QWidget* parent = nullptr);

    // The current user's id (empty or "0": none) and name.
    std::function<QString()> userId;
    std::function<QString()> userName;

    DayOverviewModel* model() const { return m_model; }

    QTableView* lv = nullptr;
    QLabel* Label_count = nullptr;           // number of days shown
    QPushButton* Office97Button54 = nullptr; // "Export nach Excel"
    QMenu* lvPopup = nullptr;
    QAction* TabelleKopf = nullptr;          // "Tabelle ausrichten (Tabellenkopf)"
    QAction* TabelleInhalt = nullptr;        // "Tabelle ausrichten (Inhalt)"

public Q_SLOTS:
    // The columns "Datum" and one per active nutrient, without rows (start-up).
    void setNutrientColumns();
    // Fills the list (the sub-page was opened, before the menu export).
    void loadTagesProtokolle();
    // "Export nach Excel": the list as the list views export it; false when cancelled or failed.
    bool Office97Button54Click();
    // The menu export: reloads, then the list writer's worksheet; false when cancelled or failed.
    bool agesprotokollenachExcel1Click();
    void fitColumnsToHeaders();
    void fitColumnsToContent();

private:
    bool exportSheet(const QString& proposed, bool listWriter);
    DayOverviewModel* m_model = nullptr;
};
