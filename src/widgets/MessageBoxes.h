#pragma once
// Message boxes of the program and the placement and look shared by all its windows.
#include "db/Platform.h"

#include <QString>

class QWidget;

// IMessages through modal message boxes over the main window (errors with an error icon,
// notices with an information icon, questions with Yes/No).
class MessageBoxes final : public IMessages {
public:
    void error(const QString& text) override;
    void info(const QString& text) override;
    void plain(const QString& text) override;
    bool confirm(const QString& text) override;
};

// IPasswordPrompt through a modal input box with hidden characters.
class PasswordBox final : public IPasswordPrompt {
public:
    bool askPassword(const QString& prompt, QString* password) override;
};

// Through the installed IMessages (boxes in the program, doubles in tests).
void showError(const QString& text);
void showInfo(const QString& text);
bool askYesNo(const QString& text);

// Places a dialog centred over the main window, then gives it the common look.
void centerOverMain(QWidget* dialog);
// One look for all windows: the font "Trebuchet MS" (a similar face where it is missing)
// and the sizes and colours of buttons, lists, labels, check boxes and group boxes.
// A widget whose property "keepFormStyle" is true keeps its own look.
void applyFormStyle(QWidget* form);
// The face used for "Trebuchet MS" on this system.
QString formFontFamily();
