// Account services: the limits record and the deposit of the account key, account settings, devices,
// pairing, favourites, deletions and error reports.
#include "cloud/account_key.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "cloud/pairing_qr.h"

#include "common/constants.h"
#include "settings/settings.h"

#include <QNetworkReply>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vexlo {

namespace {

constexpr int REPORT_MAX_CHARACTERS = 4000;
constexpr int DEFAULT_PAIRING_SECONDS = 300;
const QString SIGN_IN_FIRST = QStringLiteral("Сначала войдите в аккаунт");

qint64 limit_of(const QJsonObject& record, const char* name, qint64 fallback)
{
    const QJsonValue value = record.value(QLatin1String(name));
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return fallback;
    return qint64(std::clamp(d, 1.0, 9.0e15));
}

// An id from the service or the user as one path segment.
QString segment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

void CloudSync::fetch_limits()
{
    if (_settings.cloud_token.isEmpty())
        return;
    const QString token = _settings.cloud_token;
    _requests->send("GET", QStringLiteral("/v1/account/limits"), QByteArray(), true,
        [this, token](QNetworkReply*, const CloudReply& result) {
            if (result.status != 200 || !result.json_ok || !result.json.isObject()
                || !secrets_equal(_settings.cloud_token.toUtf8(), token.toUtf8()))
                return;
            const QJsonObject record = result.object();
            _limits.max_attachment_bytes = limit_of(record, "max_attachment_bytes", 104857600);
            _limits.max_image_bytes = limit_of(record, "max_image_bytes", 10485760);
            const QString key = record_text(record, "encryption_key");
            if (!key.isEmpty())
                save_account_key(token, key);
            else
                sync_encryption_key();
            emit limits_received(record);
        });
}

void CloudSync::sync_encryption_key()
{
    const QString token = _settings.cloud_token;
    if (token.isEmpty())
        return;
    const auto key = encoded_account_key(token);
    if (!key)
        return;
    _requests->send_json("PATCH", QStringLiteral("/v1/account/encryption-key"),
        QJsonObject {{QStringLiteral("encryption_key"), *key}}, true,
        [token, sent = *key](QNetworkReply*, const CloudReply& result) {
            if (result.status != 200)
                return;
            const QString stored = record_text(result.object(), "encryption_key");
            save_account_key(token, stored.isEmpty() ? sent : stored);
        });
}

void CloudSync::update_setting(const QString& name, bool value)
{
    if (_settings.cloud_token.isEmpty() || name.isEmpty())
        return;
    _requests->send_json("PATCH", QStringLiteral("/v1/account/settings"), QJsonObject {{name, value}}, true,
        [this](QNetworkReply*, const CloudReply&) { fetch_limits(); });
}

void CloudSync::fetch_devices()
{
    if (_settings.cloud_token.isEmpty()) {
        emit devices_error(SIGN_IN_FIRST);
        return;
    }
    _requests->send(
        "GET", QStringLiteral("/v1/devices"), QByteArray(), true, [this](QNetworkReply*, const CloudReply& result) {
            if (result.status == 200 && result.json_ok && result.json.isArray())
                emit devices_received(result.array());
            else
                emit devices_error(result.failure_text(QStringLiteral("Не удалось загрузить список устройств")));
        });
}

void CloudSync::delete_device(const QString& target_device_id)
{
    if (_settings.cloud_token.isEmpty() || target_device_id.isEmpty())
        return;
    _requests->send("DELETE", QStringLiteral("/v1/devices/") + segment(target_device_id), QByteArray(), true,
        [this](QNetworkReply*, const CloudReply&) { fetch_devices(); });
}

void CloudSync::rename_device(const QString& target_device_id, const QString& name)
{
    if (_settings.cloud_token.isEmpty() || target_device_id.isEmpty())
        return;
    _requests->send_json("PATCH", QStringLiteral("/v1/devices/") + segment(target_device_id),
        QJsonObject {{QStringLiteral("name"), name}}, true, {});
}

void CloudSync::rename_current_device(const QString& name)
{
    rename_device(_session->device_id(), name);
}

void CloudSync::create_pairing()
{
    if (_settings.cloud_token.isEmpty()) {
        emit operation_error(QStringLiteral("Сначала войдите в аккаунт на Windows"));
        return;
    }
    const QString token = _settings.cloud_token;
    _requests->send("POST", QStringLiteral("/v1/pairing/create"), QByteArrayLiteral("{}"), true,
        [this, token](QNetworkReply*, const CloudReply& result) {
            if (result.status != 200) {
                emit operation_error(result.failure_text(QStringLiteral("Не удалось создать код подключения")));
                return;
            }
            const QJsonObject record = result.object();
            const QString pair_token = record_text(record, "pair_token");
            const QJsonValue expires = record.value(QLatin1String("expires_in"));
            // Absent means the usual lifetime; anything else must be a sensible number of seconds.
            int seconds = DEFAULT_PAIRING_SECONDS;
            bool usable = true;
            if (!expires.isUndefined() && !expires.isNull()) {
                const double d = expires.toDouble(-1);
                usable = expires.isDouble() && std::isfinite(d) && d >= 1 && d <= 366.0 * 86400;
                if (usable)
                    seconds = int(d);
            }
            if (pair_token.isEmpty() || !usable) {
                emit operation_error(QStringLiteral("Сервер вернул повреждённый QR-код"));
                return;
            }
            // The phone receives the account key through the code, so it must exist now.
            const auto key = encoded_account_key(token);
            if (!key) {
                emit operation_error(KEY_UNAVAILABLE_MESSAGE);
                return;
            }
            const QByteArray png = qr_png(pairing_code(pair_token, *key));
            if (png.isEmpty()) {
                emit operation_error(QStringLiteral("Сервер вернул повреждённый QR-код"));
                return;
            }
            emit pairing_ready(png, seconds);
        });
}

void CloudSync::set_favorite(const QString& event_id, bool favorite, const std::optional<QString>& hotkey)
{
    if (event_id.isEmpty())
        return;
    const QJsonObject body {{QStringLiteral("favorite"), favorite},
        {QStringLiteral("hotkey"), hotkey ? QJsonValue(*hotkey) : QJsonValue(QJsonValue::Null)}};
    _requests->send_json("PATCH", QStringLiteral("/v1/clips/%1/favorite").arg(segment(event_id)), body, true,
        [this, event_id, favorite](QNetworkReply*, const CloudReply& result) {
            const bool success = result.status == 200;
            QString message;
            if (!success) {
                message = result.failure_text(QStringLiteral("Не удалось изменить избранное"));
                emit operation_error(message);
            }
            emit favorite_result(event_id, favorite, success, message);
        });
}

void CloudSync::delete_clip(const QString& event_id)
{
    if (event_id.isEmpty() || _settings.cloud_token.isEmpty())
        return;
    _requests->send("DELETE", QStringLiteral("/v1/clips/") + segment(event_id), QByteArray(), true,
        [this](QNetworkReply*, const CloudReply&) { fetch_limits(); });
}

void CloudSync::delete_clips(const QString& kind)
{
    static const QHash<QString, QString> service_kinds {{QStringLiteral("all"), QString()},
        {QStringLiteral("text"), QStringLiteral("text")}, {QStringLiteral("image"), QStringLiteral("file")},
        {QStringLiteral("attachment"), QStringLiteral("attachment")}};
    const auto found = service_kinds.constFind(kind);
    if (found == service_kinds.constEnd() || _settings.cloud_token.isEmpty())
        return;
    _requests->send("DELETE", QStringLiteral("/v1/clips?kind=") + *found, QByteArray(), true,
        [this](QNetworkReply*, const CloudReply&) { fetch_limits(); });
}

void CloudSync::report_error(const QString& message)
{
    if (_settings.cloud_token.isEmpty() || message.isEmpty())
        return;
    const QJsonObject body {{QStringLiteral("platform"), _session->platform()},
        {QStringLiteral("app_version"), APP_VERSION}, {QStringLiteral("message"), message.left(REPORT_MAX_CHARACTERS)}};
    _requests->send_json("POST", QStringLiteral("/v1/diagnostics/error"), body, true, {});
}

} // namespace vexlo
