#include "cloud/cloud_sync.h"

#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "common/logging.h"
#include "settings/settings.h"

#include <QTimer>

namespace vexlo {

CloudSync::CloudSync(Settings& settings, QObject* parent)
    : QObject(parent)
    , _settings(settings)
{
    _requests = new CloudRequests(settings, this);
    _session = new CloudSession(settings, *_requests, this);
    _outbox = new CloudOutbox(*_session, this);
    _transfers = new CloudTransfers(settings, *_requests, *_session, *_outbox, _limits, this);
    _realtime = new CloudRealtime(settings, *_session, this);
    _connect_parts();

    if (!settings.cloud_token.isEmpty()) {
        _outbox->adopt_legacy(_session->owner());
        next_turn(this, [this] { connect_socket(); });
    }
}

CloudSync::~CloudSync() = default;

void CloudSync::_connect_parts()
{
    connect(_requests, &CloudRequests::session_refused, this, [this] { _session->refresh_session(true); });

    // The session: its results go out as they are; a change of session moves the other parts along.
    connect(_session, &CloudSession::owner_replaced, this, [this](const QString& previous, const QString& owner) {
        if (previous == QLatin1String("local"))
            _outbox->adopt_legacy(owner);
    });
    connect(_session, &CloudSession::authenticated, this, &CloudSync::authenticated);
    connect(_session, &CloudSession::registration_code_sent, this, &CloudSync::registration_code_sent);
    connect(_session, &CloudSession::password_result, this, &CloudSync::password_result);
    connect(_session, &CloudSession::account_owner_changed, this, &CloudSync::account_owner_changed);
    connect(_session, &CloudSession::status_changed, this, &CloudSync::status_changed);
    connect(_session, &CloudSession::operation_error, this, &CloudSync::operation_error);
    connect(_session, &CloudSession::session_started, this, &CloudSync::connect_socket);
    connect(_session, &CloudSession::session_ended, _realtime, &CloudRealtime::close);
    connect(_session, &CloudSession::session_renewed, this, [this] {
        _realtime->abort();
        next_turn(this, [this] { connect_socket(); });
        next_turn(this, [this] { retry_outbox(); });
        next_turn(this, [this] { fetch_limits(); });
        next_turn(this, [this] { fetch_complete_history(); });
    });

    connect(_outbox, &CloudOutbox::status_changed, this, &CloudSync::status_changed);
    connect(_outbox, &CloudOutbox::operation_error, this, &CloudSync::operation_error);

    connect(_transfers, &CloudTransfers::operation_error, this, &CloudSync::operation_error);
    connect(_transfers, &CloudTransfers::upload_acknowledged, this, &CloudSync::upload_acknowledged);
    connect(_transfers, &CloudTransfers::attachment_upload_progress, this, &CloudSync::attachment_upload_progress);
    connect(_transfers, &CloudTransfers::attachment_upload_finished, this, &CloudSync::attachment_upload_finished);
    connect(_transfers, &CloudTransfers::history_received, this, &CloudSync::history_received);
    connect(_transfers, &CloudTransfers::attachment_received, this, &CloudSync::attachment_received);
    connect(_transfers, &CloudTransfers::usage_changed, this, &CloudSync::fetch_limits);
    connect(_transfers, &CloudTransfers::file_received, this, &CloudSync::file_received);
    connect(_transfers, &CloudTransfers::thumbnail_received, this, &CloudSync::thumbnail_received);
    connect(_transfers, &CloudTransfers::copy_file_received, this, &CloudSync::copy_file_received);
    connect(_transfers, &CloudTransfers::save_file_received, this, &CloudSync::save_file_received);
    connect(_transfers, &CloudTransfers::multi_copy_file_received, this, &CloudSync::multi_copy_file_received);
    connect(_transfers, &CloudTransfers::save_attachment_received, this, &CloudSync::save_attachment_received);
    connect(_transfers, &CloudTransfers::copy_attachment_received, this, &CloudSync::copy_attachment_received);
    connect(_transfers, &CloudTransfers::attachment_download_progress, this, &CloudSync::attachment_download_progress);
    connect(_transfers, &CloudTransfers::export_ready, this, &CloudSync::export_ready);

    connect(_realtime, &CloudRealtime::status_changed, this, &CloudSync::status_changed);
    connect(_realtime, &CloudRealtime::connected, this, [this] {
        fetch_limits();
        fetch_complete_history();
        next_turn(this, [this] { retry_outbox(); });
    });
    connect(_realtime, &CloudRealtime::text_received, this, &CloudSync::text_received);
    connect(_realtime, &CloudRealtime::attachment_received, this, &CloudSync::attachment_received);
    connect(_realtime, &CloudRealtime::file_announced, _transfers, &CloudTransfers::download_file);
    connect(_realtime, &CloudRealtime::clip_deleted, this, &CloudSync::clip_deleted);
    connect(_realtime, &CloudRealtime::clips_deleted, this, &CloudSync::clips_deleted);
    connect(_realtime, &CloudRealtime::favorite_changed, this, &CloudSync::favorite_changed);
    connect(_realtime, &CloudRealtime::account_updated, this, &CloudSync::fetch_limits);
}

// ---- session ----

void CloudSync::authenticate(const QString& email, const QString& password, bool register_account)
{
    _session->authenticate(email, password, register_account);
}

void CloudSync::verify_registration(const QString& email, const QString& code)
{
    _session->verify_registration(email, code);
}

bool CloudSync::refresh_session(bool force)
{
    return _session->refresh_session(force);
}

void CloudSync::change_password(const QString& current_password, const QString& new_password)
{
    _session->change_password(current_password, new_password);
}

void CloudSync::request_password_reset(const QString& email)
{
    _session->request_password_reset(email);
}

void CloudSync::confirm_password_reset(const QString& email, const QString& code, const QString& new_password)
{
    _session->confirm_password_reset(email, code, new_password);
}

void CloudSync::logout()
{
    _session->logout();
}

void CloudSync::logout_all()
{
    _session->logout_all();
}

QString CloudSync::owner() const
{
    return _session->owner();
}

QString CloudSync::device_id() const
{
    return _session->device_id();
}

// ---- realtime channel ----

void CloudSync::connect_socket()
{
    _realtime->connect_socket();
}

// ---- outbox and uploads ----

void CloudSync::queue_many(const QJsonArray& entries)
{
    if (entries.isEmpty())
        return;
    _outbox->queue_many(entries);
    if (!_settings.cloud_token.isEmpty())
        next_turn(this, [this] { retry_outbox(); });
}

void CloudSync::withdraw_queued(const QStringList& digests)
{
    if (!_outbox->withdraw(QSet<QString>(digests.begin(), digests.end())))
        qCWarning(log_cloud) << "removed entries could not be taken out of the upload queue";
}

void CloudSync::retry_outbox()
{
    _transfers->retry_outbox();
}

void CloudSync::send_text(const QString& text, const TextUpload& options)
{
    _transfers->send_text(text, options);
}

void CloudSync::send_file(const QString& path, const MediaUpload& options)
{
    _transfers->send_file(path, options);
}

void CloudSync::send_attachment(const QString& path, const MediaUpload& options)
{
    _transfers->send_attachment(path, options);
}

// ---- downloads ----

void CloudSync::download_thumbnail(const QString& file_name, const QString& source_device, const QJsonObject& event)
{
    _transfers->download_thumbnail(file_name, source_device, event);
}

void CloudSync::download_original_for_copy(const QString& file_name)
{
    _transfers->download_original_for_copy(file_name);
}

void CloudSync::download_original_for_save(const QString& file_name)
{
    _transfers->download_original_for_save(file_name);
}

void CloudSync::download_original_for_multi_copy(const QString& file_name)
{
    _transfers->download_original_for_multi_copy(file_name);
}

void CloudSync::download_attachment_for_save(const QString& file_name, const QString& original_name)
{
    _transfers->download_attachment_for_save(file_name, original_name);
}

void CloudSync::download_attachment_for_copy(const QString& file_name, const QString& original_name)
{
    _transfers->download_attachment_for_copy(file_name, original_name);
}

void CloudSync::download_export(const QString& target_path)
{
    _transfers->download_export(target_path);
}

} // namespace vexlo
