/*
 * Holds the program folder and the data folder in two file-level strings that are set at start-up.
 * setProgramDir resets the data folder to the program folder, so setDataDir must be called after
 * it. resolveProgramDir picks the folder from the arguments, the environment or the executable
 * location. withTrailingSlash gives every stored folder exactly one trailing "/".
 */
#include "core/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString g_programDir;
QString g_dataDir;
}

QString withTrailingSlash(const QString& dir)
{
    if (dir.isEmpty()) return dir;
    // Native separators become "/" and repeated trailing slashes are cut: "C:\\x\\\\" gives
    // "C:/x/", while "///" becomes "/" and stays the root.
    QString d = QDir::fromNativeSeparators(dir);
    while (d.size() > 1 && d.endsWith(QLatin1Char('/'))) d.chop(1);
    return d == QLatin1String("/") ? d : d + QLatin1Char('/');
}

QString programDir() { return g_programDir; }
QString dataDir() { return g_dataDir; }
QString tempDir() { return g_programDir.isEmpty() ? QString() : g_programDir + QStringLiteral("temp/"); }

void setProgramDir(const QString& dir)
{
    // A relative folder is resolved against the current working directory; an empty one stays
    // empty, and tempDir() then returns empty too.
    g_programDir = withTrailingSlash(dir.isEmpty() ? dir : QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
    g_dataDir = g_programDir;
}

// Unlike setProgramDir, the folder is not made absolute or cleaned here.
void setDataDir(const QString& dir) { g_dataDir = withTrailingSlash(dir); }

QString resolveProgramDir(const QStringList& arguments, const QString& environmentHome,
                          const QString& executableDir)
{
    QString chosen;
    // Index 0 is the program itself. The first "--home" wins; a "--home" given as the last
    // argument, with no value after it, is ignored and the scan continues.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            chosen = arguments.at(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // The value is everything after "--home=", so "--home=/x" gives "/x"; "--home=" alone
            // gives empty text and falls through to the environment value.
            chosen = a.mid(7);
            break;
        }
    }
    if (chosen.isEmpty()) chosen = environmentHome;
    if (chosen.isEmpty()) chosen = executableDir;
    return withTrailingSlash(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

QString fileNamePart(const QString& text)
{
    QString name = text;
    // For example, "a/b:c" becomes "a_b_c".
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name;
}
