/*
 * Formats a PgTarget as an address or as message text, and reads one back from an address by
 * checking its parts in turn.
 */
#include "db/PgTarget.h"

#include <QRegularExpression>
#include <QUrl>

QString PgTarget::url() const
{
    // arg(user, host) fills %1 and %2, the next two calls fill the port and the database; the
    // schema is left out and no part is percent-encoded.
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString PgTarget::description() const
{
    return QStringLiteral("\"%1\" auf %2:%3 (Benutzer %4)").arg(database, host).arg(port).arg(user);
}

bool parsePgUrl(const QString& text, PgTarget* target, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("\"%1\" ist keine gültige PostgreSQL-Adresse (%2). "
                                    "Erwartet wird postgresql://BENUTZER@RECHNER:PORT/DATENBANK.")
                         .arg(text, why);
        return false;
    };
    // StrictMode refuses malformed addresses instead of correcting them.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return fail(QStringLiteral("nicht lesbar"));
    if (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))
        return fail(QStringLiteral("sie beginnt nicht mit postgresql://"));
    // A password gets its own message, which does not repeat the address.
    if (!url.password().isEmpty()) {
        if (error)
            *error = QStringLiteral("Die Adresse enthält ein Passwort. Das Passwort gehört nicht in die Adresse: "
                                    "hinterlegen Sie es in ~/.pgpass, oder Kalvera fragt danach.");
        return false;
    }
    if (url.userName().isEmpty()) return fail(QStringLiteral("der Benutzer fehlt"));
    if (url.host().isEmpty()) return fail(QStringLiteral("der Rechner fehlt"));
    // The path must be exactly one segment: "/kalvera" passes, "/" and "/a/b" fail.
    static const QRegularExpression dbName(QStringLiteral("^/([^/?#]+)$"));
    const auto m = dbName.match(url.path());
    if (!m.hasMatch()) return fail(QStringLiteral("der Name der Datenbank fehlt"));
    if (url.hasQuery() || url.hasFragment()) return fail(QStringLiteral("unerwartete Zusätze"));
    PgTarget t;
    t.user = url.userName();
    t.host = url.host();
    // An address without a port gives 5432; target is written only after every check has passed.
    t.port = url.port(5432);
    t.database = m.captured(1);
    if (t.port <= 0 || t.port > 65535) return fail(QStringLiteral("ungültiger Port"));
    if (target) *target = t;
    return true;
}
