#pragma once
// The program's way to the network: fetching an address into a file, and getUrlText, the
// small text fetch of the plan exchange and the version check.
//
// Every fetch goes through INetwork, which tests replace. A fetch is complete only with HTTP
// status 200 and, when the server announced a length, exactly that many bytes; the data is
// written to a temporary file beside the target, which takes the target's name only then.
// An incomplete, failed or timed-out fetch leaves no target file. While a fetch runs, the
// event loop keeps running (the window stays responsive; callers disable their buttons).
//
// Addresses of the exchange carry its access word: no text made here (errors, log lines)
// ever contains an address.
#include <QByteArray>
#include <QString>
#include <QUrl>

struct FetchOptions {
    int totalTimeoutMs = 0;    // whole fetch; 0: no limit
    int idleTimeoutMs = 30000; // no data for this long ends the fetch; 0: no limit
    qint64 maxBytes = qint64(512) * 1024 * 1024;  // a longer answer is refused
};

struct FetchResult {
    enum class Outcome { Ok, TimedOut, HttpError, Incomplete, TooLarge, ConnectionError, FileError };
    Outcome outcome = Outcome::ConnectionError;
    int httpStatus = 0;   // 0 when no answer came
    qint64 size = 0;      // bytes written on success
    bool ok() const { return outcome == Outcome::Ok; }
};

// A short German text for a failed fetch (no address in it).
QString fetchErrorText(const FetchResult& result);

class INetwork {
public:
    virtual ~INetwork() = default;
    // Fetches the address (GET) into the file; see the rules above. An existing file of that
    // name is replaced only by a complete answer.
    virtual FetchResult fetchToFile(const QUrl& url, const QString& fileName, const FetchOptions& options) = 0;
};

// The process-wide instance: QNetworkAccessManager unless a test installed another.
INetwork& network();
void setNetwork(INetwork* n);

// INetwork over QNetworkAccessManager (HTTPS with certificate checks, redirects only to
// addresses at least as safe).
class QtNetworkFetcher final : public INetwork {
public:
    FetchResult fetchToFile(const QUrl& url, const QString& fileName, const FetchOptions& options) override;
};

// The answer of getUrlText. Only ok answers are data; anything else is an error that callers
// report and never take as a version, an id or a list.
struct UrlText {
    bool ok = false;
    bool timedOut = false;
    QString text;    // the answer: lines joined by blanks, trimmed, decoded as UTF-8 (ok only)
    QString error;   // German error text (not ok)
    // What a label shows: the answer, "$TIMEOUT" after a time-out, else the error text.
    QString shownText() const;
};

// Fetches the address into a file of 8 random digits + ".$$$" in TempDir, reads it, and
// deletes the file. After the time-out (about 10 s) the plain message "Timeout" is shown.
UrlText getUrlText(const QUrl& url);
// The time-out of getUrlText (tests shorten it).
int urlTextTimeoutMs();
void setUrlTextTimeoutMs(int ms);

// An answer longer than this is refused by getUrlText.
inline constexpr qint64 kMaxUrlTextBytes = 4 * 1024 * 1024;
