#pragma once

#include "cloud/cloud_clock.h"
#include "cloud/cloud_reply.h"
#include "cloud/cloud_transfers.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vexlo {

class CloudOutbox;
class CloudRealtime;
class CloudRequests;
class CloudSession;
class Settings;

// The client of the cloud service. One instance lives for the whole process and talks to the rest of the
// program only through its signals and the operations below. It is a façade over the parts that do the
// work: the request layer (CloudRequests), the session (CloudSession), the outbox (CloudOutbox), the
// transfers (CloudTransfers) and the realtime channel (CloudRealtime). History pages and account services
// are its own operations (cloud_pages.cpp, cloud_account.cpp).
class CloudSync : public QObject {
    Q_OBJECT

public:
    explicit CloudSync(Settings& settings, QObject* parent = nullptr);
    ~CloudSync() override;

    CloudRequests& requests() const { return *_requests; }
    CloudSession& session() const { return *_session; }
    CloudOutbox& outbox() const { return *_outbox; }
    CloudTransfers& transfers() const { return *_transfers; }
    CloudRealtime& realtime() const { return *_realtime; }
    CloudLimits& limits() { return _limits; }
    const CloudLimits& limits() const { return _limits; }

    // ---- session ----
    void authenticate(const QString& email, const QString& password, bool register_account = false);
    void verify_registration(const QString& email, const QString& code);
    bool refresh_session(bool force = false);
    void change_password(const QString& current_password, const QString& new_password);
    void request_password_reset(const QString& email);
    void confirm_password_reset(const QString& email, const QString& code, const QString& new_password);
    void logout();
    void logout_all();
    // The account that owns the local queue and history ("local" while signed out).
    QString owner() const;
    QString device_id() const;

    // ---- account key ----
    void sync_encryption_key();

    // ---- realtime channel ----
    void connect_socket();

    // ---- outbox and uploads ----
    void queue_many(const QJsonArray& entries);
    // Entries left the local history: their queued uploads go too, signed in or not.
    void withdraw_queued(const QStringList& digests);
    void retry_outbox();
    void send_text(const QString& text, const TextUpload& options = {});
    void send_file(const QString& path, const MediaUpload& options = {});
    void send_attachment(const QString& path, const MediaUpload& options = {});

    // ---- downloads ----
    void download_thumbnail(const QString& file_name, const QString& source_device, const QJsonObject& event);
    void download_original_for_copy(const QString& file_name);
    void download_original_for_save(const QString& file_name);
    void download_original_for_multi_copy(const QString& file_name);
    void download_attachment_for_save(const QString& file_name, const QString& original_name);
    void download_attachment_for_copy(const QString& file_name, const QString& original_name);
    void download_export(const QString& target_path);

    // ---- history pages and availability (cloud_pages.cpp) ----
    void fetch_complete_history();
    void fetch_history_page(const QString& kind, int offset, int limit);
    void fetch_history();
    void check_availability(const QStringList& event_ids);
    // The query of one list call: "?kind=..&limit=.." with "&offset=.." or the cursor of `after`.
    static QString history_query(const QString& kind, int limit, int offset, const QJsonObject& after = {});
    // The walk over every kind that runs at each connection.
    bool complete_history_running() const { return _complete_history_inflight; }
    // The cursor after the last page of each kind, with the offset it continues at.
    const QHash<QString, QJsonObject>& history_cursors() const { return _history_cursors; }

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
    void _connect_parts();
    void _walk_history(const QString& kind, int page, const QJsonObject& after, std::shared_ptr<int> walks_left);

    Settings& _settings;
    CloudLimits _limits;
    CloudRequests* _requests = nullptr;
    CloudSession* _session = nullptr;
    CloudOutbox* _outbox = nullptr;
    CloudTransfers* _transfers = nullptr;
    CloudRealtime* _realtime = nullptr;
    QHash<QString, QJsonObject> _history_cursors;
    bool _complete_history_inflight = false;
};

} // namespace vexlo
