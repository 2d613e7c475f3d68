#pragma once
// The sub-page "Nachschlagewerk" of "Lebensmittel": search by word or group, the user's own
// foods and dishes, and the personal food list with adding and removing.
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class TListviewDB;
class TOstListview;

class FoodReferencePage : public QWidget {
    Q_OBJECT
public:
    explicit FoodReferencePage(QWidget* parent = nullptr);

    QLineEdit* Edit21 = nullptr;            // search word
    QPushButton* Office97Button55 = nullptr; // "Suche"
    QComboBox* ComboBox2 = nullptr;         // food group (picking only)
    QLabel* Label30 = nullptr;              // found count
    QLabel* searchLanguage = nullptr;       // which names the word search searched
    TListviewDB* nsw = nullptr;             // search result
    QPushButton* nswInfo = nullptr;         // "LM Info" for nsw
    TListviewDB* nst2 = nullptr;            // "Eigene Gerichte:" own foods and dishes
    QPushButton* nst2Info = nullptr;        // "LM Info" for nst2
    QPushButton* Office97Button44 = nullptr; // add marked foods to the personal list
    QPushButton* Office97Button19 = nullptr; // remove marked foods from it
    TListviewDB* plm2 = nullptr;            // "Persönliche Lebensmittelliste"
    QMenu* plm2Popup = nullptr;
    QAction* alleauswaehlen1 = nullptr;     // "alle auswählen"
    QAction* alleabwaehlen1 = nullptr;      // "alle abwählen"
    QAction* LMInfo1 = nullptr;             // "LM Info"
    QProgressBar* ProgressBar = nullptr;

public Q_SLOTS:
    void Office97Button55Click();
    void ComboBox2Change();
    void Office97Button44Click();
    void Office97Button19Click();
    void ladenst2();
    void ladepersm();
    void nswInfoClick();
    void nst2InfoClick();
    void LMInfo1Click();

Q_SIGNALS:
    // The personal food list of the current user changed.
    void personalListChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
