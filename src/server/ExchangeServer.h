#pragma once
// The request handling of kalvera-server, without sockets: each request, parsed into a
// ServerRequest, becomes a ServerReply. The HTTP layer (server/main.cpp) only routes.
//
//   GET /getversion.php?vari=kalvera_vital      the published program version
//   GET /getversion.php?vari=kalvera_vital_db   the published food-data version
//   GET /kvv_download/<file>                    a published file of DIR/kvv_download
//   GET /php/kv_sync.php?...                    the plan exchange (actions below)
//
// The versions come from the manifest that kalvera-release published into DIR/kvv_download.
// The plan exchange keeps its plans in its own SQLite file, DIR/kalvera-server.sqlite.
// Every exchange request must carry the access word (candor); a request without it is
// refused without a hint. Requests are limited in size (no body, a short target) and in
// rate (a token bucket per client address), values in length and plans in number.
//
// Exchange actions and answers (lists: fields ended by "&", records by "|"; "%", "&" and
// "|" inside a field written as "%25", "%26", "%7C"):
//   countit              number of plans offered: all, or with a customer number all but its own
//   list                 "pid&name&author&|" per offered plan
//   show pid             an HTML page of the plan (names escaped, no scripts)
//   delete               removes the plans uploaded under the customer number ("OK")
//   getident ident       the pid of the plan with this fingerprint, or "NONE"
//   insertpname ident pname uname   a new plan of the customer; its pid (409 when the fingerprint exists)
//   insertfoods zeit NDB_NO menge pid lm_name ident   one entry of the customer's own plan ("OK")
//   download pid         "NDB_NO&menge&zeit&|" per entry, in upload order
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QUrlQuery>

struct ServerRequest {
    QString method;          // "GET", "POST", ...
    QString path;            // decoded path
    QByteArray rawQuery;     // query as received, percent-encoded
    QString client;          // what the rate limit counts by (the peer's address)
    qint64 bodySize = 0;
    qint64 targetSize = 0;   // bytes of path and query as received
};

struct ServerReply {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QString file;            // when set: the reply is this file's content
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct ServerLimits {
    int maxTargetBytes = 8192;
    double requestsPerSecond = 50;  // per client, long-term; 0: no limit
    int burst = 200;                // per client, at once
    int maxPlansPerCustomer = 200;
    int maxFoodsPerPlan = 300;
    int maxPlans = 100000;
    int maxNameLength = 100;        // plan and author names
    int maxFoodNameLength = 200;
    int maxIdentLength = 6000;
};

struct ServerConfig {
    QString dataDir;       // published files in dataDir/kvv_download, database in dataDir
    QString accessWord;
    ServerLimits limits;
};

// Token bucket per client: burst requests at once, then requestsPerSecond.
class RateLimiter {
public:
    RateLimiter(double perSecond, int burst) : m_rate(perSecond), m_burst(burst) {}
    bool allow(const QString& client, qint64 nowMs);

private:
    struct Bucket {
        double tokens = 0;
        qint64 lastMs = 0;
    };
    double m_rate;
    int m_burst;
    QHash<QString, Bucket> m_buckets;
    qint64 m_lastSweepMs = 0;
};

class KalveraServer {
public:
    KalveraServer();
    ~KalveraServer();
    KalveraServer(const KalveraServer&) = delete;
    KalveraServer& operator=(const KalveraServer&) = delete;

    // Opens (creating when missing) the database in the data folder. False with a text.
    bool open(const ServerConfig& config, QString* error);
    // Routes one request; nowMs is a monotonic time for the rate limit.
    ServerReply handle(const ServerRequest& request, qint64 nowMs);

    ServerReply version(const QUrlQuery& query) const;
    ServerReply publishedFile(const QString& name) const;
    ServerReply exchange(const QUrlQuery& query);

    QString downloadDir() const;

private:
    ServerReply countIt(const QString& knr);
    ServerReply list(const QString& knr);
    ServerReply show(const QString& pid);
    ServerReply deleteOwn(const QString& knr);
    ServerReply getIdent(const QString& ident);
    ServerReply insertPlanName(const QString& knr, const QUrlQuery& q);
    ServerReply insertFoods(const QString& knr, const QUrlQuery& q);
    ServerReply download(const QString& pid);

    ServerConfig m_config;
    QString m_connection;
    QSqlDatabase m_db;
    RateLimiter m_limiter{0, 0};
};

// The default access word when the server's settings name none.
QString defaultServerAccessWord();
// Reads "tauschzugang" of DIR/kalvera-server.ini, section "Server"; the default when missing.
QString serverAccessWord(const QString& dataDir);
