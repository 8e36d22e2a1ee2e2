// Uploads of local clips. Texts leave the device only encrypted; images and attachments stream from disk
// as multipart bodies, and every attempt is recorded in the outbox before it is made.
#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"
#include "common/iso_time.h"
#include "cloud/multipart_body.h"

#include "settings/settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace vexlo {

namespace {

const QString CANNOT_OPEN_FILE = QStringLiteral("Не удалось открыть файл");

QString fallback_digest(const QString& prefix, const QString& content)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((prefix + content).toUtf8(), QCryptographicHash::Sha256).toHex());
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

} // namespace

QNetworkReply* CloudSync::_send_multipart(const QString& path, QHttpMultiPart* body, ReplyHandler handler)
{
    QNetworkRequest request(QUrl(settings.cloud_url + path));
    request.setRawHeader("Authorization", "Bearer " + settings.cloud_token.toUtf8());
    QNetworkReply* reply = network->post(request, body);
    body->setParent(reply); // the body and its file live exactly as long as the request
    connect(reply, &QNetworkReply::finished, this, [reply, handler = std::move(handler)] {
        const CloudReply result = CloudReply::read(reply);
        if (handler)
            handler(reply, result);
        reply->deleteLater();
    });
    return reply;
}

void CloudSync::send_text(const QString& text, const QString& html, bool queue_on_failure, const QString& queued_digest,
    bool favorite, std::optional<double> created_at, const QString& category)
{
    const QString digest
        = !queued_digest.isEmpty() ? queued_digest : fallback_digest(QStringLiteral("text:"), text + html);
    const QString token = settings.cloud_token;
    if (token.isEmpty()) {
        if (queue_on_failure)
            _queue(text_entry(digest, text, html, favorite, created_at, category));
        return;
    }
    const auto encrypted = encrypt_clip(token, text, html);
    const auto key = account_key(token, false);
    if (!encrypted || !key) {
        _outbox_inflight.remove(digest);
        emit operation_error(KEY_UNAVAILABLE_MESSAGE);
        return;
    }
    QJsonObject body = *encrypted;
    body.insert(QLatin1String("content_hash"), content_hash(*key, text, html));
    if (created_at)
        body.insert(QLatin1String("created_at"), local_iso_time(*created_at));
    body.insert(QLatin1String("favorite"), favorite);
    body.insert(QLatin1String("category"), category);
    const QString owner = _outbox_owner;
    _send_json("POST", QStringLiteral("/v1/clips/text"), body, true,
        [this, owner, digest, text, html, favorite, created_at, category, queue_on_failure](
            QNetworkReply*, const CloudReply& result) {
            _outbox_inflight.remove(digest);
            // The account changed while the text was on its way: its outbox and its history
            // entries belong to the other account now and must not be touched.
            if (owner != _outbox_owner)
                return;
            if (result.status != 200) {
                if (queue_on_failure)
                    _queue(text_entry(digest, text, html, favorite, created_at, category));
                return;
            }
            _remove_queued(digest);
            _next_turn([this] { retry_outbox(); });
            QJsonObject record = result.object();
            if (record_text(record, "id").isEmpty())
                return;
            emit upload_acknowledged(digest, record);
            decrypt_clip(settings.cloud_token, record);
            emit history_received(QJsonArray {record});
        });
}

void CloudSync::send_file(const QString& path, bool queue_on_failure, const QString& queued_digest,
    const QString& original_name, const QString& category, bool favorite, std::optional<double> created_at)
{
    const QString digest = !queued_digest.isEmpty() ? queued_digest : fallback_digest(QStringLiteral("file:"), path);
    const QString name = upload_file_name(original_name, path);
    if (queue_on_failure && _outbox_inflight.contains(digest))
        return;
    _queue(media_entry(QStringLiteral("file"), path, digest, name, category, favorite, created_at));
    if (settings.cloud_token.isEmpty())
        return;
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        _outbox_inflight.remove(digest);
        return;
    }
    _outbox_inflight.insert(digest);
    QHttpMultiPart* body = multipart_upload_body(file, name, media_fields(&category, favorite, created_at));
    _send_multipart(
        QStringLiteral("/v1/clips/file"), body, [this, digest](QNetworkReply* reply, const CloudReply& result) {
            _finish_media_upload(reply, result, digest, QStringLiteral("file"));
            fetch_limits();
        });
}

void CloudSync::send_attachment(const QString& path, bool queue_on_failure, const QString& queued_digest,
    const QString& original_name, bool favorite, std::optional<double> created_at)
{
    const QString progress_name = resolved_path(path);
    const QString digest
        = !queued_digest.isEmpty() ? queued_digest : fallback_digest(QStringLiteral("attachment:"), path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        _outbox_inflight.remove(digest);
        emit operation_error(CANNOT_OPEN_FILE);
        return;
    }
    if (info.size() > max_attachment_bytes) {
        _outbox_inflight.remove(digest);
        return;
    }
    if (queue_on_failure && _outbox_inflight.contains(digest))
        return;
    const QString name = upload_file_name(original_name, path);
    _queue(media_entry(QStringLiteral("attachment"), path, digest, name, QString(), favorite, created_at));
    if (settings.cloud_token.isEmpty()) {
        emit attachment_upload_finished(progress_name, false);
        return;
    }
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        _outbox_inflight.remove(digest);
        emit operation_error(CANNOT_OPEN_FILE);
        emit attachment_upload_finished(progress_name, false);
        return;
    }
    _outbox_inflight.insert(digest);
    QHttpMultiPart* body = multipart_upload_body(file, name, media_fields(nullptr, favorite, created_at));
    QNetworkReply* reply = _send_multipart(QStringLiteral("/v1/clips/attachment"), body,
        [this, digest, progress_name](QNetworkReply* finished, const CloudReply& result) {
            const bool success = _finish_media_upload(finished, result, digest, QStringLiteral("attachment"));
            emit attachment_upload_finished(progress_name, success);
            fetch_limits();
        });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, progress_name](qint64 sent, qint64 total) {
        // The network layer ends with a report of 0 of 0, which would only reset a progress bar.
        if (total > 0)
            emit attachment_upload_progress(progress_name, sent, total);
    });
}

} // namespace vexlo
