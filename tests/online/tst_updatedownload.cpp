// The update download of the main program: the manifest and its signature, and "Update
// starten" against a server in the test that serves a good update, a missing or silent
// file, a short file, a bad signature, a changed file or a package with entries that leave
// their folder. Nothing is unpacked or started unless every file checked out.
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UpdateFixture.h"
#include "core/Paths.h"
#include "online/UpdateDownload.h"
#include "online/Versions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// While it exists, it is the registered program starter; the destructor unregisters it so that no
// later code calls a destroyed object. Start calls are only recorded and always report success, so
// nothing is ever run.
class RecordingStarter final : public IProgramStarter {
public:
    RecordingStarter() { setProgramStarter(this); }
    ~RecordingStarter() override { setProgramStarter(nullptr); }
    bool start(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        calls << QStringList{program, arguments.join(QLatin1Char(' ')), workingDir};
        return true;
    }
    // One entry per start call: the program, the arguments joined with spaces, and the working
    // folder.
    QList<QStringList> calls;
};

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// expected content.
QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& data)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
}  // namespace

class TestUpdateDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void manifests_data();
    void manifests();
    void signatures();
    void versionCheck();
    void download_data();
    void download();
    void emptyKeyAcceptsNothing();
    void templatePackageAfterFiles();

private:
    // The program folder gets a trailing slash and the temp folder lies inside it. Both pauses are
    // 0 to keep the tests fast, and the 600 ms idle timeout lets the silent-server case fail
    // quickly.
    UpdateRunConfig configFor(const QString& programDir, const TestHttpServer& server, const QString& key) const
    {
        UpdateRunConfig c;
        c.downloadServer = server.base();
        c.programDir = programDir + QLatin1Char('/');
        c.tempDir = programDir + QStringLiteral("/temp/");
        c.publicKey = key;
        c.unpackPauseMs = 0;
        c.stepPauseMs = 0;
        c.fetchIdleTimeoutMs = 600;
        return c;
    }
};

void TestUpdateDownload::manifests_data()
{
    // The manifest text under test and whether parseManifest must accept it.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // Sixty-four hex characters, the length of a SHA-256 digest in hex.
    const QByteArray sha(64, 'a');
    // The header every valid manifest needs: the format line "Kalvera-Update 1", then the program
    // version and the data version.
    const QByteArray head = "Kalvera-Update 1\nprogrammversion 3.1.0.0\ndatenversion 24.2\n";
    // One file line in the form "datei name size digest": kvupvt.upd, 12 bytes.
    QTest::newRow("complete") << head + "datei kvupvt.upd 12 " + sha + "\n" << true;
    QTest::newRow("other first line") << QByteArray("Kalvera-Update 2\nprogrammversion 3.1\ndatenversion 24\n") << false;
    QTest::newRow("version not a version") << QByteArray("Kalvera-Update 1\nprogrammversion 3.1 beta\ndatenversion 24.2\n") << false;
    QTest::newRow("no data version") << QByteArray("Kalvera-Update 1\nprogrammversion 3.1\n") << false;
    // A file name with path parts is refused.
    QTest::newRow("file in a folder") << head + "datei ../kalvera 12 " + sha + "\n" << false;
    // The same file listed twice is refused.
    QTest::newRow("file twice") << head + "datei a 1 " + sha + "\ndatei a 1 " + sha + "\n" << false;
    // A digest of 4 hex characters instead of 64 is refused.
    QTest::newRow("short digest") << head + "datei a 1 abcd\n" << false;
    QTest::newRow("negative size") << head + "datei a -1 " + sha + "\n" << false;
    // A line with any keyword other than the known ones makes the whole manifest invalid.
    QTest::newRow("unknown line") << head + "ausfuehren rm -rf\n" << false;
}

// An accepted manifest must give back the same bytes through manifestText; a rejected one must
// come with an error text.
void TestUpdateDownload::manifests()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    UpdateManifest m;
    QString error;
    QCOMPARE(parseManifest(text, m, &error), valid);
    if (valid) {
        QCOMPARE(manifestText(m), text);
        QCOMPARE(m.file(QStringLiteral("kvupvt.upd"))->size, 12);
    } else {
        QVERIFY(!error.isEmpty());
    }
}

// A signature is 128 characters of text. A trailing newline is accepted, but one more byte of
// data, a signature made with another key, non-hex characters in place of the first two, or an
// empty key all fail.
void TestUpdateDownload::signatures()
{
    const SigningKeyPair keys = newSigningKeyPair();
    const SigningKeyPair other = newSigningKeyPair();
    const QString key = QString::fromLatin1(keys.publicKey.toHex());
    const QByteArray data = "Kalvera-Update 1\n";
    const QByteArray sig = signatureText(data, keys.secretKey);
    QCOMPARE(sig.size(), 128);
    QVERIFY(verifySignature(data, sig, key));
    QVERIFY(verifySignature(data, sig + "\n", key));
    QVERIFY(!verifySignature(data + " ", sig, key));
    QVERIFY(!verifySignature(data, signatureText(data, other.secretKey), key));
    QVERIFY(!verifySignature(data, "zz" + sig.mid(2), key));
    QVERIFY(!verifySignature(data, sig, QString()));
    // The public key can be derived from the secret key alone.
    QCOMPARE(publicKeyOf(keys.secretKey), keys.publicKey);
}

void TestUpdateDownload::versionCheck()
{
    TestDatabase db;
    // The spaces around the stored data version are expected to be trimmed, as localData shows.
    db.exec(QStringLiteral("UPDATE dbinfo SET datversion=' 24.1 ' WHERE ID=1"));
    setProgramDir(db.dir());
    RecordingMessages messages;
    // Both questions get the same answer here; the queries show which was asked first.
    TestHttpServer versions;
    QVERIFY(versions.start());
    // One answer serves both questions; the two query strings in targets tell them apart.
    TestHttpServer::Answer a;
    a.body = "3.0.0.10\n";
    versions.set(QStringLiteral("/getversion.php"), a);
    VersionCheck c = checkVersions(versions.base(), db.db());
    QCOMPARE(c.localProgram, programVersion());
    QCOMPARE(c.localData, QStringLiteral("24.1"));
    QVERIFY(c.newerProgram);   // 3.0.0.10 > 3.0.0.9
    QVERIFY(!c.newerData);     // 3.0.0.10 against 24.1
    QCOMPARE(versionMessages(c), QStringList{QStringLiteral("Es gibt eine neue Kalvera-Version!")});
    QCOMPARE(versions.targets.value(0), QByteArray("/getversion.php?vari=kalvera_vital_db"));
    QCOMPARE(versions.targets.value(1), QByteArray("/getversion.php?vari=kalvera_vital"));

    // Equal and older versions say nothing.
    a.body = "3.0.0.9";
    versions.set(QStringLiteral("/getversion.php"), a);
    c = checkVersions(versions.base(), db.db());
    QVERIFY(!c.newerData && !c.newerProgram);
    QVERIFY(versionMessages(c).isEmpty());

    // An error page is no version, whatever it says.
    a.status = 500;
    // The body would be a newer version; only the status 500 keeps it from counting.
    a.body = "99.9";
    versions.set(QStringLiteral("/getversion.php"), a);
    c = checkVersions(versions.base(), db.db());
    QVERIFY(!c.remoteData.ok);
    QVERIFY(!c.newerData && !c.newerProgram);
    QVERIFY(c.remoteData.shownText().contains(QStringLiteral("HTTP 500")));

    // A silent server: "$TIMEOUT" in the labels, never a version.
    setUrlTextTimeoutMs(500);
    TestHttpServer::Answer silent;
    silent.hang = true;
    versions.set(QStringLiteral("/getversion.php"), silent);
    c = checkVersions(versions.base(), db.db());
    QCOMPARE(c.remoteProgram.shownText(), QStringLiteral("$TIMEOUT"));
    QVERIFY(!c.newerProgram);
    // One "Timeout" message for each of the two questions.
    QCOMPARE(messages.plains.count(QStringLiteral("Timeout")), 2);
    // Set back so later tests are not limited by 500 ms.
    setUrlTextTimeoutMs(10000);
}

void TestUpdateDownload::download_data()
{
    // The fault keyword chooses which branch of download() breaks the update; failedStep is an
    // UpdateStep as int.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failedStep");   // -1: success
    QTest::addColumn<QString>("message");
    QTest::newRow("good update") << "" << -1 << "Download war erfolgreich. Update wird nun durchgeführt.";
    // delta.cpr is the second file to be fetched: the temp checks in download() expect kvupvt.upd
    // to be there already.
    QTest::newRow("second file missing") << "404" << int(UpdateStep::Download) << "Server nicht erreichbar. Firewall?";
    QTest::newRow("server silent") << "timeout" << int(UpdateStep::Download) << "Server nicht erreichbar. Firewall?";
    // Only the first 20 bytes are sent while the header announces the full size.
    QTest::newRow("file shorter than announced") << "short" << int(UpdateStep::Download) << "Server nicht erreichbar. Firewall?";
    QTest::newRow("signature of another key") << "signature" << int(UpdateStep::Verify) << "Signatur";
    QTest::newRow("file changed after signing") << "changed" << int(UpdateStep::Verify) << "Prüfsumme";
    // The version in the manifest is changed after signing, so the signature no longer matches.
    QTest::newRow("manifest changed after signing") << "manifest" << int(UpdateStep::Verify) << "Signatur";
    QTest::newRow("entry leaving its folder") << "traversal" << int(UpdateStep::Unpack) << "unzulässigen Eintrag";
    QTest::newRow("absolute entry") << "absolute" << int(UpdateStep::Unpack) << "unzulässigen Eintrag";
}

void TestUpdateDownload::download()
{
    QFETCH(QString, fault);
    QFETCH(int, failedStep);
    QFETCH(QString, message);

    QTemporaryDir home;
    const QString dir = home.path();
    // The program folder before the update: an old style.dll and an updater script that only exits
    // with 1, marked executable for the owner.
    writeFile(dir + QStringLiteral("/style.dll"), "alt\n");
    writeFile(dir + QStringLiteral("/update"), "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(dir + QStringLiteral("/update"), QFile::permissions(dir + QStringLiteral("/update")) | QFileDevice::ExeOwner);

    UpdatePackage package;
    // This branch builds its own signed package, so that only the unpack step can refuse it.
    if (fault == QLatin1String("traversal") || fault == QLatin1String("absolute")) {
        // Signed by the maker and still refused: an entry may never leave the program folder.
        const QByteArray name = fault == QLatin1String("traversal") ? QByteArray("../ausserhalb.txt") : QByteArray("/tmp/kv_abs.txt");
        package.files.clear();
        PublishedUpdate u = makeUpdate(package);
        // Next to a normal style.dll, the zip holds one entry whose name points outside the
        // program folder.
        const QByteArray zip = rawZip({{"style.dll", "neu\n"}, {name, "boese\n"}});
        u.files.insert(QStringLiteral("files.upd"), zip);
        UpdateManifest m;
        QVERIFY(parseManifest(u.files.value(QLatin1String(kManifestFile)), m));
        // The size and SHA-256 of files.upd in the manifest are set to match the new zip, and
        // resign signs the result, so the download and the checks pass.
        for (ManifestFile& f : m.files)
            if (f.name == QLatin1String("files.upd")) {
                f.size = zip.size();
                f.sha256 = QCryptographicHash::hash(zip, QCryptographicHash::Sha256);
            }
        u.files.insert(QLatin1String(kManifestFile), manifestText(m));
        u.resign();
        package.files = {};
        TestHttpServer server;
        QVERIFY(server.start());
        serveUpdate(server, u);
        const UpdateRunResult r = runUpdateDownload(configFor(dir, server, u.publicKeyHex()));
        QVERIFY(!r.ok);
        QCOMPARE(int(r.failedStep), failedStep);
        QVERIFY2(r.message.contains(message), qPrintable(r.message));
        // Nothing is written outside the folder, and style.dll keeps its old content, so the good
        // entry is not unpacked either.
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/../ausserhalb.txt")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/kv_abs.txt")));
        QCOMPARE(fileBytes(dir + QStringLiteral("/style.dll")), QByteArray("alt\n"));
        return;
    }

    PublishedUpdate u = makeUpdate(package);
    TestHttpServer server;
    QVERIFY(server.start());
    serveUpdate(server, u);
    // The update's own key by default; the signature fault swaps in a key from a new pair.
    QString key = u.publicKeyHex();
    if (fault == QLatin1String("404")) {
        server.setText(QStringLiteral("/kvv_download/delta.cpr"), "weg", 404);
    } else if (fault == QLatin1String("timeout")) {
        TestHttpServer::Answer silent;
        silent.hang = true;
        server.set(QStringLiteral("/kvv_download/delta.cpr"), silent);
    } else if (fault == QLatin1String("short")) {
        TestHttpServer::Answer a;
        a.body = u.files.value(QStringLiteral("delta.cpr")).left(20);
        a.announced = u.files.value(QStringLiteral("delta.cpr")).size();
        server.set(QStringLiteral("/kvv_download/delta.cpr"), a);
    } else if (fault == QLatin1String("signature")) {
        key = QString::fromLatin1(newSigningKeyPair().publicKey.toHex());
    } else if (fault == QLatin1String("changed")) {
        QByteArray changed = u.files.value(QStringLiteral("kvupvt.upd"));
        // The second-to-last byte changes but the size stays the same, so only the checksum fails.
        changed[changed.size() - 2] = 'X';
        server.setText(QStringLiteral("/kvv_download/kvupvt.upd"), changed);
    } else if (fault == QLatin1String("manifest")) {
        QByteArray m = u.files.value(QLatin1String(kManifestFile));
        // The manifest on the server now differs from what was signed.
        m.replace("3.1.0.0", "3.2.0.0");
        server.setText(QStringLiteral("/kvv_download/manifest.txt"), m);
    }

    // Created before the run so that any start call is recorded.
    RecordingStarter starter;
    QList<bool> steps;
    // The callback records each result; one call is expected, true on success and false on any
    // failure.
    const UpdateRunResult r = runUpdateDownload(configFor(dir, server, key), [&](bool ok) { steps << ok; });
    QVERIFY2(r.message.contains(message), qPrintable(r.message));
    const QString temp = dir + QStringLiteral("/temp/");
    if (failedStep < 0) {
        QVERIFY(r.ok);
        QCOMPARE(steps, QList<bool>{true});
        // The new style.dll content from the default package of makeUpdate.
        QCOMPARE(fileBytes(dir + QStringLiteral("/style.dll")), QByteArray("body { color: black }\n"));
        QVERIFY(QFileInfo(dir + QStringLiteral("/update")).isExecutable());
        // The staging folder is removed after a successful unpack.
        QVERIFY(!QFileInfo::exists(temp + QStringLiteral("staging")));
        QString why;
        // Goes through the recording starter: the update program in the folder, with "extract" and
        // the program folder with its trailing slash.
        QVERIFY(startUpdater(dir, &why));
        QCOMPARE(starter.calls.size(), 1);
        QCOMPARE(starter.calls.first(), (QStringList{dir + QStringLiteral("/update"), QStringLiteral("extract"), dir + QLatin1Char('/')}));
        return;
    }
    QVERIFY(!r.ok);
    QCOMPARE(int(r.failedStep), failedStep);
    QCOMPARE(steps, QList<bool>{false});
    // The program folder is as it was.
    QCOMPARE(fileBytes(dir + QStringLiteral("/style.dll")), QByteArray("alt\n"));
    QCOMPARE(fileBytes(dir + QStringLiteral("/update")), QByteArray("#!/bin/sh\nexit 1\n"));
    // A download failure keeps the earlier kvupvt.upd in temp; delta.cpr and the later files.upd
    // are absent.
    if (failedStep == int(UpdateStep::Download)) {
        // What came before the failure stays in temp; the failed file is not there at all.
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("kvupvt.upd")));
        QVERIFY(!QFileInfo::exists(temp + QStringLiteral("delta.cpr")));
        QVERIFY(!QFileInfo::exists(temp + QStringLiteral("files.upd")));
    } else {
        // Files that failed the check are not kept for anyone to use.
        QVERIFY(!QFileInfo::exists(temp + QStringLiteral("kvupvt.upd")));
        QVERIFY(!QFileInfo::exists(temp + QStringLiteral("files.upd")));
    }
    // On any failure nothing is started.
    QVERIFY(starter.calls.isEmpty());
}

// With an empty key the run fails at Verify with a message about "updateschluessel" before it
// makes any request.
void TestUpdateDownload::emptyKeyAcceptsNothing()
{
    QTemporaryDir home;
    const PublishedUpdate u = makeUpdate(UpdatePackage());
    TestHttpServer server;
    QVERIFY(server.start());
    serveUpdate(server, u);
    const UpdateRunResult r = runUpdateDownload(configFor(home.path(), server, QString()));
    QVERIFY(!r.ok);
    QCOMPARE(r.failedStep, UpdateStep::Verify);
    QVERIFY(r.message.contains(QStringLiteral("updateschluessel")));
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/style.dll")));
    QVERIFY(server.targets.isEmpty());  // nothing fetched that could not be accepted

    // A missing updater is never started.
    QString why;
    // This folder has no update program, so starting fails and the reason says it is missing.
    QVERIFY(!startUpdater(home.path(), &why));
    QVERIFY(why.contains(QStringLiteral("fehlt")));
}

void TestUpdateDownload::templatePackageAfterFiles()
{
    // files.upd brings the template package, which is unpacked right after it.
    QTemporaryDir pack;
    // An archive holding templates/tmpl_kv.tpl, added to the package as kv_templates.cpr.
    const QString templates = pack.filePath(QStringLiteral("kv_templates.cpr"));
    QVERIFY(writeArchive(templates, {{QStringLiteral("templates/tmpl_kv.tpl"), "<html>neu</html>", false}}));
    UpdatePackage package;
    package.files << ArchiveMember{QStringLiteral("kv_templates.cpr"), fileBytes(templates), false};
    const PublishedUpdate u = makeUpdate(package);
    TestHttpServer server;
    QVERIFY(server.start());
    serveUpdate(server, u);
    QTemporaryDir home;
    const UpdateRunResult r = runUpdateDownload(configFor(home.path(), server, u.publicKeyHex()));
    QVERIFY2(r.ok, qPrintable(r.message));
    // The template lands under the program folder with the content from the archive.
    QCOMPARE(fileBytes(home.filePath(QStringLiteral("templates/tmpl_kv.tpl"))), QByteArray("<html>neu</html>"));
}

// Qt Test's main function without a GUI application; each private slot runs as one test.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
