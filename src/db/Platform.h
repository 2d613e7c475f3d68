#pragma once
// Small interfaces through which the logic reaches the user and the clock, so that tests
// can replace message boxes, confirmations and "now" with doubles.
#include <QDateTime>
#include <QString>

class IMessages {
public:
    virtual ~IMessages() = default;
    virtual void error(const QString& text) = 0;     // error icon, OK
    virtual void info(const QString& text) = 0;      // information icon, OK
    virtual void plain(const QString& text) = 0;     // plain message box, OK
    virtual bool confirm(const QString& text) = 0;   // Yes/No question; true for Yes
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The process-wide instances; without an installed one, messages go to stderr and
// confirmations answer No, and the clock is the system clock.
IMessages& messages();
void setMessages(IMessages* m);
IClock& appClock();
void setClock(IClock* c);

// Asks the user for the password of a shared database when ~/.pgpass holds none. The
// answer is kept in memory for the rest of the run and never written anywhere.
class IPasswordPrompt {
public:
    virtual ~IPasswordPrompt() = default;
    // False when the user cancels (or nobody can be asked).
    virtual bool askPassword(const QString& prompt, QString* password) = 0;
};
// Without an installed prompt nobody is asked: the connection fails with its message.
IPasswordPrompt& passwordPrompt();
void setPasswordPrompt(IPasswordPrompt* p);

// Configuration value used inside messages of the data routines.
QString serviceMailAddress();
void setServiceMailAddress(const QString& address);

// A progress window (bar with maximum and position) that long loops of the logic drive.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void start(const QString& caption, int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void finish() = 0;
};
// Does nothing; used where no window is wanted.
class NullProgress final : public IProgress {
public:
    void start(const QString&, int) override {}
    void setPosition(int) override {}
    void finish() override {}
};
