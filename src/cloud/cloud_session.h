#pragma once

#include "cloud/cloud_clock.h"
#include "cloud/cloud_reply.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace vexlo {

class CloudRequests;
class Settings;

// The session with the service: sign-in and registration, the silent refresh of the token with its
// pauses and blocks, password calls and signing out. It knows which account owns the local queue and
// history ("local" while signed out) and which device this is at the service.
class CloudSession : public QObject {
    Q_OBJECT

public:
    CloudSession(Settings& settings, CloudRequests& requests, QObject* parent = nullptr);

    void authenticate(const QString& email, const QString& password, bool register_account = false);
    void verify_registration(const QString& email, const QString& code);
    // Asks for a new token when it is due (or at once with `force`, but not twice within 10 s);
    // false when no request was made.
    bool refresh_session(bool force = false);
    void change_password(const QString& current_password, const QString& new_password);
    void request_password_reset(const QString& email);
    void confirm_password_reset(const QString& email, const QString& code, const QString& new_password);
    void logout();
    void logout_all();

    static QString device_id_from_token(const QString& token);
    static qint64 token_expires_at(const QString& token);
    // This computer's stable identity at the service and the platform name sent with every sign-in.
    static QString host_device_key();
    static QString host_platform();

    const QString& owner() const { return _owner; }
    const QString& device_id() const { return _device_id; }
    const QString& device_key() const { return _device_key; }
    void set_device_key(const QString& key) { _device_key = key; }
    const QString& platform() const { return _platform; }
    bool key_pending() const { return _pending_auth_key.has_value(); }

    bool refresh_running() const { return _refresh_inflight; }
    double refresh_blocked_until() const { return _refresh_blocked_until; }
    void block_refresh_until(double seconds) { _refresh_blocked_until = seconds; }
    double last_refresh_at() const { return _last_refresh_at; }
    bool auth_warning_shown() const { return _auth_warning_shown; }

    // The wall clock measures token expiry and refresh blocks; tests replace it.
    double now() const { return _wall_clock(); }
    void set_wall_clock(SecondsClock clock) { _wall_clock = std::move(clock); }

signals:
    void authenticated(bool ok, const QString& message);
    void registration_code_sent(const QString& email, const QString& message);
    void password_result(bool ok, const QString& action, const QString& message);
    void account_owner_changed(const QString& owner);
    void status_changed(const QString& message);
    void operation_error(const QString& message);
    // A sign-in replaced the owner `previous` (before `account_owner_changed`).
    void owner_replaced(const QString& previous, const QString& owner);
    // A sign-in succeeded: the realtime channel may open.
    void session_started();
    // The token was renewed: the channel reopens with it and waiting work resumes.
    void session_renewed();
    // Signed out: the channel closes.
    void session_ended();

private:
    void _finish_authentication(const CloudReply& result, const QString& email, bool registration);
    void _password_call(const QString& action, const QString& endpoint, const QJsonObject& body, bool bearer);

    Settings& _settings;
    CloudRequests& _requests;
    QString _owner;
    QString _device_id;
    QString _device_key; // sent with sign-in and registration
    QString _platform;
    std::optional<QString> _pending_auth_key;
    bool _refresh_inflight = false;
    quint64 _refresh_serial = 0; // identifies the refresh request whose answer may clear the in-flight mark
    double _refresh_blocked_until = 0;
    double _last_refresh_at = 0;
    bool _auth_warning_shown = false;
    SecondsClock _wall_clock;
};

} // namespace vexlo
