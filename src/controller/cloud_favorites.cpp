// Favourites and deletions across devices: pinning uploads what the service does not have yet, changes of
// synchronised entries go to the service, and the favourite changes and deletions of other devices arrive.
#include "controller/cloud_merge.h"

#include "cloud/cloud_reply.h"
#include "cloud/cloud_sync.h"
#include "history/history_store.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace vexlo {

namespace {

bool file_exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

void CloudMerge::set_favorite(const ClipItemPtr& item, bool favorite)
{
    if (!item)
        return;
    if (favorite && item->server_id.isEmpty()) {
        // Pinning uploads the entry, which needs an account and the entry's file.
        const bool file_kind = item->kind == ClipKind::image || item->kind == ClipKind::attachment;
        const bool refused = _settings.cloud_token.isEmpty()
            || (item->kind == ClipKind::attachment && item->size_bytes > _cloud.limits().max_attachment_bytes)
            || (file_kind && !file_exists(item->content));
        if (refused) {
            emit history_changed();
            return;
        }
    }
    item->is_favorite = favorite;
    if (favorite) {
        if (item->favorite_created == 0)
            item->favorite_created = _now();
    } else {
        item->favorite_hotkey.clear();
        item->favorite_created = 0;
    }
    _store.save();
    emit favorite_hotkeys_changed();
    emit history_changed();
    emit sound_requested(favorite ? QStringLiteral("success") : QStringLiteral("remove"));
    if (!item->server_id.isEmpty())
        _cloud.set_favorite(item->server_id, favorite);
    else if (favorite)
        sync_local_favorite(item);
}

bool CloudMerge::sync_local_favorite(const ClipItemPtr& item)
{
    if (!item || _settings.cloud_token.isEmpty())
        return false;
    if (_favorite_sync_pending.contains(item->digest))
        return true;
    if (item->kind == ClipKind::text) {
        _favorite_sync_pending.insert(item->digest);
        TextUpload options;
        options.html = item->rich_html;
        options.queued_digest = item->digest;
        options.favorite = true;
        options.created_at = item->created;
        options.category = item->category;
        _cloud.send_text(item->content, options);
        return true;
    }
    if (!file_exists(item->content))
        return false;
    MediaUpload options;
    options.queued_digest = item->digest;
    options.original_name = item->original_name;
    options.category = item->category;
    options.favorite = true;
    options.created_at = item->created;
    if (item->kind == ClipKind::image) {
        _favorite_sync_pending.insert(item->digest);
        _cloud.send_file(item->content, options);
        return true;
    }
    if (item->kind == ClipKind::attachment && item->size_bytes <= _cloud.limits().max_attachment_bytes) {
        _favorite_sync_pending.insert(item->digest);
        _cloud.send_attachment(item->content, options);
        return true;
    }
    return false;
}

void CloudMerge::on_favorite_result(const QString& event_id, bool favorite, bool success, const QString&)
{
    if (!success) {
        emit history_changed(); // the cloud client has shown the message already
        return;
    }
    const ClipItemPtr item = _by_server_id(event_id);
    if (item) {
        item->is_favorite = favorite;
        if (!favorite) {
            item->favorite_hotkey.clear();
            item->favorite_created = 0;
        } else if (item->favorite_created == 0) {
            item->favorite_created = _now();
        }
        _store.save();
        emit favorite_hotkeys_changed();
    }
    emit history_changed();
}

void CloudMerge::on_remote_favorite_changed(const QString& event_id, bool favorite, const QString& hotkey)
{
    const ClipItemPtr item = _by_server_id(event_id);
    if (!item) {
        _cloud.fetch_history(); // the clip arrives with the first pages
        return;
    }
    item->is_favorite = favorite;
    item->favorite_hotkey = favorite ? hotkey : QString();
    item->favorite_created = favorite ? _now() : 0;
    _store.save();
    emit cloud_refresh_requested();
    emit favorite_hotkeys_changed();
}

void CloudMerge::delete_item(const ClipItemPtr& item)
{
    if (!item || item->is_favorite)
        return; // a favourite is unpinned first
    if (!item->server_id.isEmpty())
        _cloud.delete_clip(item->server_id);
    _store.remove(item);
    emit items_removed();
    emit history_changed();
    emit sound_requested(QStringLiteral("remove"));
}

void CloudMerge::on_cloud_clip_deleted(const QString& event_id)
{
    if (!_store.remove_by_server_id(event_id))
        return;
    emit items_removed();
    emit history_changed();
}

void CloudMerge::on_cloud_clips_deleted(const QJsonObject& event)
{
    QSet<QString> ids;
    for (const QJsonValue& id : event.value(QLatin1String("ids")).toArray()) {
        if (id.isString() && !id.toString().isEmpty())
            ids.insert(id.toString());
    }
    // An empty kind is every kind; one this program does not know removes nothing.
    const QString kind_name = record_text(event, "kind");
    const std::optional<ClipKind> kind = parse_service_kind(kind_name);
    if (!kind_name.isEmpty() && !kind)
        return;
    if (!_store.remove_cloud_deleted(ids, kind))
        return;
    emit items_removed();
    emit history_changed();
}

} // namespace vexlo
