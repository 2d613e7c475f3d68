/*
 * Names report files and writes pages and templates to disk. Every write goes through writeText,
 * which uses QSaveFile, so an existing file is replaced only when the commit succeeds. Template
 * reads and writes first resolve the name with templateFilePath, and on refusal no file is opened.
 * All failures report a German message through the optional error pointer.
 */
#include "reports/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
bool writeText(const QString& path, const QString& text, QString* error)
{
    QSaveFile f(path);
    // The steps run in order and stop at the first failure. If write returns -1, commit is
    // skipped, and the QSaveFile then drops its temporary file without touching the target.
    if (f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit()) return true;
    if (error) *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden:\n%2").arg(path, f.errorString());
    return false;
}
}  // namespace

QString previewFileName(const QDateTime& now)
{
    return QStringLiteral("prn_") + now.date().toString(QStringLiteral("ddMMyyyy")) + QLatin1Char('_') +
           now.time().toString(QStringLiteral("HHmmss")) + QStringLiteral(".htm");
}

QString bodyCheckFileName(const QString& userId) { return QStringLiteral("kv_") + userId + QStringLiteral(".htm"); }

QString templatePreviewFileName(const QString& userId)
{
    return QStringLiteral("test_") + userId + QStringLiteral(".htm");
}

QString writeReportPage(const QString& folder, const QString& fileName, const QString& html, QString* error)
{
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // fails here.
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.").arg(folder);
        return QString();
    }
    const QString path = QDir(folder).filePath(fileName);
    return writeText(path, html, error) ? path : QString();
}

QString withExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    // suffix() is the part after the last dot. For example, "bild.png" with ".jpg" gives ".png",
    // which differs, so the name is cut by four characters to "bild" and becomes "bild.jpg".
    const QString suffix = QLatin1Char('.') + info.suffix();
    if (!info.suffix().isEmpty() && suffix.compare(extension, Qt::CaseInsensitive) == 0) return fileName;
    // ".jpeg" is a JPEG name as well.
    if (extension.compare(QStringLiteral(".jpg"), Qt::CaseInsensitive) == 0 &&
        info.suffix().compare(QStringLiteral("jpeg"), Qt::CaseInsensitive) == 0)
        return fileName;
    // This check comes after the comparisons, so "bild" becomes "bild.jpg". The one-character
    // suffix "." is never used for cutting.
    if (info.suffix().isEmpty()) return fileName + extension;
    return fileName.left(fileName.size() - suffix.size()) + extension;
}

QString proposedImageName(const QString& userName, const QString& day, const QString& kind)
{
    return userName + QLatin1Char('_') + day + QLatin1Char('_') + kind + QStringLiteral("_grafik.jpg");
}

QString proposedPlanName(const QString& userName) { return userName + QStringLiteral("_plan.html"); }

QString proposedPdfName(const QString& pageFile)
{
    const QString base = QFileInfo(pageFile).completeBaseName();
    // completeBaseName drops only the last suffix. A page name with an empty base gives
    // "Bericht.pdf".
    return (base.isEmpty() ? QStringLiteral("Bericht") : base) + QStringLiteral(".pdf");
}

QString overwriteQuestion(const QString& fileName)
{
    return QStringLiteral("Die Datei \"%1\" existiert bereits. Soll sie überschrieben werden?").arg(fileName);
}

QString templateFilePath(const QString& programDir, const QString& relativeName, QString* error)
{
    // Both paths are cleaned, so "templates/../x" becomes "x" and fails the prefix test.
    const QString folder = QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("templates")));
    const QString name = relativeName.trimmed();
    const QString path = QDir::cleanPath(QDir(programDir).filePath(name));
    // The "/" after the folder name refuses the folder itself and neighbours such as
    // "templatesX/a". Names with a backslash are refused outright.
    bool inside = !name.isEmpty() && QDir::isRelativePath(name) && !name.contains(QLatin1Char('\\')) &&
                  path.startsWith(folder + QLatin1Char('/'));
    // A link inside the folder must not lead out of it either.
    if (inside && QFileInfo::exists(path)) {
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        inside = QFileInfo(path).canonicalFilePath().startsWith(realFolder + QLatin1Char('/'));
    }
    if (!inside) {
        if (error)
            *error = QStringLiteral("Die Vorlage \"%1\" liegt nicht im Ordner \"templates\" und wird nicht geöffnet.")
                         .arg(relativeName);
        return QString();
    }
    return path;
}

bool readTemplateFile(const QString& programDir, const QString& relativeName, QString* text, QString* error)
{
    const QString path = templateFilePath(programDir, relativeName, error);
    if (path.isEmpty()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Die Vorlage \"%1\" konnte nicht gelesen werden.").arg(path);
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

bool writeTemplateFile(const QString& programDir, const QString& relativeName, const QString& text, QString* error)
{
    const QString path = templateFilePath(programDir, relativeName, error);
    // writeText runs only for an accepted path. On refusal, the error has already been set by
    // templateFilePath.
    return !path.isEmpty() && writeText(path, text, error);
}
