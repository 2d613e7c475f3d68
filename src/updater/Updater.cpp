/*
 * Applies a signed update in a fixed order. runUpdater checks the files in temp/ again and reads
 * the change script out of the package. scriptLines and classifyScriptLine turn the script into
 * lines, and runChangeScript runs them in one transaction with a savepoint around each statement.
 * Only after a successful commit does swapProgram replace the program file. The new program is
 * then started. Status and progress go to the IUpdaterView, and every stop also reports through
 * messages().
 */
#include "updater/Updater.h"

#include "core/Archive.h"
#include "core/Paths.h"
#include "db/Platform.h"
#include "online/UpdateDownload.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kProgram = QStringLiteral("kalvera");

// Reports only whether exec succeeded; the error text is not kept.
bool runSql(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// Rewrites the whole file through QSaveFile, so a reader sees either the earlier list or the
// complete new one. If the file cannot be opened, nothing is written.
void writeElog(const QString& file, const QStringList& lines)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    for (const QString& l : lines) f.write(l.toUtf8() + '\n');
    f.commit();
}

// Opens the path read-only and fsyncs it. Called on the program directory so that a rename inside
// it reaches the disk. Returns false if the open or the fsync fails.
bool syncFile(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies in pieces and puts the bytes on disk before returning.
bool copyDurably(const QString& from, const QString& to, const std::function<void(SwapStep)>& afterStep)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray buffer;
    bool first = true;
    while (!in.atEnd()) {
        buffer = in.read(1024 * 1024);
        // An empty read counts as an error only when the file reports one; otherwise the loop ends
        // through atEnd.
        if (buffer.isEmpty() && in.error() != QFile::NoError) return false;
        if (out.write(buffer) != buffer.size()) return false;
        // Only after the first piece: flushing first means a callback that stops the process here
        // leaves a target that already holds bytes.
        if (first && afterStep) {
            out.flush();
            afterStep(SwapStep::Copying);
        }
        first = false;
    }
    if (!out.flush()) return false;
    // The flush empties Qt's buffer, and fsync on the raw handle then pushes the kernel cache to
    // disk before the function reports success.
    const bool synced = ::fsync(out.handle()) == 0;
    out.close();
    return synced;
}
}  // namespace

// Only the first character decides End and Comment, so an indented "#" or "!" counts as a
// statement. A line of only whitespace is Empty.
ScriptLineKind classifyScriptLine(const QString& line)
{
    if (line.trimmed().isEmpty()) return ScriptLineKind::Empty;
    if (line.startsWith(QLatin1Char('!'))) return ScriptLineKind::End;
    if (line.startsWith(QLatin1Char('#'))) return ScriptLineKind::Comment;
    return ScriptLineKind::Statement;
}

QStringList scriptLines(const QByteArray& data)
{
    QString text;
    // A detected encoding, such as one named by a byte order mark, wins. Otherwise strict UTF-8 is
    // tried, and on any error the bytes are decoded again as Windows-1252, or as Latin-1 if that
    // codec is unavailable.
    if (auto encoding = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(data);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(data);
        if (utf8.hasError()) {
            QStringDecoder cp1252("windows-1252");
            text = cp1252.isValid() ? QString(cp1252.decode(data)) : QString::fromLatin1(data);
        }
    }
    // A leading U+FEFF that survived decoding would make the first line start with it, so "#" or
    // "!" there would not be seen.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CRLF must be replaced before lone CR: in the other order "a\r\nb" would become "a\n\nb" and
    // gain an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing newline leaves an empty last piece, which is dropped, so "a\nb\n" gives two
    // lines. Empty input gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString scriptProgressText(int k, int lineCount)
{
    // Computed in double and rounded: k = 1 of 3 gives 33 and k = 2 gives 67. With no lines the
    // result is 0 instead of a division by zero.
    const int percent = lineCount > 0 ? int(std::lround(100.0 / lineCount * k)) : 0;
    return QStringLiteral("Datensatz %1 von %2 aktualisiert: %3%").arg(k).arg(lineCount).arg(percent);
}

QString updateDoneText(const ScriptRun& run)
{
    const qsizetype n = run.failedLines.size();
    if (n == 0) return QStringLiteral("Update fertig.");
    // One failure and several failures use separate singular and plural sentences.
    if (n == 1) return QStringLiteral("Update fertig. 1 Anweisung ist fehlgeschlagen (siehe elog.txt).");
    return QStringLiteral("Update fertig. %1 Anweisungen sind fehlgeschlagen (siehe elog.txt).").arg(n);
}

ScriptRun runChangeScript(const QSqlDatabase& db, const QStringList& lines, const QString& elogFile,
                          const std::function<void(int, int)>& progress)
{
    ScriptRun run;
    run.lineCount = int(lines.size());
    // The old elog is removed up front and written again only when a statement fails, so a run
    // without failures leaves no elog.
    QFile::remove(elogFile);
    // A copy of QSqlDatabase refers to the same connection, so the transaction covers the
    // statements run through db.
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        run.error = QStringLiteral("Die Datenbank kann nicht geändert werden: %1").arg(conn.lastError().text());
        return run;
    }
    int counted = 0;
    for (int k = 0; k < run.lineCount; ++k) {
        const QString& line = lines.at(k);
        const ScriptLineKind kind = classifyScriptLine(line);
        if (kind == ScriptLineKind::Empty) continue;
        ++counted;
        // The End line is counted and then stops the loop, so nothing after it runs. Empty lines
        // are skipped before they are counted.
        if (kind == ScriptLineKind::End) break;
        if (kind == ScriptLineKind::Statement) {
            ++run.statements;
            // On failure, ROLLBACK TO runs before RELEASE so the failed statement's effects are
            // gone. RELEASE after every statement keeps savepoints from piling up.
            runSql(db, QStringLiteral("SAVEPOINT kv_zeile"));
            if (runSql(db, line.trimmed())) {
                runSql(db, QStringLiteral("RELEASE SAVEPOINT kv_zeile"));
            } else {
                runSql(db, QStringLiteral("ROLLBACK TO SAVEPOINT kv_zeile"));
                runSql(db, QStringLiteral("RELEASE SAVEPOINT kv_zeile"));
                run.failedLines << line;
                // The elog is rewritten after each failure with all failures so far, so it stays
                // complete even if the process stops partway.
                writeElog(elogFile, run.failedLines);
            }
        }
        // Runs on every 100th counted line, comments included, and passes the index k: with 250
        // non-empty lines the calls come at k = 99 and k = 199.
        if (counted % 100 == 0 && progress) progress(k, run.lineCount);
    }
    // The commit happens even when statements failed. Only a failed commit sets error and rolls
    // back.
    run.committed = conn.commit();
    if (!run.committed) {
        run.error = QStringLiteral("Die Änderungen der Datenbank konnten nicht gespeichert werden: %1")
                        .arg(conn.lastError().text());
        conn.rollback();
    }
    return run;
}

SwapResult swapProgram(const QString& programDir, const QString& newProgram, const ManifestFile& expected,
                       const std::function<void(SwapStep)>& afterStep)
{
    SwapResult r;
    const QString dir = withTrailingSlash(programDir);
    const QString target = dir + kProgram;
    const QString fresh = target + QStringLiteral(".new");
    const QString old = target + QStringLiteral(".old");
    // step skips the optional callback when none is given. copyDurably receives afterStep directly
    // and makes the same check itself.
    auto step = [&](SwapStep s) {
        if (afterStep) afterStep(s);
    };
    const QString unchanged = QStringLiteral(" Das bisherige Programm bleibt unverändert.");

    // Removes a .new left over from an earlier run that stopped before finishing.
    QFile::remove(fresh);
    if (!copyDurably(newProgram, fresh, afterStep)) {
        QFile::remove(fresh);
        r.error = QStringLiteral("Das neue Programm konnte nicht in den Programmordner geschrieben werden.") + unchanged;
        return r;
    }
    step(SwapStep::NewWritten);
    QString why;
    // The copy in the program folder is checked, not the source, so a fault made while copying is
    // caught before anything is renamed.
    if (!checkFile(fresh, expected, &why)) {
        QFile::remove(fresh);
        r.error = why + unchanged;
        return r;
    }
    // Sets rwxr-xr-x, and only on a file that passed the check.
    QFile::setPermissions(fresh, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                     | QFileDevice::ExeOther);
    step(SwapStep::NewChecked);

    QFile::remove(old);
    // link gives the old program a second name without copying, so the target never goes missing.
    // If linking fails, a full copy is tried, and only when both fail does the swap stop.
    if (QFileInfo::exists(target)) {
        const QByteArray t = QFile::encodeName(target), o = QFile::encodeName(old);
        if (::link(t.constData(), o.constData()) != 0 && !QFile::copy(target, old)) {
            QFile::remove(fresh);
            r.error = QStringLiteral("Das bisherige Programm konnte nicht als „kalvera.old“ aufbewahrt werden.") + unchanged;
            return r;
        }
    }
    step(SwapStep::OldKept);

    // rename replaces the target in one step; the old contents stay reachable through .old.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(fresh);
        r.error = QStringLiteral("Das neue Programm konnte nicht an die Stelle des bisherigen treten.") + unchanged;
        return r;
    }
    // Syncing the directory makes the rename durable before Renamed is reported.
    syncFile(dir);
    step(SwapStep::Renamed);

    // The renamed file is checked once more. On failure .old is renamed back, and rolledBack
    // records whether that worked.
    if (!checkFile(target, expected, &why)) {
        if (QFileInfo::exists(old)
            && std::rename(QFile::encodeName(old).constData(), QFile::encodeName(target).constData()) == 0) {
            r.rolledBack = true;
            r.error = QStringLiteral("Das neue Programm ist nach dem Austausch nicht in Ordnung (%1); das bisherige "
                                     "Programm wurde wiederhergestellt.")
                          .arg(why);
        } else {
            r.error = QStringLiteral("Das neue Programm ist nach dem Austausch nicht in Ordnung (%1).").arg(why);
        }
        syncFile(dir);
        return r;
    }
    step(SwapStep::Checked);
    r.swapped = true;
    return r;
}

UpdaterOutcome runUpdater(const QStringList& arguments, const UpdaterRun& run, IUpdaterView& view)
{
    UpdaterOutcome out;
    // Any first argument other than extract returns with ran still false and nothing changed.
    if (arguments.value(1) != QLatin1String("extract")) return out;
    out.ran = true;
    const QString dir = withTrailingSlash(run.programDir);
    const QString temp = dir + QStringLiteral("temp/");
    const QString package = temp + QStringLiteral("delta.cpr");
    const QString newProgram = temp + QStringLiteral("kvupvt.upd");
    // stop stores the text, shows it, and returns the outcome as it stands, so its flags show how
    // far the run got.
    auto stop = [&](const QString& text) {
        out.error = text;
        view.status(text);
        messages().error(text);
        return out;
    };

    // The files once more against the signed manifest: they lay in a folder others can write.
    UpdateManifest manifest;
    QString why;
    // Only these two files are accepted. The manifest filled in here later supplies the expected
    // entry for the program file.
    if (!verifyUpdateFolder(temp, run.publicKey, {QStringLiteral("kvupvt.upd"), QStringLiteral("delta.cpr")},
                            &manifest, &why))
        return stop(QStringLiteral("Das Update wird nicht ausgeführt: %1").arg(why));
    out.verified = true;

    QByteArray script;
    if (!readArchiveMember(package, QStringLiteral("delta.upd"), script, &why))
        return stop(QStringLiteral("Das Datenbank-Update kann nicht gelesen werden: %1").arg(why));

    view.status(QStringLiteral("Update Datenbank. Bitte warten...."));
    const QStringList lines = scriptLines(script);
    view.progress(0, int(lines.size()));
    out.script = runChangeScript(run.database, lines, dir + QStringLiteral("elog.txt"), [&](int k, int n) {
        view.progress(k, n);
        view.status(scriptProgressText(k, n));
    });
    // The package is removed whether or not the script committed.
    QFile::remove(package);
    // If the commit failed, the transaction was rolled back, and returning before the swap keeps
    // the old program with the unchanged database.
    if (!out.script.committed) return stop(out.script.error);

    out.swap = swapProgram(dir, newProgram, *manifest.file(QStringLiteral("kvupvt.upd")));
    view.progress(int(lines.size()), int(lines.size()));
    if (!out.swap.swapped)
        return stop(out.swap.error + QStringLiteral(" Starten Sie Kalvera selbst neu."));
    view.status(updateDoneText(out.script));

    // beforeStart runs before the new process starts, so whatever it releases is free for that
    // process.
    if (run.beforeStart) run.beforeStart();
    out.programStarted = programStarter().start(dir + kProgram, {}, dir);
    if (!out.programStarted) messages().error(QStringLiteral("Kalvera konnte nicht gestartet werden."));
    return out;
}
