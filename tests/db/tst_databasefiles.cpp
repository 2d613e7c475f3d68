// The files of the database: owner-only modes of the database, its copies and the
// compaction copy; copies that never leave a half-written file; replacing a file.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeFile(const QString& file, const QByteArray& data)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                             QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}  // namespace

class TstDatabaseFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("Daten.mdb");
        writeFile(source, QByteArray(200000, 'd'));
        QFile::setPermissions(source, kShared);
        const QString backup = dir.filePath("Sicherung.mdb");
        writeFile(backup, "alte Sicherung");
        QFile::setPermissions(backup, kShared);

        QString error;
        QVERIFY2(copyDatabaseFile(source, backup, &error), qPrintable(error));
        QCOMPARE(readAll(backup), readAll(source));
        QVERIFY(isOwnerOnly(backup));
        // Nothing but the two files is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Daten.mdb", "Sicherung.mdb"}));

        // A missing source leaves the old copy as it was.
        QVERIFY(!copyDatabaseFile(dir.filePath("fehlt.mdb"), backup, &error));
        QVERIFY2(error.contains("fehlt.mdb"), qPrintable(error));
        QCOMPARE(readAll(backup), readAll(source));
    }

    // The compacted database replaces the old file and is readable by its owner only.
    void compactionGivesAnOwnerOnlyFile()
    {
        TestDatabase t;
        t.exec("CREATE TABLE big (v TEXT)");
        t.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
               "INSERT INTO big SELECT printf('%.500d', i) FROM n");
        t.exec("DELETE FROM big WHERE rowid > 10");
        const QString file = t.fileName();
        closeMainDatabase();
        QFile::setPermissions(file, kShared);
        QCOMPARE(compactDatabase(file), 1);
        QVERIFY(isOwnerOnly(file));
        QVERIFY(!QFile::exists(t.dir() + "/Daten.$$$"));
        QVERIFY(openDatabaseConnection(file, "check"));
        QCOMPARE(db_getcount(QSqlDatabase::database("check"), "SELECT COUNT(*) FROM big"), QStringLiteral("10"));
        closeDatabaseConnection("check");
    }

    // A replacement that cannot be made is reported and changes neither file.
    void failedReplacementKeepsBothFiles()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath("Daten.$$$");
        writeFile(copy, "neu");
        const QString target = dir.filePath("Daten.mdb");
        QVERIFY(QDir().mkpath(target + "/belegt"));  // a folder with content cannot be replaced by a file
        QString error;
        QVERIFY(!replaceFile(copy, target, &error));
        QVERIFY2(error.contains("Daten.mdb"), qPrintable(error));
        QCOMPARE(readAll(copy), QByteArray("neu"));
        QVERIFY(QFileInfo(target + "/belegt").isDir());

        writeFile(dir.filePath("alt.mdb"), "alt");
        QVERIFY2(replaceFile(copy, dir.filePath("alt.mdb"), &error), qPrintable(error));
        QCOMPARE(readAll(dir.filePath("alt.mdb")), QByteArray("neu"));
        QVERIFY(!QFile::exists(copy));
    }
};

QTEST_GUILESS_MAIN(TstDatabaseFiles)
#include "tst_databasefiles.moc"
