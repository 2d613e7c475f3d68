// The update program on a temporary program folder: the change script (comments, empty
// lines, "!", failing statements, encodings) in one transaction, the program swap with its
// rollback, a kill at every step of the swap, and the whole run that never starts a program
// that is missing or failed its check.
#include "TestSupport.h"
#include "UpdateFixture.h"
#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "online/UpdateDownload.h"
#include "updater/Updater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {
// The old program: a shell script that prints one word. runProgram reads that word to tell which
// program is in place.
const QByteArray kOld = "#!/bin/sh\necho alt\n";

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// a program.
QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& data, bool executable = false)
{
    QFile f(file);
    // A partly written test file would make later checks meaningless, so the run stops at once
    // instead.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) qFatal("cannot write %s", qPrintable(file));
    f.close();
    // Adds owner execute permission so runProgram can start the script.
    if (executable) QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

ManifestFile entryFor(const QString& name, const QByteArray& data)
{
    // The entry holds the size and SHA-256 of the bytes. swapProgram checks the new file against
    // it, as the "fremd" case in swapAndRollback shows.
    return ManifestFile{name, data.size(), QCryptographicHash::hash(data, QCryptographicHash::Sha256)};
}

// A new program of three megabytes, so that a kill while copying leaves a partial copy.
QByteArray bigNewProgram()
{
    // The script prints "neu" and exits 0 before the filler. Each filler line ("# " + 78 × 'x' +
    // newline) is an 81-byte comment, and they are added up to 3 × 1024 × 1024 = 3145728 bytes.
    QByteArray p = "#!/bin/sh\necho neu\nexit 0\n";
    while (p.size() < 3 * 1024 * 1024) p += "# " + QByteArray(78, 'x') + '\n';
    return p;
}

// What the program in the folder says when it is started; empty when it does not start.
QString runProgram(const QString& dir)
{
    QProcess p;
    p.start(dir + QStringLiteral("/kalvera"), {});
    // Ten seconds to finish. A timeout, a crash or a non-zero exit all give the empty string.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Registers itself as the program starter for as long as it lives and records each call as
// program, blank, arguments instead of starting anything. With no arguments the entry ends in a
// blank, as wholeRun expects.
class RecordingStarter final : public IProgramStarter {
public:
    RecordingStarter() { setProgramStarter(this); }
    // Unregisters in the destructor, so no test is left with a starter that has been destroyed.
    ~RecordingStarter() override { setProgramStarter(nullptr); }
    bool start(const QString& program, const QStringList& arguments, const QString&) override
    {
        calls << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return true;
    }
    QStringList calls;
};

// Keeps every status text and progress pair in order, so wholeRun can check the first and last
// text.
class RecordingView final : public IUpdaterView {
public:
    void status(const QString& text) override { texts << text; }
    void progress(int value, int maximum) override { positions << QPair<int, int>(value, maximum); }
    QStringList texts;
    QList<QPair<int, int>> positions;
};

// Child process of swapKilledAtEveryStep: swaps and kills itself at the step named.
int swapChild()
{
    // The folder and the step come from the environment the parent test sets before starting this
    // process.
    const QString dir = qEnvironmentVariable("KV_SWAP_DIR");
    const int killAt = qEnvironmentVariableIntValue("KV_SWAP_STEP");
    const QByteArray program = fileBytes(dir + QStringLiteral("/temp/kvupvt.upd"));
    // Uses the same manifest entry the parent builds, so the swap runs exactly as it would in the
    // parent.
    swapProgram(dir, dir + QStringLiteral("/temp/kvupvt.upd"), entryFor(QStringLiteral("kvupvt.upd"), program),
                [killAt](SwapStep step) {
                    // SIGKILL cannot be caught, so nothing after the reported step runs: no
                    // rollback or tidying in the child.
                    if (int(step) == killAt) ::kill(::getpid(), SIGKILL);
                });
    // Reached only if the named step is never reported.
    return 0;
}
}  // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineKinds();
    void scriptTable_data();
    void scriptTable();
    void scriptEncodings();
    void progressEvery100Lines();
    void swapAndRollback();
    void swapKilledAtEveryStep_data();
    void swapKilledAtEveryStep();
    void wholeRun();
    void wholeRunRefusesChangedFiles_data();
    void wholeRunRefusesChangedFiles();
};

void TestUpdater::lineKinds()
{
    QCOMPARE(classifyScriptLine(QString()), ScriptLineKind::Empty);
    QCOMPARE(classifyScriptLine(QStringLiteral("   \t")), ScriptLineKind::Empty);
    // Any line starting with "!" ends the script, whatever follows the mark.
    QCOMPARE(classifyScriptLine(QStringLiteral("!")), ScriptLineKind::End);
    QCOMPARE(classifyScriptLine(QStringLiteral("!ende")), ScriptLineKind::End);
    QCOMPARE(classifyScriptLine(QStringLiteral("# Kommentar")), ScriptLineKind::Comment);
    QCOMPARE(classifyScriptLine(QStringLiteral("UPDATE x SET y=1")), ScriptLineKind::Statement);
    // No failed lines give the short text. Two failures put the count into the text in the plural;
    // wholeRun shows the singular for one.
    QCOMPARE(updateDoneText(ScriptRun()), QStringLiteral("Update fertig."));
    ScriptRun two;
    two.failedLines = {QStringLiteral("a"), QStringLiteral("b")};
    QCOMPARE(updateDoneText(two), QStringLiteral("Update fertig. 2 Anweisungen sind fehlgeschlagen (siehe elog.txt)."));
    // 200 of 400 gives 50%.
    QCOMPARE(scriptProgressText(200, 400), QStringLiteral("Datensatz 200 von 400 aktualisiert: 50%"));
}

void TestUpdater::scriptTable_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("rows");     // values of t after the run, in order
    QTest::addColumn<QStringList>("elog");
    // The "!" line stops the run, so 'zwei' is never inserted.
    QTest::newRow("comment, statement, empty line, end, statement")
        << QStringList{"# Kommentar", "INSERT INTO t (v) VALUES ('eins')", "", "!", "INSERT INTO t (v) VALUES ('zwei')"}
        << QStringList{"eins"} << QStringList{};
    // A failing statement does not stop the script: the statement after it still runs and is kept.
    QTest::newRow("failing second statement")
        << QStringList{"INSERT INTO t (v) VALUES ('eins')", "INSERT INTO gibtsnicht (v) VALUES ('x')",
                       "INSERT INTO t (v) VALUES ('drei')"}
        << QStringList{"eins", "drei"} << QStringList{"INSERT INTO gibtsnicht (v) VALUES ('x')"};
    // Lines that are not valid statements count as failures, and every one is listed in script
    // order.
    QTest::newRow("two failures are both listed")
        << QStringList{"kaputt", "INSERT INTO t (v) VALUES ('a')", "auch kaputt"} << QStringList{"a"}
        << QStringList{"kaputt", "auch kaputt"};
    // The second insert reuses id 1, which 'a' already got, so it fails; the table keeps only 'a'.
    QTest::newRow("a failing statement leaves nothing behind")
        << QStringList{"INSERT INTO t (v) VALUES ('a')", "INSERT INTO t (id, v) VALUES (1, 'doppelt')"}
        << QStringList{"a"} << QStringList{"INSERT INTO t (id, v) VALUES (1, 'doppelt')"};
    QTest::newRow("empty script") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("end first") << QStringList{"!", "INSERT INTO t (v) VALUES ('a')"} << QStringList{} << QStringList{};
    QTest::newRow("blanks around a statement") << QStringList{"   INSERT INTO t (v) VALUES ('a')   "} << QStringList{"a"}
                                               << QStringList{};
}

void TestUpdater::scriptTable()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, elog);
    TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
    // elog.txt already holds an old text. The checks below require it to be removed when nothing
    // fails, and to hold only this run's failed lines otherwise.
    const QString elogFile = db.dir() + QStringLiteral("/elog.txt");
    writeFile(elogFile, "alte Fehler\n");

    // The whole script runs in one transaction that is committed even when single lines fail.
    const ScriptRun run = runChangeScript(db.db(), script, elogFile);
    QVERIFY(run.committed);
    QCOMPARE(run.failedLines, elog);
    // Ordering by id gives insertion order.
    QCOMPARE(db_getlist(db.db(), QStringLiteral("SELECT v FROM t ORDER BY id"), QStringLiteral("v")), rows);
    if (elog.isEmpty())
        QVERIFY(!QFileInfo::exists(elogFile));
    else
        QCOMPARE(QString::fromUtf8(fileBytes(elogFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts), elog);
    // The transaction is closed: the connection takes new statements.
    db.exec(QStringLiteral("INSERT INTO t (v) VALUES ('danach')"));
}

void TestUpdater::scriptEncodings()
{
    // Mixes "\n" and "\r\n" line endings and a non-ASCII letter, so each encoding below has to
    // keep both right.
    const QString text = QStringLiteral("# Müsli\nINSERT INTO t (v) VALUES ('Müsli')\r\n!\n");
    QStringEncoder cp1252("windows-1252");
    const QByteArray ansi = cp1252.encode(text);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray withBom = utf16.encode(text);
    // UTF-8, Windows-1252 and UTF-16LE with a byte order mark must all give the same three lines.
    // The "\r" is dropped, the "ü" survives, and the final newline adds no fourth line.
    for (const QByteArray& bytes : {text.toUtf8(), ansi, withBom}) {
        const QStringList lines = scriptLines(bytes);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1), QStringLiteral("INSERT INTO t (v) VALUES ('Müsli')"));
    }
}

void TestUpdater::progressEvery100Lines()
{
    TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
    QStringList script;
    for (int i = 0; i < 250; ++i) {
        script << QStringLiteral("INSERT INTO t (v) VALUES ('%1')").arg(i);
        // An empty line follows statements 0, 50, 100, 150 and 200, giving 255 lines for 250
        // statements.
        if (i % 50 == 0) script << QString();  // empty lines are not counted
    }
    QList<int> positions;
    // The callback gets k, the line index just run, and n, the number of all lines (255) including
    // empty ones.
    const ScriptRun run = runChangeScript(db.db(), script, db.dir() + QStringLiteral("/elog.txt"),
                                          [&](int k, int n) {
                                              positions << k;
                                              QCOMPARE(n, int(script.size()));
                                          });
    QCOMPARE(run.statements, 250);
    // Only statements count toward the steps of 100, so 250 statements give two reports, after the
    // 100th and the 200th.
    QCOMPARE(positions.size(), 2);
    // k is a line index. Statement '99' sits at index 101, behind the empty lines after statements
    // 0 and 50.
    QCOMPARE(script.at(positions.at(0)), QStringLiteral("INSERT INTO t (v) VALUES ('99')"));
}

void TestUpdater::swapAndRollback()
{
    QTemporaryDir dir;
    const QByteArray fresh = "#!/bin/sh\necho neu\n";
    writeFile(dir.filePath(QStringLiteral("kalvera")), kOld, true);
    // A leftover kalvera.old is there. After the swap it holds the replaced program kOld, not its
    // old content.
    writeFile(dir.filePath(QStringLiteral("kalvera.old")), "sehr alt\n");
    writeFile(dir.filePath(QStringLiteral("neu.upd")), fresh);

    // The manifest name differs from the file's name neu.upd; only the bytes are compared against
    // the entry.
    SwapResult r = swapProgram(dir.path(), dir.filePath(QStringLiteral("neu.upd")), entryFor(QStringLiteral("kvupvt.upd"), fresh));
    QVERIFY2(r.swapped, qPrintable(r.error));
    QCOMPARE(runProgram(dir.path()), QStringLiteral("neu"));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("kalvera.old"))), kOld);
    // After a successful swap the intermediate kalvera.new is gone.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kalvera.new"))));

    // A new program that is not the one of the manifest never takes the place of the old one.
    writeFile(dir.filePath(QStringLiteral("kalvera")), kOld, true);
    writeFile(dir.filePath(QStringLiteral("neu.upd")), "#!/bin/sh\necho fremd\n");
    // The entry describes fresh, but the file says "fremd". The swap stops before the old program
    // is touched, so nothing is rolled back.
    r = swapProgram(dir.path(), dir.filePath(QStringLiteral("neu.upd")), entryFor(QStringLiteral("kvupvt.upd"), fresh));
    QVERIFY(!r.swapped);
    QVERIFY(!r.rolledBack);
    QCOMPARE(runProgram(dir.path()), QStringLiteral("alt"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kalvera.new"))));

    // Damaged after the rename (a failing disk): the old program comes back.
    writeFile(dir.filePath(QStringLiteral("neu.upd")), fresh);
    // The hook runs at each step. At Renamed it appends to the installed program, so the check
    // after the rename fails.
    r = swapProgram(dir.path(), dir.filePath(QStringLiteral("neu.upd")), entryFor(QStringLiteral("kvupvt.upd"), fresh),
                    [&](SwapStep step) {
                        if (step != SwapStep::Renamed) return;
                        QFile f(dir.filePath(QStringLiteral("kalvera")));
                        QVERIFY(f.open(QIODevice::Append));
                        f.write("kaputt");
                    });
    QVERIFY(!r.swapped);
    // rolledBack means the old program was put back in place, which runProgram confirms.
    QVERIFY(r.rolledBack);
    QCOMPARE(runProgram(dir.path()), QStringLiteral("alt"));

    // No program there before: the new one is installed, nothing is kept.
    QFile::remove(dir.filePath(QStringLiteral("kalvera")));
    QFile::remove(dir.filePath(QStringLiteral("kalvera.old")));
    // Without an old program the swap still succeeds and creates no kalvera.old.
    r = swapProgram(dir.path(), dir.filePath(QStringLiteral("neu.upd")), entryFor(QStringLiteral("kvupvt.upd"), fresh));
    QVERIFY(r.swapped);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kalvera.old"))));
}

void TestUpdater::swapKilledAtEveryStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("says");
    // Up to OldKept the old program is still in place and starts; from Renamed on the new one
    // does.
    QTest::newRow("while copying") << int(SwapStep::Copying) << "alt";
    QTest::newRow("copy written") << int(SwapStep::NewWritten) << "alt";
    QTest::newRow("copy checked") << int(SwapStep::NewChecked) << "alt";
    QTest::newRow("old kept") << int(SwapStep::OldKept) << "alt";
    QTest::newRow("renamed") << int(SwapStep::Renamed) << "neu";
    QTest::newRow("checked") << int(SwapStep::Checked) << "neu";
}

void TestUpdater::swapKilledAtEveryStep()
{
    QFETCH(int, step);
    QFETCH(QString, says);
    QTemporaryDir dir;
    // The child reads the new program from temp/kvupvt.upd in this folder.
    QDir().mkpath(dir.filePath(QStringLiteral("temp")));
    // Three megabytes, so a kill during Copying leaves a partial copy behind.
    const QByteArray fresh = bigNewProgram();
    writeFile(dir.filePath(QStringLiteral("kalvera")), kOld, true);
    writeFile(dir.filePath(QStringLiteral("temp/kvupvt.upd")), fresh);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_SWAP_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("KV_SWAP_DIR"), dir.path());
    env.insert(QStringLiteral("KV_SWAP_STEP"), QString::number(step));
    child.setProcessEnvironment(env);
    // Starts this same test binary again. main sees KV_SWAP_CHILD and runs swapChild instead of
    // the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);  // killed where it was told

    // Whatever moment the kill came, "kalvera" is a whole program that starts.
    QCOMPARE(runProgram(dir.path()), says);
    // The next run finishes the job from there.
    const SwapResult again = swapProgram(dir.path(), dir.filePath(QStringLiteral("temp/kvupvt.upd")),
                                         entryFor(QStringLiteral("kvupvt.upd"), fresh));
    QVERIFY2(again.swapped, qPrintable(again.error));
    QCOMPARE(runProgram(dir.path()), QStringLiteral("neu"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kalvera.new"))));
}

void TestUpdater::wholeRun()
{
    TestDatabase db;
    // The database starts at 24.1, so 24.2 afterwards shows the script's UPDATE was committed.
    db.exec(QStringLiteral("UPDATE dbinfo SET datversion='24.1' WHERE ID=1"));
    const QString dir = db.dir();
    QDir().mkpath(dir + QStringLiteral("/temp"));
    writeFile(dir + QStringLiteral("/kalvera"), kOld, true);
    UpdatePackage package;
    package.script = "# Lebensmitteldaten\nUPDATE dbinfo SET datversion='24.2' WHERE ID=1\n\nkaputt\n!\nDELETE FROM dbinfo\n";
    // delta.cpr may carry more than the script; only delta.upd comes out of it.
    package.deltaExtra = {{QStringLiteral("kalvera"), "#!/bin/sh\necho boese\n", true},
                          {QStringLiteral("boese.txt"), "x", false}};
    const PublishedUpdate u = makeUpdate(package);
    writeUpdateFiles(u, dir + QStringLiteral("/temp"));
    RecordingMessages messages;
    RecordingStarter starter;
    RecordingView view;
    bool released = false;

    // Without "extract" nothing happens.
    UpdaterRun run{dir + QLatin1Char('/'), u.publicKeyHex(), db.db(), [&] { released = true; }};
    // Without the "extract" argument the run does nothing: no start, and the program is unchanged.
    UpdaterOutcome out = runUpdater({QStringLiteral("update")}, run, view);
    QVERIFY(!out.ran);
    QVERIFY(starter.calls.isEmpty());
    QCOMPARE(fileBytes(dir + QStringLiteral("/kalvera")), kOld);

    out = runUpdater({QStringLiteral("update"), QStringLiteral("extract")}, run, view);
    // verified is set because the package matches the key in run, and the program swap succeeded.
    QVERIFY(out.ran && out.verified);
    QVERIFY(out.swap.swapped);
    QCOMPARE(out.script.failedLines, QStringList{QStringLiteral("kaputt")});
    QCOMPARE(db_getwert(db.db(), QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=1"), QStringLiteral("datversion")),
             QStringLiteral("24.2"));
    // The first status text is the database message; the last reports the single failed line.
    QCOMPARE(view.texts.first(), QStringLiteral("Update Datenbank. Bitte warten...."));
    QCOMPARE(view.texts.last(), QStringLiteral("Update fertig. 1 Anweisung ist fehlgeschlagen (siehe elog.txt)."));
    QCOMPARE(fileBytes(dir + QStringLiteral("/elog.txt")), QByteArray("kaputt\n"));
    QCOMPARE(runProgram(dir), QStringLiteral("neu"));
    QCOMPARE(fileBytes(dir + QStringLiteral("/kalvera.old")), kOld);
    // The package and the extracted delta.upd are removed, while the new program file stays in
    // temp.
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/temp/delta.cpr")));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/delta.upd")));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/boese.txt")));
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/temp/kvupvt.upd")));
    QVERIFY(released);
    // Exactly one start, of the new program in the folder, with no arguments.
    QCOMPARE(starter.calls, QStringList{dir + QStringLiteral("/kalvera ")});
    QVERIFY(messages.errors.isEmpty());
}

void TestUpdater::wholeRunRefusesChangedFiles_data()
{
    // Each row makes the files in temp differ from what was signed, or removes one of them.
    QTest::addColumn<QString>("fault");
    QTest::newRow("program changed") << "program";
    QTest::newRow("script package changed") << "delta";
    QTest::newRow("signature of another key") << "key";
    QTest::newRow("package missing") << "missing";
}

void TestUpdater::wholeRunRefusesChangedFiles()
{
    QFETCH(QString, fault);
    TestDatabase db;
    db.exec(QStringLiteral("UPDATE dbinfo SET datversion='24.1' WHERE ID=1"));
    const QString dir = db.dir();
    const QString temp = dir + QStringLiteral("/temp/");
    QDir().mkpath(temp);
    writeFile(dir + QStringLiteral("/kalvera"), kOld, true);
    const PublishedUpdate u = makeUpdate(UpdatePackage());
    writeUpdateFiles(u, temp);
    // The key case leaves the files as published but gives the run the public key of a fresh,
    // unrelated key pair.
    QString key = u.publicKeyHex();
    // The files lay in temp/ between the two programs: changed there, they are refused.
    if (fault == QLatin1String("program"))
        writeFile(temp + QStringLiteral("kvupvt.upd"), "#!/bin/sh\necho fremd\n");
    else if (fault == QLatin1String("delta"))
        writeFile(temp + QStringLiteral("delta.cpr"), rawZip({{"delta.upd", "DELETE FROM dbinfo\n"}}));
    else if (fault == QLatin1String("key"))
        key = QString::fromLatin1(newSigningKeyPair().publicKey.toHex());
    else
        QFile::remove(temp + QStringLiteral("delta.cpr"));

    RecordingMessages messages;
    RecordingStarter starter;
    RecordingView view;
    const UpdaterOutcome out =
        runUpdater({QStringLiteral("update"), QStringLiteral("extract")}, UpdaterRun{dir + QLatin1Char('/'), key, db.db(), {}}, view);
    QVERIFY(out.ran);
    QVERIFY(!out.verified);
    QVERIFY(!out.error.isEmpty());
    // Exactly one error message, no program start, and both the program and the data version keep
    // their old values.
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY(starter.calls.isEmpty());
    QCOMPARE(fileBytes(dir + QStringLiteral("/kalvera")), kOld);
    QCOMPARE(db_getwert(db.db(), QStringLiteral("SELECT datversion FROM dbinfo WHERE ID=1"), QStringLiteral("datversion")),
             QStringLiteral("24.1"));
}

int main(int argc, char** argv)
{
    // Checked before the application object is created, so the child started by
    // swapKilledAtEveryStep only swaps and never runs the tests.
    if (qEnvironmentVariableIsSet("KV_SWAP_CHILD")) return swapChild();
    QCoreApplication app(argc, argv);
    TestUpdater test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_updater.moc"
