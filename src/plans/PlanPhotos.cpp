#include "plans/PlanPhotos.h"

#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "users/UserManagement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A stored name is only used when it names a file directly inside the folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

}  // namespace

QString planPhotoDir() { return programDir() + QStringLiteral("bilder/"); }

QString planPhotoName(const QString& sourceFile)
{
    QFile file(sourceFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    const QString digest = QString::fromLatin1(hash.result().toHex().left(20));
    return QStringLiteral("plan-") + digest + QLatin1Char('.') + QFileInfo(sourceFile).suffix().toLower();
}

QString storePlanPhoto(const QString& sourceFile, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return QString();
    };
    const QFileInfo source(sourceFile.trimmed());
    if (!source.isFile())
        return fail(QStringLiteral("Die Bilddatei \"%1\" wurde nicht gefunden.").arg(sourceFile.trimmed()));
    if (!isAcceptedPhoto(source.fileName()))
        return fail(QStringLiteral("Als Foto werden nur Bilder der Art JPG, GIF, BMP oder PNG übernommen."));
    if (!QImageReader(source.absoluteFilePath()).canRead())
        return fail(QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.").arg(source.fileName()));
    const QString name = planPhotoName(source.absoluteFilePath());
    if (name.isEmpty()) return fail(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(source.fileName()));
    if (!QDir().mkpath(planPhotoDir()))
        return fail(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(planPhotoDir()));
    const QString target = planPhotoDir() + name;
    // Same name, same content: a file that is there already is the picture.
    if (QFileInfo(target).isFile()) return name;
    const QString temp = target + QStringLiteral(".neu");
    QFile::remove(temp);
    if (!QFile::copy(source.absoluteFilePath(), temp) || !QFile::rename(temp, target)) {
        QFile::remove(temp);
        return fail(QStringLiteral("Das Foto konnte nicht nach \"%1\" kopiert werden.").arg(planPhotoDir()));
    }
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return name;
}

void releasePlanPhoto(const QString& bild)
{
    const QString name = bild.trimmed();
    if (!isPlainFileName(name)) return;
    const QString users =
        db_getcount(mainDatabase(), QStringLiteral("SELECT COUNT(*) FROM EP_ALL WHERE bild=?"), {name});
    if (users.toInt() > 0) return;
    QFile::remove(planPhotoDir() + name);
}

QString existingPlanPhotoPath(const QString& bild)
{
    const QString name = bild.trimmed();
    if (!isPlainFileName(name)) return {};
    const QString path = planPhotoDir() + name;
    return QFileInfo(path).isFile() ? path : QString();
}
