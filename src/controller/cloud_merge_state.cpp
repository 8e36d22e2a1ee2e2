// The cloud merge's account state: limits and the storage display, availability losses and re-uploads,
// the periodic offer of unsynchronised entries, the sync explanation of a card, account switches and the
// paging of older history into the view.
#include "controller/cloud_merge.h"

#include "analysis/display_format.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_reply.h"
#include "cloud/cloud_sync.h"
#include "controller/sync_status.h"
#include "history/history_store.h"
#include "settings/paths.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vexlo {

namespace {

const QString TEXT = QStringLiteral("text");
const QString IMAGE = QStringLiteral("image");
const QString ATTACHMENT = QStringLiteral("attachment");
constexpr int MAX_IMAGE_REUPLOADS = 12;

qint64 number_of(const QJsonObject& record, const char* name, qint64 fallback = 0)
{
    const QJsonValue value = record.value(QLatin1String(name));
    return value.isDouble() ? qint64(value.toDouble()) : fallback;
}

QSet<QString> id_set(const QJsonValue& value)
{
    QSet<QString> ids;
    for (const QJsonValue& id : value.toArray()) {
        if (id.isString() && !id.toString().isEmpty())
            ids.insert(id.toString());
    }
    return ids;
}

QString last_component(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QJsonValue created_value(double created)
{
    return created > 0 ? QJsonValue(created) : QJsonValue(QJsonValue::Null);
}

} // namespace

void CloudMerge::apply_cloud_limits(const QJsonObject& limits)
{
    _cloud_limits = limits;
    const qint64 quota = std::max<qint64>(1, number_of(limits, "image_quota_bytes", 1));
    const qint64 used = std::max<qint64>(0, number_of(limits, "image_used_bytes"));
    _storage.bar = int(std::min<qint64>(1000, used * 1000 / quota));
    _storage.label = format_bytes(double(used)) + QStringLiteral(" / ") + format_bytes(double(quota));
    _storage.tooltip = QStringLiteral("Облачное хранилище: занято %1 из %2")
                           .arg(format_bytes(double(used)), format_bytes(double(quota)));
    emit storage_changed();

    QStringList ids;
    ClipItems favorites;
    for (const ClipItemPtr& item : _store.items) {
        if (!item->server_id.isEmpty())
            ids.append(item->server_id);
        else if (item->is_favorite)
            favorites.append(item);
    }
    _cloud.check_availability(ids);
    for (const ClipItemPtr& item : favorites)
        sync_local_favorite(item);
    if (!_auto_sync_seeded) {
        _auto_sync_seeded = true;
        _schedule_queue();
    }
}

void CloudMerge::_schedule_queue()
{
    QTimer::singleShot(0, this, &CloudMerge::queue_unsynced_local_items);
}

void CloudMerge::apply_cloud_availability(const QJsonObject& result)
{
    const QSet<QString> available = id_set(result.value(QLatin1String("available_ids")));
    const QSet<QString> checked = id_set(result.value(QLatin1String("checked_ids")));
    const double hours = std::max<double>(0, _cloud_limits.value(QLatin1String("image_retention_hours")).toDouble());
    const double window_start = _now() - hours * 3600;
    ClipItems images;
    ClipItems favorites;
    bool changed = false;
    for (const ClipItemPtr& item : _store.items) {
        if (item->server_id.isEmpty() || !checked.contains(item->server_id) || available.contains(item->server_id))
            continue;
        item->server_id.clear();
        item->remote_file_name.clear();
        changed = true;
        if (item->kind == ClipKind::image && item->created >= window_start
            && item->source_device == _settings.device_name && QFileInfo(item->content).isFile())
            images.append(item);
        if (item->is_favorite)
            favorites.append(item);
    }
    if (!changed)
        return;
    _store.save();
    emit history_changed();
    const ClipItems uploads = images.mid(0, MAX_IMAGE_REUPLOADS);
    for (const ClipItemPtr& item : uploads) {
        MediaUpload options;
        options.queued_digest = item->digest;
        options.original_name = item->original_name;
        options.category = item->category;
        options.favorite = item->is_favorite;
        options.created_at = item->created;
        _cloud.send_file(item->content, options);
    }
    for (const ClipItemPtr& item : favorites) {
        if (!uploads.contains(item))
            sync_local_favorite(item);
    }
    _schedule_queue();
}

void CloudMerge::queue_unsynced_local_items()
{
    if (_settings.cloud_token.isEmpty())
        return;
    const CloudLimits& limits = _cloud.limits();
    QJsonArray entries;
    for (const ClipItemPtr& item : _store.items) {
        if (!item->server_id.isEmpty() || (hooks.is_local_only && hooks.is_local_only(item->digest)))
            continue;
        if (item->kind == ClipKind::text) {
            entries.append(QJsonObject {{QStringLiteral("kind"), TEXT}, {QStringLiteral("text"), item->content},
                {QStringLiteral("html"), item->rich_html}, {QStringLiteral("digest"), item->digest},
                {QStringLiteral("favorite"), item->is_favorite},
                {QStringLiteral("created_at"), created_value(item->created)},
                {QStringLiteral("category"), item->category}});
            continue;
        }
        if (item->kind == ClipKind::image && item->is_thumbnail)
            continue;
        if (item->kind != ClipKind::image && item->kind != ClipKind::attachment)
            continue;
        const auto path = local_original_path(*item);
        if (!path)
            continue;
        const qint64 size = QFileInfo(*path).size();
        const qint64 limit = item->kind == ClipKind::image ? limits.max_image_bytes : limits.max_attachment_bytes;
        if (size > limit)
            continue;
        const QString name = !item->original_name.isEmpty() ? item->original_name : QFileInfo(*path).fileName();
        QJsonObject entry {
            {QStringLiteral("kind"), item->kind == ClipKind::image ? QStringLiteral("file") : ATTACHMENT},
            {QStringLiteral("path"), *path}, {QStringLiteral("digest"), item->digest},
            {QStringLiteral("original_name"), name}, {QStringLiteral("favorite"), item->is_favorite},
            {QStringLiteral("created_at"), created_value(item->created)}};
        if (item->kind == ClipKind::image)
            entry.insert(QStringLiteral("category"), item->category);
        entries.append(entry);
    }
    _cloud.queue_many(entries);
}

std::optional<QString> CloudMerge::local_original_path(const ClipItem& item) const
{
    QStringList candidates {item.content};
    const QString name = last_component(item.original_name);
    if (!name.isEmpty()) {
        const QString home = hooks.home_dir ? hooks.home_dir() : QDir::homePath();
        candidates << QDir(files_dir()).filePath(name) << QDir(home).filePath(QStringLiteral("Downloads/") + name)
                   << QDir(home).filePath(QStringLiteral("Desktop/") + name);
    }
    QSet<QString> tried;
    for (const QString& candidate : std::as_const(candidates)) {
        if (candidate.isEmpty())
            continue;
        const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(candidate)));
        const QString resolved
            = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
        const QString key = resolved.toCaseFolded();
        if (tried.contains(key))
            continue;
        tried.insert(key);
        if (!info.isFile() || (item.size_bytes > 0 && info.size() != item.size_bytes))
            continue;
        return resolved;
    }
    return std::nullopt;
}

QString CloudMerge::describe_sync_status(const ClipItem& item) const
{
    SyncStatusContext context;
    context.signed_in = !_settings.cloud_token.isEmpty();
    context.max_image_bytes = _cloud.limits().max_image_bytes;
    context.max_attachment_bytes = _cloud.limits().max_attachment_bytes;
    if (!_cloud_limits.isEmpty()) {
        context.quota_bytes = number_of(_cloud_limits, "image_quota_bytes", 1);
        context.used_bytes = std::max<qint64>(0, number_of(_cloud_limits, "image_used_bytes"));
    }
    const CloudOutbox& outbox = _cloud.outbox();
    context.upload_notice = [&outbox](const QString& digest) { return outbox.notices().value(digest); };
    return vexlo::describe_sync_status(item, context);
}

void CloudMerge::update_cloud_status(const QString& message)
{
    if (message == QStringLiteral("Облако подключено")) {
        _schedule_queue();
    } else if (message == QStringLiteral("Локальный режим")) {
        _cloud_limits = {};
        _storage = StorageDisplay();
        emit storage_changed();
    }
}

void CloudMerge::show_cloud_error(const QString& message)
{
    _cloud.report_error(message);
    emit history_changed();
    emit error_shown(message);
}

void CloudMerge::switch_account_owner(const QString& owner)
{
    if (!_store.switch_owner(owner))
        return;
    _auto_sync_seeded = false;
    _reset_paging();
    emit account_switched(); // the views start afresh and show the new history
}

void CloudMerge::_reset_paging()
{
    _requested_counts = {{TEXT, 20}, {IMAGE, 6}, {ATTACHMENT, 20}};
    _cloud_has_more = {{TEXT, true}, {IMAGE, true}, {ATTACHMENT, true}};
    _cloud_page_requests.clear();
}

QStringList CloudMerge::cloud_kinds_for_view(ViewKind kind, const QString& favorite_view_filter)
{
    switch (kind) {
    case ViewKind::all:
        return {TEXT, IMAGE, ATTACHMENT};
    case ViewKind::text:
        return {TEXT};
    case ViewKind::image:
        return {IMAGE};
    case ViewKind::attachment:
        return {ATTACHMENT};
    case ViewKind::favorite:
        if (favorite_view_filter == TEXT || favorite_view_filter == QLatin1String("code"))
            return {TEXT};
        if (favorite_view_filter == IMAGE)
            return {IMAGE};
        if (favorite_view_filter == ATTACHMENT)
            return {ATTACHMENT};
        return {TEXT, IMAGE, ATTACHMENT};
    }
    return {};
}

void CloudMerge::prefetch_nearby_cloud_page()
{
    if (_settings.cloud_token.isEmpty() || !hooks.paging_view)
        return;
    const PagingView view = hooks.paging_view();
    static const QStringList paged_filters {
        QStringLiteral("all"), TEXT, IMAGE, ATTACHMENT, QStringLiteral("screenshot"), QStringLiteral("regular_image")};
    if (view.refresh_running || !view.search_text.trimmed().isEmpty() || !view.category_filter.isEmpty()
        || !paged_filters.contains(view.content_type_filter))
        return;
    if (view.matching_count > (view.page_index + 2) * page_size)
        return;
    for (const QString& kind : cloud_kinds_for_view(view.view_kind, view.favorite_view_filter)) {
        if (!_cloud_has_more.value(kind, true) || _cloud_page_requests.contains(kind))
            continue;
        const int offset = _requested_counts.value(kind);
        _cloud_page_requests.insert(kind);
        _requested_counts.insert(kind, offset + page_size);
        _cloud.fetch_history_page(kind == IMAGE ? QStringLiteral("file") : kind, offset, page_size);
    }
}

void CloudMerge::on_history_page_finished(const QString& api_kind, int offset, int limit, int received_count)
{
    const QString kind = api_kind == QLatin1String("file") ? IMAGE : api_kind;
    _cloud_page_requests.remove(kind);
    if (received_count < 0) {
        // The same offset is asked for again at the next prefetch.
        _requested_counts.insert(kind, std::min(_requested_counts.value(kind), offset));
        return;
    }
    _requested_counts.insert(kind, std::max(_requested_counts.value(kind), offset + received_count));
    if (received_count < limit)
        _cloud_has_more.insert(kind, false);
    QTimer::singleShot(0, this, &CloudMerge::prefetch_nearby_cloud_page);
}

void CloudMerge::refresh_from_cloud()
{
    _cloud.outbox().clear_retry_times();
    queue_unsynced_local_items();
    _cloud.retry_outbox();
    _cloud.fetch_complete_history();
    _cloud.fetch_limits();
    emit history_changed();
}

} // namespace vexlo
