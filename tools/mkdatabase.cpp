// Builds the shipped Daten.mdb from the schema, the nutrient catalogue source and the
// reference data of the data folder.
//
//   mkdatabase --source usda_sr24.jar --data data --out program/Daten.mdb
//              [--force | --keep-user-data] [--install-files] [--allow-missing-names]
//
// A database at --out that holds data of users is not overwritten: without options the tool
// refuses (exit code 1), with --keep-user-data it keeps the database and succeeds (exit code 0,
// used by the build), with --force it replaces it.
#include "db/DatabaseBuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Erstellt die ausgelieferte Datenbank Daten.mdb."));
    p.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Datenbankdatei, die erstellt wird"),
                                 QStringLiteral("datei"));
    const QCommandLineOption source(QStringLiteral("source"), QStringLiteral("Quelldatei der Nährwerttabelle (jar)"),
                                    QStringLiteral("datei"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Ordner der Referenzdaten"),
                                  QStringLiteral("ordner"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("eine Datenbank mit Benutzerdaten trotzdem ersetzen"));
    const QCommandLineOption keep(QStringLiteral("keep-user-data"),
                                  QStringLiteral("eine Datenbank mit Benutzerdaten beibehalten und erfolgreich enden"));
    const QCommandLineOption install(QStringLiteral("install-files"),
                                     QStringLiteral("style.dll und templates/ neben die Datenbank legen"));
    const QCommandLineOption names(QStringLiteral("allow-missing-names"),
                                   QStringLiteral("ohne food_names_de.tsv und measure_names.tsv die englischen Namen "
                                                  "auch als deutsche verwenden"));
    p.addOptions({out, source, data, force, keep, install, names});
    p.process(app);

    if (!p.isSet(out) || !p.isSet(source) || !p.isSet(data)) {
        std::fprintf(stderr, "mkdatabase: --out, --source und --data sind nötig.\n%s", qPrintable(p.helpText()));
        return 2;
    }
    if (p.isSet(force) && p.isSet(keep)) {
        std::fprintf(stderr, "mkdatabase: --force und --keep-user-data schließen sich aus.\n");
        return 2;
    }
    BuildRequest request;
    request.outFile = p.value(out);
    request.sourceFile = p.value(source);
    request.dataDir = p.value(data);
    request.existing = p.isSet(force)  ? BuildRequest::Existing::Overwrite
                       : p.isSet(keep) ? BuildRequest::Existing::Keep
                                       : BuildRequest::Existing::Refuse;
    request.installFiles = p.isSet(install);
    request.allowMissingNames = p.isSet(names);
    const BuildOutcome outcome = buildShippedDatabase(request);
    std::fprintf(outcome.ok() ? stdout : stderr, "mkdatabase: %s\n", qPrintable(outcome.message));
    return outcome.ok() ? 0 : 1;
}
