/*
 * Collects file records for a folder tree in TFileArray. findFiles cleans up the patterns,
 * searchFolder walks the folders depth first and appends the records, the byte total and each
 * visited folder, and sortFiles then orders the whole list. The record list, folder list and byte
 * sum keep growing over repeated findFiles calls until clear() resets them, so a second search is
 * added to the first. deleteFiles acts on whatever the list holds when it is called.
 */
#include "core/FileArray.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {
void runPendingEvents()
{
    // processEvents needs an application object; when none exists, for example in a bare test run,
    // the step is skipped.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

TFile fileRecord(const QFileInfo& fi, const QString& path)
{
    TFile f;
    f.Filename = fi.fileName();
    f.Path = path;
    f.PathFilename = path + f.Filename;
    f.Size = fi.size();
    f.Time = fi.lastModified();
    // Where the file system reports no birth time, the metadata change time is used instead, so
    // CreationTime is usually filled.
    f.CreationTime = fi.birthTime().isValid() ? fi.birthTime() : fi.metadataChangeTime();
    if (!fi.isWritable()) f.Attr |= TFile::ReadOnly;
    if (fi.isHidden()) f.Attr |= TFile::Hidden;
    // Anything that is not a regular file, such as a device or socket entry, gets the System bit.
    if (!fi.isFile()) f.Attr |= TFile::System;
    if (fi.isSymLink()) f.Attr |= TFile::SymLink;
    return f;
}
}  // namespace

void TFileArray::findFiles(const QString& folder, const QStringList& patterns, const bool* stop, bool subfolders,
                           const StatusCallback& status)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    QStringList p;
    for (const QString& s : patterns) {
        const QString t = s.trimmed();
        if (t.isEmpty()) continue;
        p << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);  // "*.*" also meant names without a dot
    }
    // When every given pattern was blank, every file matches.
    if (p.isEmpty()) p << QStringLiteral("*");
    // The absolute path makes Path and PathFilename absolute, so the later sort compares full
    // paths of the same form.
    searchFolder(QDir(folder).absolutePath(), p, stop, subfolders, status);
    sortFiles();
}

void TFileArray::searchFolder(const QString& folder, const QStringList& patterns, const bool* stop, bool subfolders,
                              const StatusCallback& status)
{
    QString path = folder;
    // Path always ends with "/", so fileRecord can append the file name directly.
    if (!path.endsWith(u'/')) path += u'/';
    const QDir dir(path);
    // seen is local to this folder: a file matched by both "*.jpg" and "*" is recorded once, and
    // its size counted once.
    QSet<QString> seen;
    for (const QString& pattern : patterns) {
        const QFileInfoList found =
            dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& fi : found) {
            if (fi.isDir() || seen.contains(fi.fileName())) continue;
            seen.insert(fi.fileName());
            const TFile rec = fileRecord(fi, path);
            m_bytes += rec.Size;
            m_files << rec;
            runPendingEvents();
        }
    }
    m_folders << path;
    if (status) status(QStringLiteral("Scan ") + path);
    runPendingEvents();
    if (!subfolders) return;
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : subs) {
        // stop is checked only between subfolders, so the current folder's files are always
        // finished; each enclosing level checks it again and returns too.
        if (stop && *stop) return;
        // Symlinked folders and folders whose name starts with "." are skipped, although the
        // listing includes hidden entries.
        if (sub.isSymLink() || sub.fileName().startsWith(u'.')) continue;
        searchFolder(sub.absoluteFilePath(), patterns, stop, true, status);
    }
}

void TFileArray::sortFiles()
{
    std::stable_sort(m_files.begin(), m_files.end(), [](const TFile& a, const TFile& b) {
        // Case-insensitive order comes first; names equal apart from case, such as "A.jpg" and
        // "a.JPG", fall back to a case-sensitive compare so the order is total.
        const int c = QString::compare(a.PathFilename, b.PathFilename, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.PathFilename < b.PathFilename;
    });
}

int TFileArray::deleteFiles() const
{
    int n = 0;
    // Only successful removals are counted; the list itself is left unchanged.
    for (const TFile& f : m_files)
        if (QFile::remove(f.PathFilename)) ++n;
    return n;
}

void TFileArray::clear()
{
    m_files.clear();
    m_folders.clear();
    m_bytes = 0;
    // The walking position is reset together with the list, so it cannot point past the end of a
    // new search.
    AktPosition = 0;
}
