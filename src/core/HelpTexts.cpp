/*
 * Reads the help table into one process-wide hash and answers later lookups from memory.
 * loadHelpTexts replaces the whole hash, so helpText returns empty text for every control until it
 * has been called.
 */
#include "core/HelpTexts.h"

#include "db/DataRoutines.h"

namespace {
QHash<QString, QString>& texts()
{
    static QHash<QString, QString> t;
    return t;
}
}  // namespace

QHash<QString, QString> readHelpTexts(const QSqlDatabase& db)
{
    QHash<QString, QString> out;
    try {
        const auto t = db_getTable(db, QStringLiteral("SELECT cname, inhalt FROM help WHERE variante=0"));
        // A later row with the same cname replaces the earlier one in the hash.
        for (int r = 0; r < t->rowCount(); ++r) out.insert(t->plainText(r, 0), t->plainText(r, 1));
    } catch (const DbError&) {
        // Without the table the popups stay empty, as without a row.
    }
    return out;
}

void loadHelpTexts(const QSqlDatabase& db) { texts() = readHelpTexts(db); }

QString helpText(const QString& controlName) { return texts().value(controlName); }
