#pragma once

#include "history/clip_item.h"

#include <QString>

namespace vexlo {

// The progress of one attachment transfer as the cards show it.
struct TransferState {
    QString action = QStringLiteral("Загрузка");
    qint64 done = 0;
    qint64 total = 0;
    bool failed = false;
    qint64 token = 0; // monotonic nanoseconds when this state was made
    double started_at = 0; // monotonic seconds when the transfer began
};

// "{name}|{size}" with the name (original name, else the last component of the content path) case-folded:
// every card of a file with that name and size shows the same transfer.
QString attachment_transfer_key(const ClipItem& item);

} // namespace vexlo
