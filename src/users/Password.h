#pragma once
// User passwords: only Argon2id hashes are stored (libsodium's string form, which carries
// its own salt and cost parameters).
#include <QSqlDatabase>
#include <QString>

// Argon2id hash of the password in libsodium's string form; empty when hashing failed.
QString hashPassword(const QString& password);
// True when the text is a hash made by hashPassword.
bool isPasswordHash(const QString& stored);
// Checks a candidate against a stored hash. An empty stored value means "no password" and
// accepts only the empty candidate.
bool verifyPassword(const QString& stored, const QString& candidate);

// Stores the hash of a new password for the user (an empty password removes it).
// Returns false when the user does not exist or the hash could not be made.
bool setUserPassword(const QSqlDatabase& db, const QString& uid, const QString& password);
// True when a password is set for the user.
bool userHasPassword(const QSqlDatabase& db, const QString& uid);
// Checks the candidate against the stored password of the user. A password that an old
// database still holds in the clear is checked once and then replaced by its hash.
bool checkUserPassword(const QSqlDatabase& db, const QString& uid, const QString& candidate);
// Replaces every password that an old database holds in the clear by its hash.
// Returns the number of passwords replaced.
int hashClearPasswords(const QSqlDatabase& db);
