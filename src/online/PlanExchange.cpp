/*
 * Builds the addresses of the exchange script, checks its answers field by field, and wraps both
 * in ExchangeClient. Each client call builds its address from the config and the current sid and
 * fetches it with getUrlText. It then returns an ExchangeResult: failed() for a failed fetch,
 * malformedAnswer() for an answer that does not parse, otherwise success(). The parsers accept
 * only plain digit strings and amounts with a point, so any other text never becomes a count, an
 * id or a record.
 */
#include "online/PlanExchange.h"

#include "core/Settings.h"
#include "core/TextRoutines.h"
#include "online/Network.h"
#include "users/KalveraUser.h"

#include <QRegularExpression>

namespace {
const QString kScriptPath = QStringLiteral("/php/kv_sync.php");

// ASCII digits only, one to maxDigits of them: no sign, blank or decimal point, and an empty text
// fails.
bool isWholeNumber(const QString& t, int maxDigits)
{
    if (t.isEmpty() || t.size() > maxDigits) return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Eighteen digits stay below the range of long long, so toLongLong cannot overflow; "0" and "000"
// fail the positive test.
bool isPositiveId(const QString& t) { return isWholeNumber(t, 18) && t.toLongLong() > 0; }

// An amount as sent: a positive number up to 100 kg, point as decimal separator.
bool readAmount(const QString& t, double& value)
{
    // One to six digits, then optionally a point and one to six more: "250.5" passes, "250,5",
    // "1e3" and ".5" do not; the range test then turns away "0.0" and "100000.5".
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6})?$"));
    if (!re.match(t).hasMatch()) return false;
    value = t.toDouble();
    return value > 0 && value <= 100000;
}

template <class T>
ExchangeResult<T> failed(const UrlText& answer)
{
    ExchangeResult<T> r;
    // A time-out gets the firewall hint; any other failure keeps getUrlText's error text.
    r.timedOut = answer.timedOut;
    r.error = answer.timedOut ? QStringLiteral("Keine Internetverbindung. Überprüfen Sie Ihre Firewall.")
                              : answer.error;
    return r;
}

template <class T>
ExchangeResult<T> malformedAnswer()
{
    // timedOut stays false: the server did answer, only not in the expected form.
    ExchangeResult<T> r;
    r.error = QStringLiteral("Der Tauschserver hat eine unerwartete Antwort gegeben.");
    return r;
}

template <class T>
ExchangeResult<T> success(T value)
{
    ExchangeResult<T> r;
    r.ok = true;
    r.value = std::move(value);
    return r;
}
}  // namespace

QString exchangeActionName(ExchangeAction action)
{
    switch (action) {
    case ExchangeAction::CountIt: return QStringLiteral("countit");
    case ExchangeAction::List: return QStringLiteral("list");
    case ExchangeAction::Show: return QStringLiteral("show");
    case ExchangeAction::Delete: return QStringLiteral("delete");
    case ExchangeAction::GetIdent: return QStringLiteral("getident");
    case ExchangeAction::InsertPlanName: return QStringLiteral("insertpname");
    case ExchangeAction::InsertFoods: return QStringLiteral("insertfoods");
    case ExchangeAction::Download: return QStringLiteral("download");
    }
    return {};
}

QUrl exchangeUrl(const ExchangeConfig& config, const QString& sid, ExchangeAction action, const QueryItems& keys)
{
    QUrl url(config.server.trimmed());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + kScriptPath);

    QueryItems items = {{QStringLiteral("sid"), sid}, {QStringLiteral("candor"), config.accessWord}};
    if (action != ExchangeAction::Show) items.append({QStringLiteral("knr"), config.customerNumber});
    items.append({QStringLiteral("aktion"), exchangeActionName(action)});
    items.append(keys);

    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty()) query += '&';
        // toPercentEncoding leaves only letters, digits and "-._~" as they are, so "Brot & Butter"
        // becomes "Brot%20%26%20Butter" and "ä" its UTF-8 bytes "%C3%A4"; StrictMode takes this
        // text unchanged.
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // Replaces any query the server setting carried, and the next line drops its fragment, so only
    // the built query follows the path.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

QUrl countItUrl(const ExchangeConfig& c, const QString& sid) { return exchangeUrl(c, sid, ExchangeAction::CountIt); }
QUrl listUrl(const ExchangeConfig& c, const QString& sid) { return exchangeUrl(c, sid, ExchangeAction::List); }
QUrl deleteUrl(const ExchangeConfig& c, const QString& sid) { return exchangeUrl(c, sid, ExchangeAction::Delete); }

QUrl showUrl(const ExchangeConfig& c, const QString& sid, const QString& pid)
{
    return exchangeUrl(c, sid, ExchangeAction::Show, {{QStringLiteral("pid"), pid}});
}

QUrl getIdentUrl(const ExchangeConfig& c, const QString& sid, const QString& ident)
{
    return exchangeUrl(c, sid, ExchangeAction::GetIdent, {{QStringLiteral("ident"), ident}});
}

QUrl insertPlanNameUrl(const ExchangeConfig& c, const QString& sid, const QString& ident, const QString& planName,
                       const QString& author)
{
    return exchangeUrl(c, sid, ExchangeAction::InsertPlanName,
                       {{QStringLiteral("ident"), ident}, {QStringLiteral("pname"), planName},
                        {QStringLiteral("uname"), author}});
}

QUrl insertFoodsUrl(const ExchangeConfig& c, const QString& sid, const ExchangeFood& food, const QString& pid,
                    const QString& ident)
{
    return exchangeUrl(c, sid, ExchangeAction::InsertFoods,
                       {{QStringLiteral("zeit"), food.zeit},
                        {QStringLiteral("NDB_NO"), food.ndbNo},
                        {QStringLiteral("menge"), food.menge},
                        {QStringLiteral("pid"), pid},
                        {QStringLiteral("lm_name"), food.name},
                        {QStringLiteral("ident"), ident}});
}

QUrl downloadUrl(const ExchangeConfig& c, const QString& sid, const QString& pid)
{
    return exchangeUrl(c, sid, ExchangeAction::Download, {{QStringLiteral("pid"), pid}});
}

// ---- answers ---------------------------------------------------------------------------

QString unescapeExchangeField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs two characters after the "%"; a "%" nearer the end is copied as it stands.
        if (field.at(i) == QLatin1Char('%') && i + 2 < field.size()) {
            const QString code = field.mid(i + 1, 2).toUpper();
            // Other codes such as "%20" stay as written, and there is one pass only: "%2526"
            // becomes "%26", not "&".
            if (code == QLatin1String("25") || code == QLatin1String("26") || code == QLatin1String("7C")) {
                if (code == QLatin1String("25"))
                    out += QLatin1Char('%');
                else if (code == QLatin1String("26"))
                    out += QLatin1Char('&');
                else
                    out += QLatin1Char('|');
                i += 2;
                continue;
            }
        }
        out += field.at(i);
    }
    return out;
}

// For any text x, unescapeExchangeField(escapeExchangeField(x)) gives back x.
QString escapeExchangeField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('&'))
            out += QStringLiteral("%26");
        else if (c == QLatin1Char('|'))
            out += QStringLiteral("%7C");
        else
            out += c;
    }
    return out;
}

QList<QStringList> exchangeRecords(const QString& answer)
{
    QList<QStringList> out;
    for (const QString& record : splitText(QStringLiteral("|"), answer)) {
        QStringList fields = splitText(QStringLiteral("&"), record);
        // Decoding comes before trimming, so blanks around a field are dropped whether or not they
        // sat next to escaped characters.
        for (QString& f : fields) f = unescapeExchangeField(f).trimmed();
        out << fields;
    }
    return out;
}

PlanListAnswer parsePlanList(const QString& answer)
{
    PlanListAnswer a;
    for (const QStringList& f : exchangeRecords(answer)) {
        // Only the plan id is checked: name and author may be empty, and fields after the third
        // are ignored.
        if (f.size() < 3 || !isPositiveId(f.at(0))) {
            ++a.malformed;
            continue;
        }
        a.plans << OfferedPlan{f.at(0), f.at(1), f.at(2)};
    }
    return a;
}

PlanContentAnswer parsePlanContent(const QString& answer)
{
    PlanContentAnswer a;
    for (const QStringList& f : exchangeRecords(answer)) {
        PlanContentRecord r;
        // An empty time passes; a non-empty one must give a non-empty normalizeTimeText, yet the
        // stored zeit is the text as sent.
        const bool timeOk = f.size() >= 3 && (f.at(2).isEmpty() || !normalizeTimeText(f.at(2)).isEmpty());
        // Unlike a plan id, the food number may be 0 (up to 10 digits); readAmount fills r.menge
        // on the way.
        if (f.size() < 3 || !isWholeNumber(f.at(0), 10) || !readAmount(f.at(1), r.menge) || !timeOk) {
            ++a.malformed;
            continue;
        }
        r.ndbNo = f.at(0);
        r.mengeText = f.at(1);
        r.zeit = f.at(2);
        a.records << r;
    }
    return a;
}

std::optional<int> parsePlanCount(const QString& answer)
{
    const QString t = answer.trimmed();
    // Nine digits keep the value inside int; "0" is a valid count, "-1" and "1.0" are not.
    if (!isWholeNumber(t, 9)) return std::nullopt;
    return t.toInt();
}

std::optional<QString> parsePlanId(const QString& answer)
{
    const QString t = answer.trimmed();
    if (!isPositiveId(t)) return std::nullopt;
    // Rewritten from the number, so leading zeros go: "0042" becomes "42".
    return QString::number(t.toLongLong());
}

IdentAnswer parseIdentAnswer(const QString& answer)
{
    const QString t = answer.trimmed();
    // Exact and case-sensitive after trimming, so "none" is Invalid.
    if (t == QLatin1String("NONE")) return IdentAnswer::Unknown;
    if (isPositiveId(t)) return IdentAnswer::Known;
    return IdentAnswer::Invalid;
}

QString planFingerprint(const QList<ExchangeFood>& entries)
{
    QString ident;
    // No separator between parts: ("1001", "50") then ("1002", "2.5") give "10015010022.5"; an
    // empty plan gives an empty fingerprint.
    for (const ExchangeFood& e : entries) ident += e.ndbNo.trimmed() + e.menge.trimmed();
    return ident;
}

// ---- client ----------------------------------------------------------------------------

ExchangeClient::ExchangeClient(ExchangeConfig config) : m_config(std::move(config)) { newUserAction(); }

// The constructor calls this too, so a client has a sid before its first request.
void ExchangeClient::newUserAction() { m_sid = randomDigits(8); }

ExchangeResult<int> ExchangeClient::countIt()
{
    const UrlText a = getUrlText(countItUrl(m_config, m_sid));
    if (!a.ok) return failed<int>(a);
    const std::optional<int> n = parsePlanCount(a.text);
    return n ? success(*n) : malformedAnswer<int>();
}

ExchangeResult<PlanListAnswer> ExchangeClient::list()
{
    const UrlText a = getUrlText(listUrl(m_config, m_sid));
    if (!a.ok) return failed<PlanListAnswer>(a);
    // Malformed records do not fail the call; they are only counted in the answer.
    return success(parsePlanList(a.text));
}

ExchangeResult<QString> ExchangeClient::show(const QString& pid)
{
    // A pid that is not a positive id ends the call before any request; the trimmed pid is what is
    // sent.
    if (!isPositiveId(pid.trimmed())) return malformedAnswer<QString>();
    const UrlText a = getUrlText(showUrl(m_config, m_sid, pid.trimmed()));
    if (!a.ok) return failed<QString>(a);
    return success(a.text);
}

ExchangeResult<bool> ExchangeClient::deleteOwn()
{
    const UrlText a = getUrlText(deleteUrl(m_config, m_sid));
    if (!a.ok) return failed<bool>(a);
    // The answer's text is not read: any successful fetch counts as done, as in insertFoods.
    return success(true);
}

ExchangeResult<bool> ExchangeClient::getIdent(const QString& ident)
{
    const UrlText a = getUrlText(getIdentUrl(m_config, m_sid, ident));
    if (!a.ok) return failed<bool>(a);
    switch (parseIdentAnswer(a.text)) {
    case IdentAnswer::Unknown: return success(false);
    case IdentAnswer::Known: return success(true);
    // Neither "NONE" nor a plan id falls through to the malformed result.
    case IdentAnswer::Invalid: break;
    }
    return malformedAnswer<bool>();
}

ExchangeResult<QString> ExchangeClient::insertPlanName(const QString& ident, const QString& planName,
                                                       const QString& author)
{
    const UrlText a = getUrlText(insertPlanNameUrl(m_config, m_sid, ident, planName, author));
    if (!a.ok) return failed<QString>(a);
    const std::optional<QString> pid = parsePlanId(a.text);
    return pid ? success(*pid) : malformedAnswer<QString>();
}

ExchangeResult<bool> ExchangeClient::insertFoods(const ExchangeFood& food, const QString& pid, const QString& ident)
{
    const UrlText a = getUrlText(insertFoodsUrl(m_config, m_sid, food, pid, ident));
    if (!a.ok) return failed<bool>(a);
    return success(true);
}

ExchangeResult<PlanContentAnswer> ExchangeClient::download(const QString& pid)
{
    // Checked as in show(), before any request.
    if (!isPositiveId(pid.trimmed())) return malformedAnswer<PlanContentAnswer>();
    const UrlText a = getUrlText(downloadUrl(m_config, m_sid, pid.trimmed()));
    if (!a.ok) return failed<PlanContentAnswer>(a);
    return success(parsePlanContent(a.text));
}

ExchangeConfig exchangeConfigFromSettings()
{
    const KalveraSettings& s = appSettings();
    return ExchangeConfig{s.exchangeServer, s.exchangeAccessWord, s.customerNumber};
}
