#pragma once
// The dialogs of the food catalogue: the search "Suche im Nachschlagewerk" (FoodSearchDialog,
// object name TForm5), the copy of personal foods between users (PersonalFoodCopyDialog, TForm7)
// and the food group maintenance (FoodGroupDialog, TForm12).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TListviewDB;

// "Suche im Nachschlagewerk": keeps the number and name of the chosen food.
class FoodSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit FoodSearchDialog(QWidget* parent = nullptr);

    // Opens the dialog modally over the main window; true with the chosen food's number and
    // name, false when nothing was chosen.
    static bool chooseFood(QString* number, QString* name, QWidget* parent = nullptr);

    QString chosenNumber() const { return m_number; }
    QString chosenName() const { return m_name; }

    QLineEdit* Edit1 = nullptr;      // search word
    QLabel* searchLanguage = nullptr; // which names the search searched
    QPushButton* Suche = nullptr;    // "Suche"
    TListviewDB* lv = nullptr;       // result
    QPushButton* uebernehmen = nullptr;  // "übernehmen"
    QPushButton* abbrechen = nullptr;    // "abbrechen"

public Q_SLOTS:
    void SucheClick();
    void uebernehmenClick();
    void abbrechenClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_number, m_name;
};

// "Import": copies foods of other users' personal lists into the current user's list.
class PersonalFoodCopyDialog : public QDialog {
    Q_OBJECT
public:
    explicit PersonalFoodCopyDialog(QWidget* parent = nullptr);

    // Fills the user list and the current user's list (done when shown).
    void fillLists();

    TListviewDB* lv = nullptr;   // users: "Benutzer", "Benutzer-ID"
    TListviewDB* lv1 = nullptr;  // "Ihre Lebensmittel:"
    TListviewDB* lv2 = nullptr;  // the chosen user's list
    QPushButton* allemarkieren = nullptr;    // "Alle makieren"
    QPushButton* alledemarkieren = nullptr;  // "Alle demakieren"
    QPushButton* hinzufuegen = nullptr;      // add the marked foods of lv2
    QPushButton* entfernen = nullptr;        // remove the marked foods of lv1
    QPushButton* Ok = nullptr;               // "Ok"

public Q_SLOTS:
    void lvClick();
    void hinzufuegenClick();
    void entfernenClick();

Q_SIGNALS:
    void personalListChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ladeLv1();
};

// "Lebensmittelgruppen verwalten": the user's own groups.
class FoodGroupDialog : public QDialog {
    Q_OBJECT
public:
    explicit FoodGroupDialog(QWidget* parent = nullptr);

    void ladeGruppen();

    TListviewDB* lv = nullptr;           // "Lebensmittelgruppe"
    QLineEdit* Edit1 = nullptr;          // group name, 49 characters
    QPushButton* neuSpeichern = nullptr; // "Neu speichern"
    QPushButton* loeschen = nullptr;     // "Löschen"
    QPushButton* neu = nullptr;          // "Neu"
    QPushButton* schliessen = nullptr;   // "Schließen"

public Q_SLOTS:
    void neuSpeichernClick();
    void loeschenClick();
    void neuClick();
    void schliessenClick();

Q_SIGNALS:
    // The user's groups changed (the group choosers must be filled again).
    void groupsChanged();

protected:
    void showEvent(QShowEvent* event) override;
};
