#pragma once
// A small signed update for the tests of the download, the updater and the server: the
// program file, the change script and the members of files.upd, packed and signed as
// kalvera-release does it, ready to be written into a folder or served by TestHttpServer.
#include "core/Archive.h"
#include "online/UpdateManifest.h"

#include <QMap>

class TestHttpServer;

struct UpdatePackage {
    QByteArray program = "#!/bin/sh\necho neu\n";
    QByteArray script = "# Test\nUPDATE dbinfo SET datversion='24.2' WHERE ID=1\n!\n";
    QList<ArchiveMember> files = {{QStringLiteral("update"), "#!/bin/sh\nexit 0\n", true},
                                  {QStringLiteral("style.dll"), "body { color: black }\n", false}};
    QList<ArchiveMember> deltaExtra;   // further members of delta.cpr beside delta.upd
    QString programVersion = QStringLiteral("3.1.0.0");
    QString dataVersion = QStringLiteral("24.2");
};

struct PublishedUpdate {
    QMap<QString, QByteArray> files;   // kvupvt.upd, delta.cpr, files.upd, manifest.txt, manifest.sig
    SigningKeyPair keys;
    QString publicKeyHex() const { return QString::fromLatin1(keys.publicKey.toHex()); }
    // Signs the manifest again (after a test changed it).
    void resign();
};

// Packs and signs; without keys a new pair is made.
PublishedUpdate makeUpdate(const UpdatePackage& package, const SigningKeyPair& keys = {});
void writeUpdateFiles(const PublishedUpdate& update, const QString& folder);
void serveUpdate(TestHttpServer& server, const PublishedUpdate& update);

// A ZIP archive whose entry names are written as given (also names no packer of ours would
// write, such as "../x"), deflated.
QByteArray rawZip(const QList<QPair<QByteArray, QByteArray>>& entries);
