#pragma once
// Shared by the fuzz targets: the readers under test take file names, so each input is
// written to a file in a private temporary folder first. A check that fails inside a target
// aborts, which libFuzzer reports as a crash with the input saved.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The folder of this fuzzing run, removed at exit.
inline QTemporaryDir& workFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kalvera-fuzz-XXXXXX"));
    return dir;
}

// Writes the input to name inside the work folder and returns the full path.
inline QString inputFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = workFolder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write the fuzz input %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A property that must hold for every input.
inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz
