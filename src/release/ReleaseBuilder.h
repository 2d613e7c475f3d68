#pragma once
// What kalvera-release does: make the signing key pair of updates, and publish a program
// folder as a signed update into the data folder of kalvera-server.
//
// An update is three files in DIR/kvv_download:
//   kvupvt.upd  the program "kalvera" of the folder
//   delta.cpr   a ZIP archive holding only "delta.upd", the change script: it records the
//               published food-data version in dbinfo, then the lines of an optional script
//   files.upd   a ZIP archive of "update", "style.dll", "handbuch.pdf" (those present) and
//               "kv_templates.cpr", the folder "templates" packed as a template package
// with "manifest.txt" (versions, size and SHA-256 of each file) and "manifest.sig" (its
// Ed25519 signature). The program version is read from the program file, the food-data
// version from the folder's Daten.mdb (dbinfo row 1). The files are built beside the
// published ones and take their names only when all are complete, the manifest last.
//
// The secret key file holds the 64-byte secret key as hex; it is created readable by its
// owner only and refused when others may read it.
#include "online/UpdateManifest.h"

#include <QString>

// Creates the key file (it must not exist yet) and gives back the public key as hex.
bool writeNewKeyPair(const QString& secretFile, QString* publicKeyHex, QString* error);
bool readSecretKey(const QString& secretFile, QByteArray& secretKey, QString* error);

// dbinfo row 1 of a database file, opened read-only; empty when there is none.
QString foodDataVersionOf(const QString& databaseFile);

// The change script of an update: header comment, the version statements, the lines of
// the extra script (up to its end line), and the end line "!".
QByteArray changeScript(const QString& programVersion, const QString& dataVersion, const QByteArray& extraScript);

struct ReleaseInput {
    QString programDir;
    QString secretKeyFile;
    QString dataDir;        // the server's data folder
    QString extraScript;    // optional file of further statements
};

bool buildRelease(const ReleaseInput& input, UpdateManifest* published, QString* error);
