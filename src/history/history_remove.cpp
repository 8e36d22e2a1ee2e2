// Removing entries: one by one, by section, on the cloud's deletion notices and by age; and the rule
// that an image file goes only when no entry uses it any more.

#include "history/history_store.h"

#include "history/image_files.h"

#include <QFile>

namespace vexlo {
namespace {

const QString CODE = QStringLiteral("code");

} // namespace

void HistoryStore::_remove_orphan_images(const ClipItems& candidates) const
{
    QSet<QString> in_use;
    for (const ClipItemPtr& item : items) {
        if (item->kind == ClipKind::image)
            in_use.insert(item->content);
    }
    for (const ClipItemPtr& item : candidates) {
        if (item->kind != ClipKind::image || in_use.contains(item->content))
            continue;
        // Only the history's own image files are ever deleted, whatever path a damaged row names.
        if (is_in_images_dir(item->content))
            QFile::remove(item->content); // a missing or locked file is left as it is
    }
}

void HistoryStore::_announce_removed(const ClipItems& removed)
{
    QSet<QString> kept;
    for (const ClipItemPtr& item : std::as_const(items))
        kept.insert(item->digest);
    QStringList digests;
    for (const ClipItemPtr& item : removed) {
        if (!item->digest.isEmpty() && !kept.contains(item->digest)) {
            kept.insert(item->digest); // once each
            digests.append(item->digest);
        }
    }
    if (!digests.isEmpty())
        emit entries_removed(digests);
}

int HistoryStore::_remove_where(const std::function<bool(const ClipItem&)>& drop)
{
    ClipItems kept;
    ClipItems removed;
    kept.reserve(items.size());
    for (const ClipItemPtr& item : std::as_const(items))
        (drop(*item) ? removed : kept).append(item);
    if (removed.isEmpty())
        return 0;
    items = std::move(kept);
    _dropped(removed);
    _remove_orphan_images(removed);
    _announce_removed(removed);
    return int(removed.size());
}

void HistoryStore::remove(const ClipItemPtr& item)
{
    if (!item)
        return;
    qsizetype position = items.indexOf(item);
    // A caller may hold an entry that a server update has since replaced: its storage key still names it.
    if (position < 0 && !item->storage_key.isEmpty()) {
        for (qsizetype i = 0; i < items.size() && position < 0; ++i) {
            if (items.at(i)->storage_key == item->storage_key)
                position = i;
        }
    }
    if (position < 0)
        return;
    const ClipItemPtr removed = items.takeAt(position);
    _dropped(removed->storage_key);
    _remove_orphan_images({removed});
    _announce_removed({removed});
    _save_changes();
}

bool HistoryStore::remove_by_server_id(const QString& server_id)
{
    if (server_id.isEmpty())
        return false; // entries never uploaded have no id; the notice cannot mean them
    for (const ClipItemPtr& item : std::as_const(items)) {
        if (item->server_id == server_id) {
            remove(ClipItemPtr(item));
            return true;
        }
    }
    return false;
}

bool HistoryStore::remove_cloud_deleted(const QSet<QString>& ids, std::optional<ClipKind> kind)
{
    if (ids.isEmpty() && !kind)
        return false;
    const int removed = _remove_where([&](const ClipItem& item) {
        return !item.server_id.isEmpty() && (ids.isEmpty() || ids.contains(item.server_id))
            && (!kind || item.kind == *kind) && !item.is_favorite;
    });
    if (removed > 0)
        _save_changes();
    return removed > 0;
}

void HistoryStore::clear(ClipKind kind)
{
    _remove_where([&](const ClipItem& item) { return item.kind == kind && !item.is_favorite; });
    _save_changes();
}

void HistoryStore::clear_text_group(bool code_only)
{
    _remove_where([&](const ClipItem& item) {
        return item.kind == ClipKind::text && !item.is_favorite && (item.category == CODE) == code_only;
    });
    _save_changes();
}

int HistoryStore::remove_expired(int hours)
{
    const double cutoff = now() - double(std::max(1, hours)) * 3600.0;
    const int removed = _remove_where([&](const ClipItem& item) { return !item.is_favorite && item.created < cutoff; });
    if (removed > 0)
        _save_changes();
    return removed;
}

} // namespace vexlo
