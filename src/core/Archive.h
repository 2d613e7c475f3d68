#pragma once
// ZIP archives: packing one file, unpacking into a folder, and whole archives of a few
// members built and read in memory (own-food export files, update packages).
//
// Entry names are paths relative to the target folder with "/" as separator. Names that are
// absolute, carry a drive letter, or lead out of the target folder ("..") are refused.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ArchiveMember {
    QString name;             // path inside the archive, "/" as separator
    QByteArray data;
    bool executable = false;  // run bits, kept for the programs of update packages
};

// Packs the one file into a new archive (an existing archive is replaced), under its name
// without folder. False on any error, without a message.
bool packArchive(const QString& file, const QString& archive);

// Unpacks every entry into the folder (created when missing), replacing existing files.
// All entry names and targets are checked before anything is written (a name that is a
// file and a folder at once, or a file that would replace a folder, refuses the archive);
// each entry is written to a temporary file first and only when every entry has been read
// completely and its CRC checked out are the files renamed into place. When a rename still
// fails, the files already replaced are put back, so a refused or damaged archive leaves
// the folder as it was. The unpacked data is limited to maxBytes in all, like the other
// readers. Entries stored with run bits get them again. Returns false with a German error
// text ("CRC Error in "<name>"." for a damaged entry).
bool unpackArchive(const QString& archive, const QString& folder, QString* error = nullptr,
                   qint64 maxBytes = 64 * 1024 * 1024);

// Writes an archive of the members (deflated), replacing an existing one only when the new
// one is complete. Member names are checked like entry names when unpacking. With ownerOnly
// the archive is readable by its owner only (exports of customer data).
bool writeArchive(const QString& archive, const QList<ArchiveMember>& members, QString* error = nullptr,
                  bool ownerOnly = false);

// Reads one member, its name compared ignoring case. A member larger than maxBytes is refused.
bool readArchiveMember(const QString& archive, const QString& name, QByteArray& data, QString* error = nullptr,
                       qint64 maxBytes = 64 * 1024 * 1024);

// Reads every file member (folders skipped); the total is limited to maxBytes.
bool readArchive(const QString& archive, QList<ArchiveMember>& members, QString* error = nullptr,
                 qint64 maxBytes = 64 * 1024 * 1024);

// The entry names in archive order.
bool archiveEntryNames(const QString& archive, QStringList& names, QString* error = nullptr);

// The relative path an entry name stands for ("\" taken as a separator too, "." parts and
// doubled separators dropped, a trailing "/" kept for folders), or an empty text when the
// name is absolute, has a drive letter, leads out of its folder or is empty.
QString safeEntryPath(const QString& entryName);
