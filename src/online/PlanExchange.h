#pragma once
// The plan exchange with the exchange script "/php/kv_sync.php" on the configured server:
// the addresses of its actions, the answers, and a client that asks through getUrlText.
//
// Every request is a GET whose query holds, in this order, sid (8 random digits, new for
// each user action), candor (the access word), knr (the customer number; not for "show"),
// aktion, then the action's own keys. Every value is percent-encoded, "+" and "&" too, so
// that names with "&", "|", "+" and umlauts arrive as written.
//
// Answers: a plan list is records separated by "|", fields by "&" (plan id, plan name,
// author); plan content the same with food number, amount, time. The piece after the last
// "|", and within a record the piece after the last "&", is not read. A field in which the
// server had to write "%", "&" or "|" carries them as "%25", "%26" and "%7C"; these three
// are decoded, nothing else. A record that does not have its fields in order (a plan id
// or food number that is not a number, an amount that is not a positive number) is left
// out and counted, so that an error page or a damaged answer never becomes a plan.
//
// The access word is part of every address and therefore of no error text or log line.
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

struct ExchangeConfig {
    QString server;          // setting "tauschserver", e.g. "https://www.kalvera.de"
    QString accessWord;      // setting "tauschzugang" (secret)
    QString customerNumber;  // setting "kundennummer", may be empty
};

enum class ExchangeAction { CountIt, List, Show, Delete, GetIdent, InsertPlanName, InsertFoods, Download };
QString exchangeActionName(ExchangeAction action);  // "countit", "list", ...

using QueryItems = QList<QPair<QString, QString>>;

// The address of an action with its own keys (in order), built as described above.
QUrl exchangeUrl(const ExchangeConfig& config, const QString& sid, ExchangeAction action,
                 const QueryItems& keys = {});

// One food of a plan as uploaded with "insertfoods".
struct ExchangeFood {
    QString zeit;     // time text of the entry
    QString ndbNo;    // food number
    QString menge;    // amount as stored (point as decimal separator)
    QString name;     // German food name, readable
};

QUrl countItUrl(const ExchangeConfig& c, const QString& sid);
QUrl listUrl(const ExchangeConfig& c, const QString& sid);
QUrl showUrl(const ExchangeConfig& c, const QString& sid, const QString& pid);
QUrl deleteUrl(const ExchangeConfig& c, const QString& sid);
QUrl getIdentUrl(const ExchangeConfig& c, const QString& sid, const QString& ident);
QUrl insertPlanNameUrl(const ExchangeConfig& c, const QString& sid, const QString& ident, const QString& planName,
                       const QString& author);
QUrl insertFoodsUrl(const ExchangeConfig& c, const QString& sid, const ExchangeFood& food, const QString& pid,
                    const QString& ident);
QUrl downloadUrl(const ExchangeConfig& c, const QString& sid, const QString& pid);

// ---- answers ---------------------------------------------------------------------------

// "%25", "%26" and "%7C" (any letter case) as "%", "&" and "|"; the server's side of it is
// escapeExchangeField.
QString unescapeExchangeField(const QString& field);
QString escapeExchangeField(const QString& field);

// The fields of the records of a list answer (pieces after the last separators not read).
QList<QStringList> exchangeRecords(const QString& answer);

struct OfferedPlan {
    QString pid;
    QString name;
    QString author;
};
struct PlanListAnswer {
    QList<OfferedPlan> plans;
    int malformed = 0;  // records left out
};
PlanListAnswer parsePlanList(const QString& answer);

struct PlanContentRecord {
    QString ndbNo;
    double menge = 0;
    QString mengeText;  // as sent
    QString zeit;
};
struct PlanContentAnswer {
    QList<PlanContentRecord> records;
    int malformed = 0;
};
PlanContentAnswer parsePlanContent(const QString& answer);

// "countit": a whole number of at least 0; nothing for anything else.
std::optional<int> parsePlanCount(const QString& answer);
// "insertpname": the new plan id, a positive whole number; nothing for anything else.
std::optional<QString> parsePlanId(const QString& answer);

enum class IdentAnswer { Unknown, Known, Invalid };
// "getident": "NONE" is unknown, a plan id is known, anything else is invalid.
IdentAnswer parseIdentAnswer(const QString& answer);

// Fingerprint of a plan: over its entries in order, the trimmed food number followed by
// the trimmed amount.
QString planFingerprint(const QList<ExchangeFood>& entries);

// ---- client ----------------------------------------------------------------------------

// A request's outcome: ok with the parsed value, or a German error text.
template <class T>
struct ExchangeResult {
    bool ok = false;
    bool timedOut = false;
    T value{};
    QString error;
};

// Asks the exchange script through getUrlText. Each user action draws a new sid
// (newUserAction); the requests of one action share it.
class ExchangeClient {
public:
    explicit ExchangeClient(ExchangeConfig config);

    void newUserAction();
    QString sid() const { return m_sid; }

    ExchangeResult<int> countIt();
    ExchangeResult<PlanListAnswer> list();
    // The page describing a plan (HTML, shown without scripts or local files).
    ExchangeResult<QString> show(const QString& pid);
    ExchangeResult<bool> deleteOwn();
    // true: the server knows a plan with this fingerprint.
    ExchangeResult<bool> getIdent(const QString& ident);
    ExchangeResult<QString> insertPlanName(const QString& ident, const QString& planName, const QString& author);
    ExchangeResult<bool> insertFoods(const ExchangeFood& food, const QString& pid, const QString& ident);
    ExchangeResult<PlanContentAnswer> download(const QString& pid);

private:
    ExchangeConfig m_config;
    QString m_sid;
};

// The exchange settings of this program run (tauschserver, tauschzugang, kundennummer).
ExchangeConfig exchangeConfigFromSettings();
