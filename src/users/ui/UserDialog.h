#pragma once
// Dialog "Benutzerwechsel" (UserDialog, object name TForm19): users are created, edited, given a photo and a
// password, searched, deleted, exported and imported, and the user of the main window chosen.
#include "users/KalveraUser.h"
#include "users/UserManagement.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TListviewDB;

class UserDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserDialog(QWidget* parent = nullptr);

    // The dialog's own profile object (the main window's user changes only on "Auswählen").
    TKalveraUser& dialogUser() { return m_user; }
    // True after "Auswählen" made a user the current one.
    bool userChosen() const { return m_chosen; }
    // Puts the name of the logged-on system user into the name field (first start).
    void suggestLoginName();

    QLabel* Label3 = nullptr;  // name of the loaded user, "?" before any load
    QLineEdit* Edit1 = nullptr;  // "Neuer Benutzername:"
    QLineEdit *u_vorname = nullptr, *u_nachname = nullptr, *u_email = nullptr, *u_telefon = nullptr;
    QLineEdit* Edit13 = nullptr;  // height
    QLineEdit* Edit11 = nullptr;  // weight
    QLineEdit* Edit32 = nullptr;  // date of birth
    QLabel* Label8 = nullptr;     // age
    QLineEdit* Edit17 = nullptr;  // hip
    QLineEdit* Edit12 = nullptr;  // wrist
    QLineEdit* Edit16 = nullptr;  // waist
    QLineEdit* Edit34 = nullptr;  // fat share
    QRadioButton* RadioButton12 = nullptr;  // männlich
    QRadioButton* RadioButton13 = nullptr;  // weiblich
    QCheckBox* CheckBox8 = nullptr;
    QLineEdit* Edit2 = nullptr;  // photo path
    QPushButton* FotoWaehlen = nullptr;
    QLabel* image1 = nullptr;
    QLineEdit* u_passwort = nullptr;
    QLabel* u_passwort_status = nullptr;
    QPushButton* PasswortSetzen = nullptr;
    QPushButton *Hinzufuegen = nullptr, *Speichern = nullptr, *Neu = nullptr, *BildLoeschen = nullptr;
    QLineEdit* suche = nullptr;
    QPushButton* Suchen = nullptr;
    QComboBox* ComboBox3 = nullptr;  // "Ansicht:"
    TListviewDB* userlist = nullptr;
    QLabel* Anzahl = nullptr;
    QPushButton *BenutzerLoeschen = nullptr, *ImportExcel = nullptr, *ExportExcel = nullptr;
    QPushButton *Abbruch = nullptr, *Auswaehlen = nullptr;

public Q_SLOTS:
    void loadUserList();
    void loadUser(const QString& uid);
    void userlistClicked();
    void birthdayLeft();
    void HinzufuegenClick();
    void SpeichernClick();
    void NeuClick();
    void FotoWaehlenClick();
    void BildLoeschenClick();
    void PasswortSetzenClick();
    void SuchenClick();
    void AnsichtChanged(int index);
    void BenutzerLoeschenClick();
    void AuswaehlenClick();
    void AbbruchClick();
    void ExportClick();
    void ImportClick();

    // "Abbruch", Escape and the close box take this one path.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    UserFormData formData() const;
    void clearFields();
    void showPhoto(const QString& path);
    void showPasswordState();
    // Busy state around an action: buttons disabled, wait cursor; restored also after an error.
    template <class F>
    void busy(F&& action);

    TKalveraUser m_user;
    bool m_chosen = false;
    bool m_checkingBirthday = false;
};
