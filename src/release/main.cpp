// kalvera-release: makes the signing key of updates and publishes a program folder as a
// signed update into the data folder of kalvera-server (see release/ReleaseBuilder.h).
#include "release/ReleaseBuilder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
// The help text printed for --help or -h, describing the two modes that the argument loop below
// accepts.
const char kHelp[] = R"(kalvera-release – signierte Updates für Kalvera veröffentlichen

  kalvera-release --new-key GEHEIM
      Erzeugt ein neues Schlüsselpaar. Der geheime Schlüssel kommt in die Datei GEHEIM
      (nur für ihren Besitzer lesbar; eine vorhandene Datei wird nicht überschrieben),
      der öffentliche Schlüssel wird ausgegeben: er gehört an den Arbeitsplätzen in
      kalvera.ini als updateschluessel.

  kalvera-release --program PROGRAMMORDNER --key GEHEIM --data DATENORDNER [--delta SKRIPT]
      Baut aus dem Programmordner (kalvera, update, Daten.mdb, style.dll, handbuch.pdf,
      templates/) die Update-Dateien kvupvt.upd, delta.cpr und files.upd, dazu
      manifest.txt mit Größe und SHA-256 jeder Datei und dessen Signatur manifest.sig,
      und legt sie nach DATENORDNER/kvv_download, wo kalvera-server sie anbietet.
      Die Programmversion steht im Programm, die Lebensmitteldaten-Version in Daten.mdb.
      SKRIPT: weitere SQL-Anweisungen für die Datenbanken der Arbeitsplätze, eine je Zeile
      (# Kommentar, ! Ende).
)";

// Prints the message to stderr after the program name and gives exit status 1, so main can return
// it directly.
int fail(const QString& text)
{
    std::fprintf(stderr, "kalvera-release: %s\n", qPrintable(text));
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString newKey, program, key, data, delta;
    // Each option takes the following argument as its value; a repeated option overwrites the
    // earlier value, and --help ends the program at once even after other options.
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // Maps the option to the string it fills; an unknown option gives nullptr.
        QString* target = a == QLatin1String("--new-key")  ? &newKey
                          : a == QLatin1String("--program") ? &program
                          : a == QLatin1String("--key")     ? &key
                          : a == QLatin1String("--data")    ? &data
                          : a == QLatin1String("--delta")   ? &delta
                                                            : nullptr;
        // An unknown option, or a known one given last with no value after it (e.g. a trailing
        // "--key"), ends the program with status 1.
        if (!target || i + 1 >= args.size())
            return fail(QStringLiteral("unbekannte oder unvollständige Angabe „%1“ (Hilfe: --help)").arg(a));
        *target = args.at(++i);
    }

    QString error;
    // When --new-key is given, only the key pair is made, and any --program, --key, --data or
    // --delta are ignored.
    if (!newKey.isEmpty()) {
        QString publicKey;
        if (!writeNewKeyPair(newKey, &publicKey, &error)) return fail(error);
        // The public key goes to stdout on its own line, and the hint goes to stderr, so the key
        // can be captured separately.
        std::fprintf(stdout, "%s\n", qPrintable(publicKey));
        std::fprintf(stderr, "Geheimer Schlüssel in %s; den öffentlichen Schlüssel oben als updateschluessel "
                             "in kalvera.ini eintragen.\n",
                     qPrintable(QDir::toNativeSeparators(newKey)));
        return 0;
    }
    // All three build options are required; --delta is optional and is passed as an empty string
    // when it is absent.
    if (program.isEmpty() || key.isEmpty() || data.isEmpty())
        return fail(QStringLiteral("--program, --key und --data gehören zusammen (Hilfe: --help)"));
    UpdateManifest published;
    if (!buildRelease(ReleaseInput{program, key, data, delta}, &published, &error)) return fail(error);
    std::fprintf(stdout, "Veröffentlicht: Programm %s, Lebensmitteldaten %s\n", qPrintable(published.programVersion),
                 qPrintable(published.dataVersion));
    // Lists each file recorded in the returned manifest, with its size and its SHA-256 in hex.
    for (const ManifestFile& f : published.files)
        std::fprintf(stdout, "  %s  %lld Bytes  %s\n", qPrintable(f.name), static_cast<long long>(f.size),
                     f.sha256.toHex().constData());
    return 0;
}
