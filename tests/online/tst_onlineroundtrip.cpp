// The online services end to end on one machine, with the real programs: kalvera-server
// started by the test on 127.0.0.1 with a free port answers the exchange; kalvera-release
// publishes a newer program and food data; the main program's check finds them, downloads
// and verifies them; "update extract" changes the database, swaps the program and starts
// it; the new version is shown.
#include "ServerProcess.h"
#include "TestSupport.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "db/Database.h"
#include "online/Network.h"
#include "online/PlanExchange.h"
#include "online/UpdateDownload.h"
#include "online/Versions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// A path set at build time; the tools sit in a sibling folder.
const QString kProgramDir = QStringLiteral(KALVERA_PROGRAM_DIR);
const QString kToolsDir = QStringLiteral(KALVERA_PROGRAM_DIR "/../tools");

QProcessEnvironment headless() { return headlessEnvironment(); }

// exitCode stays -1 when the program ran out of time and becomes -2 when it crashed.
struct Run {
    int exitCode = -1;
    QString out, err;
};

// Runs a program to its end with the headless environment. After timeoutMs (two minutes by
// default) it kills the program and returns exitCode -1 with err "timed out". Output is read only
// once the program has finished.
Run run(const QString& program, const QStringList& arguments, const QString& workingDir = QString(), int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(headless());
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.start(program, arguments);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Hashes the whole file; the result is empty if the file cannot be opened.
QByteArray sha256(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Copies the four files the tests need and every file in templates. It fails on the first of the
// four that cannot be copied; failed template copies are ignored.
bool copyProgramFolder(const QString& to)
{
    QDir().mkpath(to + QStringLiteral("/templates"));
    for (const char* name : {"kalvera", "update", "Daten.mdb", "style.dll"}) {
        if (!QFile::copy(kProgramDir + QLatin1Char('/') + QLatin1String(name), to + QLatin1Char('/') + QLatin1String(name)))
            return false;
    }
    // Gives the owner read and write rights on the copied database, so that setFoodDataVersion and
    // the updater can write to it.
    QFile::setPermissions(to + QStringLiteral("/Daten.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& t : QDir(kProgramDir + QStringLiteral("/templates")).entryList(QDir::Files))
        QFile::copy(kProgramDir + QStringLiteral("/templates/") + t, to + QStringLiteral("/templates/") + t);
    return true;
}

// A newer build of the same program: its version record rewritten in place.
bool setProgramVersion(const QString& file, const QByteArray& newText)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    const QByteArray marker = QByteArray("KALVERA-PROGRAMM") + "VERSION=";
    // The stored record ends in a NUL right after the version text, so only a full match of the
    // running version is found.
    const QByteArray old = marker + programVersionText().toLatin1() + '\0';
    const qsizetype at = bytes.indexOf(old);
    // The record is 64 bytes. The marker takes 16 + 8 = 24, so a text of at most 39 bytes leaves
    // at least one NUL at the end (24 + 39 = 63).
    if (at < 0 || newText.size() > 39) return false;
    QByteArray record = marker + newText;
    record.append(QByteArray(64 - record.size(), '\0'));
    bytes.replace(at, 64, record);
    // The whole file is written back from the start; its length is unchanged, so it needs no
    // truncating.
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

bool setFoodDataVersion(const QString& database, const QString& version)
{
    bool ok = false;
    {
        // Uses a named SQLite connection and succeeds only if exactly one row changed. The inner
        // block ends db and q before removeDatabase, as Qt needs for removing the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("roundtrip"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE dbinfo SET datversion=? WHERE ID=1"));
            q.addBindValue(version);
            ok = q.exec() && q.numRowsAffected() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("roundtrip"));
    return ok;
}

QString foodDataVersion(const QString& database)
{
    // Reads the version the same way and gives an empty string if the database or the row cannot
    // be read.
    QString v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("roundtrip"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=1")) && q.next()) v = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("roundtrip"));
    return v;
}

// Signal 0 only checks that the process exists and can be signalled. A pid of 0 or below is
// refused, because kill would then address process groups.
bool processRuns(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
}  // namespace

class TestOnlineRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void serverCommandLine();
    void exchangeWithTheServer();
    void tlsServer();
    void oversizedRequestIsCut();
    void publishCheckDownloadUpdateRestart();
};

void TestOnlineRoundTrip::initTestCase()
{
    // The whole class is skipped if any of the five built programs is missing.
    for (const QString& f : {kProgramDir + "/kalvera", kProgramDir + "/update", kProgramDir + "/Daten.mdb",
                             kToolsDir + "/kalvera-server", kToolsDir + "/kalvera-release"})
        if (!QFileInfo(f).isFile()) QSKIP("the programs are made by the full build");
}

void TestOnlineRoundTrip::serverCommandLine()
{
    QTemporaryDir data;
    const Run help = run(kToolsDir + QStringLiteral("/kalvera-server"), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QStringLiteral("Reverse-Proxy")));
    QVERIFY(help.out.contains(QStringLiteral("proxy_pass http://127.0.0.1:8080")));
    // Plain HTTP only on a loopback address: the access word would travel in the clear.
    const Run open = run(kToolsDir + QStringLiteral("/kalvera-server"),
                         {QStringLiteral("--data"), data.path(), QStringLiteral("--listen"), QStringLiteral("0.0.0.0")});
    // A refused configuration ends with code 2 and names TLS in its error output.
    QCOMPARE(open.exitCode, 2);
    QVERIFY(open.err.contains(QStringLiteral("TLS")));
    // A port of 1 is refused with the same code.
    QCOMPARE(run(kToolsDir + QStringLiteral("/kalvera-server"), {QStringLiteral("--port"), QStringLiteral("1")}).exitCode, 2);
    const Run releaseHelp = run(kToolsDir + QStringLiteral("/kalvera-release"), {QStringLiteral("--help")});
    QCOMPARE(releaseHelp.exitCode, 0);
    QVERIFY(releaseHelp.out.contains(QStringLiteral("--new-key")));
}

void TestOnlineRoundTrip::exchangeWithTheServer()
{
    QTemporaryDir data, home;
    ServerProcess server;
    QVERIFY(server.start(data.path()));
    setProgramDir(home.path());
    RecordingMessages messages;

    // Anna and Ben use the same word but different customer numbers; plans are offered only to the
    // other customer.
    ExchangeClient anna(ExchangeConfig{server.base(), QStringLiteral("wolkeimfenster"), QStringLiteral("1001")});
    const QList<ExchangeFood> foods = {{QStringLiteral("07:30"), QStringLiteral("01001"), QStringLiteral("12.5"), QStringLiteral("Butter & Brot")},
                                       {QStringLiteral("07:30"), QStringLiteral("09003"), QStringLiteral("150"), QStringLiteral("Äpfel | süß+")}};
    const QString ident = planFingerprint(foods);
    // Deleting when nothing is stored still succeeds.
    QVERIFY(anna.deleteOwn().ok);
    // Upload order: the fingerprint is unknown at first, insertPlanName returns the pid, each food
    // goes up with that pid and fingerprint, and then the fingerprint is known.
    auto known = anna.getIdent(ident);
    QVERIFY(known.ok);
    QVERIFY(!known.value);
    auto pid = anna.insertPlanName(ident, QStringLiteral("Frühstück & Müsli|+"), QStringLiteral("Anna B."));
    QVERIFY2(pid.ok, qPrintable(pid.error));
    for (const ExchangeFood& f : foods) QVERIFY(anna.insertFoods(f, pid.value, ident).ok);
    QVERIFY(anna.getIdent(ident).value);

    ExchangeClient ben(ExchangeConfig{server.base(), QStringLiteral("wolkeimfenster"), QStringLiteral("2002")});
    QCOMPARE(ben.countIt().value, 1);
    QCOMPARE(anna.countIt().value, 0);  // no foreign plans for Anna
    const auto list = ben.list();
    QVERIFY(list.ok);
    QCOMPARE(list.value.plans.size(), 1);
    QCOMPARE(list.value.plans.first().name, QStringLiteral("Frühstück & Müsli|+"));
    QCOMPARE(list.value.plans.first().author, QStringLiteral("Anna B."));
    const auto content = ben.download(pid.value);
    QVERIFY(content.ok);
    QCOMPARE(content.value.records.size(), 2);
    // The amount sent as the text "12.5" comes back parsed as the number 12.5.
    QCOMPARE(content.value.records.first().menge, 12.5);
    const auto page = ben.show(pid.value);
    QVERIFY(page.ok);
    QVERIFY(page.value.contains(QStringLiteral("Äpfel | süß+")));
    // The show page is HTML. The "&" in a food name comes back as &amp;, while "|" and "+" stay
    // plain.
    QVERIFY(page.value.contains(QStringLiteral("Butter &amp; Brot")));

    // Without the access word the server gives nothing away.
    ExchangeClient stranger(ExchangeConfig{server.base(), QStringLiteral("falsch"), QString()});
    const auto refused = stranger.list();
    QVERIFY(!refused.ok);
    // The error text carries the status 403.
    QVERIFY(refused.error.contains(QStringLiteral("403")));

    QVERIFY(anna.deleteOwn().ok);
    // After Anna deletes her plans, Ben is offered none.
    QCOMPARE(ben.countIt().value, 0);
    QVERIFY(messages.all.isEmpty());
}

void TestOnlineRoundTrip::tlsServer()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) QSKIP("openssl makes the test certificate");
    QTemporaryDir data;
    const QString cert = data.filePath(QStringLiteral("server.crt"));
    const QString key = data.filePath(QStringLiteral("server.key"));
    const Run made = run(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    QCOMPARE(made.exitCode, 0);
    ServerProcess server;
    QVERIFY(server.start(data.path(), {QStringLiteral("--cert"), cert, QStringLiteral("--key"), key}));

    QFile certFile(cert);
    QVERIFY(certFile.open(QIODevice::ReadOnly));
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(server.base(QStringLiteral("https")) + QStringLiteral("/getversion.php?vari=kalvera_vital")));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Trusts only this certificate as a CA for this one request.
    ssl.setCaCertificates(QSslCertificate::fromData(certFile.readAll()));
    request.setSslConfiguration(ssl);
    QNetworkReply* reply = manager.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(15000));
    // The server answers over TLS. With nothing published, the version query gives 404 with this
    // body.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QCOMPARE(reply->readAll(), QByteArray("KEINE VERSION VEROEFFENTLICHT"));
    reply->deleteLater();

    // Without trust in the certificate the client refuses the server.
    setProgramDir(data.path());
    // getUrlText uses the program's own TLS setup, which does not trust this certificate, so the
    // answer is not ok.
    const UrlText untrusted = getUrlText(QUrl(server.base(QStringLiteral("https")) + QStringLiteral("/getversion.php?vari=kalvera_vital")));
    QVERIFY(!untrusted.ok);
}

void TestOnlineRoundTrip::oversizedRequestIsCut()
{
    QTemporaryDir data, home;
    ServerProcess server;
    QVERIFY(server.start(data.path()));
    // A request announcing a large body: the server drops the connection long before the
    // body is there, instead of collecting it.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port);
    QVERIFY(socket.waitForConnected(5000));
    // Announces 100000000 bytes. At most 8 × 16 KiB = 128 KiB are then sent, and the loop stops as
    // soon as the server closes the connection.
    socket.write("POST /php/kv_sync.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n");
    const QByteArray filler(16 * 1024, 'a');
    for (int i = 0; i < 8 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(filler);
        socket.waitForBytesWritten(2000);
        QTest::qWait(50);
    }
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState, 10000);
    // The server goes on serving others.
    setProgramDir(home.path());
    RecordingMessages messages;
    // A new request still gets an answer: 404 because nothing is published, which shows the server
    // is still running.
    const UrlText answer = getUrlText(QUrl(server.base() + QStringLiteral("/getversion.php?vari=kalvera_vital")));
    QVERIFY(!answer.ok);
    QVERIFY(answer.error.contains(QStringLiteral("404")));
}

void TestOnlineRoundTrip::publishCheckDownloadUpdateRestart()
{
    QTemporaryDir work;
    const QString release = work.filePath(QStringLiteral("release"));
    const QString inst = work.filePath(QStringLiteral("installiert"));
    const QString data = work.filePath(QStringLiteral("server"));
    // Two copies of the program folder: release gets the newer program and data, while inst stays
    // as installed.
    QVERIFY(copyProgramFolder(release));
    QVERIFY(copyProgramFolder(inst));
    QVERIFY(setProgramVersion(release + QStringLiteral("/kalvera"), "3.1.0.0 / 01.02.2020"));
    QVERIFY(setFoodDataVersion(release + QStringLiteral("/Daten.mdb"), QStringLiteral("24.2")));
    // Hashed before publishing, so the swap can be proved after the update.
    const QByteArray oldProgram = sha256(inst + QStringLiteral("/kalvera"));
    const QByteArray newProgram = sha256(release + QStringLiteral("/kalvera"));

    // Publish.
    const QString secret = work.filePath(QStringLiteral("geheim.key"));
    // --new-key writes the secret key file and prints the public key, 64 characters long.
    const Run key = run(kToolsDir + QStringLiteral("/kalvera-release"), {QStringLiteral("--new-key"), secret});
    QCOMPARE(key.exitCode, 0);
    const QString publicKey = key.out.trimmed();
    QCOMPARE(publicKey.size(), 64);
    const Run published = run(kToolsDir + QStringLiteral("/kalvera-release"),
                              {QStringLiteral("--program"), release, QStringLiteral("--key"), secret, QStringLiteral("--data"), data});
    QVERIFY2(published.exitCode == 0, qPrintable(published.err));
    QVERIFY(published.out.contains(QStringLiteral("Programm 3.1.0.0, Lebensmitteldaten 24.2")));

    ServerProcess server;
    QVERIFY(server.start(data));
    // The kalvera.ini of the installed folder points all three servers and the ping host at the
    // local server, and sets the public key that checks the download.
    QFile ini(inst + QStringLiteral("/kalvera.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Einstellungen]\nversionserver=%1\ndownloadserver=%1\ntauschserver=%1\npinghost=127.0.0.1:%2\n"
                             "updateschluessel=%3\n")
                  .arg(server.base())
                  .arg(server.port)
                  .arg(publicKey)
                  .toUtf8());
    ini.close();

    // The main program: check, download, verify, unpack.
    {
        RecordingMessages messages;
        QString fatal;
        // Prepares a run of the installed folder as the main program would; on failure fatal holds
        // the reason.
        QVERIFY2(prepareProgramRun(inst, &fatal), qPrintable(fatal));
        const VersionCheck check = checkVersions(appSettings().versionServer, mainDatabase());
        QCOMPARE(check.remoteProgram.text, QStringLiteral("3.1.0.0"));
        QCOMPARE(check.remoteData.text, QStringLiteral("24.2"));
        // Both the program and the food data on the server are newer than the installed ones.
        QVERIFY(check.newerProgram && check.newerData);
        UpdateRunConfig config;
        config.downloadServer = appSettings().downloadServer;
        config.programDir = programDir();
        config.tempDir = tempDir();
        config.publicKey = appSettings().updateSigningKey;
        config.unpackPauseMs = 0;
        config.stepPauseMs = 0;
        const UpdateRunResult result = runUpdateDownload(config);
        QVERIFY2(result.ok, qPrintable(result.message));
        // The main database is closed before the updater changes Daten.mdb.
        closeMainDatabase();
        QVERIFY(messages.all.isEmpty());
    }

    // The updater: database, program, restart.
    const Run updated = run(inst + QStringLiteral("/update"), {QStringLiteral("extract")}, inst);
    QVERIFY2(updated.exitCode == 0, qPrintable(updated.err));
    QCOMPARE(sha256(inst + QStringLiteral("/kalvera")), newProgram);
    // The replaced program is kept as kalvera.old.
    QCOMPARE(sha256(inst + QStringLiteral("/kalvera.old")), oldProgram);
    QVERIFY(QFileInfo(inst + QStringLiteral("/kalvera")).isExecutable());
    // The downloaded package is gone from temp and no elog.txt was written.
    QVERIFY(!QFileInfo::exists(inst + QStringLiteral("/temp/delta.cpr")));
    QVERIFY(!QFileInfo::exists(inst + QStringLiteral("/elog.txt")));
    QCOMPARE(foodDataVersion(inst + QStringLiteral("/Daten.mdb")), QStringLiteral("24.2"));

    // The updater started the new program: it holds the program folder's lock.
    QLockFile lock(InstanceGuard(inst).lockFileName());
    qint64 pid = 0;
    QString host, app;
    // Waits up to a minute for a lock holder whose pid is alive.
    QTRY_VERIFY_WITH_TIMEOUT(lock.getLockInfo(&pid, &host, &app) && processRuns(pid), 60000);
    // On Linux, /proc/<pid>/exe shows that the running program is the swapped binary in inst.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(), QFileInfo(inst + QStringLiteral("/kalvera")).canonicalFilePath());
    ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(pid), 20000);

    // The new version is shown.
    const Run shown = run(inst + QStringLiteral("/kalvera"), {QStringLiteral("--check-startup"), QStringLiteral("--home"), inst});
    QVERIFY2(shown.exitCode == 0, qPrintable(shown.err));
    QVERIFY2(shown.out.contains(QStringLiteral("Kalvera Vital 3.1.0.0 / 01.02.2020")), qPrintable(shown.out));

    // And the check finds nothing newer any more.
    QString fatal;
    QVERIFY2(prepareProgramRun(inst, &fatal), qPrintable(fatal));
    const VersionCheck again = checkVersions(appSettings().versionServer, mainDatabase());
    // After the update the local data is 24.2, so no newer data is reported.
    QVERIFY(!again.newerData);
    QCOMPARE(again.localData, QStringLiteral("24.2"));
    closeMainDatabase();
}

QTEST_GUILESS_MAIN(TestOnlineRoundTrip)
#include "tst_onlineroundtrip.moc"
