/*
 * Assembles a signed update in memory. makeUpdate packs the program file, delta.cpr and files.upd,
 * lists their sizes and SHA-256 hashes in a manifest and signs that manifest. The result can be
 * written into a folder or served through TestHttpServer. Any change to the manifest after
 * makeUpdate needs resign before the signature matches again.
 */
#include "UpdateFixture.h"

#include "TestHttpServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {
QByteArray readAll(const QString& file)
{
    QFile f(file);
    // Returns empty when the file cannot be opened, which callers cannot tell apart from an empty
    // file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray archiveBytes(const QList<ArchiveMember>& members)
{
    // writeArchive takes a file name, so the archive goes through a file; the temporary folder is
    // removed when the function returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.zip"));
    if (!writeArchive(file, members)) qFatal("cannot pack the test archive");
    return readAll(file);
}
}  // namespace

void PublishedUpdate::resign()
{
    files.insert(QLatin1String(kSignatureFile), signatureText(files.value(QLatin1String(kManifestFile)), keys.secretKey));
}

PublishedUpdate makeUpdate(const UpdatePackage& package, const SigningKeyPair& keys)
{
    PublishedUpdate u;
    // An empty secret key stands for no keys given, and a fresh pair is made.
    u.keys = keys.secretKey.isEmpty() ? newSigningKeyPair() : keys;
    u.files.insert(QStringLiteral("kvupvt.upd"), package.program);
    QList<ArchiveMember> delta = {{QStringLiteral("delta.upd"), package.script, false}};
    delta += package.deltaExtra;
    u.files.insert(QStringLiteral("delta.cpr"), archiveBytes(delta));
    u.files.insert(QStringLiteral("files.upd"), archiveBytes(package.files));
    UpdateManifest m;
    m.programVersion = package.programVersion;
    m.dataVersion = package.dataVersion;
    // The manifest covers these three files only, not itself or its signature.
    for (const char* name : {"kvupvt.upd", "delta.cpr", "files.upd"}) {
        const QByteArray data = u.files.value(QLatin1String(name));
        m.files << ManifestFile{QLatin1String(name), data.size(), QCryptographicHash::hash(data, QCryptographicHash::Sha256)};
    }
    u.files.insert(QLatin1String(kManifestFile), manifestText(m));
    u.resign();
    return u;
}

void writeUpdateFiles(const PublishedUpdate& update, const QString& folder)
{
    for (auto it = update.files.cbegin(); it != update.files.cend(); ++it) {
        QFile f(folder + QLatin1Char('/') + it.key());
        // The folder must already exist; a file that cannot be written ends the test run.
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) qFatal("cannot write update file");
    }
}

void serveUpdate(TestHttpServer& server, const PublishedUpdate& update)
{
    for (auto it = update.files.cbegin(); it != update.files.cend(); ++it) {
        TestHttpServer::Answer a;
        a.body = it.value();
        a.contentType = "application/octet-stream";
        // Each file is answered under /kvv_download/ followed by its map key.
        server.set(QStringLiteral("/kvv_download/") + it.key(), a);
    }
}

QByteArray rawZip(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.zip"));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) qFatal("cannot create zip");
    for (const auto& [name, data] : entries) {
        // With freep 0, libzip reads the bytes in place at zip_close, so the caller's entries must
        // live until then.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        if (zip_file_add(z, name.constData(), s, ZIP_FL_ENC_RAW) < 0) {
            zip_source_free(s);
            qFatal("cannot add zip entry");
        }
    }
    if (zip_close(z) != 0) qFatal("cannot write zip");
    return readAll(file);
}
