#pragma once
// The help popup of a control: a small "?" button placed beside the control; a click shows
// the control's help text in a box beside the button, and hovering shows it as a tool tip.
// The text comes from the table help (the row of the control's object name, variant 0) and
// is given to every popup of the main window at start-up. Without a text the button is
// hidden, so that no empty help is offered.
#include <QPointer>
#include <QToolButton>

class QLabel;

class THelpPopUp : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString HelpText READ helpText WRITE setHelpText)
public:
    // control: the control the text explains; the popup's object name is the control's with
    // "Help" appended. Without a parent the popup is created as a child of the control's
    // parent.
    explicit THelpPopUp(QWidget* control, QWidget* parent = nullptr);

    // The name the text is looked up by: the control's object name.
    QString helpName() const { return m_helpName; }
    QString helpText() const { return m_text; }
    void setHelpText(const QString& text);

    // Shows the text in the box beside the button (a second click hides it).
    void showHelp();
    // The box of the text (created on first use); nullptr before.
    QLabel* helpBox() const;

private:
    QString m_helpName;
    QString m_text;
    QPointer<QLabel> m_box;
};

// Gives every help popup below the root its text from the table help (read at start-up).
void applyHelpTexts(QWidget* root);
