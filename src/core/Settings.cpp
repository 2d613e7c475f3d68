/*
 * Reads and writes the program settings as one key per field in the "Einstellungen" section of an
 * ini file, writing booleans as -1/0 and the chart colour as six hex digits plus a quote. Loading
 * starts from the defaults and replaces only keys that are present, while saving first loads the
 * existing file so that keys it does not write stay in place. A single process-wide
 * KalveraSettings lives in this file and is reached through appSettings(). The no-argument
 * loadSettings() and saveSettings() fill and store it and also hand the service mail address on to
 * the data routines.
 */
#include "core/Settings.h"

#include "core/IniFile.h"
#include "core/Paths.h"
#include "db/PgTarget.h"
#include "db/Platform.h"

#include <pwd.h>
#include <unistd.h>


namespace {
const QString kSection = QStringLiteral("Einstellungen");

KalveraSettings g_settings;

QString text(const IniFile& ini, const char* key, const QString& def)
{
    return ini.value(kSection, QLatin1String(key), def);
}

// A missing or empty key gives def, but any other text goes to settingsBool, where an unrecognised
// word such as "yes" reads as false rather than as def.
bool flag(const IniFile& ini, const char* key, bool def)
{
    const QString v = ini.value(kSection, QLatin1String(key));
    return v.isEmpty() ? def : settingsBool(v, def);
}
}  // namespace

QString settingsBoolText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// The text is trimmed first, so " -1 " and "TRUE" read as true and "0" reads as false. Text that
// is neither "true" nor a 64-bit integer (for example "ja", or a number too large for toLongLong)
// reads as false, not as defaultValue.
bool settingsBool(const QString& text, bool defaultValue)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return defaultValue;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n != 0;
}

// Alpha is dropped; for example qRgb(255, 128, 0) gives "FF8000\"". The trailing quote is part of
// the stored form.
QString hexColorText(QRgb color)
{
    return QStringLiteral("%1%2%3\"")
        .arg(qRed(color), 2, 16, QLatin1Char('0'))
        .arg(qGreen(color), 2, 16, QLatin1Char('0'))
        .arg(qBlue(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Only the first six characters after an optional "#" are parsed, which drops the trailing quote
// written by hexColorText. Fewer digits are read as a smaller number: "FF" becomes 0x0000FF, which
// is blue 255, not red. A leading sign is refused even when toUInt would accept it.
QRgb parseHexColor(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) t.remove(0, 1);
    t = t.left(6);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) return qRgb(0, 0, 0);
    return qRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

QString systemUserName()
{
    // Looks up the real user id in the password database. When there is no entry or no name, it
    // falls back to $USER, which may be empty.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

PgTarget settingsPgTarget(const KalveraSettings& settings)
{
    PgTarget t;
    t.host = settings.pgHost;
    t.port = settings.pgPort;
    t.database = settings.pgDatabase;
    // Like libpq: without a user name the login name of the system.
    t.user = settings.pgUser.isEmpty() ? systemUserName() : settings.pgUser;
    return t;
}

// programDir is concatenated without a separator, so it must already end with one.
KalveraSettings defaultSettings(const QString& programDir)
{
    KalveraSettings s;
    s.logo = programDir + QStringLiteral("logo.jpg");
    return s;
}

KalveraSettings loadSettings(const QString& fileName, const QString& programDir)
{
    // When the file cannot be loaded, the defaults come back unchanged, with no error.
    KalveraSettings s = defaultSettings(programDir);
    IniFile ini;
    if (!ini.load(fileName)) return s;
    s.serverpath = text(ini, "serverpath", s.serverpath);
    s.isclient = flag(ini, "isclient", s.isclient);
    s.pgUse = flag(ini, "pg_verwenden", s.pgUse);
    // Host, database and user are trimmed; the other text values are kept exactly as read.
    s.pgHost = text(ini, "pg_host", s.pgHost).trimmed();
    // Text that does not parse gives 0, so, for example, "abc" and "70000" both end up as 5432.
    s.pgPort = text(ini, "pg_port", QString::number(s.pgPort)).trimmed().toInt();
    if (s.pgPort <= 0 || s.pgPort > 65535) s.pgPort = 5432;
    s.pgDatabase = text(ini, "pg_datenbank", s.pgDatabase).trimmed();
    s.pgUser = text(ini, "pg_benutzer", s.pgUser).trimmed();
    s.logo = text(ini, "logo", s.logo);
    s.telefon = text(ini, "telefon", s.telefon);
    s.fname = text(ini, "fname", s.fname);
    s.homepage = text(ini, "homepage", s.homepage);
    s.radiobutton8 = flag(ini, "radiobutton8", s.radiobutton8);
    s.bez_ger = flag(ini, "bez_ger", s.bez_ger);
    s.werbung1 = flag(ini, "werbung1", s.werbung1);
    // The colour is only replaced when the key exists; an existing but empty or unparseable value
    // gives black rather than the white default.
    if (ini.contains(kSection, QStringLiteral("colorpanel")))
        s.colorpanel = parseHexColor(text(ini, "colorpanel", QString()));

    s.makerHomepage = text(ini, "herstellerseite", s.makerHomepage);
    s.serviceMail = text(ini, "servicemail", s.serviceMail);
    s.versionServer = text(ini, "versionserver", s.versionServer);
    s.downloadServer = text(ini, "downloadserver", s.downloadServer);
    s.exchangeServer = text(ini, "tauschserver", s.exchangeServer);
    s.echoHost = text(ini, "pinghost", s.echoHost);
    s.exchangeAccessWord = text(ini, "tauschzugang", s.exchangeAccessWord);
    s.customerNumber = text(ini, "kundennummer", s.customerNumber);
    s.ownerFirstName = text(ini, "inhabervorname", s.ownerFirstName);
    s.ownerLastName = text(ini, "inhabernachname", s.ownerLastName);
    s.updateSigningKey = text(ini, "updateschluessel", s.updateSigningKey);
    return s;
}

bool saveSettings(const QString& fileName, const KalveraSettings& s, QString* error)
{
    IniFile ini;
    // The load result is ignored: a missing file starts empty, and an existing one keeps the keys
    // that are not rewritten below.
    ini.load(fileName);
    ini.setValue(kSection, QStringLiteral("serverpath"), withTrailingSlash(s.serverpath));
    ini.setValue(kSection, QStringLiteral("isclient"), settingsBoolText(s.isclient));
    ini.setValue(kSection, QStringLiteral("pg_verwenden"), settingsBoolText(s.pgUse));
    ini.setValue(kSection, QStringLiteral("pg_host"), s.pgHost);
    ini.setValue(kSection, QStringLiteral("pg_port"), QString::number(s.pgPort));
    ini.setValue(kSection, QStringLiteral("pg_datenbank"), s.pgDatabase);
    ini.setValue(kSection, QStringLiteral("pg_benutzer"), s.pgUser);
    ini.setValue(kSection, QStringLiteral("logo"), s.logo);
    ini.setValue(kSection, QStringLiteral("telefon"), s.telefon);
    ini.setValue(kSection, QStringLiteral("fname"), s.fname);
    ini.setValue(kSection, QStringLiteral("homepage"), s.homepage);
    ini.setValue(kSection, QStringLiteral("radiobutton8"), settingsBoolText(s.radiobutton8));
    ini.setValue(kSection, QStringLiteral("bez_ger"), settingsBoolText(s.bez_ger));
    ini.setValue(kSection, QStringLiteral("werbung1"), settingsBoolText(s.werbung1));
    ini.setValue(kSection, QStringLiteral("colorpanel"), hexColorText(s.colorpanel));

    ini.setValue(kSection, QStringLiteral("herstellerseite"), s.makerHomepage);
    ini.setValue(kSection, QStringLiteral("servicemail"), s.serviceMail);
    ini.setValue(kSection, QStringLiteral("versionserver"), s.versionServer);
    ini.setValue(kSection, QStringLiteral("downloadserver"), s.downloadServer);
    ini.setValue(kSection, QStringLiteral("tauschserver"), s.exchangeServer);
    ini.setValue(kSection, QStringLiteral("pinghost"), s.echoHost);
    ini.setValue(kSection, QStringLiteral("tauschzugang"), s.exchangeAccessWord);
    ini.setValue(kSection, QStringLiteral("kundennummer"), s.customerNumber);
    ini.setValue(kSection, QStringLiteral("inhabervorname"), s.ownerFirstName);
    ini.setValue(kSection, QStringLiteral("inhabernachname"), s.ownerLastName);
    ini.setValue(kSection, QStringLiteral("updateschluessel"), s.updateSigningKey);
    return ini.save(fileName, error, true);
}

// Until loadSettings() runs, this holds the struct's own defaults, not defaultSettings(), so logo
// is still empty.
KalveraSettings& appSettings() { return g_settings; }

QString settingsFileName() { return programDir() + QStringLiteral("kalvera.ini"); }

void loadSettings()
{
    g_settings = loadSettings(settingsFileName(), programDir());
    setServiceMailAddress(g_settings.serviceMail);
}

bool saveSettings()
{
    // The address is handed on before writing, so the data routines get it even when saving fails.
    setServiceMailAddress(g_settings.serviceMail);
    return saveSettings(settingsFileName(), g_settings);
}
