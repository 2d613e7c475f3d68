/*
 * Implements the owner-only file helpers: new files get mode 0600 at creation, and a copy reaches
 * its target only through replaceFile, whose rename is followed by a sync of the target's folder.
 * copyDatabaseFile streams the source into a temporary file beside the target, flushes it, sets
 * its mode and only then renames it, so the target holds either its old content or the complete
 * copy.
 */
#include "db/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Reads errno as it is at the moment of the call, so it is only meaningful directly after the
// failing system call.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Writes a folder's entries to disk, so that a rename in it survives a power failure.
void syncDirectory(const QString& dir)
{
    // O_DIRECTORY makes the open fail for anything but a folder; a failed open is ignored, because
    // the rename it follows has already happened.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool restrictToOwner(const QString& fileName) { return QFile::setPermissions(fileName, ownerOnlyPermissions()); }

bool createOwnerOnlyFile(const QString& fileName, QString* error)
{
    QFile f(fileName);
    // NewOnly makes the open fail when the file exists, so an existing file is never truncated,
    // and the owner-only mode is applied when the file is created.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyPermissions())) {
        if (error) *error = QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}

bool copyDatabaseFile(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Die Datenbank \"%1\" kann nicht gelesen werden: %2").arg(source, in.errorString());
        return false;
    }
    // QTemporaryFile creates its file with mode 0600: the copy is never readable by others.
    QTemporaryFile out(QFileInfo(target).absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!out.open()) {
        if (error) *error = QStringLiteral("Die Kopie \"%1\" kann nicht angelegt werden: %2").arg(target, out.errorString());
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // read returns -1 on error and 0 at the end; a short write counts as a failure, and on any
        // early return the temporary file is removed when out goes out of scope.
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            if (error)
                *error = QStringLiteral("Die Datenbank \"%1\" kann nicht nach \"%2\" kopiert werden: %3")
                             .arg(source, target, n < 0 ? in.errorString() : out.errorString());
            return false;
        }
        // The end is checked only after the error test, so a zero-length read never reaches write.
        if (n == 0) break;
    }
    if (!out.flush() || !out.setPermissions(ownerOnlyPermissions())) {
        if (error) *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden: %2").arg(target, out.errorString());
        return false;
    }
    out.close();
    // When replaceFile fails, auto-remove is still on and the temporary file is deleted; the
    // target stays as it was.
    if (!replaceFile(out.fileName(), target, error)) return false;
    // After the rename the temporary name no longer exists; turning auto-remove off keeps the
    // destructor from removing anything by that name.
    out.setAutoRemove(false);
    return true;
}

bool replaceFile(const QString& replacement, const QString& target, QString* error)
{
    // rename(2) replaces the target atomically; on failure nothing has changed.
    if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()) == 0) {
        // Syncing the folder makes the new directory entry durable.
        syncDirectory(QFileInfo(target).absolutePath());
        return true;
    }
    if (error)
        *error = QStringLiteral("\"%1\" kann nicht durch \"%2\" ersetzt werden: %3").arg(target, replacement, systemError());
    return false;
}
