/*
 * Turns parsed HTTP requests into replies for three services: published version numbers, files of
 * the download folder, and a plan exchange kept in SQLite. handle applies the rate limiter, the
 * size and method checks and refuses repeated query keys before routing by path. exchange then
 * checks the access word and sid and dispatches on aktion to one handler per action. open must
 * have succeeded before handle is called, because the handlers use the connection it opens and the
 * tables it creates. List answers escape each field with escapeExchangeField and end every record
 * with "&|".
 */
#include "server/ExchangeServer.h"

#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/TextRoutines.h"
#include "db/Database.h"
#include "online/PlanExchange.h"
#include "online/UpdateManifest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sodium.h>

namespace {
// Shared body of the 403 reply when the access word does not match.
const QString kAccessDenied = QStringLiteral("ZUGRIFF VERWEIGERT");

ServerReply textReply(int status, const QString& text)
{
    ServerReply r;
    r.status = status;
    // The content type stays at the plain-text default of ServerReply.
    r.body = text.toUtf8();
    return r;
}

// Status 400 with "UNGUELTIG" unless another text is given.
ServerReply badRequest(const QString& text = QStringLiteral("UNGUELTIG")) { return textReply(400, text); }

// Compares with sodium_memcmp, which takes the same time whatever bytes differ. Lengths are
// checked first because it needs equal sizes; an empty expected word never matches.
bool sameSecret(const QString& given, const QString& expected)
{
    const QByteArray a = given.toUtf8(), b = expected.toUtf8();
    if (a.size() != b.size() || b.isEmpty()) return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Accepts 1 to maxLength ASCII digits only: with 16, "0042" passes, while "", "-1" and digits of
// other scripts fail.
bool isDigits(const QString& t, int maxLength)
{
    if (t.isEmpty() || t.size() > maxLength) return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Names as stored: line breaks and other control characters become blanks, then trimmed.
QString cleanField(const QString& t)
{
    // Works on a copy. simplified then collapses runs of whitespace into one blank and trims, so
    // "a\n\tb " becomes "a b".
    QString out = t;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out.simplified();
}

bool readAmount(const QString& t)
{
    // Up to six digits with an optional dot and up to six decimals, then greater than 0 and at
    // most 100000: "250.5" passes, while "0", "999999" and "1e3" fail.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6})?$"));
    return re.match(t).hasMatch() && t.toDouble() > 0 && t.toDouble() <= 100000;
}

QString field(const QString& t) { return escapeExchangeField(t); }

void addSecurityHeaders(ServerReply& r)
{
    // Added only to routed replies; the early refusals in handle return before this.
    r.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
}
}  // namespace

// ---- rate limit --------------------------------------------------------------------------

bool RateLimiter::allow(const QString& client, qint64 nowMs)
{
    if (m_rate <= 0) return true;
    // Buckets of clients that have been quiet long enough to be full again are dropped.
    if (nowMs - m_lastSweepMs > 60000) {
        // Time for an empty bucket to fill again plus one second: with burst 200 and rate 50 that
        // is 4000 + 1000 = 5000 ms. Such buckets would be full anyway, so dropping them changes no
        // answer; the sweep runs at most once a minute.
        const qint64 fullAfterMs = qint64(1000.0 * m_burst / m_rate) + 1000;
        for (auto it = m_buckets.begin(); it != m_buckets.end();)
            it = nowMs - it->lastMs > fullAfterMs ? m_buckets.erase(it) : std::next(it);
        m_lastSweepMs = nowMs;
    }
    auto it = m_buckets.find(client);
    // A client not seen before starts with a full bucket.
    if (it == m_buckets.end()) it = m_buckets.insert(client, Bucket{double(m_burst), nowMs});
    Bucket& b = *it;
    // Refills by elapsed milliseconds times rate over 1000, capped at burst: 20 ms at 50 per
    // second add one token.
    b.tokens = qMin(double(m_burst), b.tokens + (nowMs - b.lastMs) * m_rate / 1000.0);
    b.lastMs = nowMs;
    // With less than one token the request is refused and nothing is taken.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

// ---- server ------------------------------------------------------------------------------

QString defaultServerAccessWord() { return QStringLiteral("wolkeimfenster"); }

QString serverAccessWord(const QString& dataDir)
{
    IniFile ini;
    ini.load(withTrailingSlash(dataDir) + QStringLiteral("kalvera-server.ini"));
    const QString word = ini.value(QStringLiteral("Server"), QStringLiteral("tauschzugang"));
    // An empty value, whether missing or blank, falls back to the default word.
    return word.isEmpty() ? defaultServerAccessWord() : word;
}

KalveraServer::KalveraServer() = default;

KalveraServer::~KalveraServer()
{
    // The handle is released before the named connection is closed, so no copy of it is still in
    // use at that moment.
    m_db = QSqlDatabase();
    if (!m_connection.isEmpty()) closeDatabaseConnection(m_connection);
}

// dataDir ends with a slash once open has run, so the folder name is simply appended.
QString KalveraServer::downloadDir() const { return withTrailingSlash(m_config.dataDir) + QStringLiteral("kvv_download/"); }

bool KalveraServer::open(const ServerConfig& config, QString* error)
{
    m_config = config;
    // Made absolute and given a trailing slash because every later path is built by concatenation.
    m_config.dataDir = withTrailingSlash(QDir(config.dataDir).absolutePath());
    // A new limiter replaces the old one together with all its buckets.
    m_limiter = RateLimiter(config.limits.requestsPerSecond, config.limits.burst);
    if (!QDir().mkpath(m_config.dataDir) || !QDir().mkpath(downloadDir())) {
        if (error) *error = QStringLiteral("Der Datenordner „%1“ kann nicht angelegt werden.").arg(m_config.dataDir);
        return false;
    }
    // A per-process counter gives each server object its own connection name, since Qt needs
    // distinct names per connection.
    static int instance = 0;
    m_connection = QStringLiteral("kalvera-server-%1").arg(++instance);
    const QString file = m_config.dataDir + QStringLiteral("kalvera-server.sqlite");
    // Checked before opening, because opening creates the file.
    const bool existed = QFileInfo::exists(file);
    if (!openDatabaseConnection(file, m_connection, error, true)) return false;
    // Only a newly created file is limited to owner read and write; an existing one keeps its
    // permissions.
    if (!existed) QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_db = QSqlDatabase::database(m_connection);
    QSqlQuery q(m_db);
    // Run in order on every open; "IF NOT EXISTS" makes reopening an existing file harmless. The
    // unique index on ident backs the duplicate check of insertPlanName.
    for (const char* sql : {
             "PRAGMA journal_mode=WAL",
             "CREATE TABLE IF NOT EXISTS plaene (pid INTEGER PRIMARY KEY, knr TEXT NOT NULL, ident TEXT NOT NULL, "
             "pname TEXT NOT NULL, uname TEXT NOT NULL, erstellt TEXT NOT NULL)",
             "CREATE UNIQUE INDEX IF NOT EXISTS plaene_ident ON plaene (ident)",
             "CREATE INDEX IF NOT EXISTS plaene_knr ON plaene (knr)",
             "CREATE TABLE IF NOT EXISTS plan_lm (id INTEGER PRIMARY KEY, pid INTEGER NOT NULL, ndb_no TEXT NOT NULL, "
             "menge TEXT NOT NULL, zeit TEXT NOT NULL, lm_name TEXT NOT NULL)",
             "CREATE INDEX IF NOT EXISTS plan_lm_pid ON plan_lm (pid)",
         }) {
        // The first failing statement ends open with its error text.
        if (!q.exec(QLatin1String(sql))) {
            if (error) *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

ServerReply KalveraServer::handle(const ServerRequest& request, qint64 nowMs)
{
    // The limit is checked first, so malformed and refused requests count against the client too.
    if (!m_limiter.allow(request.client, nowMs)) {
        ServerReply r = textReply(429, QStringLiteral("ZU VIELE ANFRAGEN"));
        r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        return r;
    }
    if (request.targetSize > m_config.limits.maxTargetBytes) return textReply(414, QStringLiteral("ZU LANG"));
    // Only GET is served, so any body is refused.
    if (request.bodySize > 0) return textReply(413, QStringLiteral("ZU GROSS"));
    if (request.method != QLatin1String("GET")) {
        ServerReply r = textReply(405, QStringLiteral("NUR GET"));
        r.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET")));
        return r;
    }

    // A key given twice could be read differently by different readers: refused.
    const QUrlQuery query(QString::fromLatin1(request.rawQuery));
    QStringList keys;
    // Keys are compared fully decoded, so "a" and "%61" count as the same key.
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (keys.contains(item.first)) return badRequest();
        keys << item.first;
    }

    ServerReply reply;
    // Exact paths; mid(14) drops the 14 characters of "/kvv_download/" and leaves the file name.
    if (request.path == QLatin1String("/getversion.php"))
        reply = version(query);
    else if (request.path == QLatin1String("/php/kv_sync.php"))
        reply = exchange(query);
    else if (request.path.startsWith(QLatin1String("/kvv_download/")))
        reply = publishedFile(request.path.mid(14));
    else
        reply = textReply(404, QStringLiteral("NICHT GEFUNDEN"));
    addSecurityHeaders(reply);
    return reply;
}

ServerReply KalveraServer::version(const QUrlQuery& query) const
{
    // Only the two known variants are answered; any other value, or none, gives 400.
    const QString vari = query.queryItemValue(QStringLiteral("vari"), QUrl::FullyDecoded);
    if (vari != QLatin1String("kalvera_vital") && vari != QLatin1String("kalvera_vital_db")) return badRequest();
    QFile f(downloadDir() + QLatin1String(kManifestFile));
    UpdateManifest m;
    // At most 64 KiB are read; a missing or unparsable manifest gives 404.
    if (!f.open(QIODevice::ReadOnly) || !parseManifest(f.read(64 * 1024), m))
        return textReply(404, QStringLiteral("KEINE VERSION VEROEFFENTLICHT"));
    return textReply(200, vari == QLatin1String("kalvera_vital") ? m.programVersion : m.dataVersion);
}

ServerReply KalveraServer::publishedFile(const QString& name) const
{
    // 1 to 64 characters, no slash, and not starting with a dot or dash, so ".", ".." and hidden
    // names never match.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,63}$"));
    if (!re.match(name).hasMatch()) return textReply(404, QStringLiteral("NICHT GEFUNDEN"));
    // The check compares the canonical folder of the file with the canonical download folder.
    const QFileInfo info(downloadDir() + name);
    // Only plain files that lie in the folder itself (no link leading elsewhere).
    if (!info.isFile() || info.isSymLink()
        || QFileInfo(info.canonicalPath()).canonicalFilePath() != QFileInfo(downloadDir()).canonicalFilePath())
        return textReply(404, QStringLiteral("NICHT GEFUNDEN"));
    ServerReply r;
    r.contentType = "application/octet-stream";
    // The HTTP layer sends this file's content instead of a body.
    r.file = info.absoluteFilePath();
    return r;
}

ServerReply KalveraServer::exchange(const QUrlQuery& q)
{
    auto value = [&q](const char* key) { return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    // The access word is checked before anything else, so a refused request learns nothing about
    // sid or action.
    if (!sameSecret(value("candor"), m_config.accessWord)) return textReply(403, kAccessDenied);
    if (!isDigits(value("sid"), 16)) return badRequest();
    const QString action = value("aktion");
    // The customer number may be empty; after cleaning it has at most 40 characters.
    const QString knr = cleanField(value("knr"));
    if (knr.size() > 40) return badRequest();

    if (action == QLatin1String("countit")) return countIt(knr);
    if (action == QLatin1String("list")) return list(knr);
    if (action == QLatin1String("show")) return show(value("pid"));
    if (action == QLatin1String("delete")) return deleteOwn(knr);
    if (action == QLatin1String("getident")) return getIdent(value("ident"));
    if (action == QLatin1String("insertpname")) return insertPlanName(knr, q);
    if (action == QLatin1String("insertfoods")) return insertFoods(knr, q);
    if (action == QLatin1String("download")) return download(value("pid"));
    return badRequest(QStringLiteral("UNBEKANNTE AKTION"));
}

ServerReply KalveraServer::countIt(const QString& knr)
{
    QSqlQuery q(m_db);
    // With an empty knr the second test counts all plans, otherwise the first counts all but the
    // customer's own; knr is bound twice for the two placeholders.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM plaene WHERE knr <> ? OR ? = ''"));
    q.addBindValue(knr);
    q.addBindValue(knr);
    if (!q.exec() || !q.next()) return textReply(500, QStringLiteral("FEHLER"));
    return textReply(200, QString::number(q.value(0).toLongLong()));
}

ServerReply KalveraServer::list(const QString& knr)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT pid, pname, uname FROM plaene WHERE knr <> ? OR ? = '' ORDER BY pid"));
    q.addBindValue(knr);
    q.addBindValue(knr);
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    QString out;
    while (q.next())
        out += q.value(0).toString() + QLatin1Char('&') + field(q.value(1).toString()) + QLatin1Char('&')
               + field(q.value(2).toString()) + QStringLiteral("&|");
    return textReply(200, out);
}

ServerReply KalveraServer::show(const QString& pid)
{
    // Up to 18 digits always fit qint64, so toLongLong cannot overflow.
    if (!isDigits(pid, 18)) return badRequest();
    QSqlQuery head(m_db);
    head.prepare(QStringLiteral("SELECT pname, uname FROM plaene WHERE pid = ?"));
    head.addBindValue(pid.toLongLong());
    if (!head.exec()) return textReply(500, QStringLiteral("FEHLER"));
    ServerReply r;
    r.contentType = "text/html; charset=utf-8";
    // The policy forbids scripts and every other resource and allows only inline styles.
    r.headers.append(qMakePair(QByteArray("Content-Security-Policy"), QByteArray("default-src 'none'; style-src 'unsafe-inline'")));
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ernährungsplan</title>"
                                  "</head><body>");
    // An unknown pid still gets an HTML page, with status 404.
    if (!head.next()) {
        r.status = 404;
        html += QStringLiteral("<p>Dieser Plan ist nicht mehr vorhanden.</p></body></html>");
        r.body = html.toUtf8();
        return r;
    }
    html += QStringLiteral("<h2>%1</h2><p>erstellt von %2</p>")
                .arg(head.value(0).toString().toHtmlEscaped(), head.value(1).toString().toHtmlEscaped());
    QSqlQuery foods(m_db);
    foods.prepare(QStringLiteral("SELECT zeit, lm_name, menge FROM plan_lm WHERE pid = ? ORDER BY id"));
    foods.addBindValue(pid.toLongLong());
    if (!foods.exec()) return textReply(500, QStringLiteral("FEHLER"));
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Uhrzeit</th>"
                           "<th>Lebensmittel</th><th>Menge (g)</th></tr>");
    while (foods.next())
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td></tr>")
                    .arg(foods.value(0).toString().toHtmlEscaped(), foods.value(1).toString().toHtmlEscaped(),
                         foods.value(2).toString().toHtmlEscaped());
    html += QStringLiteral("</table></body></html>");
    r.body = html.toUtf8();
    return r;
}

ServerReply KalveraServer::deleteOwn(const QString& knr)
{
    // Without a customer number nobody can tell whose plans they are: nothing is removed.
    if (knr.isEmpty()) return textReply(200, QStringLiteral("OK"));
    // Both deletes share one transaction so foods and plans go together; the foods go first
    // because their subquery needs the plaene rows.
    m_db.transaction();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM plan_lm WHERE pid IN (SELECT pid FROM plaene WHERE knr = ?)"));
    q.addBindValue(knr);
    bool ok = q.exec();
    q.prepare(QStringLiteral("DELETE FROM plaene WHERE knr = ?"));
    q.addBindValue(knr);
    ok = ok && q.exec();
    // Any failed step or a failed commit rolls everything back.
    if (!ok || !m_db.commit()) {
        m_db.rollback();
        return textReply(500, QStringLiteral("FEHLER"));
    }
    return textReply(200, QStringLiteral("OK"));
}

ServerReply KalveraServer::getIdent(const QString& ident)
{
    // The same length limits as in insertPlanName.
    if (ident.isEmpty() || ident.size() > m_config.limits.maxIdentLength) return badRequest();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT pid FROM plaene WHERE ident = ?"));
    q.addBindValue(ident);
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    // "NONE" when no plan carries this fingerprint.
    return textReply(200, q.next() ? q.value(0).toString() : QStringLiteral("NONE"));
}

ServerReply KalveraServer::insertPlanName(const QString& knr, const QUrlQuery& query)
{
    // The fingerprint is not cleaned; it is stored and compared exactly as given.
    const QString ident = query.queryItemValue(QStringLiteral("ident"), QUrl::FullyDecoded);
    const QString pname = cleanField(query.queryItemValue(QStringLiteral("pname"), QUrl::FullyDecoded));
    const QString uname = cleanField(query.queryItemValue(QStringLiteral("uname"), QUrl::FullyDecoded));
    const ServerLimits& l = m_config.limits;
    // The author name may be empty, the plan name may not.
    if (ident.isEmpty() || ident.size() > l.maxIdentLength || pname.isEmpty() || pname.size() > l.maxNameLength
        || uname.size() > l.maxNameLength)
        return badRequest();

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM plaene WHERE knr = ?"));
    q.addBindValue(knr);
    if (!q.exec() || !q.next()) return textReply(500, QStringLiteral("FEHLER"));
    const qint64 own = q.value(0).toLongLong();
    // The same query object runs an unprepared total count.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM plaene")) || !q.next()) return textReply(500, QStringLiteral("FEHLER"));
    // With the default limits a customer who has 200 plans gets 507 for the next; so does everyone
    // once 100000 plans exist.
    if (own >= l.maxPlansPerCustomer || q.value(0).toLongLong() >= l.maxPlans)
        return textReply(507, QStringLiteral("ZU VIELE PLAENE"));

    q.prepare(QStringLiteral("SELECT pid FROM plaene WHERE ident = ?"));
    q.addBindValue(ident);
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    // An existing fingerprint gives 409 and nothing is inserted.
    if (q.next()) return textReply(409, QStringLiteral("VORHANDEN"));

    q.prepare(QStringLiteral("INSERT INTO plaene (knr, ident, pname, uname, erstellt) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(knr);
    q.addBindValue(ident);
    q.addBindValue(pname);
    q.addBindValue(uname);
    // Creation time as UTC in ISO format.
    q.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    // The answer is the new pid as text.
    return textReply(200, q.lastInsertId().toString());
}

ServerReply KalveraServer::insertFoods(const QString& knr, const QUrlQuery& query)
{
    auto value = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    const QString pid = value("pid");
    const QString ident = value("ident");
    const QString ndb = value("NDB_NO").trimmed();
    const QString menge = value("menge").trimmed();
    const QString zeit = value("zeit").trimmed();
    const QString name = cleanField(value("lm_name"));
    // zeit is optional, but when given it must be at most 20 characters and normalizeTimeText must
    // accept it.
    if (!isDigits(pid, 18) || !isDigits(ndb, 10) || !readAmount(menge) || zeit.size() > 20
        || (!zeit.isEmpty() && normalizeTimeText(zeit).isEmpty()) || name.isEmpty()
        || name.size() > m_config.limits.maxFoodNameLength)
        return badRequest();

    // Only the customer who created the plan adds to it, and only with its fingerprint.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT knr, ident FROM plaene WHERE pid = ?"));
    q.addBindValue(pid.toLongLong());
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    // A missing plan and a plan of someone else get the same 403, so the answer does not tell them
    // apart.
    if (!q.next() || q.value(0).toString() != knr || q.value(1).toString() != ident)
        return textReply(403, QStringLiteral("NICHT ERLAUBT"));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM plan_lm WHERE pid = ?"));
    q.addBindValue(pid.toLongLong());
    if (!q.exec() || !q.next()) return textReply(500, QStringLiteral("FEHLER"));
    // 507 once the plan holds maxFoodsPerPlan entries.
    if (q.value(0).toLongLong() >= m_config.limits.maxFoodsPerPlan) return textReply(507, QStringLiteral("ZU VIELE EINTRAEGE"));

    q.prepare(QStringLiteral("INSERT INTO plan_lm (pid, ndb_no, menge, zeit, lm_name) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(pid.toLongLong());
    q.addBindValue(ndb);
    q.addBindValue(menge);
    q.addBindValue(zeit);
    q.addBindValue(name);
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    return textReply(200, QStringLiteral("OK"));
}

ServerReply KalveraServer::download(const QString& pid)
{
    // An unknown pid or a plan without entries gives an empty 200 body.
    if (!isDigits(pid, 18)) return badRequest();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ndb_no, menge, zeit FROM plan_lm WHERE pid = ? ORDER BY id"));
    q.addBindValue(pid.toLongLong());
    if (!q.exec()) return textReply(500, QStringLiteral("FEHLER"));
    QString out;
    // Rows come in id order, which is upload order.
    while (q.next())
        out += field(q.value(0).toString()) + QLatin1Char('&') + field(q.value(1).toString()) + QLatin1Char('&')
               + field(q.value(2).toString()) + QStringLiteral("&|");
    return textReply(200, out);
}
