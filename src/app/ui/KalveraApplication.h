#pragma once
// The application object of the main program. A database error (or any other exception)
// that leaves an event handler or a slot would otherwise end the program; here it is shown
// in an error box (the provider's text, a line break and the statement) and the program
// goes on: the waiting and status boxes are closed, the buttons disabled for the busy
// state are enabled again and the wait cursor is taken away, so that nothing stays half
// done on screen. What the user typed stays in its fields.
#include <QApplication>

class KalveraApplication : public QApplication {
    Q_OBJECT
public:
    KalveraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error of a failed event and undoes the half-done display state. Also used
    // where an exception is caught outside of event delivery.
    static void reportFailedEvent(const QString& text);
};
