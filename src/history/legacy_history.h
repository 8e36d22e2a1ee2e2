#pragma once

#include "history/clip_item.h"

#include <optional>

namespace vexlo {

// Reads history.json of older versions: an array of objects keyed by the entry's field names. Records
// of an unknown kind are skipped. nullopt when the file is unreadable or malformed (not an array, a
// record that is not an object or lacks kind, content, created or digest).
std::optional<ClipItems> read_legacy_history(const QString& path);

} // namespace vexlo
