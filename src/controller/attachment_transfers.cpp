#include "controller/attachment_transfers.h"

#include "analysis/display_format.h"
#include "cloud/cloud_sync.h"
#include "controller/attachment_files.h"
#include "history/history_store.h"
#include "platform/file_reveal.h"
#include "settings/settings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vexlo {

namespace {

const QString UPLOAD = QStringLiteral("Загрузка");
const QString DOWNLOAD = QStringLiteral("Скачивание");
// A final state stays at least this long, and until the transfer has been visible this long in all.
constexpr int SUCCESS_HOLD_MS = 1400;
constexpr int FAILURE_HOLD_MS = 2600;
constexpr double SUCCESS_VISIBLE_SECONDS = 2.4;
constexpr double FAILURE_VISIBLE_SECONDS = 3.0;
constexpr int DOWNLOAD_HIDE_MS = 1200;

QString identifier_of(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toCaseFolded();
}

} // namespace

AttachmentTransfers::AttachmentTransfers(
    HistoryStore& store, CloudSync& cloud, Settings& settings, FileReveal* reveal, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _cloud(cloud)
    , _settings(settings)
    , _reveal(reveal)
{
    connect(
        &_cloud, &CloudSync::attachment_upload_progress, this, &AttachmentTransfers::show_attachment_upload_progress);
    connect(&_cloud, &CloudSync::attachment_upload_finished, this, &AttachmentTransfers::finish_attachment_upload);
    connect(&_cloud, &CloudSync::attachment_download_progress, this,
        &AttachmentTransfers::show_attachment_download_progress);
}

qint64 AttachmentTransfers::_now_ns() const
{
    if (hooks.monotonic_ns)
        return hooks.monotonic_ns();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed() + 1; // never 0: 0 means "no state"
}

void AttachmentTransfers::_later(int delay_ms, std::function<void()> work)
{
    if (hooks.later)
        hooks.later(delay_ms, std::move(work));
    else
        QTimer::singleShot(delay_ms, this, std::move(work));
}

bool AttachmentTransfers::upload_attachment_path(const QString& path, const QString& original_name)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QString absolute = info.absoluteFilePath();
    const qint64 size = info.size();
    const QString display = !original_name.isEmpty() ? file_name_part(original_name) : info.fileName();
    AttachmentOptions options;
    options.size_bytes = size;
    options.source_device = _settings.device_name;
    options.local_path = absolute;
    const AddResult added = _store.add_attachment(display, options);
    if (!added.entry || !added.is_new)
        return false; // already in the history: not uploaded again
    const ClipItemPtr item = added.entry;
    if (size > _cloud.limits().max_attachment_bytes) {
        emit history_changed();
        QTimer::singleShot(0, this, [this, display] { emit local_only_warning(local_attachment_warning(display)); });
        return true;
    }
    start_attachment_upload(item, absolute, display);
    return true;
}

QString AttachmentTransfers::local_attachment_warning(const QString& file_name) const
{
    return QStringLiteral("%1: больше %2 — добавлен локально и не отправлялся на сервер")
        .arg(file_name, format_bytes(double(_cloud.limits().max_attachment_bytes)));
}

void AttachmentTransfers::start_attachment_upload(
    const ClipItemPtr& item, const QString& path, const QString& original_name)
{
    if (!item)
        return;
    const QString key = attachment_transfer_key(*item);
    _upload_transfer_keys.insert(identifier_of(path), key);
    TransferState state;
    state.action = UPLOAD;
    state.total = QFileInfo(path).size();
    state.token = _now_ns();
    state.started_at = _now_seconds();
    update_attachment_transfer(key, state);
    emit history_changed();
    MediaUpload options;
    options.queued_digest = item->digest;
    options.original_name = !original_name.isEmpty() ? original_name : QFileInfo(path).fileName();
    options.favorite = item->is_favorite;
    options.created_at = item->created;
    _cloud.send_attachment(path, options);
}

void AttachmentTransfers::show_attachment_upload_progress(const QString& identifier, qint64 sent, qint64 total)
{
    const QString key = _upload_transfer_keys.value(identifier.toCaseFolded());
    if (key.isEmpty())
        return;
    const std::optional<TransferState> previous = transfer(key);
    TransferState state;
    state.action = UPLOAD;
    state.done = std::max<qint64>(0, sent);
    state.total = total > 0 ? total : (previous ? previous->total : 0);
    state.token = previous ? previous->token : _now_ns();
    state.started_at = previous ? previous->started_at : _now_seconds();
    update_attachment_transfer(key, state);
}

void AttachmentTransfers::finish_attachment_upload(const QString& identifier, bool success)
{
    const QString key = _upload_transfer_keys.take(identifier.toCaseFolded());
    if (key.isEmpty())
        return;
    const std::optional<TransferState> previous = transfer(key);
    TransferState state;
    state.action = UPLOAD;
    state.total = std::max<qint64>(1, previous ? previous->total : 0);
    state.done = success ? state.total : (previous ? previous->done : 0);
    state.failed = !success;
    state.token = _now_ns();
    state.started_at = previous ? previous->started_at : _now_seconds();
    update_attachment_transfer(key, state);
    if (success)
        emit sound_requested(QStringLiteral("success"));
    const double elapsed = _now_seconds() - state.started_at;
    const double visible = success ? SUCCESS_VISIBLE_SECONDS : FAILURE_VISIBLE_SECONDS;
    const int hold = success ? SUCCESS_HOLD_MS : FAILURE_HOLD_MS;
    const int delay = std::max(hold, int(std::ceil((visible - elapsed) * 1000)));
    const qint64 token = state.token;
    _later(delay, [this, key, token] { clear_attachment_transfer(key, token); });
}

void AttachmentTransfers::show_attachment_download_progress(const QString& name, qint64 received, qint64 total)
{
    const qint64 done = std::max<qint64>(0, received);
    const qint64 all = std::max<qint64>(0, total);
    emit download_progress(DOWNLOAD, name, done, all);
    if (all > 0 && done >= all)
        _later(DOWNLOAD_HIDE_MS, [this, name] { emit download_progress_finished(DOWNLOAD, name); });
}

void AttachmentTransfers::update_attachment_transfer(
    const QString& transfer_key, const std::optional<TransferState>& state)
{
    if (state)
        _attachment_transfers.insert(transfer_key, *state);
    else
        _attachment_transfers.remove(transfer_key);
    emit transfer_changed(transfer_key);
}

void AttachmentTransfers::clear_attachment_transfer(const QString& transfer_key, qint64 token)
{
    // A newer transfer of the same file is never cleared by an older timer.
    const auto it = _attachment_transfers.constFind(transfer_key);
    if (it == _attachment_transfers.constEnd() || it->token != token)
        return;
    update_attachment_transfer(transfer_key, std::nullopt);
}

std::optional<TransferState> AttachmentTransfers::transfer(const QString& transfer_key) const
{
    const auto it = _attachment_transfers.constFind(transfer_key);
    if (it == _attachment_transfers.constEnd())
        return std::nullopt;
    return *it;
}

bool AttachmentTransfers::show_attachment_in_explorer(const ClipItem& item)
{
    if (item.kind != ClipKind::attachment || !_reveal)
        return false;
    const QString path = local_attachment_path(item);
    if (path.isEmpty())
        return false; // a file that no longer exists: nothing happens
    return _reveal->reveal(path);
}

} // namespace vexlo
