#pragma once

#include "common/constants.h"
#include "cloud/cloud_clock.h"
#include "cloud/cloud_reply.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QNetworkReply;
class QTimer;

namespace vexlo {

class CloudOutbox;
class CloudRequests;
class CloudSession;
class Settings;

// The sizes the service accepts, as its limits record last said.
struct CloudLimits {
    qint64 max_attachment_bytes = MAX_ATTACHMENT_SIZE;
    qint64 max_image_bytes = 10485760;
};

// How a text is offered for upload.
struct TextUpload {
    QString html;
    // A failed attempt is queued in the outbox (attempts made from the outbox already are).
    bool queue_on_failure = true;
    // The outbox digest of the entry; empty derives one from the content.
    QString queued_digest;
    bool favorite = false;
    std::optional<double> created_at;
    QString category = QStringLiteral("other");
};

// How an image or an attachment is offered for upload.
struct MediaUpload {
    bool queue_on_failure = true;
    QString queued_digest;
    // The name the service keeps; empty takes the file's own name.
    QString original_name;
    // Images only: "screenshot" or anything else for "other".
    QString category = QStringLiteral("other");
    bool favorite = false;
    std::optional<double> created_at;
};

// Transfers of clip contents: uploads of texts (encrypted), images and attachments (streamed from disk),
// the retry of what waits in the outbox, and downloads of stored files (images and thumbnails into
// memory, attachments and the account export streamed to disk).
class CloudTransfers : public QObject {
    Q_OBJECT

public:
    CloudTransfers(Settings& settings, CloudRequests& requests, CloudSession& session, CloudOutbox& outbox,
        const CloudLimits& limits, QObject* parent = nullptr);

    // ---- uploads (cloud_uploads.cpp) ----
    void send_text(const QString& text, const TextUpload& options = {});
    void send_file(const QString& path, const MediaUpload& options = {});
    void send_attachment(const QString& path, const MediaUpload& options = {});
    // Starts the next due entries of the outbox (one upload at a time).
    void retry_outbox();
    // Ends an image or attachment upload: true when the service accepted it.
    bool finish_media_upload(const CloudReply& result, const QString& digest, const QString& kind);
    // The periodic retry of the outbox.
    QTimer* retry_timer() const { return _retry_timer; }
    // The monotonic clock measures upload back-off, which must not jump when the system time changes.
    void set_monotonic_clock(SecondsClock clock) { _monotonic_clock = std::move(clock); }

    // ---- downloads (cloud_downloads.cpp) ----
    void download_file(const QString& file_name, const QString& source_device, const QJsonObject& event);
    void download_thumbnail(const QString& file_name, const QString& source_device, const QJsonObject& event);
    void download_original_for_copy(const QString& file_name);
    void download_original_for_save(const QString& file_name);
    void download_original_for_multi_copy(const QString& file_name);
    void download_attachment_for_save(const QString& file_name, const QString& original_name);
    void download_attachment_for_copy(const QString& file_name, const QString& original_name);
    void download_export(const QString& target_path);
    // "/v1/files/{file_name}": the service's name is an opaque path segment, encoded in full.
    static QString file_path(const QString& file_name);
    // Thumbnails on their way, by clip id (or file name without one).
    const QSet<QString>& thumbnails_running() const { return _thumbnail_inflight; }

signals:
    void operation_error(const QString& message);
    void upload_acknowledged(const QString& digest, const QJsonObject& record);
    void attachment_upload_progress(const QString& path, qint64 sent, qint64 total);
    void attachment_upload_finished(const QString& path, bool success);
    void history_received(const QJsonArray& records);
    void attachment_received(const QJsonObject& event);
    // An upload of an image or attachment ended either way: the account's usage changed.
    void usage_changed();
    void file_received(
        const QByteArray& data, const QString& file_name, const QString& source_device, const QJsonObject& event);
    void thumbnail_received(
        const QByteArray& data, const QString& file_name, const QString& source_device, const QJsonObject& event);
    void copy_file_received(const QByteArray& data, const QString& file_name);
    void save_file_received(const QByteArray& data, const QString& file_name);
    void multi_copy_file_received(const QByteArray& data, const QString& file_name);
    void save_attachment_received(
        const QString& temporary_path, const QString& file_name, const QString& original_name);
    void copy_attachment_received(
        const QString& temporary_path, const QString& file_name, const QString& original_name);
    void attachment_download_progress(const QString& original_name, qint64 received, qint64 total);
    void export_ready(const QString& path);

private:
    bool _start_outbox_entry(const QJsonObject& entry);
    void _download_to_memory(const QString& path, std::function<void(const CloudReply&)> done);
    void _download_original(const QString& file_name,
        void (CloudTransfers::*received)(const QByteArray&, const QString&), const QString& failure);
    void _download_attachment(const QString& file_name, const QString& original_name, bool for_copy);

    Settings& _settings;
    CloudRequests& _requests;
    CloudSession& _session;
    CloudOutbox& _outbox;
    const CloudLimits& _limits;
    QTimer* _retry_timer = nullptr;
    QSet<QString> _thumbnail_inflight;
    SecondsClock _monotonic_clock;
};

} // namespace vexlo
