// Settings files: any bytes, read as the program reads its INI files, then looked up,
// changed and written back as text; the text written must read back to the same lines.
#include "FuzzSupport.h"

#include "core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile ini;
    ini.load(fuzz::inputFile(QStringLiteral("settings.ini"), data, size));
    const QString text = ini.toText();
    // A few names the program asks for, and the first section of the input itself.
    ini.value(QStringLiteral("Programm"), QStringLiteral("Datenbank"));
    ini.contains(QStringLiteral("Online"), QStringLiteral("Passwort"));
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
    const QString section = open >= 0 && close > open ? text.mid(open + 1, close - open - 1).trimmed() : QString();
    if (!section.isEmpty() && !section.contains(QLatin1Char('\n'))) {
        ini.value(section, QStringLiteral("key"));
        ini.setValue(section, QStringLiteral("key"), QStringLiteral("wert"));
        fuzz::require(ini.value(section, QStringLiteral("key")) == QStringLiteral("wert"), "a value set is read back");
    }
    // Written text reads back to the same lines. (Only one byte order mark is taken off when
    // reading: a second one would be taken as the mark of the written file; such text is left out.)
    const QString written = ini.toText();
    if (!written.startsWith(QChar(0xFEFF))) {
        IniFile again;
        again.fromText(written);
        fuzz::require(again.toText() == written, "written text reads back unchanged");
    }
    return 0;
}
