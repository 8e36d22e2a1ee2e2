#pragma once

#include <QString>

namespace vexlo {

enum class AdoptionResult {
    none, // nothing to adopt, or another account already took the local history
    copied_database, // the local database was copied into the owner's new database
    legacy_json, // no local database, but history.json may be imported into the owner's database
};

// The first account that signs in on this computer takes over a copy of the local history.
// Writes the migration record naming `owner` on success; failures abandon the adoption without one.
AdoptionResult adopt_local_history(const QString& owner);

// The owner named by history-owner-migration.json, or "" when it is missing or damaged.
QString migrated_owner();

} // namespace vexlo
