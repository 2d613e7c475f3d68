#pragma once
// The pages "Diätvorgabe" and "Berechner" of the main window and the routines that fill
// them from the current user and write their settings back (setUserOptions, speicherUser,
// LadeBenutzerDaten, berechnerechner).
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TAnteilAnzeige;
class TAnzeigeFeld;
class TBmiBar;
class MainWindow;
class TKalveraUser;

// Page "Diätvorgabe".
class TDiaetvorgabePage : public QWidget {
    Q_OBJECT
public:
    explicit TDiaetvorgabePage(QWidget* parent = nullptr);
    ~TDiaetvorgabePage() override;

    QComboBox* ComboBox9 = nullptr;  // diet list
    QPushButton* SelberDefinieren = nullptr;
    TAnzeigeFeld* eiw_anzeigf = nullptr;
    TAnzeigeFeld* kh_anzeigf = nullptr;
    TAnzeigeFeld* fett_anzeigf = nullptr;
    TAnzeigeFeld* prozent_anzeigf = nullptr;
    TAnteilAnzeige* AnteilAnzeige1 = nullptr;
    QLineEdit* tverbrauch = nullptr;
    QLineEdit* ttverbrauch = nullptr;
    QSlider* TrackBar3 = nullptr;
    QLineEdit* proteinbedarf = nullptr;
    QRadioButton* RadioButton3 = nullptr;  // normaler Tag
    QRadioButton* RadioButton4 = nullptr;  // Trainingstag
    QLineEdit *eiwg = nullptr, *khg = nullptr, *fettg = nullptr;
    QLineEdit *eiwkcal = nullptr, *khkcal = nullptr, *fettkcal = nullptr;
    // "Bedarfserrechnung nach Eiweisszufuhr pro Tag:": grams, share and kilocalories per row.
    QLabel *pb_eiw_g = nullptr, *pb_kh_g = nullptr, *pb_fett_g = nullptr;
    QLabel *pb_eiw_proz = nullptr, *pb_kh_proz = nullptr, *pb_fett_proz = nullptr;
    QLabel *pb_eiw_kcal = nullptr, *pb_kh_kcal = nullptr, *pb_fett_kcal = nullptr;
    QLabel* pb_summe_kcal = nullptr;
    QPushButton* NeuBerechnen = nullptr;

Q_SIGNALS:
    // The page is about to go, its fields still whole: filters on them are taken away.
    void aboutToGo();
};

// Page "Berechner".
class TBerechnerPage : public QWidget {
    Q_OBJECT
public:
    explicit TBerechnerPage(QWidget* parent = nullptr);

    QLabel* bmi_neu = nullptr;
    QLabel* bmi_interpretation = nullptr;  // "Daraus folgt :"
    TBmiBar* bmiimg = nullptr;
    QLabel* bmi_alt = nullptr;
    QLabel *normal_gewicht = nullptr, *ideal_gewicht = nullptr, *fettfrei_gewicht = nullptr;
    QLabel *puls_optimal = nullptr, *puls_last = nullptr, *puls_max = nullptr, *puls_fett = nullptr;
    QLabel* whr = nullptr;
    QLabel* oberarm = nullptr;
    QLabel* ruhe_energie = nullptr;
    QLabel* fett_typ = nullptr;  // "Ergebnis:"
    QLineEdit* Edit40 = nullptr;  // manual basal rate
    QRadioButton* RadioButton1 = nullptr;  // use the manual rate
    QLabel* grundumsatz = nullptr;  // computed basal rate
    QRadioButton* RadioButton2 = nullptr;  // use the computed rate
    QLineEdit* Edit35 = nullptr;  // desired fat share
    QLabel* wunsch_gewicht = nullptr;
    QLabel* ffmi = nullptr;
    QPushButton* Drucken = nullptr;
    QPushButton* NeuBerechnen = nullptr;
    QButtonGroup* rateChoice = nullptr;
};

// The routines of both pages; one instance per main window.
class TUserPages : public QObject {
    Q_OBJECT
public:
    // Builds both pages into the given containers (nullptr: free-standing pages).
    TUserPages(QWidget* dietContainer, QWidget* calculatorContainer, QObject* parent = nullptr);
    ~TUserPages() override;

    TDiaetvorgabePage* diet() const { return m_diet; }
    TBerechnerPage* calculator() const { return m_calc; }

    // Shows the user's settings and metrics on both pages.
    void setUserOptions(const TKalveraUser& user);
    // Copies the page values into the current user.
    void setUserOptionForSave();
    // setUserOptionForSave, then saveUser of the current user.
    void speicherUser();
    // Loads the user as the current user and refreshes both pages; nothing for an empty id.
    void LadeBenutzerDaten(const QString& uid);
    // Recomputes the pages for the current user.
    void berechnerechner();
    // Draws the BMI bar.
    void bmi();
    // For the calculator printout: shows the user's values, restores the current user's,
    // and appends the picture reference to the report text.
    void addProfilDaten(const QString& uid, QString& report);
    // Fills the diet list with all diets (names ordered), the first one shown.
    void fillDietList();
    // What happens when "Diätvorgabe" or "Berechner" becomes the active page.
    void pageActivated();
    // What "Drucken" on "Berechner" runs (the calculator printout); the button is disabled
    // until a handler is set.
    void setPrintHandler(std::function<void()> handler);

public Q_SLOTS:
    void dietChosen(int index);          // ComboBox9
    void openDietDialog();               // "Selber definieren", menu "Diätvorgaben"
    void neuBerechnenDiaet();            // "Neu berechnen" on "Diätvorgabe"
    void neuBerechnenBerechner();        // "Neu berechnen" on "Berechner"
    void dayTypeClicked();               // "normaler Tag" / "Trainingstag"
    void sliderMoved(int position);      // TrackBar3
    void manualRateChosen();             // RadioButton1
    void computedRateChosen();           // RadioButton2
    void leftDietPage();                 // leaving "Diätvorgabe"

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showProteinNeed(const TKalveraUser& user);

    QPointer<TDiaetvorgabePage> m_diet;
    QPointer<QObject> m_proteinField;  // the diet page's proteinbedarf, watched by eventFilter
    QPointer<TBerechnerPage> m_calc;
    std::function<void()> m_printHandler;
    bool m_refreshing = false;
};

// The instance installed in the main window (nullptr before).
TUserPages* userPages();

// Opens the user management (menu "Kundenverwaltung") and, when it closes, shows the first
// page, the user label and the current user's data.
void openUserManagement(MainWindow* mainWindow);

// Puts both pages into the main window, connects "Kundenverwaltung" and "Diätvorgaben",
// the page changes and the start-up steps.
void installUserPages(MainWindow& mainWindow);
