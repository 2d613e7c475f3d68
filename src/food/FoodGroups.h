#pragma once
// Food groups of the user: new codes, the list of own groups, creating and deleting them.
// Messages go through messages().
#include "db/DataRoutines.h"

#include <QString>
#include <QStringList>
#include <memory>

// Code for a new group: the code of the most recently created group (highest autoid) read
// as a whole number c, then the first of c + 10, c + 20, ... that no group has (compared as
// numbers, so "0110" counts as 110), written without leading zeros.
QString newFoodGroupCode();

// The user's own groups: columns Lebensmittelgruppe (German name), FdGrp_Cd; by name.
std::unique_ptr<DbTable> ownFoodGroups(int uid);

// Cleans the name and stores a new group of the user. Refuses an empty name ("Bitte geben
// Sie einen Lebensmittelgruppennamen ein.") and a name any group has ("Gruppe schon
// vorhanden"). Returns true when the group was stored.
bool saveNewFoodGroup(const QString& name, int uid);

// Deletes the user's groups with these names; a group that still holds foods is kept with
// the message naming it. Returns how many groups were deleted.
int deleteFoodGroups(const QStringList& names, int uid);
