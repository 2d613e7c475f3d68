/*
 * Reads and writes ZIP archives through libzip for the program's archive functions. Writing checks
 * every member name with safeEntryPath before anything is opened, then adds each member deflated
 * at level 9, with the current time and Unix mode bits. Unpacking is all or nothing: entries are
 * listed and their paths checked, and file/folder clashes or a folder that would be replaced
 * refuse the archive. Each file is then extracted to a temporary file beside its target and
 * renamed into place only after every entry is complete. Files that get replaced are moved aside
 * and restored if any step fails. Reading into memory uses the same listing and copy loop, which
 * caps the byte count and reports damaged data separately so callers can show the CRC text.
 */
#include "core/Archive.h"

#include "db/DatabaseFiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The type bits are combined with the permission bits and shifted into the upper 16 bits of an
// entry's external attributes when writing; listEntries reads the execute bits back from the same
// place.
constexpr quint32 kUnixFile = 0100000;
constexpr quint32 kUnixDir = 0040000;

QString label(const QString& path) { return QDir::toNativeSeparators(path); }

// Builds a temporary libzip error object only to get the message text for a bare error code, and
// releases it before returning.
QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString t = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return t;
}

// These codes mean the stored data itself is bad (checksum, compressed stream, zlib, early end,
// inconsistent archive). All other failures count as I/O or limit errors, so only these lead
// callers to crcText.
bool isDamage(int code)
{
    return code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_ZLIB || code == ZIP_ER_EOF ||
           code == ZIP_ER_INCONS;
}

QString crcText(const QString& name) { return QStringLiteral("CRC Error in \"%1\".").arg(name); }

// Discards instead of closing, so a handle dropped on any return path never writes anything back.
// It is used only through openForReading, where nothing is written.
struct ZipCloser {
    void operator()(zip_t* z) const
    {
        if (z) zip_discard(z);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// A missing or unopenable file gets its own message, apart from files libzip cannot read as ZIP.
// With a null error pointer, only the null handle reports the failure.
ZipHandle openForReading(const QString& archive, QString* error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z && error) {
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN)
            *error = QStringLiteral("Das Archiv „%1“ wurde nicht gefunden oder kann nicht geöffnet werden.").arg(label(archive));
        else
            *error = QStringLiteral("Die Datei „%1“ ist kein lesbares ZIP-Archiv: %2").arg(label(archive), zipErrorText(code));
    }
    return ZipHandle(z);
}

// size and mtime stay -1 when libzip does not report them. Then copyEntry skips its length check
// and unpackArchive keeps the extraction time.
struct EntryInfo {
    quint64 index = 0;
    QString name;   // as stored
    QString path;   // checked relative path
    bool folder = false;
    bool executable = false;
    qint64 size = -1;
    qint64 mtime = -1;
};

// Stops at the first entry whose name safeEntryPath refuses, so one bad name refuses the whole
// archive; the earlier entries may already be in out. An entry "docs/" becomes path "docs" with
// folder set.
bool listEntries(zip_t* z, const QString& archive, std::vector<EntryInfo>& out, QString* error)
{
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        EntryInfo e;
        e.index = quint64(i);
        // With ZIP_FL_ENC_GUESS, libzip guesses the stored encoding of the name and returns it as
        // UTF-8.
        const char* raw = zip_get_name(z, e.index, ZIP_FL_ENC_GUESS);
        e.name = raw ? QString::fromUtf8(raw) : QString();
        e.path = safeEntryPath(e.name);
        if (e.path.isEmpty()) {
            if (error)
                *error = QStringLiteral("Das Archiv „%1“ enthält den unzulässigen Eintrag „%2“ (absoluter Pfad oder Pfad "
                                        "außerhalb des Zielordners). Es wurde nichts entpackt.")
                             .arg(label(archive), e.name);
            return false;
        }
        // safeEntryPath keeps the trailing slash of folder entries. It is noted here and then
        // removed, so every path is compared without it.
        e.folder = e.path.endsWith(u'/');
        if (e.folder) e.path.chop(1);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, e.index, 0, &st) == 0) {
            if (st.valid & ZIP_STAT_SIZE) e.size = qint64(st.size);
            if (st.valid & ZIP_STAT_MTIME) e.mtime = qint64(st.mtime);
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Only entries marked as made on Unix are read. The mode sits in the upper 16 bits, and
        // any of the three execute bits counts. For attributes (0100755 << 16), 0755 & 0111 is
        // 0111, so the entry is executable.
        if (zip_file_get_external_attributes(z, e.index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
            e.executable = ((attributes >> 16) & 0111) != 0;
        out.push_back(e);
    }
    return true;
}

// Copies the entry's data to out; damaged tells whether a failure came from the data itself.
bool copyEntry(zip_t* z, const EntryInfo& e, QIODevice& out, qint64 maxBytes, QString& why, bool& damaged)
{
    // The limit is checked before each write, so the chunk that crosses it is not written; exactly
    // maxBytes still passes. With maxBytes 100000 and a large entry, the first 65536-byte chunk is
    // written, and the next one brings the total to 131072 and stops the copy. The buffer is 64
    // KiB on the stack.
    damaged = false;
    zip_file_t* f = zip_fopen_index(z, e.index, 0);
    if (!f) {
        const int code = zip_error_code_zip(zip_get_error(z));
        damaged = isDamage(code);
        why = zipErrorText(code);
        return false;
    }
    char buf[64 * 1024];
    qint64 total = 0;
    bool ok = true;
    while (true) {
        const zip_int64_t r = zip_fread(f, buf, sizeof buf);
        if (r < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(f));
            damaged = isDamage(code);
            why = zipErrorText(code);
            ok = false;
            break;
        }
        if (r == 0) break;
        total += r;
        if (total > maxBytes) {
            why = QStringLiteral("Der Eintrag ist größer als erlaubt.");
            ok = false;
            break;
        }
        if (out.write(buf, r) != r) {
            why = out.errorString();
            ok = false;
            break;
        }
    }
    zip_fclose(f);
    // A length that differs from the size in the directory counts as damage. why stays empty,
    // because callers show crcText when damaged is set.
    if (ok && e.size >= 0 && total != e.size) {
        damaged = true;
        ok = false;
    }
    return ok;
}

// Owner read and write, group and others read only. Executable entries get execute for everyone.
QFileDevice::Permissions filePermissions(bool executable)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                 QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return p;
}

// The canonical path resolves links, and it is empty for a path that does not exist, which counts
// as outside. The added slash keeps "/x/rootother" from passing as inside "/x/root".
bool insideRoot(const QString& canonicalRoot, const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return !c.isEmpty() && (c == canonicalRoot || c.startsWith(canonicalRoot + u'/'));
}

// Creates the folders of rel below root one by one; an existing part that is no folder or
// that leads elsewhere (a link out of the root) is refused. Created folders are recorded.
bool makeFolderInside(const QString& root, const QString& canonicalRoot, const QString& rel, QStringList& created,
                      QString* error)
{
    QString path = root;
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += u'/' + part;
        const QFileInfo fi(path);
        // isSymLink is tested as well because exists() follows links and is false for a dangling
        // link. Such a link then fails isDir and is refused.
        if (fi.exists() || fi.isSymLink()) {
            if (!fi.isDir() || !insideRoot(canonicalRoot, path)) {
                if (error)
                    *error = QStringLiteral("„%1“ ist kein Ordner innerhalb des Zielordners. Es wurde nichts entpackt.")
                                 .arg(label(path));
                return false;
            }
            continue;
        }
        // Folders are made one level at a time, so each new one is recorded and fail() can remove
        // them deepest first.
        if (!QDir().mkdir(path)) {
            if (error) *error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(label(path));
            return false;
        }
        created << path;
    }
    return true;
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// An empty ZIP archive: only the end-of-central-directory record.
QByteArray emptyArchiveBytes() { return QByteArray::fromHex("504B0506000000000000000000000000000000000000"); }

}  // namespace

// Backslashes count as separators, and "." parts and repeated slashes are dropped; an absolute
// path, any "..", any control character below 0x20 or no part at all gives an empty string.
// "./a//b/" becomes "a/b/", while "a\..\b" becomes "a/../b" and is refused.
QString safeEntryPath(const QString& entryName)
{
    QString n = entryName;
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.startsWith(u'/')) return {};
    const bool folder = n.endsWith(u'/');
    QStringList parts;
    for (const QString& p : n.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) return {};
        if (p == QLatin1String(".")) continue;
        for (QChar c : p)
            if (c.unicode() < 0x20) return {};
        parts << p;
    }
    if (parts.isEmpty()) return {};
    // A drive letter is looked for after the "." parts are gone ("./C:/x" is "C:/x").
    const QString& first = parts.first();
    if (first.size() >= 2 && first.at(1) == u':' && first.at(0).isLetter()) return {};
    return parts.join(u'/') + (folder ? QStringLiteral("/") : QString());
}

// Packs one file under its bare file name, without folders. A read error gives false with no
// message, because no error pointer is passed on.
bool packArchive(const QString& file, const QString& archive)
{
    const QFileInfo fi(file);
    if (!fi.isFile()) return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    ArchiveMember m;
    m.name = fi.fileName();
    m.data = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    m.executable = fi.isExecutable();
    return writeArchive(archive, {m}, nullptr);
}

// Every name is checked before anything is created, so a bad name leaves an existing archive
// untouched. Names ending in a slash are refused because members are always files.
bool writeArchive(const QString& archive, const QList<ArchiveMember>& members, QString* error, bool ownerOnly)
{
    for (const ArchiveMember& m : members) {
        const QString p = safeEntryPath(m.name);
        if (p.isEmpty() || p.endsWith(u'/')) {
            if (error) *error = QStringLiteral("Unzulässiger Name „%1“ für einen Eintrag im Archiv.").arg(m.name);
            return false;
        }
    }
    // With no members, the archive is written directly from fixed bytes through QSaveFile, which
    // replaces the target only when commit succeeds.
    if (members.isEmpty()) {
        QSaveFile f(archive);
        const QByteArray b = emptyArchiveBytes();
        if (f.open(QIODevice::WriteOnly) && (!ownerOnly || f.setPermissions(ownerOnlyPermissions())) &&
            f.write(b) == b.size() && f.commit())
            return true;
        if (error) *error = QStringLiteral("Das Archiv „%1“ kann nicht geschrieben werden: %2").arg(label(archive), f.errorString());
        return false;
    }
    // libzip writes into a temporary file and renames it over the archive on close; the new
    // file takes the mode of the one it replaces. An owner-only archive therefore starts as
    // an empty owner-only file (or the old one is made owner-only first).
    bool madeEmpty = false;
    if (ownerOnly) {
        if (QFileInfo::exists(archive))
            restrictToOwner(archive);
        else
            madeEmpty = createOwnerOnlyFile(archive);
    }
    // Removes only the placeholder this call created, never an archive that existed before.
    auto dropEmpty = [&] {
        if (madeEmpty) QFile::remove(archive);
    };
    int code = 0;
    // ZIP_TRUNCATE drops any entries an existing archive had, so the result holds exactly the
    // given members.
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        dropEmpty();
        if (error) *error = QStringLiteral("Das Archiv „%1“ kann nicht angelegt werden: %2").arg(label(archive), zipErrorText(code));
        return false;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const ArchiveMember& m : members) {
        const QByteArray name = safeEntryPath(m.name).toUtf8();
        // With freep 0, libzip does not take over the buffer. It is read only at zip_close, and
        // that is fine because members stays alive for the whole call.
        zip_source_t* src = zip_source_buffer(z, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        // With ZIP_FL_OVERWRITE, a later member whose checked path equals an earlier one replaces
        // it, so duplicates leave one entry.
        zip_int64_t idx = src ? zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            // zip_file_add owns the source only when it succeeds, so on failure the source is
            // freed here before the handle is discarded.
            if (src) zip_source_free(src);
            if (error)
                *error = QStringLiteral("Der Eintrag „%1“ kann nicht ins Archiv geschrieben werden: %2")
                             .arg(m.name, QString::fromUtf8(zip_strerror(z)));
            zip_discard(z);
            dropEmpty();
            return false;
        }
        // All entries get the one timestamp taken before the loop and deflate level 9.
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(z, zip_uint64_t(idx), time_t(now), 0);
        // An executable member gets (0100000 | 0755) << 16, any other (0100000 | 0644) << 16.
        zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                         (kUnixFile | (m.executable ? 0755u : 0644u)) << 16);
    }
    // zip_close does the actual compressing and writing. When it fails the handle stays open, so
    // it is discarded to free it.
    if (zip_close(z) != 0) {
        if (error)
            *error = QStringLiteral("Das Archiv „%1“ kann nicht geschrieben werden: %2")
                         .arg(label(archive), QString::fromUtf8(zip_strerror(z)));
        zip_discard(z);
        dropEmpty();
        return false;
    }
    // Applied again after closing because the written archive is a renamed temporary file.
    if (ownerOnly) restrictToOwner(archive);
    return true;
}

// maxBytes is one budget for all extracted files together, not a limit per entry.
bool unpackArchive(const QString& archive, const QString& folder, QString* error, qint64 maxBytes)
{
    ZipHandle z = openForReading(archive, error);
    if (!z) return false;
    std::vector<EntryInfo> entries;
    if (!listEntries(z.get(), archive, entries, error)) return false;

    // Every target is checked before anything is written: an entry that is a file in one
    // place and a folder in another, or a file that would replace a folder, refuses the
    // whole archive.
    QSet<QString> files, folders;
    for (const EntryInfo& e : entries) {
        const QStringList parts = e.path.split(u'/');
        // Each proper prefix of a path counts as a folder, and so does a folder entry's own path.
        // File "a/b/c" adds "a" and "a/b"; if "a/b" is also a file entry, the check below refuses
        // the archive.
        for (int i = 1; i < parts.size() + (e.folder ? 1 : 0); ++i) folders.insert(parts.mid(0, i).join(u'/'));
        if (!e.folder) files.insert(e.path);
    }
    for (const QString& f : std::as_const(files)) {
        if (folders.contains(f)) {
            if (error)
                *error = QStringLiteral("Das Archiv „%1“ enthält „%2“ als Datei und als Ordner. Es wurde nichts entpackt.")
                             .arg(label(archive), f);
            return false;
        }
    }

    const QString root = QDir(folder).absolutePath();
    if (!QDir().mkpath(root)) {
        if (error) *error = QStringLiteral("Der Zielordner „%1“ kann nicht angelegt werden.").arg(label(root));
        return false;
    }
    // The canonical form is taken after mkpath so the root exists and links in it are resolved
    // before insideRoot compares against it.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    for (const QString& f : std::as_const(files)) {
        const QFileInfo ti(root + u'/' + f);
        // Only a real folder is refused here. A link at the target path is treated as a file and
        // moved aside when the files are put in place.
        if (ti.isDir() && !ti.isSymLink()) {
            if (error)
                *error = QStringLiteral("„%1“ ist ein Ordner und kann nicht durch eine Datei ersetzt werden. Es wurde "
                                        "nichts entpackt.")
                             .arg(label(ti.filePath()));
            return false;
        }
    }

    struct Pending {
        std::unique_ptr<QTemporaryFile> temp;
        QString target;
        QString saved;     // the file it replaced, moved aside until all are in place
        bool placed = false;
    };
    std::vector<Pending> pending;
    QStringList created;
    auto fail = [&](const QString& text) {
        // Back to the folder as it was: new files out, replaced files back in.
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (it->placed) QFile::remove(it->target);
            if (!it->saved.isEmpty()) renameOver(it->saved, it->target);
        }
        pending.clear();  // removes the temporary files
        for (auto it = created.crbegin(); it != created.crend(); ++it) QDir().rmdir(*it);
        if (error) *error = text;
        return false;
    };

    qint64 left = maxBytes;
    for (const EntryInfo& e : entries) {
        const qsizetype slash = e.path.lastIndexOf(u'/');
        // For a folder entry the folder itself is created; for a file, its parent, or nothing when
        // it sits directly in the root.
        const QString parentRel = e.folder ? e.path : (slash < 0 ? QString() : e.path.left(slash));
        QString why;
        if (!makeFolderInside(root, canonicalRoot, parentRel, created, &why)) return fail(why);
        if (e.folder) continue;
        const QString target = root + u'/' + e.path;
        // The stated size is checked first to refuse early; copyEntry still enforces the remaining
        // budget on the bytes it actually reads.
        if (e.size > left)
            return fail(QStringLiteral("Das Archiv „%1“ ist größer als erlaubt. Es wurde nichts entpackt.").arg(label(archive)));

        // The temporary file sits in the target's folder, so the later rename stays within one
        // file system.
        auto temp = std::make_unique<QTemporaryFile>(QFileInfo(target).absolutePath() + QStringLiteral("/.kalvera-XXXXXX"));
        if (!temp->open())
            return fail(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(label(target), temp->errorString()));
        bool damaged = false;
        const qint64 before = temp->size();
        if (!copyEntry(z.get(), e, *temp, left, why, damaged)) {
            if (damaged) return fail(crcText(e.name));
            return fail(QStringLiteral("Der Eintrag „%1“ des Archivs „%2“ kann nicht entpackt werden: %3")
                            .arg(e.name, label(archive), why));
        }
        if (!temp->flush())
            return fail(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(label(target), temp->errorString()));
        // The budget shrinks by the bytes actually written: with 10 MB allowed, a 4 MB entry
        // leaves 6 MB for the rest.
        left -= temp->size() - before;
        if (e.mtime >= 0)
            temp->setFileTime(QDateTime::fromSecsSinceEpoch(e.mtime), QFileDevice::FileModificationTime);
        // Time and permissions are set on the temporary file, so the file carries them once it is
        // renamed into place.
        temp->setPermissions(filePermissions(e.executable));
        temp->close();
        pending.push_back({std::move(temp), target, QString(), false});
    }

    // Every entry is complete: put the files in place, the replaced ones aside until the
    // last one is in place.
    for (Pending& p : pending) {
        if (QFileInfo(p.target).isFile() || QFileInfo(p.target).isSymLink()) {
            // A temporary file reserves a unique name for the old file. Its auto-remove is turned
            // off only after the rename, so after a failure the empty reservation is removed
            // again.
            QTemporaryFile aside(QFileInfo(p.target).absolutePath() + QStringLiteral("/.kalvera-old-XXXXXX"));
            if (!aside.open())
                return fail(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.").arg(label(p.target)));
            aside.close();
            if (!renameOver(p.target, aside.fileName()))
                return fail(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.").arg(label(p.target)));
            aside.setAutoRemove(false);
            p.saved = aside.fileName();
        }
        if (!renameOver(p.temp->fileName(), p.target))
            return fail(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.").arg(label(p.target)));
        // After the rename the temporary name no longer exists; turning auto-remove off keeps the
        // QTemporaryFile destructor from touching the placed file.
        p.temp->setAutoRemove(false);
        p.placed = true;
    }
    // The old files are deleted only once every new file is in place, so until then fail() can
    // still restore them.
    for (const Pending& p : pending)
        if (!p.saved.isEmpty()) QFile::remove(p.saved);
    return true;
}

bool readArchiveMember(const QString& archive, const QString& name, QByteArray& data, QString* error, qint64 maxBytes)
{
    ZipHandle z = openForReading(archive, error);
    if (!z) return false;
    // An exact lookup comes first. Only if it fails are all names compared case-insensitively
    // through QString, which also covers umlauts, and the first match wins.
    zip_int64_t idx = zip_name_locate(z.get(), name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (idx < 0) {
        // Letter case ignored, umlauts included.
        const zip_int64_t n = zip_get_num_entries(z.get(), 0);
        for (zip_int64_t i = 0; i < n && idx < 0; ++i) {
            const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (raw && QString::fromUtf8(raw).compare(name, Qt::CaseInsensitive) == 0) idx = i;
        }
    }
    if (idx < 0) {
        if (error) *error = QStringLiteral("Das Archiv „%1“ enthält keinen Eintrag „%2“.").arg(label(archive), name);
        return false;
    }
    EntryInfo e;
    e.index = quint64(idx);
    // The requested name is stored only for messages; the entry path is not needed to read the
    // data.
    e.name = name;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), e.index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) e.size = qint64(st.size);
    // An unknown size (-1) passes this check; copyEntry then caps the real length at maxBytes.
    if (e.size > maxBytes) {
        if (error) *error = QStringLiteral("Der Eintrag „%1“ im Archiv „%2“ ist zu groß.").arg(name, label(archive));
        return false;
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QString why;
    bool damaged = false;
    if (!copyEntry(z.get(), e, buffer, maxBytes, why, damaged)) {
        if (error)
            *error = damaged ? crcText(name)
                             : QStringLiteral("Der Eintrag „%1“ des Archivs „%2“ kann nicht gelesen werden: %3")
                                   .arg(name, label(archive), why);
        return false;
    }
    data = out;
    return true;
}

// Folder entries are skipped and members get the checked path, not the stored name. The budget is
// shared across entries, and on any error members is left unchanged.
bool readArchive(const QString& archive, QList<ArchiveMember>& members, QString* error, qint64 maxBytes)
{
    ZipHandle z = openForReading(archive, error);
    if (!z) return false;
    std::vector<EntryInfo> entries;
    if (!listEntries(z.get(), archive, entries, error)) return false;
    QList<ArchiveMember> out;
    qint64 left = maxBytes;
    for (const EntryInfo& e : entries) {
        if (e.folder) continue;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QString why;
        bool damaged = false;
        if (!copyEntry(z.get(), e, buffer, left, why, damaged)) {
            if (error)
                *error = damaged ? crcText(e.name)
                                 : QStringLiteral("Der Eintrag „%1“ des Archivs „%2“ kann nicht gelesen werden: %3")
                                       .arg(e.name, label(archive), why);
            return false;
        }
        left -= bytes.size();
        out << ArchiveMember{e.path, bytes, e.executable};
    }
    members = out;
    return true;
}

// Lists the stored names as they are, folders included and without the safeEntryPath check. A name
// libzip cannot return becomes an empty string.
bool archiveEntryNames(const QString& archive, QStringList& names, QString* error)
{
    ZipHandle z = openForReading(archive, error);
    if (!z) return false;
    QStringList out;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        out << (raw ? QString::fromUtf8(raw) : QString());
    }
    names = out;
    return true;
}
