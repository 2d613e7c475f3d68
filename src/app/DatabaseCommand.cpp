/*
 * Parses the command line of the windowless database setup, checks the PostgreSQL address and the
 * source file, then opens a named connection and copies the source into the server. The terminal
 * password prompt is installed just before the connection opens and removed again on every path
 * after that point. Without --copy-from, the program folder's Daten.mdb is the source and only its
 * shipped part is copied; otherwise the whole file is. Every failure is printed to stderr and
 * gives exit code 1.
 */
#include "app/DatabaseCommand.h"

#include "core/Paths.h"
#include "db/Database.h"
#include "db/DatabaseCopy.h"
#include "db/Platform.h"
#include "db/PgTarget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {
const char kInit[] = "--init-database";

// Asks on the terminal with the echo off; nobody is asked when there is no terminal.
class TerminalPasswordPrompt final : public IPasswordPrompt {
public:
    bool askPassword(const QString& prompt, QString* password) override
    {
        // The controlling terminal is opened directly, so the prompt still reaches the user when
        // stdin or stdout is redirected; without a controlling terminal the open fails and nobody
        // is asked.
        FILE* tty = std::fopen("/dev/tty", "r+");
        if (!tty) return false;
        const int fd = fileno(tty);
        termios saved{};
        // When the terminal settings cannot be read, the password is still read, but it is echoed
        // as typed.
        const bool canHide = tcgetattr(fd, &saved) == 0;
        std::fprintf(tty, "%s ", qPrintable(prompt));
        std::fflush(tty);
        if (canHide) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH discards anything typed before the echo was switched off.
            tcsetattr(fd, TCSAFLUSH, &quiet);
        }
        // fgets reads at most 511 characters into this buffer.
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, tty) != nullptr;
        // The echo comes back before the result is checked, so the terminal is restored even when
        // nothing was read.
        if (canHide) tcsetattr(fd, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the newline is written here.
        std::fprintf(tty, "\n");
        std::fclose(tty);
        if (!read) return false;
        QString typed = QString::fromLocal8Bit(line);
        while (typed.endsWith(QLatin1Char('\n')) || typed.endsWith(QLatin1Char('\r'))) typed.chop(1);
        std::memset(line, 0, sizeof line);
        if (password) *password = typed;
        // An empty line counts as no answer and returns false.
        return !typed.isEmpty();
    }
};

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

QString usage()
{
    return QStringLiteral("Aufruf: kalvera --init-database postgresql://BENUTZER@RECHNER:PORT/DATENBANK "
                          "[--copy-from PFAD/Daten.mdb] [--home PROGRAMMORDNER]");
}
}  // namespace

bool isDatabaseCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kInit) == 0 || std::strncmp(argv[i], "--init-database=", 16) == 0) return true;
    return false;
}

int runDatabaseCommand(const QStringList& arguments)
{
    QString url, copyFrom;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Accepts both "--opt value" and "--opt=value". A bare option as the last argument has no
        // value, matches neither form and is reported below as an unknown argument.
        auto value = [&](const QString& option, QString* target) {
            if (a == option && i + 1 < arguments.size()) {
                *target = arguments.at(++i);
                return true;
            }
            if (a.startsWith(option + QLatin1Char('='))) {
                *target = a.mid(option.size() + 1);
                return true;
            }
            return false;
        };
        // --home is only consumed here so that it is not rejected; the whole argument list goes to
        // resolveProgramDir below.
        QString ignored;
        if (value(QLatin1String(kInit), &url) || value(QStringLiteral("--copy-from"), &copyFrom) ||
            value(QStringLiteral("--home"), &ignored))
            continue;
        return fail(QStringLiteral("Unbekannte Angabe \"%1\".\n").arg(a) + usage());
    }
    if (url.isEmpty()) return fail(usage());
    PgTarget target;
    QString error;
    if (!parsePgUrl(url, &target, &error)) return fail(error);

    // The program folder has to be settled first, because the shipped source file lies inside it.
    setProgramDir(resolveProgramDir(arguments, qEnvironmentVariable("KALVERA_HOME"),
                                    QCoreApplication::applicationDirPath()));
    const bool shipped = copyFrom.isEmpty();
    const QString source = shipped ? programDir() + QStringLiteral("Daten.mdb") : copyFrom;
    if (!QFileInfo(source).isFile())
        return fail(shipped ? QStringLiteral("Die mitgelieferte Datenbank \"%1\" fehlt; sie enthält die "
                                             "Lebensmittel- und Referenzdaten.")
                                  .arg(source)
                            : QStringLiteral("Die Datenbank \"%1\" wurde nicht gefunden.").arg(source));

    TerminalPasswordPrompt prompt;
    setPasswordPrompt(&prompt);
    const QString connection = QStringLiteral("kalvera_init");
    if (!openPostgresConnection(target, connection, &error)) {
        setPasswordPrompt(nullptr);
        return fail(error);
    }
    CopyOutcome outcome;
    {
        // The handle stays inside this block, so no copy of it is still alive when the connection
        // is closed.
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        outcome = copyIntoPostgres(source, db, shipped ? CopyScope::ShippedPart : CopyScope::Everything,
                                   [](const QString& line) { std::fprintf(stderr, "  %s\n", qPrintable(line)); });
    }
    closeDatabaseConnection(connection);
    setPasswordPrompt(nullptr);
    if (!outcome.ok) return fail(outcome.message);
    std::fprintf(stdout, "PostgreSQL-Datenbank %s eingerichtet. %s\n", qPrintable(target.description()),
                 qPrintable(outcome.message));
    return 0;
}
