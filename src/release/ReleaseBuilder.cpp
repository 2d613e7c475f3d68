/*
 * Builds a signed update release and creates or reads the signing key it needs. buildRelease
 * checks the program folder, reads the program and food-data versions and loads the owner-only
 * secret key. It stages the update files, a change script archive and a files archive in a
 * temporary folder inside "kvv_download". It then writes a manifest with the size and SHA-256 of
 * each update file plus a signature over it, and moves everything into place with the manifest
 * last. Every function returns false with a German message in *error on the first failure and
 * leaves the target folder as it was before.
 */
#include "release/ReleaseBuilder.h"

#include "core/Archive.h"
#include "core/Paths.h"
#include "online/UpdateDownload.h"
#include "online/Versions.h"
#include "updater/Updater.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

bool readWhole(const QString& fileName, QByteArray& data)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    data = f.readAll();
    return f.error() == QFile::NoError;
}
}  // namespace

bool writeNewKeyPair(const QString& secretFile, QString* publicKeyHex, QString* error)
{
    const SigningKeyPair keys = newSigningKeyPair();
    // An empty secret key means no key pair came back, so nothing is written.
    if (keys.secretKey.isEmpty()) return fail(error, QStringLiteral("Es konnte kein Schlüsselpaar erzeugt werden."));
    const QByteArray name = QFile::encodeName(secretFile);
    // Owner only from the first byte; an existing key is never overwritten.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return fail(error, errno == EEXIST ? QStringLiteral("Die Schlüsseldatei „%1“ gibt es schon; sie wird nicht "
                                                            "überschrieben.")
                                                 .arg(native(secretFile))
                                           : QStringLiteral("Die Schlüsseldatei „%1“ kann nicht angelegt werden.")
                                                 .arg(native(secretFile)));
    const QByteArray text = keys.secretKey.toHex() + '\n';
    // Success needs both the complete hex line written in one call and fsync succeeding. A short
    // write or a failed sync counts as failure.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    QByteArray wipe = keys.secretKey;
    sodium_memzero(wipe.data(), size_t(wipe.size()));
    if (!written) {
        // A partly written key file is removed, so a later run with O_EXCL can create it again.
        QFile::remove(secretFile);
        return fail(error, QStringLiteral("Die Schlüsseldatei „%1“ konnte nicht geschrieben werden.").arg(native(secretFile)));
    }
    if (publicKeyHex) *publicKeyHex = QString::fromLatin1(keys.publicKey.toHex());
    return true;
}

bool readSecretKey(const QString& secretFile, QByteArray& secretKey, QString* error)
{
    struct stat st {};
    // stat follows symbolic links, so the mode checked is that of the file actually read.
    if (::stat(QFile::encodeName(secretFile).constData(), &st) != 0)
        return fail(error, QStringLiteral("Die Schlüsseldatei „%1“ fehlt.").arg(native(secretFile)));
    // Mask 077 rejects any permission bit for group or others, including execute; only owner bits
    // may be set.
    if ((st.st_mode & 077) != 0)
        return fail(error, QStringLiteral("Die Schlüsseldatei „%1“ ist für andere lesbar; erlaubt ist nur ihr "
                                          "Besitzer (chmod 600).")
                               .arg(native(secretFile)));
    QByteArray text;
    if (!readWhole(secretFile, text))
        return fail(error, QStringLiteral("Die Schlüsseldatei „%1“ kann nicht gelesen werden.").arg(native(secretFile)));
    const QByteArray key = QByteArray::fromHex(text.trimmed());
    // 128 hex characters decode to 64 bytes. The key is also accepted only if a public key can be
    // derived from it, so text of the right length with invalid characters or a wrong key is
    // refused.
    if (text.trimmed().size() != 128 || publicKeyOf(key).isEmpty())
        return fail(error, QStringLiteral("Die Schlüsseldatei „%1“ enthält keinen gültigen Schlüssel.").arg(native(secretFile)));
    secretKey = key;
    return true;
}

QString foodDataVersionOf(const QString& databaseFile)
{
    if (!QFileInfo(databaseFile).isFile()) return {};
    // A connection of its own, opened read-only, leaves the application's default database
    // connection untouched.
    const QString connection = QStringLiteral("kalvera-release-version");
    QString version;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=1")) && q.next())
                version = q.value(0).toString().trimmed();
        }
        // The inner block destroys the QSqlDatabase handle before removeDatabase. Qt warns about
        // connections still in use if a handle is alive at removal. The result is an empty string
        // when the file is missing, fails to open, or has no row 1.
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return version;
}

QByteArray changeScript(const QString& programVersion, const QString& dataVersion, const QByteArray& extraScript)
{
    // The first line is a comment naming both versions, for example "# Kalvera 1.2,
    // Lebensmitteldaten 3.4".
    QByteArray s = "# Kalvera " + programVersion.toLatin1() + ", Lebensmitteldaten " + dataVersion.toLatin1() + '\n';
    // The versions are checked to be digits and points, so they can stand in the statement.
    s += "INSERT INTO dbinfo (ID, datversion) SELECT 1, '' WHERE NOT EXISTS (SELECT ID FROM dbinfo WHERE ID=1)\n";
    // The INSERT above creates row 1 only when it is missing, so this UPDATE always finds a row to
    // set.
    s += "UPDATE dbinfo SET datversion='" + dataVersion.toLatin1() + "' WHERE ID=1\n";
    // Lines of the extra script are copied until the first line classified as End. That line and
    // everything after it are dropped, and the script ends with a "!" line of its own.
    for (const QString& line : scriptLines(extraScript)) {
        if (classifyScriptLine(line) == ScriptLineKind::End) break;
        s += line.toUtf8() + '\n';
    }
    s += "!\n";
    return s;
}

bool buildRelease(const ReleaseInput& input, UpdateManifest* published, QString* error)
{
    // The program folder must contain both "kalvera" and "update", and both versions must pass
    // isVersionText. These checks come before the key is read and before anything is written.
    const QString program = withTrailingSlash(input.programDir);
    const QString programFile = program + QStringLiteral("kalvera");
    if (!QFileInfo(programFile).isFile())
        return fail(error, QStringLiteral("Im Programmordner „%1“ fehlt das Programm „kalvera“.").arg(native(program)));
    if (!QFileInfo(program + QStringLiteral("update")).isFile())
        return fail(error, QStringLiteral("Im Programmordner „%1“ fehlt das Update-Programm „update“.").arg(native(program)));

    UpdateManifest m;
    m.programVersion = versionPart(programVersionTextOfFile(programFile));
    if (!isVersionText(m.programVersion))
        return fail(error, QStringLiteral("Das Programm „%1“ nennt keine Version.").arg(native(programFile)));
    m.dataVersion = foodDataVersionOf(program + QStringLiteral("Daten.mdb"));
    if (!isVersionText(m.dataVersion))
        return fail(error, QStringLiteral("Die Datenbank „Daten.mdb“ im Programmordner nennt keine Lebensmitteldaten-"
                                          "Version (dbinfo, Zeile 1)."));
    QByteArray secretKey;
    if (!readSecretKey(input.secretKeyFile, secretKey, error)) return false;
    QByteArray extra;
    if (!input.extraScript.isEmpty() && !readWhole(input.extraScript, extra))
        return fail(error, QStringLiteral("Das Skript „%1“ kann nicht gelesen werden.").arg(native(input.extraScript)));

    const QString target = withTrailingSlash(input.dataDir) + QStringLiteral("kvv_download/");
    if (!QDir().mkpath(target)) return fail(error, QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(native(target)));
    // The staging folder lies inside the target, so the renames at the end stay on one file
    // system. When the function returns, QTemporaryDir removes the folder together with anything
    // still left in it.
    QTemporaryDir staging(target + QStringLiteral(".neu-XXXXXX"));
    if (!staging.isValid()) return fail(error, QStringLiteral("Im Ordner „%1“ kann nicht geschrieben werden.").arg(native(target)));
    const QString work = withTrailingSlash(staging.path());

    // kvupvt.upd: the program itself.
    if (!QFile::copy(programFile, work + QStringLiteral("kvupvt.upd")))
        return fail(error, QStringLiteral("Das Programm kann nicht kopiert werden."));
    // delta.cpr: only the change script.
    QString why;
    if (!writeArchive(work + QStringLiteral("delta.cpr"),
                      {ArchiveMember{QStringLiteral("delta.upd"), changeScript(m.programVersion, m.dataVersion, extra), false}},
                      &why))
        return fail(error, why);
    // files.upd: the updater, the stylesheet, the manual and the template package.
    QList<ArchiveMember> files;
    // Optional files that are missing are skipped. The executable flag is carried into the
    // archive, so the updater stays runnable.
    for (const char* name : {"update", "style.dll", "handbuch.pdf"}) {
        const QString path = program + QLatin1String(name);
        if (!QFileInfo(path).isFile()) continue;
        ArchiveMember member{QLatin1String(name), {}, QFileInfo(path).isExecutable()};
        if (!readWhole(path, member.data)) return fail(error, QStringLiteral("„%1“ kann nicht gelesen werden.").arg(native(path)));
        files << member;
    }
    QList<ArchiveMember> templates;
    QDirIterator it(program + QStringLiteral("templates"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Member names keep the subfolders below "templates", prefixed with "templates/".
        ArchiveMember member{QStringLiteral("templates/") + QDir(program + QStringLiteral("templates")).relativeFilePath(path), {}, false};
        if (!readWhole(path, member.data)) return fail(error, QStringLiteral("„%1“ kann nicht gelesen werden.").arg(native(path)));
        templates << member;
    }
    if (!templates.isEmpty()) {
        const QString package = work + QStringLiteral("kv_templates.cpr");
        ArchiveMember member{QStringLiteral("kv_templates.cpr"), {}, false};
        // The template archive is written to disk, read back into memory as one member of
        // files.upd, and then deleted, so it does not end up in the staging folder on its own.
        if (!writeArchive(package, templates, &why) || !readWhole(package, member.data)) return fail(error, why);
        QFile::remove(package);
        files << member;
    }
    if (!writeArchive(work + QStringLiteral("files.upd"), files, &why)) return fail(error, why);

    // Sizes and digests are taken from the staged files themselves, after all archives are
    // complete.
    for (const QString& name : updateFileNames()) {
        ManifestFile f;
        f.name = name;
        if (!fileDigest(work + name, f.size, f.sha256)) return fail(error, QStringLiteral("„%1“ kann nicht gelesen werden.").arg(name));
        m.files << f;
    }
    const QByteArray manifest = manifestText(m);
    const QByteArray signature = signatureText(manifest, secretKey) + '\n';
    // The secret key is zeroed right after signing; the manifest and signature are written only
    // after that.
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    for (const auto& [name, data] : {std::pair{QLatin1String(kManifestFile), manifest},
                                     std::pair{QLatin1String(kSignatureFile), signature}}) {
        QFile f(work + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return fail(error, QStringLiteral("„%1“ kann nicht geschrieben werden.").arg(name));
    }

    // Into place: the files first, the manifest that vouches for them last.
    QStringList order = updateFileNames();
    order << QLatin1String(kSignatureFile) << QLatin1String(kManifestFile);
    // Each file becomes owner read/write and readable by everyone else (0644) before it is moved.
    // Files go in order: the update files, then the signature, and the manifest last. A reader who
    // finds the new manifest therefore also finds everything it lists.
    for (const QString& name : order) {
        QFile::setPermissions(work + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther);
        if (std::rename(QFile::encodeName(work + name).constData(), QFile::encodeName(target + name).constData()) != 0)
            return fail(error, QStringLiteral("„%1“ kann nicht veröffentlicht werden.").arg(native(target + name)));
    }
    // The manifest is handed to the caller only after every file has been moved into place.
    if (published) *published = m;
    return true;
}
