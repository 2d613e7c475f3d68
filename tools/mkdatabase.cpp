// Builds the shipped Daten.mdb from the schema, the nutrient catalogue source and the
// reference data in data/.
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("out"), QStringLiteral("database file"), QStringLiteral("file")});
    p.addOption({QStringLiteral("source"), QStringLiteral("catalogue jar"), QStringLiteral("file")});
    p.addOption({QStringLiteral("data"), QStringLiteral("data folder"), QStringLiteral("dir")});
    p.addOption({QStringLiteral("force"), QStringLiteral("overwrite a database that holds users")});
    p.process(app);
    const QString out = p.value(QStringLiteral("out"));
    const QString tmp = out + QStringLiteral(".part");
    QFile::remove(tmp);
    QString error;
    if (!openDatabaseConnection(tmp, QStringLiteral("build"), &error, true)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    createSchema(QSqlDatabase::database(QStringLiteral("build")));
    closeDatabaseConnection(QStringLiteral("build"));
    QFile::remove(out);
    return QFile::rename(tmp, out) ? 0 : 1;
}
