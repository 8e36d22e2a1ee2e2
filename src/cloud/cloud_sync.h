#pragma once

#include "common/constants.h"
#include "cloud/cloud_clock.h"
#include "cloud/cloud_reply.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWebSocket;

namespace vexlo {

class Settings;

// The client of the cloud service. One instance lives beside the main window for the whole process and
// talks to the rest of the program only through its signals and the operations below. Its concerns are
// spread over several files: the request layer and construction (cloud_sync.cpp), the session
// (cloud_session.cpp), the realtime channel (cloud_realtime.cpp), the outbox (cloud_outbox.cpp), uploads
// (cloud_uploads.cpp), downloads, history pages and account services (their own files).
class CloudSync : public QObject {
    Q_OBJECT

public:
    using ReplyHandler = std::function<void(QNetworkReply*, const CloudReply&)>;

    explicit CloudSync(Settings& settings, QObject* parent = nullptr);
    ~CloudSync() override;

    // ---- request layer ----
    // Sends one request to `cloud_url` + `path`; `handler` runs when the reply has ended (the reply is
    // deleted afterwards). JSON bodies go out as UTF-8 with Content-Type "application/json".
    QNetworkReply* _send(const QByteArray& verb, const QString& path, const QByteArray& body, bool bearer,
        ReplyHandler handler, const QByteArray& content_type = QByteArrayLiteral("application/json"));
    QNetworkReply* _send_json(
        const QByteArray& verb, const QString& path, const QJsonObject& body, bool bearer, ReplyHandler handler);
    void _next_turn(std::function<void()> work);

    // ---- session ----
    void authenticate(const QString& email, const QString& password, bool register_account = false);
    void verify_registration(const QString& email, const QString& code);
    bool refresh_session(bool force = false);
    void change_password(const QString& current_password, const QString& new_password);
    void request_password_reset(const QString& email);
    void confirm_password_reset(const QString& email, const QString& code, const QString& new_password);
    void logout();
    void logout_all();
    static QString _device_id_from_token(const QString& token);
    static qint64 _token_expires_at(const QString& token);
    // This computer's stable identity at the service and the platform name sent with every sign-in.
    static QString host_device_key();
    static QString host_platform();

    // ---- account key ----
    void sync_encryption_key();

    // ---- realtime channel ----
    void connect_socket();
    static QUrl websocket_url(const QString& cloud_url, const QString& token);
    void _handle_socket_message(const QString& message);

    // ---- outbox ----
    QString _outbox_path() const;
    QJsonArray _read_outbox() const;
    void _write_outbox(const QJsonArray& entries);
    void _queue(const QJsonObject& entry);
    void queue_many(const QJsonArray& entries);
    void _remove_queued(const QString& digest);
    bool _finish_media_upload(
        QNetworkReply* reply, const CloudReply& result, const QString& digest, const QString& kind);
    void retry_outbox();
    void _adopt_legacy_outbox(const QString& owner);
    // Delay before the next attempt after `failures` failed media uploads: 30, 60, 120, 240, then 300 s.
    static double upload_backoff_seconds(int failures);

    // ---- uploads ----
    void send_text(const QString& text, const QString& html = QString(), bool queue_on_failure = true,
        const QString& queued_digest = QString(), bool favorite = false,
        std::optional<double> created_at = std::nullopt, const QString& category = QStringLiteral("other"));
    void send_file(const QString& path, bool queue_on_failure = true, const QString& queued_digest = QString(),
        const QString& original_name = QString(), const QString& category = QStringLiteral("other"),
        bool favorite = false, std::optional<double> created_at = std::nullopt);
    void send_attachment(const QString& path, bool queue_on_failure = true, const QString& queued_digest = QString(),
        const QString& original_name = QString(), bool favorite = false,
        std::optional<double> created_at = std::nullopt);

    // ---- transfers: uploads, downloads and export (cloud_uploads.cpp, cloud_downloads.cpp) ----
    // Posts a multipart body (which the reply then owns, with the file it streams) to `cloud_url` + `path`.
    QNetworkReply* _send_multipart(const QString& path, QHttpMultiPart* body, ReplyHandler handler);
    void _download_file(const QString& file_name, const QString& source_device, const QJsonObject& event);
    void download_thumbnail(const QString& file_name, const QString& source_device, const QJsonObject& event);
    void download_original_for_copy(const QString& file_name);
    void download_original_for_save(const QString& file_name);
    void download_original_for_multi_copy(const QString& file_name);
    void download_attachment_for_save(const QString& file_name, const QString& original_name);
    void download_attachment_for_copy(const QString& file_name, const QString& original_name);
    void download_export(const QString& target_path);
    // "/v1/files/{file_name}": the service's name is an opaque path segment, encoded in full.
    static QString file_path(const QString& file_name);

    // ---- history pages and availability (cloud_pages.cpp) ----
    void fetch_complete_history();
    void fetch_history_page(const QString& kind, int offset, int limit);
    void fetch_history();
    void check_availability(const QStringList& event_ids);
    // The query of one list call: "?kind=..&limit=.." with "&offset=.." or the cursor of `after`.
    static QString history_query(const QString& kind, int limit, int offset, const QJsonObject& after = {});

    // ---- account services (cloud_account.cpp) ----
    void fetch_limits();
    void update_setting(const QString& name, bool value);
    void fetch_devices();
    void delete_device(const QString& target_device_id);
    void rename_device(const QString& target_device_id, const QString& name);
    void rename_current_device(const QString& name);
    void create_pairing();
    void set_favorite(const QString& event_id, bool favorite, const std::optional<QString>& hotkey = std::nullopt);
    void delete_clip(const QString& event_id);
    void delete_clips(const QString& kind);
    void report_error(const QString& message);

    Settings& settings;
    QString _outbox_owner;
    QString device_id;
    std::optional<QString> pending_auth_key;
    QString device_key; // sent with sign-in and registration
    QString platform;
    QNetworkAccessManager* network = nullptr;
    QWebSocket* socket = nullptr;
    QTimer* reconnect_timer = nullptr;
    QTimer* outbox_timer = nullptr;
    QSet<QString> _outbox_inflight;
    qint64 max_attachment_bytes = MAX_ATTACHMENT_SIZE;
    qint64 max_image_bytes = 10485760;
    QHash<QString, double> _upload_retry_after;
    QHash<QString, int> _upload_failures;
    QHash<QString, QString> _upload_error_notice;
    QSet<QString> _thumbnail_inflight;
    QHash<QString, QJsonObject> _history_cursors;
    bool _complete_history_inflight = false;
    bool _refresh_inflight = false;
    double _refresh_blocked_until = 0;
    double _last_refresh_at = 0;
    bool _auth_warning_shown = false;
    SecondsClock wall_clock;
    SecondsClock monotonic_clock;

signals:
    void authenticated(bool ok, const QString& message);
    void registration_code_sent(const QString& email, const QString& message);
    void password_result(bool ok, const QString& action, const QString& message);
    void account_owner_changed(const QString& owner);
    void status_changed(const QString& message);
    void operation_error(const QString& message);
    void text_received(const QString& text, const QString& source_device, const QJsonObject& event);
    void attachment_received(const QJsonObject& event);
    void clip_deleted(const QString& clip_id);
    void clips_deleted(const QJsonObject& event);
    void favorite_changed(const QString& clip_id, bool favorite, const QString& hotkey);
    void upload_acknowledged(const QString& digest, const QJsonObject& record);
    void attachment_upload_progress(const QString& path, qint64 sent, qint64 total);
    void attachment_upload_finished(const QString& path, bool success);
    void history_received(const QJsonArray& records);
    void history_page_finished(const QString& kind, int offset, int limit, int received_count);
    void availability_received(const QJsonObject& record);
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
    void limits_received(const QJsonObject& limits);
    void devices_received(const QJsonArray& devices);
    void devices_error(const QString& message);
    void pairing_ready(const QByteArray& png, int expires_in);
    void favorite_result(const QString& clip_id, bool favorite, bool success, const QString& message);

private:
    void _finish_authentication(const CloudReply& result, const QString& email, bool registration);
    void _password_call(const QString& action, const QString& endpoint, const QJsonObject& body, bool bearer);
    void _on_any_reply_finished(QNetworkReply* reply);
    void _on_socket_connected();
    void _on_socket_lost();
    void _on_socket_error();
    bool _start_outbox_entry(const QJsonObject& entry);
    double _now() const { return wall_clock(); }
    bool _socket_failed = false;
    quint64 _refresh_serial = 0; // identifies the refresh request whose answer may clear the in-flight mark  // the
                                 // current attempt failed; the socket may still say "connecting"

    // ---- transfers and pages (private helpers) ----
    void _download_to_memory(const QString& path, std::function<void(const CloudReply&)> done);
    void _download_original(const QString& file_name, void (CloudSync::*received)(const QByteArray&, const QString&),
        const QString& failure);
    void _download_attachment(const QString& file_name, const QString& original_name, bool for_copy);
    void _walk_history(const QString& kind, int page, const QJsonObject& after, std::shared_ptr<int> walks_left);
};

} // namespace vexlo
