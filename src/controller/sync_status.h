#pragma once

#include "history/clip_item.h"

#include <QString>

#include <functional>
#include <optional>

namespace vexlo {

// What the sync explanation of a card needs to know about the account. Limits are known only once the
// service has reported them.
struct SyncStatusContext {
    bool signed_in = false;
    std::optional<qint64> max_image_bytes;
    std::optional<qint64> max_attachment_bytes;
    std::optional<qint64> quota_bytes; // with `used_bytes`, from the limits record
    std::optional<qint64> used_bytes;
    // The last upload notice for a digest, empty when there is none.
    std::function<QString(const QString& digest)> upload_notice;
};

// The text a card shows about an item's synchronisation, first rule that applies: synchronised; signed out;
// larger than the service's limit; larger than the free cloud space; the last upload notice; waiting.
QString describe_sync_status(const ClipItem& item, const SyncStatusContext& context);

} // namespace vexlo
