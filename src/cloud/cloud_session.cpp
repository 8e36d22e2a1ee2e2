// Session: token readers, sign-in, registration with an e-mailed code, silent refresh, password calls
// and signing out.
#include "cloud/account_key.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "platform/host_system.h"

#include "common/json_text.h"
#include "common/sha256.h"
#include "settings/owner_key.h"
#include "settings/settings.h"

#include <QFile>
#include <QNetworkReply>
#include <QSysInfo>

namespace vexlo {

namespace {

constexpr double REFRESH_BLOCK_SECONDS = 300;
constexpr double FORCED_REFRESH_PAUSE_SECONDS = 10;
constexpr double UNFORCED_REFRESH_WINDOW_SECONDS = 86400;

const QString LOCAL_OWNER = QStringLiteral("local");
const QString SESSION_EXPIRED = QStringLiteral("Сессия истекла. Войдите снова");
// A success status whose body carries no token cannot sign anybody in.
const QString NO_TOKEN_REPLY = QStringLiteral("Сервер вернул некорректный ответ");

} // namespace

CloudSession::CloudSession(Settings& settings, CloudRequests& requests, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _requests(requests)
    , _owner(account_owner_key(settings.cloud_token))
    , _device_id(device_id_from_token(settings.cloud_token))
    , _device_key(host_device_key())
    , _platform(host_platform())
    , _wall_clock(&wall_clock_seconds)
{
}

QString CloudSession::device_id_from_token(const QString& token)
{
    const auto payload = token_payload(token);
    if (!payload)
        return {};
    return record_text(*payload, "d");
}

qint64 CloudSession::token_expires_at(const QString& token)
{
    const auto payload = token_payload(token);
    if (!payload)
        return 0;
    const QJsonValue exp = payload->value(QLatin1String("exp"));
    if (!exp.isDouble())
        return 0;
    const double value = exp.toDouble();
    if (!(value > 0) || value > 9.0e15)
        return 0;
    return qint64(value);
}

QString CloudSession::host_device_key()
{
    const QByteArray identity = host_identity();
    return sha256_hex(identity);
}

QString CloudSession::host_platform()
{
    return host_platform_name();
}

void CloudSession::authenticate(const QString& email, const QString& password, bool register_account)
{
    _pending_auth_key = new_encoded_account_key();
    QJsonObject body {
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("device_name"), _settings.device_name},
        {QStringLiteral("device_key"), _device_key},
        {QStringLiteral("platform"), _platform},
        {QStringLiteral("encryption_key"), *_pending_auth_key},
    };
    const QString endpoint = register_account ? QStringLiteral("register") : QStringLiteral("login");
    _requests.send_json("POST", QStringLiteral("/v1/auth/") + endpoint, body, false,
        [this, email, register_account](
            QNetworkReply*, const CloudReply& result) { _finish_authentication(result, email, register_account); });
}

void CloudSession::verify_registration(const QString& email, const QString& code)
{
    QJsonObject body {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
    _requests.send_json("POST", QStringLiteral("/v1/auth/register/verify"), body, false,
        [this, email](QNetworkReply*, const CloudReply& result) { _finish_authentication(result, email, false); });
}

void CloudSession::_finish_authentication(const CloudReply& result, const QString& email, bool registration)
{
    const QJsonObject body = result.object();
    if (registration && result.status == 202 && json_truth(body.value(QLatin1String("verification_required")))) {
        emit registration_code_sent(
            email, QStringLiteral("Код отправлен на email. Введите его для завершения регистрации"));
        return;
    }
    const QJsonValue token_value = body.value(QLatin1String("token"));
    const QString token = token_value.isString() ? token_value.toString() : QString();
    if ((result.status == 200 || result.status == 201) && !token.isEmpty()) {
        const QString previous_owner = _owner;
        _settings.cloud_email = email;
        _settings.cloud_token = token;
        const QString reply_key = record_text(body, "encryption_key");
        const QString key = !reply_key.isEmpty() ? reply_key : _pending_auth_key.value_or(QString());
        save_account_key(token, key);
        _pending_auth_key.reset();
        _owner = account_owner_key(token);
        emit owner_replaced(previous_owner, _owner);
        _device_id = device_id_from_token(token);
        _refresh_blocked_until = 0;
        _last_refresh_at = now();
        _auth_warning_shown = false;
        _settings.save();
        emit account_owner_changed(_owner);
        emit session_started();
        emit authenticated(true, QStringLiteral("Аккаунт подключён"));
        return;
    }
    _pending_auth_key.reset();
    const bool success_status = result.status == 200 || result.status == 201;
    emit authenticated(false, result.failure_text(success_status ? NO_TOKEN_REPLY : QString()));
}

bool CloudSession::refresh_session(bool force)
{
    const QString token = _settings.cloud_token;
    if (token.isEmpty() || _refresh_inflight)
        return false;
    const double time = now();
    const qint64 expires_at = token_expires_at(token);
    const bool expired = double(expires_at) <= time;
    if (force && time - _last_refresh_at < FORCED_REFRESH_PAUSE_SECONDS && !expired)
        return false;
    if (!force && double(expires_at) - time > UNFORCED_REFRESH_WINDOW_SECONDS)
        return false;
    if (time < _refresh_blocked_until)
        return false;

    _refresh_inflight = true;
    const quint64 serial = ++_refresh_serial;
    _requests.send_json("POST", QStringLiteral("/v1/auth/refresh"), QJsonObject {{QStringLiteral("token"), token}},
        false, [this, token, serial](QNetworkReply*, const CloudReply& result) {
            if (serial == _refresh_serial)
                _refresh_inflight = false;
            // After a sign-out or a sign-in to another account the answer concerns a session that
            // no longer exists: it must neither restore that token nor block the new session.
            if (!secrets_equal(_settings.cloud_token.toUtf8(), token.toUtf8()))
                return;
            const QString fresh = record_text(result.object(), "token");
            if (result.status == 200 && !fresh.isEmpty()) {
                _settings.cloud_token = fresh;
                _device_id = device_id_from_token(fresh);
                _settings.save();
                _refresh_blocked_until = 0;
                _last_refresh_at = now();
                _auth_warning_shown = false;
                emit session_renewed();
                return;
            }
            _refresh_blocked_until = now() + REFRESH_BLOCK_SECONDS;
            if (!_auth_warning_shown) {
                _auth_warning_shown = true;
                const QJsonValue detail = result.object().value(QLatin1String("detail"));
                emit operation_error(
                    detail.isString() && !detail.toString().isEmpty() ? detail.toString() : SESSION_EXPIRED);
            }
        });
    return true;
}

void CloudSession::_password_call(const QString& action, const QString& endpoint, const QJsonObject& body, bool bearer)
{
    _requests.send_json("POST", QStringLiteral("/v1/auth/password/") + endpoint, body, bearer,
        [this, action](QNetworkReply*, const CloudReply& result) {
            const bool ok = result.status == 200 || result.status == 202;
            QString message;
            if (!ok)
                message = result.failure_text();
            else if (action == QLatin1String("change"))
                message = QStringLiteral("Пароль изменён");
            else if (action == QLatin1String("reset_request"))
                message = QStringLiteral("Код восстановления отправлен на email");
            else if (action == QLatin1String("reset_confirm"))
                message = QStringLiteral("Новый пароль сохранён");
            else
                message = QStringLiteral("Готово");
            emit password_result(ok, action, message);
        });
}

void CloudSession::change_password(const QString& current_password, const QString& new_password)
{
    _password_call(QStringLiteral("change"), QStringLiteral("change"),
        {{QStringLiteral("current_password"), current_password}, {QStringLiteral("new_password"), new_password}}, true);
}

void CloudSession::request_password_reset(const QString& email)
{
    _password_call(
        QStringLiteral("reset_request"), QStringLiteral("reset/request"), {{QStringLiteral("email"), email}}, false);
}

void CloudSession::confirm_password_reset(const QString& email, const QString& code, const QString& new_password)
{
    _password_call(QStringLiteral("reset_confirm"), QStringLiteral("reset/confirm"),
        {{QStringLiteral("email"), email}, {QStringLiteral("code"), code},
            {QStringLiteral("new_password"), new_password}},
        false);
}

void CloudSession::logout()
{
    _settings.cloud_token.clear();
    _settings.cloud_email.clear();
    _device_id.clear();
    _owner = LOCAL_OWNER;
    _refresh_inflight = false;
    _refresh_blocked_until = 0;
    _last_refresh_at = 0;
    _auth_warning_shown = false;
    _settings.save();
    emit session_ended();
    emit account_owner_changed(LOCAL_OWNER);
    emit status_changed(QStringLiteral("Локальный режим"));
}

void CloudSession::logout_all()
{
    if (_settings.cloud_token.isEmpty())
        return;
    _requests.send("POST", QStringLiteral("/v1/auth/logout-all"), QByteArrayLiteral("{}"), true,
        [this](QNetworkReply*, const CloudReply&) { logout(); });
}

} // namespace vexlo
