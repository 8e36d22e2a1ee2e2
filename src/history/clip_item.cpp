#include "history/clip_item.h"

#include <QRandomGenerator>

namespace vexlo {

bool ClipItem::same_fields(const ClipItem& other) const
{
    return ClipColumns::of(*this) == ClipColumns::of(other);
}

ClipItemPtr make_clip_item(ClipKind kind, const QString& content, double created, const QString& digest)
{
    auto item = std::make_shared<ClipItem>();
    item->kind = kind;
    item->content = content;
    item->created = created;
    item->digest = digest;
    return item;
}

ClipColumns ClipColumns::of(const ClipItem& item)
{
    return {item.kind, item.content, item.created, item.digest, item.source_device, item.server_id, item.category,
        item.is_favorite ? 1 : 0, item.favorite_hotkey, item.rich_html, item.remote_file_name,
        item.is_thumbnail ? 1 : 0, item.favorite_created, item.original_name, item.size_bytes};
}

namespace {

// Texts copied from one another share their data, which makes the common "unchanged" answer cheap.
inline bool same_text(const QString& a, const QString& b)
{
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

} // namespace

bool ClipColumns::matches(const ClipItem& item) const
{
    return created == item.created && is_favorite == (item.is_favorite ? 1 : 0)
        && is_thumbnail == (item.is_thumbnail ? 1 : 0) && favorite_created == item.favorite_created
        && size_bytes == item.size_bytes && kind == item.kind && same_text(content, item.content)
        && same_text(digest, item.digest) && same_text(source_device, item.source_device)
        && same_text(server_id, item.server_id) && same_text(category, item.category)
        && same_text(favorite_hotkey, item.favorite_hotkey) && same_text(rich_html, item.rich_html)
        && same_text(remote_file_name, item.remote_file_name) && same_text(original_name, item.original_name);
}

ClipItemPtr ClipColumns::to_item(const QString& storage_key) const
{
    auto item = std::make_shared<ClipItem>();
    item->kind = kind;
    item->content = content;
    item->created = created;
    item->digest = digest;
    item->source_device = source_device;
    item->server_id = server_id;
    item->category = category;
    item->is_favorite = is_favorite != 0;
    item->favorite_hotkey = favorite_hotkey;
    item->rich_html = rich_html;
    item->remote_file_name = remote_file_name;
    item->is_thumbnail = is_thumbnail != 0;
    item->favorite_created = favorite_created;
    item->original_name = original_name;
    item->size_bytes = size_bytes;
    item->storage_key = storage_key;
    return item;
}

QString new_storage_key()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

} // namespace vexlo
