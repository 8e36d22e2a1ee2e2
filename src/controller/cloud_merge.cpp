// The cloud merge: live clips of other devices, history pages and upload replies become history entries,
// linked to the local entries they describe so that nothing appears twice.
#include "controller/cloud_merge.h"

#include "analysis/code_language.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_reply.h"
#include "cloud/cloud_sync.h"
#include "common/json_text.h"
#include "common/sha256.h"
#include "history/history_store.h"
#include "history/image_files.h"
#include "settings/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>

namespace vexlo {

namespace {

const QString TEXT = QStringLiteral("text");
const QString IMAGE = QStringLiteral("image");
const QString ATTACHMENT = QStringLiteral("attachment");
const QString UNKNOWN_DEVICE = QStringLiteral("Неизвестное устройство");
constexpr double MATCH_WINDOW_SECONDS = 3;

QString last_component(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool same_text(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool file_exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

qint64 size_of(const QJsonObject& event)
{
    const QJsonValue value = event.value(QLatin1String("size_bytes"));
    return value.isDouble() && value.toDouble() > 0 ? qint64(value.toDouble()) : 0;
}

bool favorite_of(const QJsonObject& event)
{
    return json_truth(event.value(QLatin1String("is_favorite")));
}

} // namespace

CloudMerge::CloudMerge(HistoryStore& store, CloudSync& cloud, Settings& settings, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _cloud(cloud)
    , _settings(settings)
{
    _reset_paging();
    _pending_sync_timer.setInterval(30000);
    connect(&_pending_sync_timer, &QTimer::timeout, this, &CloudMerge::queue_unsynced_local_items);
    _pending_sync_timer.start();
    _connect_cloud();
}

void CloudMerge::_connect_cloud()
{
    connect(&_cloud, &CloudSync::text_received, this, &CloudMerge::receive_shared_text);
    connect(&_cloud, &CloudSync::file_received, this, &CloudMerge::receive_shared_file);
    connect(&_cloud, &CloudSync::thumbnail_received, this, &CloudMerge::receive_thumbnail);
    connect(&_cloud, &CloudSync::attachment_received, this, &CloudMerge::receive_attachment_event);
    connect(&_cloud, &CloudSync::history_received, this, &CloudMerge::merge_cloud_history);
    connect(&_cloud, &CloudSync::upload_acknowledged, this, &CloudMerge::on_upload_acknowledged);
    connect(&_cloud, &CloudSync::status_changed, this, &CloudMerge::update_cloud_status);
    connect(&_cloud, &CloudSync::limits_received, this, &CloudMerge::apply_cloud_limits);
    connect(&_cloud, &CloudSync::availability_received, this, &CloudMerge::apply_cloud_availability);
    connect(&_cloud, &CloudSync::operation_error, this, &CloudMerge::show_cloud_error);
    connect(&_cloud, &CloudSync::account_owner_changed, this, &CloudMerge::switch_account_owner);
    connect(&_cloud, &CloudSync::history_page_finished, this, &CloudMerge::on_history_page_finished);
    connect(&_cloud, &CloudSync::favorite_result, this, &CloudMerge::on_favorite_result);
    connect(&_cloud, &CloudSync::favorite_changed, this, &CloudMerge::on_remote_favorite_changed);
    connect(&_cloud, &CloudSync::clip_deleted, this, &CloudMerge::on_cloud_clip_deleted);
    connect(&_cloud, &CloudSync::clips_deleted, this, &CloudMerge::on_cloud_clips_deleted);
}

double CloudMerge::_now() const
{
    return _store.now();
}

ClipItemPtr CloudMerge::_by_server_id(const QString& id) const
{
    if (id.isEmpty())
        return {};
    for (const ClipItemPtr& item : _store.items) {
        if (item->server_id == id)
            return item;
    }
    return {};
}

void CloudMerge::receive_shared_text(const QString& text, const QString& source_device, const QJsonObject& event)
{
    const QString html = record_text(event, "html");
    if (hooks.write_text)
        hooks.write_text(text, html);
    QString category = record_text(event, "category");
    if (looks_like_code(text))
        category = QStringLiteral("code");
    else if (category.isEmpty())
        category = QStringLiteral("other");
    TextOptions options;
    options.source_device = source_device;
    options.server_id = record_text(event, "id");
    options.category = category;
    options.is_favorite = favorite_of(event);
    options.favorite_hotkey = record_text(event, "favorite_hotkey");
    options.rich_html = html;
    options.created = _store.server_created_timestamp(record_text(event, "created_at"));
    _store.add_text(text, options);
    emit cloud_refresh_requested();
    emit clip_received();
}

ImageBytesOptions CloudMerge::_image_options(
    const QString& file_name, const QString& source_device, const QJsonObject& event, bool thumbnail) const
{
    ImageBytesOptions options;
    options.source_device = source_device;
    options.server_id = record_text(event, "id");
    options.remote_file_name = file_name;
    options.is_thumbnail = thumbnail;
    options.is_favorite = favorite_of(event);
    options.created = _store.server_created_timestamp(record_text(event, "created_at"));
    options.original_name = record_text(event, "original_name");
    options.category = record_text(event, "category");
    if (options.category.isEmpty())
        options.category = QStringLiteral("other");
    return options;
}

void CloudMerge::receive_shared_file(
    const QByteArray& data, const QString& file_name, const QString& source_device, const QJsonObject& event)
{
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return; // undecodable bytes are dropped
    if (hooks.write_image)
        hooks.write_image(image);
    // The service's file name is kept, so that copying the entry later can fetch the original again.
    _store.add_image_bytes(data, _image_options(file_name, source_device, event, false));
    emit cloud_refresh_requested();
    emit clip_received();
}

void CloudMerge::receive_thumbnail(
    const QByteArray& data, const QString& file_name, const QString& source_device, const QJsonObject& event)
{
    _store.add_image_bytes(data, _image_options(file_name, source_device, event, true));
    emit cloud_refresh_requested();
}

void CloudMerge::_add_attachment_event(const QJsonObject& event)
{
    QString name = record_text(event, "original_name");
    if (name.isEmpty())
        name = record_text(event, "file_name");
    if (name.isEmpty())
        name = QStringLiteral("Файл");
    QString source = record_text(event, "source_device_name");
    if (source.isEmpty())
        source = UNKNOWN_DEVICE;
    const QString id = record_text(event, "id");
    const double created = _store.server_created_timestamp(record_text(event, "created_at"));
    const bool favorite = favorite_of(event);
    AttachmentOptions options;
    options.size_bytes = size_of(event);
    options.source_device = source;
    options.server_id = id;
    options.remote_file_name = record_text(event, "file_name");
    options.created = created;
    options.is_favorite = favorite;
    options.favorite_created = favorite ? created : 0;
    _store.add_attachment(name, options);
    // The store merged the clip into a local favourite: the service learns the flag.
    const ClipItemPtr stored = _by_server_id(id);
    if (stored && stored->is_favorite && !favorite)
        _cloud.set_favorite(id, true);
}

void CloudMerge::receive_attachment_event(const QJsonObject& event)
{
    _add_attachment_event(event);
    emit cloud_refresh_requested();
}

ClipItemPtr CloudMerge::find_unsynced_cloud_match(const QJsonObject& event) const
{
    const QString kind = record_text(event, "kind");
    const QString created_text = record_text(event, "created_at");
    const double event_created = _store.server_created_timestamp(created_text, std::nan(""));
    const auto near_in_time = [event_created](const ClipItem& item) {
        return !std::isnan(event_created) && std::abs(item.created - event_created) <= MATCH_WINDOW_SECONDS;
    };

    if (kind == TEXT) {
        const QString text = record_text(event, "text");
        if (text.isEmpty())
            return {};
        const QString digest = sha256_hex(text.trimmed().toUtf8());
        for (const ClipItemPtr& item : _store.items) {
            if (item->server_id.isEmpty() && item->kind == ClipKind::text && item->digest == digest)
                return item;
        }
        return {};
    }
    if (kind == QLatin1String("file")) {
        const QString hash = record_text(event, "content_hash");
        const QString name = record_text(event, "original_name");
        const QString source = record_text(event, "source_device_name");
        for (const ClipItemPtr& item : _store.items) {
            if (!item->server_id.isEmpty() || item->kind != ClipKind::image)
                continue;
            if (!hash.isEmpty() && item->digest == hash)
                return item;
            if (!name.isEmpty() && same_text(last_component(item->original_name), name) && near_in_time(*item)
                && (source.isEmpty() || same_text(item->source_device, source)))
                return item;
        }
        return {};
    }
    if (kind == ATTACHMENT) {
        QString name = last_component(record_text(event, "original_name"));
        if (name.isEmpty())
            name = last_component(record_text(event, "file_name"));
        const qint64 size = size_of(event);
        for (const ClipItemPtr& item : _store.items) {
            if (!item->server_id.isEmpty() || item->kind != ClipKind::attachment)
                continue;
            const QString own = !item->original_name.isEmpty() ? item->original_name : last_component(item->content);
            const bool same_size = size == 0 || item->size_bytes == 0 || size == item->size_bytes;
            if (!name.isEmpty() && same_text(own, name) && same_size && near_in_time(*item))
                return item;
        }
    }
    return {};
}

void CloudMerge::merge_cloud_history(const QJsonArray& events)
{
    if (events.isEmpty())
        return;
    bool changed = false;
    _store.begin_batch();
    QSet<QString> delivered; // digests that leave the outbox, in one write after the array
    QHash<QString, ClipItemPtr> by_server_id;
    for (const ClipItemPtr& item : _store.items) {
        if (!item->server_id.isEmpty() && !by_server_id.contains(item->server_id))
            by_server_id.insert(item->server_id, item);
    }
    // Oldest first, so that the entries added last are the newest on top.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        const QJsonObject event = events.at(i).toObject();
        const QString id = record_text(event, "id");
        if (id.isEmpty())
            continue;
        ClipItemPtr existing = by_server_id.value(id);
        if (existing && !_store.items.contains(existing))
            existing.reset();
        const ClipItemPtr match = find_unsynced_cloud_match(event);
        const QString file_name = record_text(event, "file_name");
        const QString source_name = record_text(event, "source_device_name");
        const QString hotkey = record_text(event, "favorite_hotkey");
        const bool event_favorite = favorite_of(event);

        if (match && match != existing) {
            ClipItemPtr target = match;
            if (existing) {
                const bool match_has_file = (match->kind == ClipKind::image || match->kind == ClipKind::attachment)
                    && file_exists(match->content);
                const bool existing_lacks = existing->kind == ClipKind::attachment || existing->is_thumbnail
                    || !file_exists(existing->content);
                if (match_has_file && existing_lacks) {
                    const QString previous = existing->content;
                    existing->content = match->content;
                    existing->digest = match->digest;
                    existing->is_thumbnail = false;
                    if (previous != existing->content && existing->kind == ClipKind::image) {
                        bool in_use = false;
                        for (const ClipItemPtr& item : _store.items) {
                            if (item != existing && item != match && item->kind == ClipKind::image
                                && item->content == previous)
                                in_use = true;
                        }
                        if (!in_use && is_in_images_dir(previous))
                            QFile::remove(previous);
                    }
                }
                existing->is_favorite = existing->is_favorite || match->is_favorite;
                existing->favorite_created = std::max(existing->favorite_created, match->favorite_created);
                _store.remove(match);
                target = existing;
            }
            target->server_id = id;
            if (!file_name.isEmpty())
                target->remote_file_name = file_name;
            if (!source_name.isEmpty())
                target->source_device = source_name;
            target->is_favorite = target->is_favorite || event_favorite;
            if (event.contains(QLatin1String("favorite_hotkey")) && !hotkey.isEmpty())
                target->favorite_hotkey = hotkey;
            by_server_id.insert(id, target);
            delivered.insert(match->digest);
            _store.save();
            changed = true;
            continue;
        }

        if (existing) {
            // The cloud wins for entries it already knows.
            const double created = _store.server_created_timestamp(record_text(event, "created_at"), existing->created);
            const QString new_hotkey = event_favorite ? hotkey : QString();
            const bool differs = existing->is_favorite != event_favorite || existing->favorite_hotkey != new_hotkey
                || existing->created != created || (!source_name.isEmpty() && existing->source_device != source_name)
                || (!file_name.isEmpty() && existing->remote_file_name != file_name);
            existing->is_favorite = event_favorite;
            existing->favorite_hotkey = new_hotkey;
            existing->favorite_created = event_favorite ? created : 0;
            existing->created = created;
            if (!source_name.isEmpty())
                existing->source_device = source_name;
            if (!file_name.isEmpty())
                existing->remote_file_name = file_name;
            if (differs) {
                _store.save();
                changed = true;
            }
            continue;
        }

        const QString source = source_name.isEmpty() ? UNKNOWN_DEVICE : source_name;
        const QString kind = record_text(event, "kind");
        if (kind == TEXT) {
            const QString text = record_text(event, "text");
            if (text.isEmpty())
                continue; // also a text that could not be decrypted
            QString category = record_text(event, "category");
            if (category.isEmpty())
                category = QStringLiteral("other");
            TextOptions options;
            options.source_device = source;
            options.server_id = id;
            options.category = category;
            options.is_favorite = event_favorite;
            options.favorite_hotkey = hotkey;
            options.rich_html = record_text(event, "html");
            options.created = _store.server_created_timestamp(record_text(event, "created_at"));
            _store.add_text(text, options);
            changed = true;
        } else if (kind == QLatin1String("file") && !file_name.isEmpty()) {
            _cloud.download_thumbnail(file_name, source, event);
        } else if (kind == ATTACHMENT && !file_name.isEmpty()) {
            _add_attachment_event(event);
            changed = true;
        }
        if (const ClipItemPtr added = _by_server_id(id))
            by_server_id.insert(id, added);
    }
    _store.end_batch();
    _cloud.outbox().remove_many(delivered);
    if (changed) {
        emit cloud_refresh_requested();
        emit favorite_hotkeys_changed();
    }
}

void CloudMerge::on_upload_acknowledged(const QString& digest, const QJsonObject& event)
{
    const QString id = record_text(event, "id");
    if (digest.isEmpty() || id.isEmpty())
        return;
    ClipItemPtr item;
    for (const ClipItemPtr& candidate : _store.items) {
        if (candidate->digest == digest) {
            item = candidate;
            break;
        }
    }
    const QString hash = record_text(event, "content_hash");
    if (!item && !hash.isEmpty()) {
        for (const ClipItemPtr& candidate : _store.items) {
            if (candidate->server_id.isEmpty() && candidate->digest == hash) {
                item = candidate;
                break;
            }
        }
    }
    if (!item)
        return;
    // Copies that arrived through the channel or a page before the reply are folded into the entry.
    ClipItems copies;
    for (const ClipItemPtr& other : _store.items) {
        if (other != item && other->server_id == id)
            copies.append(other);
    }
    for (const ClipItemPtr& copy : copies) {
        item->is_favorite = item->is_favorite || copy->is_favorite;
        item->favorite_created = std::max(item->favorite_created, copy->favorite_created);
        _store.remove(copy);
    }
    item->server_id = id;
    const QString file_name = record_text(event, "file_name");
    if (!file_name.isEmpty())
        item->remote_file_name = file_name;
    item->is_thumbnail = false;
    if (favorite_of(event))
        item->is_favorite = true;
    _favorite_sync_pending.remove(digest);
    _store.save();
    emit cloud_refresh_requested();
}

} // namespace vexlo
