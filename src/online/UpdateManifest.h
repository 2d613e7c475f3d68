#pragma once
// The manifest of a published update and its signature.
//
// The manifest ("manifest.txt") is UTF-8 text, one item per line:
//   Kalvera-Update 1
//   programmversion 3.1.0.0
//   datenversion 24.2
//   datei kvupvt.upd 48213904 <SHA-256, 64 hex digits>
//   datei delta.cpr 312 <...>
//   datei files.upd 902113 <...>
// "manifest.sig" holds the Ed25519 signature of the manifest's exact bytes as 128 hex
// digits. The public key (64 hex digits) is the setting "updateschluessel"; the publishing
// tool keeps the secret key. A file is used only when the signature checks out and the
// file has the size and the SHA-256 digest the manifest names.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr char kManifestFile[] = "manifest.txt";
inline constexpr char kSignatureFile[] = "manifest.sig";

struct ManifestFile {
    QString name;        // plain file name, no folder
    qint64 size = 0;
    QByteArray sha256;   // 32 bytes
};

struct UpdateManifest {
    QString programVersion;
    QString dataVersion;
    QList<ManifestFile> files;
    const ManifestFile* file(const QString& name) const;
};

QByteArray manifestText(const UpdateManifest& manifest);
// False with a German error text for anything that is not a manifest of this form.
bool parseManifest(const QByteArray& text, UpdateManifest& manifest, QString* error = nullptr);

// Ed25519 keys as libsodium makes them (secret key: 64 bytes, public key: 32 bytes).
struct SigningKeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};
SigningKeyPair newSigningKeyPair();
// The detached signature of the data, as 128 hex digits.
QByteArray signatureText(const QByteArray& data, const QByteArray& secretKey);
// The public key of a secret key (its second half), empty for anything else.
QByteArray publicKeyOf(const QByteArray& secretKey);
// True when the hex signature of the data checks out with the public key given in hex.
bool verifySignature(const QByteArray& data, const QByteArray& signatureHex, const QString& publicKeyHex);

// Size and SHA-256 of a file, read in pieces. False when it cannot be read.
bool fileDigest(const QString& fileName, qint64& size, QByteArray& sha256);
// True when the file has the size and digest of the entry; else a German error text.
bool checkFile(const QString& fileName, const ManifestFile& expected, QString* error = nullptr);

// Reads manifest.txt and manifest.sig from the folder, checks the signature with the key
// and each named file of the folder against the manifest. The manifest is given back.
bool verifyUpdateFolder(const QString& folder, const QString& publicKeyHex, const QStringList& fileNames,
                        UpdateManifest* manifest, QString* error);
