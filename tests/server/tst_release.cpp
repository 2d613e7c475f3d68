// kalvera-release: the key pair (owner-only, never overwritten) and a program folder
// published as a signed update that the client accepts and the server announces.
#include "TestSupport.h"
#include "core/Archive.h"
#include "online/UpdateDownload.h"
#include "online/Versions.h"
#include "release/ReleaseBuilder.h"
#include "server/ExchangeServer.h"
#include "updater/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Parent folders are created first; any write error stops the whole run through qFatal. With
// executable set, only the owner's execute bit is added to the existing permissions.
void writeFile(const QString& file, const QByteArray& data, bool executable = false)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) qFatal("cannot write %s", qPrintable(file));
    f.close();
    if (executable) QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
}

int modeOf(const QString& file)
{
    // st starts zeroed, so a file that cannot be examined gives mode 0.
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    // Only the permission bits are kept, e.g. 0600 for an owner-only file.
    return int(st.st_mode & 0777);
}
}  // namespace

class TestRelease : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyPair();
    void changeScriptText();
    void publish();
    void publishRefusesFoldersWithoutVersions();
};

void TestRelease::keyPair()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("geheim.key"));
    QString publicKey, error;
    QVERIFY2(writeNewKeyPair(secret, &publicKey, &error), qPrintable(error));
    // The secret key file is owner read/write only, and the public key comes back as 64 hex
    // characters, i.e. 32 bytes.
    QCOMPARE(modeOf(secret), 0600);
    QCOMPARE(publicKey.size(), 64);
    QByteArray key;
    QVERIFY(readSecretKey(secret, key, &error));
    // The public key derived from the secret key read back must equal the one returned when
    // writing.
    QCOMPARE(QString::fromLatin1(publicKeyOf(key).toHex()), publicKey);

    // An existing key is never replaced.
    const QByteArray before = [&] { QFile f(secret); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A second write onto the same path fails with "nicht überschrieben", and the bytes on disk
    // stay those read before.
    QVERIFY(!writeNewKeyPair(secret, &publicKey, &error));
    QVERIFY(error.contains(QStringLiteral("nicht überschrieben")));
    QFile f(secret);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // A key others may read is refused.
    ::chmod(QFile::encodeName(secret).constData(), 0644);
    QVERIFY(!readSecretKey(secret, key, &error));
    QVERIFY(error.contains(QStringLiteral("chmod 600")));
}

void TestRelease::changeScriptText()
{
    // The generated script sets datversion to the given data version and takes the custom text up
    // to its "!" line: the UPDATE is kept, the DROP after "!" is not, and "!" ends the script.
    const QByteArray s = changeScript(QStringLiteral("3.1.0.0"), QStringLiteral("24.2"),
                                      "# eigene\nUPDATE x SET y=1\n!\nDROP TABLE x\n");
    const QStringList lines = scriptLines(s);
    QVERIFY(lines.contains(QStringLiteral("UPDATE dbinfo SET datversion='24.2' WHERE ID=1")));
    QVERIFY(lines.contains(QStringLiteral("UPDATE x SET y=1")));
    QVERIFY(!lines.contains(QStringLiteral("DROP TABLE x")));
    QCOMPARE(lines.last(), QStringLiteral("!"));
}

void TestRelease::publish()
{
    QTemporaryDir work;
    const QString program = work.filePath(QStringLiteral("programm"));
    const QString data = work.filePath(QStringLiteral("daten"));
    const QString marker = QStringLiteral("KALVERA-PROGRAMM") + QStringLiteral("VERSION=");
    writeFile(program + QStringLiteral("/kalvera"), "\x7f" "ELF..." + marker.toLatin1() + "3.1.0.0 / 02.03.2021" + QByteArray(8, '\0'), true);
    writeFile(program + QStringLiteral("/update"), "#!/bin/sh\nexit 0\n", true);
    writeFile(program + QStringLiteral("/style.dll"), "p { }\n");
    writeFile(program + QStringLiteral("/templates/tmpl_kv.tpl"), "<html></html>");
    // This settings file holds an access word and must not be shipped.
    writeFile(program + QStringLiteral("/kalvera.ini"), "[Einstellungen]\ntauschzugang=geheim\n");
    {
        TestDatabase db;
        db.exec(QStringLiteral("UPDATE dbinfo SET datversion='24.2' WHERE ID=1"));
        QVERIFY(QFile::copy(db.fileName(), program + QStringLiteral("/Daten.mdb")));
    }
    const QString secret = work.filePath(QStringLiteral("geheim.key"));
    QString publicKey, error;
    QVERIFY(writeNewKeyPair(secret, &publicKey, &error));
    const QString extra = work.filePath(QStringLiteral("extra.sql"));
    // This extra SQL is appended to the change script (checked by "WHERE ID=99" below).
    writeFile(extra, "UPDATE dbinfo SET datversion='x' WHERE ID=99\n");

    UpdateManifest published;
    QVERIFY2(buildRelease(ReleaseInput{program, secret, data, extra}, &published, &error), qPrintable(error));
    QCOMPARE(published.programVersion, QStringLiteral("3.1.0.0"));
    QCOMPARE(published.dataVersion, QStringLiteral("24.2"));

    // What the client checks before it uses anything.
    const QString folder = data + QStringLiteral("/kvv_download");
    UpdateManifest checked;
    // The folder must pass the same check the client runs: signature against the public key and
    // the expected file names, with three files listed.
    QVERIFY2(verifyUpdateFolder(folder, publicKey, updateFileNames(), &checked, &error), qPrintable(error));
    QCOMPARE(checked.files.size(), 3);
    // The download folder has no subfolders at all, hidden ones included.
    QVERIFY(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    QStringList names;
    QVERIFY(archiveEntryNames(folder + QStringLiteral("/delta.cpr"), names));
    QCOMPARE(names, QStringList{QStringLiteral("delta.upd")});
    QByteArray script;
    QVERIFY(readArchiveMember(folder + QStringLiteral("/delta.cpr"), QStringLiteral("delta.upd"), script));
    QVERIFY(script.contains("UPDATE dbinfo SET datversion='24.2' WHERE ID=1"));
    QVERIFY(script.contains("WHERE ID=99"));

    QList<ArchiveMember> files;
    QVERIFY(readArchive(folder + QStringLiteral("/files.upd"), files));
    QStringList fileNames;
    for (const ArchiveMember& m : files) {
        fileNames << m.name;
        // The update script keeps its executable flag inside the archive.
        if (m.name == QLatin1String("update")) QVERIFY(m.executable);
    }
    fileNames.sort();
    // The settings (with the access word) and the database never travel with an update.
    QCOMPARE(fileNames, (QStringList{QStringLiteral("kv_templates.cpr"), QStringLiteral("style.dll"), QStringLiteral("update")}));

    // The server announces what was published.
    KalveraServer server;
    // A server opened on the same data folder reports what was published: "kalvera_vital" gives
    // the program version, "kalvera_vital_db" the data version.
    QVERIFY(server.open(ServerConfig{data, QStringLiteral("w"), ServerLimits()}, &error));
    QCOMPARE(QString::fromUtf8(server.version(QUrlQuery(QStringLiteral("vari=kalvera_vital"))).body), QStringLiteral("3.1.0.0"));
    QCOMPARE(QString::fromUtf8(server.version(QUrlQuery(QStringLiteral("vari=kalvera_vital_db"))).body), QStringLiteral("24.2"));

    // A second release replaces the first completely.
    writeFile(program + QStringLiteral("/kalvera"), marker.toLatin1() + "3.1.0.1 / 03.03.2021" + QByteArray(8, '\0'), true);
    QVERIFY(buildRelease(ReleaseInput{program, secret, data, QString()}, &published, &error));
    QVERIFY(verifyUpdateFolder(folder, publicKey, updateFileNames(), &checked, &error));
    QCOMPARE(checked.programVersion, QStringLiteral("3.1.0.1"));
}

void TestRelease::publishRefusesFoldersWithoutVersions()
{
    QTemporaryDir work;
    const QString program = work.filePath(QStringLiteral("programm"));
    const QString secret = work.filePath(QStringLiteral("geheim.key"));
    QString publicKey, error;
    QVERIFY(writeNewKeyPair(secret, &publicKey, &error));
    writeFile(program + QStringLiteral("/kalvera"), "#!/bin/sh\n", true);
    writeFile(program + QStringLiteral("/update"), "#!/bin/sh\n", true);
    // Program files without the version marker are refused with "keine Version" (a null manifest
    // pointer is allowed), and no manifest is left behind.
    QVERIFY(!buildRelease(ReleaseInput{program, secret, work.filePath(QStringLiteral("d")), QString()}, nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("keine Version")));
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("d/kvv_download/manifest.txt"))));
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRelease)
#include "tst_release.moc"
