#pragma once

#include "common/clip_kind.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace vexlo {

// One history entry. Other parts change entries in place and then ask the store to save, so entries are
// shared objects; the storage key is the entry's identity, not one of its fields.
struct ClipItem {
    ClipKind kind = ClipKind::text;
    QString content; // the text; the image file's path; the attachment's local path or display name
    double created = 0;
    QString digest;
    QString source_device;
    QString server_id;
    QString category = QStringLiteral("other");
    bool is_favorite = false;
    QString favorite_hotkey;
    QString rich_html;
    QString remote_file_name;
    bool is_thumbnail = false;
    double favorite_created = 0;
    QString original_name;
    qint64 size_bytes = 0;

    QString storage_key; // 32 hex digits, created on first use by the store

    bool same_fields(const ClipItem& other) const;
};

using ClipItemPtr = std::shared_ptr<ClipItem>;
using ClipItems = QList<ClipItemPtr>;

ClipItemPtr make_clip_item(ClipKind kind, const QString& content, double created, const QString& digest);

// The fifteen column values of an entry as they are written to and read from its database row.
struct ClipColumns {
    ClipKind kind = ClipKind::text; // written and read as its name
    QString content;
    double created = 0;
    QString digest;
    QString source_device;
    QString server_id;
    QString category;
    int is_favorite = 0;
    QString favorite_hotkey;
    QString rich_html;
    QString remote_file_name;
    int is_thumbnail = 0;
    double favorite_created = 0;
    QString original_name;
    qint64 size_bytes = 0;

    bool operator==(const ClipColumns&) const = default;
    // Same as comparing with `of(item)`, without copying the item's texts.
    bool matches(const ClipItem& item) const;

    static ClipColumns of(const ClipItem& item);
    ClipItemPtr to_item(const QString& storage_key) const;
};

// 32 lower-case hexadecimal digits from the operating system's random source.
QString new_storage_key();

} // namespace vexlo
