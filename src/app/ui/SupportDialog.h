#pragma once
// The dialog "Problembehebung" (object name TForm24): shows the versions, folders, system
// and online state that a problem report needs, takes the user's description of the problem,
// and either opens a new mail to the service address in the user's mail program ("Senden")
// or copies the report to the clipboard ("Kopieren"). Nothing leaves the machine unless the
// user sends that mail.
#include "app/SupportReport.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class SupportDialog : public QDialog {
    Q_OBJECT
public:
    explicit SupportDialog(const SupportFacts& facts, QWidget* parent = nullptr);

    // The whole report as it is mailed or copied.
    QString reportText() const;

    QPlainTextEdit* info = nullptr;     // the facts, read-only
    QPlainTextEdit* problem = nullptr;  // the user's description
    QPushButton* senden = nullptr;      // "Senden"
    QPushButton* kopieren = nullptr;    // "Kopieren"
    QPushButton* schliessen = nullptr;  // "Schließen"

public Q_SLOTS:
    void sendenClick();
    void kopierenClick();

private:
    SupportFacts m_facts;
};

// Opens the dialog modally over the main window with the facts of this run.
void openSupportDialog(QWidget* mainWindow);
