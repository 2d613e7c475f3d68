/*
 * Fetches an address with Qt's network access manager into a file, and turns small answers into
 * one line of text. network() hands out the installed INetwork or the built-in QtNetworkFetcher.
 * fetchToFile runs a nested event loop fed by readyRead, finished and two single-shot timers; it
 * counts and writes each chunk, then ranks what happened into a single outcome. getUrlText fetches
 * into a throw-away file in the temp directory, reads it back, deletes it and flattens the text,
 * with its time-out kept as process-wide state.
 */
#include "online/Network.h"

#include "core/Paths.h"
#include "db/Platform.h"
#include "online/Versions.h"
#include "users/KalveraUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

namespace {
// Set by setNetwork; null means the built-in fetcher, so setNetwork(nullptr) restores it.
INetwork* g_network = nullptr;
// Read anew by each getUrlText call, so a changed value applies from the next fetch on.
int g_urlTextTimeoutMs = 10000;

QNetworkAccessManager& manager()
{
    // One manager per thread: a manager serves only the thread it lives in. It goes with the
    // application object, or with its thread.
    thread_local QPointer<QNetworkAccessManager> m;
    // The QPointer turns null once the manager is deleted, so a later call on the same thread
    // creates a fresh one.
    if (!m) {
        m = new QNetworkAccessManager;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            m->setParent(app);
        else
            QObject::connect(QThread::currentThread(), &QThread::finished, m, &QObject::deleteLater);
    }
    return *m;
}
}  // namespace

INetwork& network()
{
    static QtNetworkFetcher fetcher;
    return g_network ? *g_network : fetcher;
}

void setNetwork(INetwork* n) { g_network = n; }

QString fetchErrorText(const FetchResult& r)
{
    switch (r.outcome) {
    case FetchResult::Outcome::Ok: return {};
    case FetchResult::Outcome::TimedOut: return QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    case FetchResult::Outcome::HttpError:
        return QStringLiteral("Der Server hat mit einem Fehler geantwortet (HTTP %1).").arg(r.httpStatus);
    case FetchResult::Outcome::Incomplete: return QStringLiteral("Die Antwort des Servers war unvollständig.");
    case FetchResult::Outcome::TooLarge: return QStringLiteral("Die Antwort des Servers war zu groß.");
    case FetchResult::Outcome::ConnectionError: return QStringLiteral("Der Server ist nicht erreichbar.");
    case FetchResult::Outcome::FileError:
        return QStringLiteral("Die Antwort des Servers konnte nicht gespeichert werden.");
    }
    return {};
}

FetchResult QtNetworkFetcher::fetchToFile(const QUrl& url, const QString& fileName, const FetchOptions& options)
{
    FetchResult result;
    QSaveFile out(fileName);
    // Without the fallback, open() fails when no temporary file can be made, instead of writing
    // into the target in place; the target is then touched only by commit().
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        result.outcome = FetchResult::Outcome::FileError;
        return result;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Always from the network and never stored in a cache, so each call sees the server's current
    // answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The bytes as sent, so that their number can be checked against the announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("User-Agent", "Kalvera/" + programVersion().toLatin1());

    // A QPointer, so that take() and expire() stop touching the reply once it is gone.
    QPointer<QNetworkReply> reply = manager().get(request);
    QEventLoop loop;
    QTimer total, idle;
    total.setSingleShot(true);
    idle.setSingleShot(true);
    bool timedOut = false, tooLarge = false, writeFailed = false;
    qint64 received = 0;

    auto take = [&] {
        if (!reply) return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return;
        // Counted before writing, so the chunk that crosses maxBytes is refused whole: with a
        // limit of 100 and 80 bytes taken, a 30-byte chunk makes 110 and aborts unwritten.
        received += chunk.size();
        if (received > options.maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (out.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        // Each chunk restarts the idle timer, so only a pause longer than idleTimeoutMs ends the
        // fetch.
        if (options.idleTimeoutMs > 0) idle.start(options.idleTimeoutMs);
    };
    auto expire = [&] {
        timedOut = true;
        if (reply) reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&total, &QTimer::timeout, &loop, expire);
    QObject::connect(&idle, &QTimer::timeout, &loop, expire);
    if (options.totalTimeoutMs > 0) total.start(options.totalTimeoutMs);
    if (options.idleTimeoutMs > 0) idle.start(options.idleTimeoutMs);
    // Enters the loop only while the reply is unfinished, since a finished reply leaves nothing to
    // end the loop.
    if (!reply->isFinished()) loop.exec();
    // Reads what arrived after the last readyRead, or all of it when the reply finished before the
    // loop ran.
    take();

    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();

    // Order matters: an abort by a timer, the size limit or a failed write also sets a network
    // error and may leave status 0, so these causes come first. Example: status 200, announced
    // 1000 and 800 received gives Incomplete.
    if (timedOut)
        result.outcome = FetchResult::Outcome::TimedOut;
    else if (tooLarge)
        result.outcome = FetchResult::Outcome::TooLarge;
    else if (writeFailed)
        result.outcome = FetchResult::Outcome::FileError;
    else if (result.httpStatus == 0)
        result.outcome = FetchResult::Outcome::ConnectionError;
    else if (result.httpStatus != 200)
        result.outcome = FetchResult::Outcome::HttpError;
    else if (error != QNetworkReply::NoError || (announced.isValid() && announced.toLongLong() != received))
        result.outcome = FetchResult::Outcome::Incomplete;
    else
        result.outcome = FetchResult::Outcome::Ok;

    if (!result.ok()) {
        // Drops the temporary file; an existing target stays as it was.
        out.cancelWriting();
        return result;
    }
    if (!out.commit()) {
        result.outcome = FetchResult::Outcome::FileError;
        return result;
    }
    result.size = received;
    return result;
}

QString UrlText::shownText() const
{
    if (ok) return text;
    return timedOut ? QStringLiteral("$TIMEOUT") : error;
}

int urlTextTimeoutMs() { return g_urlTextTimeoutMs; }
void setUrlTextTimeoutMs(int ms) { g_urlTextTimeoutMs = ms; }

UrlText getUrlText(const QUrl& url)
{
    UrlText t;
    QString dir = tempDir();
    // An empty temp directory setting falls back to the system's temp directory.
    if (dir.isEmpty()) dir = withTrailingSlash(QDir::tempPath());
    QDir().mkpath(dir);
    const QString file = dir + randomDigits(8) + QStringLiteral(".$$$");

    FetchOptions options;
    options.totalTimeoutMs = g_urlTextTimeoutMs;
    // No idle limit: only the total time-out bounds this fetch.
    options.idleTimeoutMs = 0;
    options.maxBytes = kMaxUrlTextBytes;
    const FetchResult r = network().fetchToFile(url, file, options);
    if (!r.ok()) {
        QFile::remove(file);
        t.timedOut = r.outcome == FetchResult::Outcome::TimedOut;
        t.error = fetchErrorText(r);
        if (t.timedOut) messages().plain(QStringLiteral("Timeout"));
        return t;
    }

    QFile f(file);
    const bool opened = f.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? f.readAll() : QByteArray();
    f.close();
    QFile::remove(file);
    if (!opened) {
        // The same text as a failed save; status 200 and size 0 only fill the aggregate.
        t.error = fetchErrorText(FetchResult{FetchResult::Outcome::FileError, 200, 0});
        return t;
    }
    QString text = QString::fromUtf8(bytes);
    // CRLF first, so one line break becomes one blank: "1.2\r\n3" gives "1.2 3", not "1.2  3".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Trimming also removes the blank left by a final line break.
    t.text = text.trimmed();
    t.ok = true;
    return t;
}
