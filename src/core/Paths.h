#pragma once
// The folders of a program run. Every folder text ends with "/".
#include <QString>
#include <QStringList>

// Folder of the program: executable, settings file, templates and (unless the shared
// database folder is on) Daten.mdb.
QString programDir();
// Folder that holds Daten.mdb: the program folder or the shared database folder.
QString dataDir();
// Scratch folder for generated report pages, chart pictures and downloads: ProgramDir + "temp/".
QString tempDir();

// Sets the program folder; the data folder follows it until setDataDir() names another.
void setProgramDir(const QString& dir);
void setDataDir(const QString& dir);

// A user's or title's text as part of a proposed file name: "/", "\\", ":" and control
// characters become "_".
QString fileNamePart(const QString& text);

// The folder with exactly one "/" at its end ("" stays "").
QString withTrailingSlash(const QString& dir);

// Chooses the program folder: "--home DIR" or "--home=DIR" on the command line, else the
// environment value KALVERA_HOME (when not empty), else the folder of the executable.
// The result is absolute and ends with "/".
QString resolveProgramDir(const QStringList& arguments, const QString& environmentHome,
                          const QString& executableDir);
