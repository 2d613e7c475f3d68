#pragma once
// Program settings in ProgramDir + "kalvera.ini", section "Einstellungen".
#include <QRgb>
#include <QString>

struct KalveraSettings {
    // Settings page "Optionen" > "Einstellungen".
    QString serverpath;                  // folder of the shared database
    bool isclient = false;               // shared database folder on
    // Shared PostgreSQL database of a practice (takes precedence over the folder). The
    // password is never kept here: it comes from ~/.pgpass or is asked once per run.
    bool pgUse = false;
    QString pgHost = QStringLiteral("localhost");
    int pgPort = 5432;
    QString pgDatabase = QStringLiteral("kalvera");
    QString pgUser;
    QString logo;                        // company logo for printed reports
    QString telefon = QStringLiteral("nicht angegeben");
    QString fname = QStringLiteral("nicht angegeben");     // company title on reports
    QString homepage = QStringLiteral("nicht angegeben");  // web address printed on reports
    bool radiobutton8 = false;           // English food names
    bool bez_ger = false;                // German food names
    bool werbung1 = true;                // product lettering on printed reports
    QRgb colorpanel = qRgb(255, 255, 255);  // background of charts saved as pictures

    // Configuration values of the installation (not on the settings page).
    QString makerHomepage = QStringLiteral("https://www.kalvera.de/");      // "Homepage" command
    QString serviceMail = QStringLiteral("service@kalvera.de");             // "Kontakt" command, warnings
    QString versionServer = QStringLiteral("https://www.kalvera.de");       // version script host
    QString downloadServer = QStringLiteral("https://www.kalvera.de");      // update download host
    QString exchangeServer = QStringLiteral("https://www.kalvera.de");      // plan exchange host
    QString echoHost = QStringLiteral("www.kalvera.de");                    // host the connectivity check pings
    QString exchangeAccessWord = QStringLiteral("wolkeimfenster");         // secret: never shown or logged
    QString customerNumber;                                                 // may be empty
    // Owner of the installation: the author shown with plans published on the exchange.
    QString ownerFirstName;
    QString ownerLastName;
    // Ed25519 public key (hex) that signs update packages; empty: no update is accepted.
    QString updateSigningKey;
};

struct PgTarget;
// The login name of the system user (PostgreSQL's user when the settings name none).
QString systemUserName();
// The PostgreSQL database the settings name (without a schema).
PgTarget settingsPgTarget(const KalveraSettings& settings);
// The shared database in use is PostgreSQL.
inline bool usesPostgres(const KalveraSettings& settings) { return settings.pgUse; }

// Defaults for a program folder (the logo lies in the program folder).
KalveraSettings defaultSettings(const QString& programDir);

// Reads every key; a missing file or key gives its default, no message.
KalveraSettings loadSettings(const QString& fileName, const QString& programDir);
// Writes all keys at once (other lines of the file are kept). serverpath gets a trailing "/".
// The file is readable by its owner only, since it holds the exchange access word.
bool saveSettings(const QString& fileName, const KalveraSettings& settings, QString* error = nullptr);

// The settings of this program run and their file (ProgramDir + "kalvera.ini").
KalveraSettings& appSettings();
QString settingsFileName();
// loadSettings/saveSettings on the program's own file and appSettings(); loading also hands
// the service mail address to the data routines.
void loadSettings();
bool saveSettings();

// Booleans are written -1 (true) and 0 (false); any non-zero integer or "true" reads as true.
QString settingsBoolText(bool value);
bool settingsBool(const QString& text, bool defaultValue);

// Colours are written as six hexadecimal digits RRGGBB followed by one double quote (the
// form also used for HTML attribute values). Reading takes the first six hexadecimal digits
// after an optional "#"; a text that does not parse gives black.
QString hexColorText(QRgb color);
QRgb parseHexColor(const QString& text);
