#pragma once
// Lists of files found in a folder (optionally with its subfolders), used to empty the
// scratch folder and the picture folders.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One found file.
struct TFile {
    // Attribute bits of Attr.
    enum : quint32 { ReadOnly = 0x01, Hidden = 0x02, System = 0x04, SymLink = 0x40 };

    QString Filename;      // name without folder
    QString Path;          // folder with trailing "/"
    QString PathFilename;  // Path + Filename
    qint64 Size = 0;       // bytes
    QDateTime Time;        // last modification
    QDateTime CreationTime;
    quint32 Attr = 0;
};

class TFileArray {
public:
    // Shows the folder being searched ("Scan " + folder) where a status line is wanted.
    using StatusCallback = std::function<void(const QString&)>;

    // Adds every file of the folder matching one of the patterns ("*.jpg"; none means all
    // files; letter case ignored), hidden files included, folders excluded. With subfolders
    // set, every subfolder whose name does not begin with "." is searched the same way, depth
    // first, until *stop becomes true; linked folders are not followed. A folder that does
    // not exist adds nothing. Pending events run after each file. The records stay sorted
    // by PathFilename; a file found by two patterns is listed once.
    void findFiles(const QString& folder, const QStringList& patterns = {}, const bool* stop = nullptr,
                   bool subfolders = false, const StatusCallback& status = {});

    // Deletes every listed file; files that cannot be deleted are skipped. Returns the
    // number deleted.
    int deleteFiles() const;

    void clear();

    int Count() const { return int(m_files.size()); }
    qint64 Bytes() const { return m_bytes; }
    const TFile& at(int i) const { return m_files.at(i); }
    const QList<TFile>& files() const { return m_files; }
    const QStringList& folders() const { return m_folders; }

    // Current position for callers that walk the list.
    int AktPosition = 0;

private:
    void searchFolder(const QString& folder, const QStringList& patterns, const bool* stop, bool subfolders,
                      const StatusCallback& status);
    void sortFiles();

    QList<TFile> m_files;
    QStringList m_folders;
    qint64 m_bytes = 0;
};
