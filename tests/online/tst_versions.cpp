// Versions compare component by component, answers that are not versions are never newer,
// and the version a program file carries is read from its bytes.
#include "TestSupport.h"
#include "online/Versions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Each _data slot fills a table of rows, and the slot of the same name without _data then runs
// once for every row.
class TestVersions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compare_data();
    void compare();
    void newer_data();
    void newer();
    void versionOfFile();
};

void TestVersions::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("3.0.0.10 > 3.0.0.9") << "3.0.0.10" << "3.0.0.9" << 1;
    QTest::newRow("3.1.0.0 > 3.0.0.10") << "3.1.0.0" << "3.0.0.10" << 1;
    // The parts are compared as numbers, so a 1 in the second part outweighs 99 in the fourth.
    // Joining the digits into 3100 and 30099 would give the opposite order.
    QTest::newRow("joined digits would say otherwise") << "3.1.0.0" << "3.0.0.99" << 1;
    QTest::newRow("equal") << "3.0.0.9" << "3.0.0.9" << 0;
    // A shorter version is filled with zero parts, so 3.1 equals 3.1.0.0. Leading zeros do not
    // count, so 3.01 and 3.1 both read their second part as 1.
    QTest::newRow("missing part is 0") << "3.1" << "3.1.0.0" << 0;
    QTest::newRow("leading zeros") << "3.01" << "3.1" << 0;
    QTest::newRow("food data") << "24.2" << "24.1" << 1;
    // These parts have more digits than a 64-bit integer holds, yet they still order by value,
    // with the last digit (9 against 8) deciding.
    QTest::newRow("longer than any integer") << "1.99999999999999999999999" << "1.99999999999999999999998" << 1;
    QTest::newRow("blanks around") << " 3.0.0.9 " << "3.0.0.9" << 0;
    // Text that is not a version counts as 0 here: the time-out marker ties with 0, the error page
    // sorts below 0.1, and empty input ties with 0.
    QTest::newRow("time-out answer counts as 0") << "$TIMEOUT" << "0" << 0;
    QTest::newRow("error page counts as 0") << "<html>404</html>" << "0.1" << -1;
    QTest::newRow("empty counts as 0") << "" << "0" << 0;
}

void TestVersions::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    // Every row is checked both ways round, so swapping the arguments must flip the sign, and 0
    // must stay 0.
    QCOMPARE(compareVersions(a, b), expected);
    QCOMPARE(compareVersions(b, a), -expected);
}

void TestVersions::newer_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("expected");
    QTest::newRow("newer program") << "3.0.0.10" << "3.0.0.9" << true;
    QTest::newRow("same database") << "24.1" << "24.1" << false;
    QTest::newRow("older") << "3.0.0.8" << "3.0.0.9" << false;
    // An empty local version does not make a non-version answer newer, so a time-out or an error
    // text is never reported as newer.
    QTest::newRow("time-out") << "$TIMEOUT" << "" << false;
    QTest::newRow("error text against an empty local version") << "Fehler 500" << "" << false;
    // Text after the number, or an empty part between two points, makes the remote answer count as
    // not newer, even where its numbers alone would be larger.
    QTest::newRow("version with text behind") << "3.1.0.0 beta" << "3.0.0.9" << false;
    QTest::newRow("double point") << "3..1" << "3.0" << false;
}

void TestVersions::newer()
{
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(bool, expected);
    QCOMPARE(isNewerVersion(remote, local), expected);
}

void TestVersions::versionOfFile()
{
    // The text form adds a second field after " / ", which versionPart removes further down.
    QCOMPARE(programVersion(), QStringLiteral("3.0.0.9"));
    QCOMPARE(programVersionText(), QStringLiteral("3.0.0.9 / 01.02.2020"));

    QTemporaryDir dir;
    // The marker is joined from two pieces at run time, so the whole marker never stands as one
    // literal in the source.
    const QString marker = QStringLiteral("KALVERA-PROGRAMM") + QStringLiteral("VERSION=");
    // Writes the bytes into the temporary directory and returns the path; if the open fails, no
    // bytes are written and the path is still returned.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return dir.filePath(name);
    };
    // A bare marker (as the reading code might hold) is passed over; the record counts.
    const QByteArray bytes = QByteArray(5000, '\x7f') + marker.toLatin1() + '\0' + "junk"
                             + marker.toLatin1() + "3.1.0.0 / 02.03.2021" + QByteArray(20, '\0') + "tail";
    // The 5000 filler bytes put the marker well past the start. The reader stops the text before
    // the NUL padding, so "tail" is not part of the result.
    QCOMPARE(programVersionTextOfFile(write(QStringLiteral("prog"), bytes)), QStringLiteral("3.1.0.0 / 02.03.2021"));
    // A file without the marker and a path that does not exist both give an empty string.
    QCOMPARE(programVersionTextOfFile(write(QStringLiteral("none"), "#!/bin/sh\necho\n")), QString());
    QCOMPARE(programVersionTextOfFile(dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(versionPart(QStringLiteral("3.1.0.0 / 02.03.2021")), QStringLiteral("3.1.0.0"));

    const QString program = QStringLiteral(KALVERA_PROGRAM_DIR "/kalvera");
    // This check runs only when the built program exists in its directory; the text read from its
    // bytes must match what the running code reports.
    if (QFileInfo(program).isFile()) QCOMPARE(programVersionTextOfFile(program), programVersionText());
}

QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
