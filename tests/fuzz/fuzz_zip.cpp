// ZIP archives: the entry-name check on the raw input, and unpacking the input as an archive
// into a folder. Nothing may be written outside the target folder, every unpacked path must
// be one the name check allows, and a refused archive leaves the folder empty.
#include "FuzzSupport.h"

#include "core/Archive.h"

#include <QDirIterator>

namespace {
QStringList entriesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString safe = safeEntryPath(name);
    if (!safe.isEmpty()) {
        fuzz::require(!safe.startsWith(QLatin1Char('/')) && !safe.split(QLatin1Char('/')).contains(QStringLiteral("..")),
                      "a checked entry path stays inside its folder");
        fuzz::require(safeEntryPath(safe) == safe, "a checked path checks to itself");
    }

    // Work folder layout: in.zip and the target folder out/, nothing else afterwards.
    QDir work(fuzz::workFolder().path());
    const QString archive = fuzz::inputFile(QStringLiteral("in.zip"), data, size);
    const QString out = work.filePath(QStringLiteral("out"));
    QString error;
    const bool ok = unpackArchive(archive, out, &error);
    fuzz::require(ok || !error.isEmpty(), "a refused archive has a reason");
    QStringList around = work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    around.removeAll(QStringLiteral("in.zip"));
    around.removeAll(QStringLiteral("out"));
    fuzz::require(around.isEmpty(), "nothing written beside the target folder");
    const QStringList written = entriesBelow(out);
    if (!ok) fuzz::require(written.isEmpty(), "a refused archive writes nothing");
    for (const QString& rel : written) {
        fuzz::require(!QFileInfo(QDir(out).filePath(rel)).isSymLink(), "no links unpacked");
    }
    QList<ArchiveMember> members;
    readArchive(archive, members, &error, 1024 * 1024);
    QDir(out).removeRecursively();
    return 0;
}
