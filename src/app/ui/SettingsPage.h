#pragma once
// The settings sub-page "Optionen" > "Einstellungen": company data for printed reports,
// logo, food name language, report lettering, chart picture colour, shared database
// folder, shared PostgreSQL database and the own print header text.
#include <QColor>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Puts appSettings() into the controls.
    void showSettings();
    // Loads ProgramDir + "druck_kopf.txt" into the memo (empty when missing).
    void loadPrintHeader();

    // File and colour choices; replaced by tests. Empty text / invalid colour: cancelled.
    std::function<QString(QWidget*)> chooseLogoFile;
    std::function<QColor(const QColor&, QWidget*)> chooseColor;

    QLineEdit* server_path = nullptr;
    QCheckBox* isclient_chk = nullptr;
    // Shared PostgreSQL database: address fields, the switch and the note on backups.
    QLineEdit* pg_host = nullptr;
    QLineEdit* pg_port = nullptr;
    QLineEdit* pg_datenbank = nullptr;
    QLineEdit* pg_benutzer = nullptr;
    QCheckBox* pg_verwenden_chk = nullptr;
    QPushButton* pg_pruefen = nullptr;
    QLabel* pg_hinweis = nullptr;
    QLabel* firmenlogo = nullptr;
    QLineEdit* Edit38 = nullptr;  // telephone
    QLineEdit* Edit39 = nullptr;  // company title
    QLineEdit* Edit41 = nullptr;  // web address
    QRadioButton* RadioButton8 = nullptr;
    QRadioButton* bez_ger = nullptr;
    QCheckBox* CheckBox13 = nullptr;
    QLabel* colorpanel = nullptr;
    QPushButton* OSTXP_Button21 = nullptr;
    QPushButton* Office97Button6 = nullptr;
    QPlainTextEdit* druck_kopf = nullptr;

public Q_SLOTS:
    // Takes the controls into appSettings() and writes the settings file.
    void saveSettings();
    void Edit38Exit();
    void Edit39Exit();
    void Edit41Exit();
    void bez_gerExit();
    void CheckBox13Exit();
    void TabSheet7Exit();
    void druck_kopfExit();
    void Office97Button6Click();
    void OSTXP_Button21Click();
    // Mouse press on isclient_chk: ticking saves, tells the user and ends the program;
    // unticking reconnects to the local database at once.
    void isclient_chkMouseDown();
    // Ticking checks the connection first (a database without the program's tables is
    // refused), then saves and ends the program; unticking saves and ends it as well.
    void pg_verwenden_chkClick();
    // Tries the connection with the typed address and tells the result.
    void pg_pruefenClick();

Q_SIGNALS:
    // Food name language or report lettering changed: the day protocol and the personal
    // food lists show the names anew.
    void displaySettingsChanged();
    // The shared database folder was switched on: the program must end.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLogo();
    void showColor();
    void showSharedChoice();
    // The address typed in the fields; false with a message when it is incomplete.
    bool typedPgTarget(struct PgTarget* target, QString* problem) const;
    // Opens and closes a test connection; empty when the database is usable.
    QString checkPgConnection(const struct PgTarget& target) const;
};
