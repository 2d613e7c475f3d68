/*
 * Loads the German food names into a number-to-name hash. It also gathers the raw bytes of the two
 * name files, either from compiled resources or from the data folder. version() turns those bytes
 * into a short marker that changes whenever either file's content changes.
 */
#include "db/catalogue/FoodNames.h"

#include "db/catalogue/BuildError.h"
#include "db/catalogue/TsvFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

// Numbers and names are trimmed before use. The first number seen twice throws, so each number
// maps to exactly one name.
FoodNames::FoodNames(const TsvFile& table)
{
    const int no = table.requireColumn(QStringLiteral("NDB_No"));
    const int de = table.requireColumn(QStringLiteral("german"));
    for (int r = 0; r < table.rowCount(); ++r) {
        const QString number = table.rows.at(r).at(no).trimmed();
        const QString name = table.rows.at(r).at(de).trimmed();
        if (number.isEmpty() || name.isEmpty())
            throw BuildError(QStringLiteral("In %1 fehlt die Nummer oder der deutsche Name.").arg(table.where(r)));
        if (m_names.contains(number))
            throw BuildError(QStringLiteral("In %1 steht das Lebensmittel %2 zum zweiten Mal.").arg(table.where(r), number));
        m_names.insert(number, name);
    }
}

QString CatalogueNameData::version() const
{
    // Hashes both files with SHA-1, with a separator between them, and keeps the first 16 hex
    // digits. The separator keeps the split point in the hash: "ab" plus "c" hashes "ab\n--\nc",
    // while "a" plus "bc" hashes "a\n--\nbc".
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(foodNames);
    h.addData(QByteArrayView("\n--\n"));
    h.addData(measureNames);
    return QStringLiteral("Namen ") + QString::fromLatin1(h.result().toHex().left(16));
}

namespace {
QByteArray fileBytes(const QString& path, bool required)
{
    QFile f(path);
    // A missing file gives empty bytes even when it is required; only a file that exists but
    // cannot be opened throws.
    if (!f.exists()) return QByteArray();
    if (!f.open(QIODevice::ReadOnly)) {
        if (required) throw BuildError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path));
        return QByteArray();
    }
    return f.readAll();
}
}  // namespace

CatalogueNameData embeddedCatalogueNames()
{
    // These reads are optional, so an absent or unreadable resource gives empty bytes.
    return {fileBytes(QStringLiteral(":/catalogue/food_names_de.tsv"), false),
            fileBytes(QStringLiteral(":/catalogue/measure_names.tsv"), false)};
}

CatalogueNameData catalogueNameFiles(const QString& dataDir)
{
    const QDir d(dataDir);
    return {fileBytes(d.filePath(QStringLiteral("food_names_de.tsv")), true),
            fileBytes(d.filePath(QStringLiteral("measure_names.tsv")), true)};
}
