#pragma once

#include "history/clip_item.h"

#include <QString>

#include <optional>

namespace vexlo {

// What the store's `add_*` operations take besides the content itself. An absent `created` means now.
struct TextOptions {
    QString source_device;
    QString server_id;
    QString category = QStringLiteral("other");
    bool is_favorite = false;
    QString favorite_hotkey;
    QString rich_html;
    std::optional<double> created;
};

// A picture from the clipboard.
struct ImageOptions {
    QString source_device;
    QString server_id;
    bool is_favorite = false;
    std::optional<double> created;
    QString category = QStringLiteral("other"); // "screenshot" or anything else for "other"
};

// The bytes of an image file, usually from the cloud.
struct ImageBytesOptions {
    QString source_device;
    QString server_id;
    QString remote_file_name;
    bool is_thumbnail = false;
    bool is_favorite = false;
    std::optional<double> created;
    QString original_name; // a path is cut to its last component; empty gives "Изображение_…"
    QString category = QStringLiteral("other");
};

struct AttachmentOptions {
    qint64 size_bytes = 0;
    QString source_device;
    QString server_id;
    QString remote_file_name;
    QString local_path;
    std::optional<double> created;
    bool is_favorite = false;
    double favorite_created = 0;
};

// The outcome of an `add_*`: the entry that was added, or the one that was re-copied or updated by the
// addition (null when nothing happened: empty or undecodable input, or a file that could not be stored).
struct AddResult {
    ClipItemPtr entry;
    // A new entry was inserted (or images merged into an existing one turned it into a "screenshot").
    bool is_new = false;
};

} // namespace vexlo
