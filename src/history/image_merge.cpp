// Image identity: signatures of image files, visual equality, quality, and the rule that merges two
// entries of the same picture into the better copy (at insertion and when folding duplicates at load).

#include "history/history_store.h"

#include <QImageReader>

namespace vexlo {
namespace {

const QString SCREENSHOT = QStringLiteral("screenshot");

// Only the most recent entries are compared pixel-wise with an incoming image.
constexpr int VISUAL_WINDOW = 160;

} // namespace

std::optional<ImageSignature> HistoryStore::image_signature(const QString& path)
{
    qint64 file_size = 0;
    const QString key = ImageSignatureCache::key_of(path, &file_size);
    if (key.isEmpty())
        return std::nullopt;
    if (const auto* cached = _signature_cache.find(key))
        return *cached;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    ++_signatures_decoded;
    std::optional<ImageSignature> signature = sign_image(reader, file_size);
    _signature_cache.insert(key, signature);
    return signature;
}

bool HistoryStore::_images_visually_equal(const ClipItem& first, const ClipItem& second)
{
    if (first.content == second.content)
        return true;
    const auto a = image_signature(first.content);
    if (!a)
        return false;
    const auto b = image_signature(second.content);
    if (!b)
        return false;
    return signatures_visually_equal(*a, *b);
}

HistoryStore::ImageQuality HistoryStore::_image_quality(const ClipItem& item)
{
    const int original = item.is_thumbnail ? 0 : 1;
    const auto signature = image_signature(item.content);
    if (!signature)
        return {original, 0, 0};
    return {original, qint64(signature->width) * signature->height, signature->file_size};
}

std::pair<ClipItemPtr, ClipItemPtr> HistoryStore::merge_image_items(
    const ClipItemPtr& current, const ClipItemPtr& incoming)
{
    // Ties keep the current copy.
    const bool take_incoming = _image_quality(*incoming) > _image_quality(*current);
    const ClipItemPtr& preferred = take_incoming ? incoming : current;
    const ClipItemPtr& discarded = take_incoming ? current : incoming;
    ClipItem& p = *preferred;
    const ClipItem& d = *discarded;
    for (auto member : {&ClipItem::server_id, &ClipItem::remote_file_name, &ClipItem::favorite_hotkey,
             &ClipItem::source_device, &ClipItem::original_name}) {
        if ((p.*member).isEmpty())
            p.*member = d.*member;
    }
    if (p.favorite_created == 0)
        p.favorite_created = d.favorite_created;
    p.is_favorite = p.is_favorite || d.is_favorite;
    p.size_bytes = std::max(p.size_bytes, d.size_bytes);
    if (d.created > 0 && (p.created <= 0 || d.created < p.created))
        p.created = d.created;
    if (d.category == SCREENSHOT)
        p.category = SCREENSHOT;
    return {preferred, discarded};
}

AddResult HistoryStore::_merge_image_duplicate(
    const ClipItemPtr& incoming, const ClipItemPtr& existing, bool server_update)
{
    ClipItems matches {existing};
    int target = int(items.indexOf(existing));
    const int window = std::min<int>(VISUAL_WINDOW, int(items.size()));
    for (int i = 0; i < window; ++i) {
        const ClipItemPtr& item = items.at(i);
        if (item == existing || item->kind != ClipKind::image || !_images_visually_equal(*incoming, *item))
            continue;
        matches.append(item);
        target = std::min(target, i);
    }
    if (target < 0)
        target = 0;

    bool category_changed = false;
    if (incoming->category == SCREENSHOT) {
        for (const ClipItemPtr& match : std::as_const(matches))
            category_changed = category_changed || match->category != SCREENSHOT;
    }

    ClipItemPtr result = incoming;
    ClipItems discarded;
    for (const ClipItemPtr& match : std::as_const(matches)) {
        _dropped(match->storage_key);
        auto [preferred, dropped] = merge_image_items(result, match);
        result = preferred;
        discarded.append(dropped);
    }
    result->storage_key = existing->storage_key; // the existing row is updated, not replaced

    const QSet<ClipItem*> leaving = [&] {
        QSet<ClipItem*> set;
        for (const ClipItemPtr& match : std::as_const(matches))
            set.insert(match.get());
        return set;
    }();
    items.removeIf([&](const ClipItemPtr& item) { return leaving.contains(item.get()); });
    if (server_update)
        items.insert(std::min<qsizetype>(target, items.size()), result);
    else
        items.prepend(result);

    _touched(result);
    _remove_orphan_images(discarded);
    _save_changes();
    return {result, category_changed};
}

ClipItems HistoryStore::_fold_duplicate_images(ClipItems& list)
{
    ClipItems kept;
    ClipItems discarded;
    kept.reserve(list.size());
    QHash<QString, qsizetype> registered; // identity key → position in `kept`
    for (const ClipItemPtr& item : std::as_const(list)) {
        if (item->kind != ClipKind::image) {
            kept.append(item);
            continue;
        }
        QStringList keys;
        if (!item->server_id.isEmpty())
            keys.append(QStringLiteral("server:") + item->server_id);
        if (!item->remote_file_name.isEmpty())
            keys.append(QStringLiteral("remote:") + item->remote_file_name);
        if (!item->digest.isEmpty())
            keys.append(QStringLiteral("digest:") + item->digest);
        qsizetype position = -1;
        for (const QString& key : std::as_const(keys)) {
            position = registered.value(key, -1);
            if (position >= 0)
                break;
        }
        if (position >= 0) {
            auto [preferred, dropped] = merge_image_items(kept.at(position), item);
            kept[position] = preferred;
            discarded.append(dropped);
            continue;
        }
        for (const QString& key : std::as_const(keys))
            registered.insert(key, kept.size());
        kept.append(item);
    }
    list = std::move(kept);
    return discarded;
}

} // namespace vexlo
