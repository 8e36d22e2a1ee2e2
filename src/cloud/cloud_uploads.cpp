// Uploads of local clips. Texts leave the device only encrypted; images and attachments stream from disk
// as multipart bodies, and every attempt is recorded in the outbox before it is made.
#include "cloud/account_key.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_transfers.h"
#include "cloud/multipart_body.h"
#include "cloud/one_shot_body.h"

#include "common/iso_time.h"
#include "common/json_text.h"
#include "common/sha256.h"
#include "settings/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace vexlo {

namespace {

const QString CANNOT_OPEN_FILE = QStringLiteral("Не удалось открыть файл");

QString fallback_digest(const QString& prefix, const QString& content)
{
    return sha256_hex((prefix + content).toUtf8());
}

QJsonValue created_value(std::optional<double> created_at)
{
    return created_at ? QJsonValue(*created_at) : QJsonValue(QJsonValue::Null);
}

QJsonObject text_entry(const QString& digest, const QString& text, const QString& html, bool favorite,
    std::optional<double> created_at, const QString& category)
{
    return QJsonObject {
        {QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("digest"), digest},
        {QStringLiteral("text"), text},
        {QStringLiteral("html"), html},
        {QStringLiteral("category"), category},
        {QStringLiteral("favorite"), favorite},
        {QStringLiteral("created_at"), created_value(created_at)},
    };
}

QJsonObject media_entry(const QString& kind, const QString& path, const QString& digest, const QString& name,
    const QString& category, bool favorite, std::optional<double> created_at)
{
    QJsonObject entry {
        {QStringLiteral("kind"), kind},
        {QStringLiteral("digest"), digest},
        {QStringLiteral("path"), path},
        {QStringLiteral("original_name"), name},
        {QStringLiteral("favorite"), favorite},
        {QStringLiteral("created_at"), created_value(created_at)},
    };
    if (!category.isNull())
        entry.insert(QStringLiteral("category"), category);
    return entry;
}

// The text parts after the file: `category` for images only, then `favorite`, then `created_at` when it
// is given and not 0.
QList<QPair<QByteArray, QByteArray>> media_fields(
    const QString* category, bool favorite, std::optional<double> created_at)
{
    QList<QPair<QByteArray, QByteArray>> fields;
    if (category)
        fields.append({QByteArrayLiteral("category"),
            *category == QLatin1String("screenshot") ? QByteArrayLiteral("screenshot") : QByteArrayLiteral("other")});
    fields.append({QByteArrayLiteral("favorite"), favorite ? QByteArrayLiteral("true") : QByteArrayLiteral("false")});
    if (created_at && *created_at != 0)
        fields.append({QByteArrayLiteral("created_at"), utc_iso_time(*created_at).toLatin1()});
    return fields;
}

// The absolute path with links resolved, by which the attachment transfer is known to its watchers.
QString resolved_path(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString digest_of(const QJsonObject& entry)
{
    return record_text(entry, "digest");
}

bool is_file(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<double> created_at_of(const QJsonObject& entry)
{
    const QJsonValue value = entry.value(QLatin1String("created_at"));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

constexpr int OUTBOX_RETRY_INTERVAL_MS = 15000;

} // namespace

CloudTransfers::CloudTransfers(Settings& settings, CloudRequests& requests, CloudSession& session, CloudOutbox& outbox,
    const CloudLimits& limits, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _requests(requests)
    , _session(session)
    , _outbox(outbox)
    , _limits(limits)
    , _monotonic_clock(&monotonic_clock_seconds)
{
    _retry_timer = new QTimer(this);
    _retry_timer->setInterval(OUTBOX_RETRY_INTERVAL_MS);
    connect(_retry_timer, &QTimer::timeout, this, &CloudTransfers::retry_outbox);
    _retry_timer->start();
}

void CloudTransfers::send_text(const QString& text, const TextUpload& options)
{
    const QString& html = options.html;
    const bool queue_on_failure = options.queue_on_failure;
    const QString& queued_digest = options.queued_digest;
    const bool favorite = options.favorite;
    const std::optional<double> created_at = options.created_at;
    const QString& category = options.category;
    const QString digest
        = !queued_digest.isEmpty() ? queued_digest : fallback_digest(QStringLiteral("text:"), text + html);
    const QString token = _settings.cloud_token;
    if (token.isEmpty()) {
        if (queue_on_failure)
            _outbox.queue(text_entry(digest, text, html, favorite, created_at, category));
        return;
    }
    const auto encrypted = encrypt_clip(token, text, html);
    const auto key = account_key(token, false);
    if (!encrypted || !key) {
        _outbox.release(digest);
        emit operation_error(KEY_UNAVAILABLE_MESSAGE);
        return;
    }
    QJsonObject body = *encrypted;
    body.insert(QLatin1String("content_hash"), content_hash(*key, text, html));
    if (created_at)
        body.insert(QLatin1String("created_at"), local_iso_time(*created_at));
    body.insert(QLatin1String("favorite"), favorite);
    body.insert(QLatin1String("category"), category);
    const QString owner = _session.owner();
    auto* once = new OneShotBody;
    once->content_type = "application/json";
    once->append(QJsonDocument(body).toJson(QJsonDocument::Compact));
    once->open(QIODevice::ReadOnly);
    _requests.send_upload(QStringLiteral("/v1/clips/text"), once,
        [this, owner, digest, text, html, favorite, created_at, category, queue_on_failure](
            QNetworkReply*, const CloudReply& result) {
            _outbox.release(digest);
            // The account changed while the text was on its way: its outbox and its history
            // entries belong to the other account now and must not be touched.
            if (owner != _session.owner())
                return;
            if (result.status != 200) {
                // A lost or refused reply is a failed attempt: the entry waits out its back-off and is
                // then encrypted afresh.
                _outbox.record_failure(digest, _monotonic_clock());
                if (queue_on_failure)
                    _outbox.queue(text_entry(digest, text, html, favorite, created_at, category));
                return;
            }
            _outbox.record_success(digest);
            next_turn(this, [this] { retry_outbox(); });
            QJsonObject record = result.object();
            if (record_text(record, "id").isEmpty())
                return;
            emit upload_acknowledged(digest, record);
            decrypt_clip(_settings.cloud_token, record);
            emit history_received(QJsonArray {record});
        });
}

void CloudTransfers::send_file(const QString& path, const MediaUpload& options)
{
    const bool queue_on_failure = options.queue_on_failure;
    const QString& queued_digest = options.queued_digest;
    const QString& original_name = options.original_name;
    const QString& category = options.category;
    const bool favorite = options.favorite;
    const std::optional<double> created_at = options.created_at;
    const QString digest = !queued_digest.isEmpty() ? queued_digest : fallback_digest(QStringLiteral("file:"), path);
    const QString name = upload_file_name(original_name, path);
    if (queue_on_failure && _outbox.is_inflight(digest))
        return;
    _outbox.queue(media_entry(QStringLiteral("file"), path, digest, name, category, favorite, created_at));
    if (_settings.cloud_token.isEmpty())
        return;
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        _outbox.release(digest);
        return;
    }
    _outbox.mark_inflight(digest);
    OneShotBody* body = multipart_upload_stream(file, name, media_fields(&category, favorite, created_at));
    _requests.send_upload(
        QStringLiteral("/v1/clips/file"), body, [this, digest](QNetworkReply*, const CloudReply& result) {
            finish_media_upload(result, digest, QStringLiteral("file"));
            emit usage_changed();
        });
}

void CloudTransfers::send_attachment(const QString& path, const MediaUpload& options)
{
    const bool queue_on_failure = options.queue_on_failure;
    const QString& queued_digest = options.queued_digest;
    const QString& original_name = options.original_name;
    const bool favorite = options.favorite;
    const std::optional<double> created_at = options.created_at;
    const QString progress_name = resolved_path(path);
    const QString digest
        = !queued_digest.isEmpty() ? queued_digest : fallback_digest(QStringLiteral("attachment:"), path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        _outbox.release(digest);
        emit operation_error(CANNOT_OPEN_FILE);
        return;
    }
    if (info.size() > _limits.max_attachment_bytes) {
        _outbox.release(digest);
        return;
    }
    if (queue_on_failure && _outbox.is_inflight(digest))
        return;
    const QString name = upload_file_name(original_name, path);
    _outbox.queue(media_entry(QStringLiteral("attachment"), path, digest, name, QString(), favorite, created_at));
    if (_settings.cloud_token.isEmpty()) {
        emit attachment_upload_finished(progress_name, false);
        return;
    }
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        _outbox.release(digest);
        emit operation_error(CANNOT_OPEN_FILE);
        emit attachment_upload_finished(progress_name, false);
        return;
    }
    _outbox.mark_inflight(digest);
    OneShotBody* body = multipart_upload_stream(file, name, media_fields(nullptr, favorite, created_at));
    QNetworkReply* reply = _requests.send_upload(QStringLiteral("/v1/clips/attachment"), body,
        [this, digest, progress_name](QNetworkReply*, const CloudReply& result) {
            const bool success = finish_media_upload(result, digest, QStringLiteral("attachment"));
            emit attachment_upload_finished(progress_name, success);
            emit usage_changed();
        });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, progress_name](qint64 sent, qint64 total) {
        // The network layer ends with a report of 0 of 0, which would only reset a progress bar.
        if (total > 0)
            emit attachment_upload_progress(progress_name, sent, total);
    });
}

void CloudTransfers::retry_outbox()
{
    if (_settings.cloud_token.isEmpty())
        return;
    int capacity = std::max(0, 1 - int(_outbox.inflight().size()));
    if (capacity == 0)
        return;
    const double now = _monotonic_clock();
    const QJsonArray entries = _outbox.read();
    for (const QJsonValue& value : entries) {
        if (capacity == 0)
            break;
        const QJsonObject entry = value.toObject();
        const QString digest = digest_of(entry);
        if (digest.isEmpty() || _outbox.is_inflight(digest))
            continue;
        if (_outbox.waiting(digest, now))
            continue;
        if (_start_outbox_entry(entry))
            --capacity;
    }
}

bool CloudTransfers::_start_outbox_entry(const QJsonObject& entry)
{
    const QString digest = digest_of(entry);
    const QString kind = record_text(entry, "kind");
    const bool favorite = json_truth(entry.value(QLatin1String("favorite")));
    const auto created_at = created_at_of(entry);
    QString category = record_text(entry, "category");
    if (category.isEmpty())
        category = QStringLiteral("other");
    _outbox.mark_inflight(digest);
    if (kind == QLatin1String("text")) {
        send_text(record_text(entry, "text"),
            TextUpload {record_text(entry, "html"), false, digest, favorite, created_at, category});
        return true;
    }
    const QString path = record_text(entry, "path");
    if (!is_file(path)) {
        _outbox.release(digest); // the entry waits until its file is offered again
        return false;
    }
    if (kind == QLatin1String("attachment")) {
        if (QFileInfo(path).size() > _limits.max_attachment_bytes) {
            _outbox.release(digest);
            return false;
        }
        send_attachment(
            path, MediaUpload {false, digest, record_text(entry, "original_name"), QString(), favorite, created_at});
        return true;
    }
    send_file(path, MediaUpload {false, digest, record_text(entry, "original_name"), category, favorite, created_at});
    return true;
}

bool CloudTransfers::finish_media_upload(const CloudReply& result, const QString& digest, const QString& kind)
{
    _outbox.release(digest);
    const QJsonObject record = result.object();
    const bool accepted = result.status == 200 && !record_text(record, "id").isEmpty()
        && record_text(record, "kind") == kind && !record_text(record, "file_name").isEmpty();
    if (accepted) {
        emit upload_acknowledged(digest, record);
        if (kind == QLatin1String("attachment"))
            emit attachment_received(record);
        else
            emit history_received(QJsonArray {record});
        _outbox.record_success(digest);
        next_turn(this, [this] { retry_outbox(); });
        return true;
    }

    _outbox.record_failure(digest, _monotonic_clock());
    if (result.status == 401) {
        _session.refresh_session(true);
        return false;
    }
    _outbox.show_failure_notice(digest, result);
    return false;
}

} // namespace vexlo
