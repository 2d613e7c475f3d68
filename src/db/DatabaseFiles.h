#pragma once
// The files of the database and of what is exported from it. They hold health data and
// password hashes, so they are readable and writable by their owner only (mode 0600):
// the database itself, every copy of it (backups, the compaction copy) and the exports of
// customer data. Copies and replacements never leave a half-written file in place.
#include <QFileDevice>
#include <QString>

// Read and write for the owner, nothing for group and others.
constexpr QFileDevice::Permissions ownerOnlyPermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
}

// Gives an existing file the owner-only mode; false when that failed.
bool restrictToOwner(const QString& fileName);

// Creates an empty owner-only file; false (with the reason) when it exists or cannot be made.
bool createOwnerOnlyFile(const QString& fileName, QString* error = nullptr);

// Copies a database file (its connection closed, or no writes under way) to target: the
// copy is written to an owner-only temporary file beside the target and renamed into place
// only when complete, replacing an existing target. False with a German reason.
bool copyDatabaseFile(const QString& source, const QString& target, QString* error = nullptr);

// Puts replacement in the place of target in one step (the old target is gone only when
// the new one is in place). False with a German reason; both files are then unchanged.
bool replaceFile(const QString& replacement, const QString& target, QString* error = nullptr);
