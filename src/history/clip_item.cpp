#include "history/clip_item.h"

#include <QRandomGenerator>

namespace vexlo {

bool ClipItem::same_fields(const ClipItem& other) const { return ClipColumns::of(*this) == ClipColumns::of(other); }

ClipItemPtr make_clip_item(const QString& kind, const QString& content, double created, const QString& digest)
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
    return {item.kind,
            item.content,
            item.created,
            item.digest,
            item.source_device,
            item.server_id,
            item.category,
            item.is_favorite ? 1 : 0,
            item.favorite_hotkey,
            item.rich_html,
            item.remote_file_name,
            item.is_thumbnail ? 1 : 0,
            item.favorite_created,
            item.original_name,
            item.size_bytes};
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

}  // namespace vexlo
