/*
 * Stores and checks user passwords in the passwort column of US_ALL as libsodium Argon2id strings.
 * hashPassword and verifyPassword hold the libsodium calls, and storedPassword is the one reader
 * of the column, so the per-user functions share a single lookup that tells a missing user apart
 * from an empty password. An empty stored value means no password. checkUserPassword hashes an old
 * clear-text value after it matches once, and hashClearPasswords hashes every such value at once.
 */
#include "users/Password.h"

#include "db/DataRoutines.h"

#include <sodium.h>

namespace {
bool sodiumReady()
{
    // The static local runs sodium_init once per process; a return of 0 (first init) and 1
    // (already initialised) both count as ready, and only -1 does not.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const char kArgon2idPrefix[] = "$argon2id$";

// The returned text is empty both for a missing row and for a row without a password, so callers
// that must tell these apart read the exists flag.
QString storedPassword(const QSqlDatabase& db, const QString& uid, bool* exists)
{
    const auto t = db_getTable(db, QStringLiteral("SELECT passwort FROM US_ALL WHERE pindex = ?"), {uid});
    *exists = t->rowCount() > 0;
    return *exists ? t->text(0, 0) : QString();
}
}  // namespace

QString hashPassword(const QString& password)
{
    if (!sodiumReady()) return QString();
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES is the full size of libsodium's NUL-terminated hash string, so out
    // can go straight to fromLatin1.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String(kArgon2idPrefix)); }

bool verifyPassword(const QString& stored, const QString& candidate)
{
    if (stored.isEmpty()) return candidate.isEmpty();
    if (!isPasswordHash(stored) || !sodiumReady()) return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = candidate.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool setUserPassword(const QSqlDatabase& db, const QString& uid, const QString& password)
{
    bool exists = false;
    // Only the existence flag is needed here; the old value is overwritten whatever it is.
    storedPassword(db, uid, &exists);
    if (!exists) return false;
    QString value;
    if (!password.isEmpty()) {
        value = hashPassword(password);
        if (value.isEmpty()) return false;
    }
    // An empty password stores an empty text, which verifyPassword then treats as "no password".
    return db_sendAtomic(db, {{QStringLiteral("UPDATE US_ALL SET passwort = ? WHERE pindex = ?"), {value, uid}}});
}

bool userHasPassword(const QSqlDatabase& db, const QString& uid)
{
    bool exists = false;
    return !storedPassword(db, uid, &exists).isEmpty();
}

bool checkUserPassword(const QSqlDatabase& db, const QString& uid, const QString& candidate)
{
    bool exists = false;
    const QString stored = storedPassword(db, uid, &exists);
    if (!exists) return false;
    if (stored.isEmpty() || isPasswordHash(stored)) return verifyPassword(stored, candidate);
    // A password from an old database, still in the clear: compare, then store the hash.
    if (stored != candidate) return false;
    // The login succeeds whether or not the hash is written; if it is not, the clear value is
    // simply met again next time.
    setUserPassword(db, uid, candidate);
    return true;
}

int hashClearPasswords(const QSqlDatabase& db)
{
    std::unique_ptr<DbTable> t;
    try {
        t = db_getTable(db, QStringLiteral("SELECT pindex, passwort FROM US_ALL WHERE passwort <> ''"));
    } catch (const DbError&) {
        return 0;
    }
    QList<SqlStatement> updates;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString stored = t->text(r, 1);
        if (isPasswordHash(stored)) continue;
        const QString hash = hashPassword(stored);
        if (hash.isEmpty()) continue;
        updates.append({QStringLiteral("UPDATE US_ALL SET passwort = ? WHERE pindex = ?"), {hash, t->value(r, 0)}});
    }
    // All updates go in one atomic send, so the count is either every hashed row or 0; rows whose
    // hash failed stay in the clear and are not counted.
    if (updates.isEmpty() || !db_sendAtomic(db, updates)) return 0;
    return int(updates.size());
}
