#include "db/Platform.h"

#include <cstdio>

namespace {
class StderrMessages final : public IMessages {
public:
    void error(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void info(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void plain(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    bool confirm(const QString& t) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(t));
        return false;
    }
};
class SystemClock final : public IClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class NoPasswordPrompt final : public IPasswordPrompt {
public:
    bool askPassword(const QString&, QString*) override { return false; }
};

StderrMessages g_stderrMessages;
NoPasswordPrompt g_noPrompt;
IPasswordPrompt* g_prompt = &g_noPrompt;
SystemClock g_systemClock;
IMessages* g_messages = &g_stderrMessages;
IClock* g_clock = &g_systemClock;
QString g_serviceMail = QStringLiteral("service@kalvera.de");
}

IMessages& messages() { return *g_messages; }
void setMessages(IMessages* m) { g_messages = m ? m : &g_stderrMessages; }
IClock& appClock() { return *g_clock; }
void setClock(IClock* c) { g_clock = c ? c : &g_systemClock; }
IPasswordPrompt& passwordPrompt() { return *g_prompt; }
void setPasswordPrompt(IPasswordPrompt* p) { g_prompt = p ? p : &g_noPrompt; }
QString serviceMailAddress() { return g_serviceMail; }
void setServiceMailAddress(const QString& address) { g_serviceMail = address; }
