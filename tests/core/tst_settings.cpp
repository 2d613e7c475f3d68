// The settings file: defaults, the -1/0 booleans, the colour format, writing and reading
// back, and the choice of the program folder.
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "db/PgTarget.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A Qt Test case with no application object. Each slot ending in _data fills a table, and Qt Test
// runs the slot of the same name without the suffix once per row, reading the columns back with
// QFETCH.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void booleans_data();
    void booleans();
    void colourParsing_data();
    void colourParsing();
    void colourWriting_data();
    void colourWriting();
    void loading_data();
    void loading();
    void missingFileGivesDefaults();
    void savingWritesEveryKeyAndKeepsOtherLines();
    void savedValuesReadBack_data();
    void savedValuesReadBack();
    void programFolder_data();
    void programFolder();

private:
    // Writes the bytes exactly as given, so a row can choose its own encoding and line ends, and
    // returns the full path of kalvera.ini inside the temporary folder. A file that cannot be
    // opened stops the whole run with qFatal, because every later step reads this file. QFile
    // closes the file when f goes out of scope, before the caller loads it.
    static QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
    {
        const QString name = dir.filePath(QStringLiteral("kalvera.ini"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
        f.write(content);
        return name;
    }
};

// Where it can, each row picks a default opposite to the expected result, so the row passes only
// if the text decided it and not the fallback. Only the empty text returns the default.
void TestSettings::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("-1 is true") << "-1" << false << true;
    QTest::newRow("0 is false") << "0" << true << false;
    QTest::newRow("any non-zero integer") << "7" << false << true;
    QTest::newRow("true") << "true" << false << true;
    QTest::newRow("TRUE in capitals") << "TRUE" << false << true;
    QTest::newRow("blanks around") << "  -1 " << false << true;
    QTest::newRow("false is not true") << "false" << true << false;
    QTest::newRow("other text is not true") << "ja" << true << false;
    QTest::newRow("empty gives the default (true)") << "" << true << true;
    QTest::newRow("empty gives the default (false)") << "" << false << false;
}

void TestSettings::booleans()
{
    QFETCH(QString, text);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    // Writing is checked in every row: true is written as "-1" and false as "0", the same forms
    // the first two rows read.
    QCOMPARE(settingsBool(text, defaultValue), expected);
    QCOMPARE(settingsBoolText(true), QStringLiteral("-1"));
    QCOMPARE(settingsBoolText(false), QStringLiteral("0"));
}

// Six hex digits in red, green, blue order, with an optional leading # and a trailing quote
// allowed. Only the first six digits count: "00FF00AA" gives green and AA is dropped. Any text
// that does not start with six hex digits gives black, and so does a sign, as "-FFFFF" shows.
void TestSettings::colourParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("six F and a quote: white") << "FFFFFF\"" << qRgb(255, 255, 255);
    QTest::newRow("with #") << "#FF0000" << qRgb(255, 0, 0);
    QTest::newRow("with # and quote") << "#0000ff\"" << qRgb(0, 0, 255);
    QTest::newRow("red, green, blue order") << "102030" << qRgb(0x10, 0x20, 0x30);
    QTest::newRow("only the first six digits") << "00FF00AA" << qRgb(0, 255, 0);
    QTest::newRow("not hexadecimal: black") << "weiss" << qRgb(0, 0, 0);
    QTest::newRow("bad digit within the six: black") << "12345G" << qRgb(0, 0, 0);
    QTest::newRow("empty: black") << "" << qRgb(0, 0, 0);
    QTest::newRow("sign is no digit: black") << "-FFFFF" << qRgb(0, 0, 0);
}

void TestSettings::colourParsing()
{
    QFETCH(QString, text);
    QFETCH(QRgb, expected);
    QCOMPARE(parseHexColor(text), expected);
}

// The writer uses capitals and two digits per channel with leading zeros, then a quote. For
// example qRgb(250, 176, 0) gives FA, B0 and 00, so "FAB000\"".
void TestSettings::colourWriting_data()
{
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QString>("expected");
    QTest::newRow("white") << qRgb(255, 255, 255) << "FFFFFF\"";
    QTest::newRow("leading zeros") << qRgb(1, 2, 3) << "010203\"";
    QTest::newRow("orange") << qRgb(250, 176, 0) << "FAB000\"";
}

void TestSettings::colourWriting()
{
    QFETCH(QRgb, color);
    QFETCH(QString, expected);
    QCOMPARE(hexColorText(color), expected);
    // The written text, quote included, has to parse back to the same colour, so saving and
    // loading keep a colour unchanged.
    QCOMPARE(parseHexColor(hexColorText(color)), color);
}

// Each row holds the file content, a key that loading() maps to one field of the loaded settings,
// and that field's expected value as text. Section and key names match regardless of case. A key
// under another section is not read, so it keeps its default. Blanks around a value are trimmed. A
// Latin-1 file and a UTF-8 file give the same text. Colours are compared as QString::number(rgb,
// 16), so the alpha ff comes first: "00FF00\"" gives ff00ff00, and text that is not hex gives
// ff000000.
void TestSettings::loading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English names on") << QByteArray("[Einstellungen]\nradiobutton8=-1\nbez_ger=0\n") << "radiobutton8"
                                      << "true";
    QTest::newRow("lettering off") << QByteArray("[Einstellungen]\nwerbung1=0\n") << "werbung1" << "false";
    QTest::newRow("lettering written as true") << QByteArray("[Einstellungen]\nwerbung1=true\n") << "werbung1"
                                               << "true";
    QTest::newRow("key case ignored") << QByteArray("[einstellungen]\nIsClient=-1\n") << "isclient" << "true";
    QTest::newRow("other section ignored")
        << QByteArray("[Anderes]\ntelefon=123\n[Einstellungen]\nfname=Studio\n") << "telefon" << "nicht angegeben";
    QTest::newRow("company title") << QByteArray("[Einstellungen]\nfname = Studio Nord \n") << "fname"
                                   << "Studio Nord";
    QTest::newRow("Windows line ends") << QByteArray("[Einstellungen]\r\ntelefon=0421 1234\r\n") << "telefon"
                                       << "0421 1234";
    QTest::newRow("Latin-1 file") << QByteArray("[Einstellungen]\nfname=K\xfc" "che\n") << "fname"
                                  << QString::fromUtf8("Küche");
    QTest::newRow("UTF-8 file") << QByteArray("[Einstellungen]\nfname=K\xc3\xbc" "che\n") << "fname"
                                << QString::fromUtf8("Küche");
    QTest::newRow("colour with quote") << QByteArray("[Einstellungen]\ncolorpanel=00FF00\"\n") << "colorpanel"
                                       << "ff00ff00";
    QTest::newRow("colour not hexadecimal") << QByteArray("[Einstellungen]\ncolorpanel=blau\n") << "colorpanel"
                                            << "ff000000";
    QTest::newRow("server folder") << QByteArray("[Einstellungen]\nserverpath=/srv/kalvera/\n") << "serverpath"
                                   << "/srv/kalvera/";
    QTest::newRow("exchange access word") << QByteArray("[Einstellungen]\ntauschzugang=anderesgeheimnis\n")
                                          << "exchangeAccessWord" << "anderesgeheimnis";
    // One file shared by two rows: one row checks the pg_verwenden flag, the other checks the
    // address built from host, port, database and user.
    const QByteArray pg("[Einstellungen]\npg_verwenden=-1\npg_host=db.praxis\npg_port=6543\npg_datenbank=kv\n"
                        "pg_benutzer=empfang\n");
    QTest::newRow("PostgreSQL in use") << pg << "pgUse" << "true";
    QTest::newRow("PostgreSQL address") << pg << "pgTarget" << "postgresql://empfang@db.praxis:6543/kv";
    // With 80000 as the only PostgreSQL key, the target has the host localhost, the port 5432 and
    // the database kalvera. The user stays %1, which loading() replaces with the system user name.
    QTest::newRow("PostgreSQL port not a port") << QByteArray("[Einstellungen]\npg_port=80000\n") << "pgTarget"
                                                << "postgresql://%1@localhost:5432/kalvera";
}

void TestSettings::loading()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The program folder ends with a slash, just as resolveProgramDir returns it, because defaults
    // such as the logo path are built from it.
    const KalveraSettings s = loadSettings(writeFile(dir, content), dir.path() + QLatin1Char('/'));
    // Turns booleans into "true" or "false" text, so one map of strings can hold booleans, texts,
    // colours and the PostgreSQL address.
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    const QMap<QString, QString> values = {
        {QStringLiteral("radiobutton8"), b(s.radiobutton8)},
        {QStringLiteral("werbung1"), b(s.werbung1)},
        {QStringLiteral("isclient"), b(s.isclient)},
        {QStringLiteral("telefon"), s.telefon},
        {QStringLiteral("fname"), s.fname},
        {QStringLiteral("colorpanel"), QString::number(s.colorpanel, 16)},
        {QStringLiteral("serverpath"), s.serverpath},
        {QStringLiteral("exchangeAccessWord"), s.exchangeAccessWord},
        {QStringLiteral("pgUse"), b(s.pgUse)},
        {QStringLiteral("pgTarget"), settingsPgTarget(s).url()},
    };
    // Catches a key in the table that is misspelt, because values.value() would otherwise return
    // an empty string.
    QVERIFY(values.contains(key));
    // The default PostgreSQL user depends on who runs the test, so an expected value that contains
    // %1 is completed with systemUserName() at run time.
    QCOMPARE(values.value(key), expected.contains(QLatin1String("%1")) ? expected.arg(systemUserName()) : expected);
}

// Loading a file that does not exist returns the defaults and does not create the file, as the
// last check shows. The default logo lies in the program folder given as the second argument.
void TestSettings::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    const QString home = dir.path() + QLatin1Char('/');
    const KalveraSettings s = loadSettings(home + QStringLiteral("kalvera.ini"), home);
    QVERIFY(!s.radiobutton8);
    QVERIFY(!s.bez_ger);  // neither language: the program then chooses German names
    QVERIFY(s.werbung1);
    QCOMPARE(s.colorpanel, qRgb(255, 255, 255));
    QCOMPARE(s.telefon, QStringLiteral("nicht angegeben"));
    QCOMPARE(s.fname, QStringLiteral("nicht angegeben"));
    QCOMPARE(s.homepage, QStringLiteral("nicht angegeben"));
    QCOMPARE(s.logo, home + QStringLiteral("logo.jpg"));
    QVERIFY(!s.isclient);
    QVERIFY(s.serverpath.isEmpty());
    QCOMPARE(s.exchangeAccessWord, QStringLiteral("wolkeimfenster"));
    QVERIFY(!QFile::exists(home + QStringLiteral("kalvera.ini")));
}

// The file starts with a comment line, a section of its own and an unknown key in Einstellungen.
// Saving has to rewrite the program's keys and keep all three of these.
void TestSettings::savingWritesEveryKeyAndKeepsOtherLines()
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, "; eigene Notiz\n[Fenster]\nbreite=1024\n[Einstellungen]\nunbekannt=1\n");
    KalveraSettings s = defaultSettings(dir.path() + QLatin1Char('/'));
    // Given without a trailing slash, the server folder is saved with one, as the check on
    // serverpath below shows.
    s.serverpath = QStringLiteral("/srv/kalvera");
    s.isclient = true;
    s.radiobutton8 = false;
    s.colorpanel = qRgb(255, 255, 255);
    // saveSettings returns false on failure, so a failed write stops the test here.
    QVERIFY(saveSettings(file, s));

    IniFile ini;
    QVERIFY(ini.load(file));
    const QString sec = QStringLiteral("Einstellungen");
    QCOMPARE(ini.value(sec, QStringLiteral("serverpath")), QStringLiteral("/srv/kalvera/"));
    QCOMPARE(ini.value(sec, QStringLiteral("isclient")), QStringLiteral("-1"));
    QCOMPARE(ini.value(sec, QStringLiteral("radiobutton8")), QStringLiteral("0"));
    QCOMPARE(ini.value(sec, QStringLiteral("werbung1")), QStringLiteral("-1"));
    QCOMPARE(ini.value(sec, QStringLiteral("colorpanel")), QStringLiteral("FFFFFF\""));
    // Every key is written, including keys whose value is still the default.
    for (const char* key : {"logo", "telefon", "fname", "homepage", "bez_ger", "pg_verwenden", "pg_host", "pg_port",
                            "pg_datenbank", "pg_benutzer"})
        QVERIFY2(ini.contains(sec, QLatin1String(key)), key);
    // The password of the shared database is never kept in the file.
    QVERIFY(!ini.toText().contains(QStringLiteral("pass"), Qt::CaseInsensitive));
    // The unknown key, the other section and the leading comment all survive the save in their
    // places.
    QCOMPARE(ini.value(sec, QStringLiteral("unbekannt")), QStringLiteral("1"));
    QCOMPARE(ini.value(QStringLiteral("Fenster"), QStringLiteral("breite")), QStringLiteral("1024"));
    QVERIFY(ini.toText().startsWith(QStringLiteral("; eigene Notiz\n")));
    // The file holds the exchange access word: only its owner may read it.
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// Texts that are hard to keep in an INI line: "=" and ";", blanks at the ends (the loader trims
// values), quotes around the whole text, umlauts and the empty text. Each one has to be saved in a
// form that loads back to exactly the same string.
void TestSettings::savedValuesReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "0421 / 12 34 56";
    QTest::newRow("umlauts") << QString::fromUtf8("Fitnessstudio Größe");
    QTest::newRow("equals sign and semicolon") << "a=b; c";
    QTest::newRow("blanks at the ends") << "  eingerückt ";
    QTest::newRow("enclosed in quotes") << "\"Zitat\"";
    QTest::newRow("empty") << "";
}

// werbung1 and colorpanel are set to values other than their defaults (true and white), so a row
// cannot pass just because a value fell back to its default.
void TestSettings::savedValuesReadBack()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString home = dir.path() + QLatin1Char('/');
    KalveraSettings s = defaultSettings(home);
    s.fname = text;
    s.telefon = text;
    s.werbung1 = false;
    s.colorpanel = qRgb(18, 52, 86);
    QVERIFY(saveSettings(home + QStringLiteral("kalvera.ini"), s));
    const KalveraSettings back = loadSettings(home + QStringLiteral("kalvera.ini"), home);
    QCOMPARE(back.fname, text);
    QCOMPARE(back.telefon, text);
    QCOMPARE(back.werbung1, false);
    QCOMPARE(back.colorpanel, qRgb(18, 52, 86));
}

// --home, either as "--home path" or "--home=path" and in any position among the arguments, takes
// precedence over the environment value. An empty environment value counts as not set, and then
// the executable folder is used. The result is cleaned and ends with one slash: "/data/x/../y//"
// gives "/data/y/".
void TestSettings::programFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("executable folder") << QStringList{"kalvera"} << "" << "/opt/kalvera/";
    QTest::newRow("environment") << QStringList{"kalvera"} << "/home/a/kv" << "/home/a/kv/";
    QTest::newRow("--home wins") << QStringList{"kalvera", "--home", "/data/kv/"} << "/home/a/kv" << "/data/kv/";
    QTest::newRow("--home=") << QStringList{"kalvera", "--check-startup", "--home=/data/x"} << "" << "/data/x/";
    QTest::newRow("cleaned") << QStringList{"kalvera", "--home", "/data/x/../y//"} << "" << "/data/y/";
}

void TestSettings::programFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    // The executable folder is passed as a fixed string, so the result does not depend on where
    // the test binary lies.
    QCOMPARE(resolveProgramDir(arguments, environment, QStringLiteral("/opt/kalvera")), expected);
}

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
