/*
 * Builds, signs, parses and checks the update manifest, a small text that lists the program and
 * data versions and, for each update file, its size and SHA-256 digest. Signing and verifying use
 * libsodium's Ed25519 detached signatures over the manifest's raw bytes, with keys and signatures
 * passed as hex. verifyUpdateFolder ties it together: the signature is checked before the text is
 * parsed, and only a parsed manifest is then used to check the named files on disk. manifestText
 * writes the same line format parseManifest reads.
 */
#include "online/UpdateManifest.h"

#include "core/Paths.h"
#include "online/Versions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace {
bool sodiumReady()
{
    // The static runs sodium_init once per process; it returns 1 when already initialised and -1
    // on failure, so only a negative result marks libsodium unusable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray fromHex(const QByteArray& hex, int bytes)
{
    const QByteArray t = hex.trimmed();
    static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F]*$"));
    // Requires exactly twice the byte count in hex digits after trimming, e.g. 64 digits for a
    // 32-byte digest; anything else gives an empty array, which each caller treats as invalid.
    if (t.size() != bytes * 2 || !re.match(QString::fromLatin1(t)).hasMatch()) return {};
    return QByteArray::fromHex(t);
}

bool isPlainFileName(const QString& name)
{
    // One to 64 letters, digits, dots, underscores and hyphens, not starting with a dot or hyphen,
    // so a manifest entry cannot name a path or a parent folder.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,63}$"));
    return re.match(name).hasMatch() && name != QLatin1String("..");
}

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}
}  // namespace

const ManifestFile* UpdateManifest::file(const QString& name) const
{
    for (const ManifestFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

QByteArray manifestText(const UpdateManifest& m)
{
    QByteArray t = "Kalvera-Update 1\n";
    t += "programmversion " + m.programVersion.toUtf8() + '\n';
    t += "datenversion " + m.dataVersion.toUtf8() + '\n';
    for (const ManifestFile& f : m.files)
        t += "datei " + f.name.toUtf8() + ' ' + QByteArray::number(f.size) + ' ' + f.sha256.toHex() + '\n';
    return t;
}

bool parseManifest(const QByteArray& text, UpdateManifest& m, QString* error)
{
    const QString bad = QStringLiteral("Die Update-Beschreibung (manifest.txt) ist ungültig.");
    // Reset first so a failed parse never leaves fields of an earlier manifest behind.
    m = UpdateManifest();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "Kalvera-Update 1") return fail(error, bad);
    bool haveProgram = false, haveData = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming accepts CRLF line ends and blank lines; fields must be split by single blanks,
        // since two blanks give an empty field and a wrong field count.
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> p = line.split(' ');
        // Each version line is accepted once; a second one falls through to the last branch and
        // fails the parse.
        if (p.size() == 2 && p.at(0) == "programmversion" && !haveProgram) {
            m.programVersion = QString::fromUtf8(p.at(1));
            haveProgram = isVersionText(m.programVersion);
            if (!haveProgram) return fail(error, bad);
        } else if (p.size() == 2 && p.at(0) == "datenversion" && !haveData) {
            m.dataVersion = QString::fromUtf8(p.at(1));
            haveData = isVersionText(m.dataVersion);
            if (!haveData) return fail(error, bad);
        } else if (p.size() == 4 && p.at(0) == "datei") {
            ManifestFile f;
            f.name = QString::fromUtf8(p.at(1));
            bool ok = false;
            f.size = p.at(2).toLongLong(&ok);
            f.sha256 = fromHex(p.at(3), 32);
            // Rejects a bad name, an unparsable or negative size, a digest that is not 32 bytes,
            // and a name already listed.
            if (!isPlainFileName(f.name) || !ok || f.size < 0 || f.sha256.isEmpty() || m.file(f.name))
                return fail(error, bad);
            m.files << f;
        } else {
            return fail(error, bad);
        }
    }
    if (!haveProgram || !haveData) return fail(error, bad);
    return true;
}

SigningKeyPair newSigningKeyPair()
{
    SigningKeyPair k;
    // Without a working libsodium both keys stay empty.
    if (!sodiumReady()) return k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

QByteArray publicKeyOf(const QByteArray& secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !sodiumReady()) return {};
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    if (crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(pk.data()),
                                     reinterpret_cast<const unsigned char*>(secretKey.constData()))
        != 0)
        return {};
    return pk;
}

QByteArray signatureText(const QByteArray& data, const QByteArray& secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !sodiumReady()) return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The 64 signature bytes become 128 hex characters, the form verifySignature expects.
    return sig.toHex();
}

bool verifySignature(const QByteArray& data, const QByteArray& signatureHex, const QString& publicKeyHex)
{
    if (!sodiumReady()) return false;
    const QByteArray sig = fromHex(signatureHex, crypto_sign_BYTES);
    const QByteArray pk = fromHex(publicKeyHex.toLatin1(), crypto_sign_PUBLICKEYBYTES);
    // Malformed hex or a wrong length fails here instead of reaching the verifier.
    if (sig.isEmpty() || pk.isEmpty()) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       quint64(data.size()),
                                       reinterpret_cast<const unsigned char*>(pk.constData()))
           == 0;
}

bool fileDigest(const QString& fileName, qint64& size, QByteArray& sha256)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return false;
    // The size is read from the same open file once all of it was hashed.
    size = f.size();
    sha256 = hash.result();
    return true;
}

bool checkFile(const QString& fileName, const ManifestFile& expected, QString* error)
{
    qint64 size = -1;
    QByteArray digest;
    if (!fileDigest(fileName, size, digest))
        return fail(error, QStringLiteral("Die Datei „%1“ fehlt oder kann nicht gelesen werden.").arg(expected.name));
    if (size != expected.size || digest != expected.sha256)
        return fail(error, QStringLiteral("Die Datei „%1“ ist nicht die veröffentlichte (Größe oder Prüfsumme "
                                          "stimmen nicht).")
                               .arg(expected.name));
    return true;
}

bool verifyUpdateFolder(const QString& folder, const QString& publicKeyHex, const QStringList& fileNames,
                        UpdateManifest* manifest, QString* error)
{
    const QString dir = withTrailingSlash(folder);
    if (publicKeyHex.trimmed().isEmpty())
        return fail(error, QStringLiteral("Es ist kein Update-Schlüssel eingestellt (updateschluessel); "
                                          "Updates werden nicht angenommen."));
    QFile mf(dir + QLatin1String(kManifestFile));
    QFile sf(dir + QLatin1String(kSignatureFile));
    if (!mf.open(QIODevice::ReadOnly) || !sf.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Die Update-Beschreibung oder ihre Signatur fehlt."));
    // At most 64 KiB of the manifest and 1 KiB of the signature are read, and the signature is
    // checked over exactly the bytes read.
    const QByteArray text = mf.read(64 * 1024);
    const QByteArray signature = sf.read(1024);
    if (!verifySignature(text, signature, publicKeyHex.trimmed()))
        return fail(error, QStringLiteral("Die Signatur des Updates ist ungültig. Das Update stammt nicht vom "
                                          "Hersteller oder wurde verändert."));
    UpdateManifest m;
    if (!parseManifest(text, m, error)) return false;
    // Only the names asked for are checked; files in the manifest that are not named are neither
    // required nor read.
    for (const QString& name : fileNames) {
        const ManifestFile* expected = m.file(name);
        if (!expected)
            return fail(error, QStringLiteral("Die Datei „%1“ ist in der Update-Beschreibung nicht aufgeführt.")
                                   .arg(name));
        if (!checkFile(dir + name, *expected, error)) return false;
    }
    // The manifest is handed out only after every named file matched.
    if (manifest) *manifest = m;
    return true;
}
