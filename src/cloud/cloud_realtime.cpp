// Realtime channel: one websocket to the service while a session exists, reconnected after every loss.
#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"

#include "common/json_text.h"
#include "settings/settings.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace vexlo {

namespace {
constexpr double EXPIRY_REFRESH_WINDOW_SECONDS = 3600;
} // namespace

QUrl CloudSync::websocket_url(const QString& cloud_url, const QString& token)
{
    QString base = cloud_url;
    base.replace(QLatin1String("https://"), QLatin1String("wss://"));
    base.replace(QLatin1String("http://"), QLatin1String("ws://"));
    QUrl url(base + QStringLiteral("/v1/ws"));
    QUrlQuery query;
    // Fully encoded: a token is opaque and may hold characters that have a meaning in a query.
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void CloudSync::connect_socket()
{
    const QString token = settings.cloud_token;
    if (token.isEmpty() || settings.cloud_url.isEmpty())
        return;
    if (double(_token_expires_at(token)) - _now() <= EXPIRY_REFRESH_WINDOW_SECONDS) {
        // A successful refresh connects again with the new token.
        refresh_session(true);
        return;
    }
    const QUrl url = websocket_url(settings.cloud_url, token);
    const auto state = socket->state();
    const bool busy
        = state == QAbstractSocket::ConnectedState || (state == QAbstractSocket::ConnectingState && !_socket_failed);
    if (busy && socket->requestUrl() == url)
        return; // already open (or opening) with this token
    if (state != QAbstractSocket::UnconnectedState)
        socket->abort();
    _socket_failed = false;
    socket->open(url);
}

void CloudSync::_on_socket_connected()
{
    emit status_changed(QStringLiteral("Облако подключено"));
    fetch_limits();
    fetch_complete_history();
    _next_turn([this] { retry_outbox(); });
}

void CloudSync::_on_socket_error()
{
    // A refused upgrade (for example 401) leaves the socket "connecting" without a disconnection.
    _socket_failed = true;
    _on_socket_lost();
}

void CloudSync::_on_socket_lost()
{
    if (!settings.cloud_token.isEmpty())
        reconnect_timer->start();
}

void CloudSync::_handle_socket_message(const QString& message)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    QJsonObject event = document.object();
    decrypt_clip(settings.cloud_token, event);
    if (record_text(event, "source_device_id") == device_id)
        return; // a device never re-applies its own clips or notices

    const QString type = record_text(event, "type");
    if (type == QLatin1String("clip_deleted")) {
        emit clip_deleted(record_text(event, "id"));
        return;
    }
    if (type == QLatin1String("clips_deleted")) {
        emit clips_deleted(event);
        return;
    }
    if (type == QLatin1String("account_updated")) {
        fetch_limits();
        return;
    }
    if (type == QLatin1String("favorite_changed")) {
        emit favorite_changed(
            record_text(event, "id"), json_truth(event.value(QLatin1String("favorite"))), record_text(event, "hotkey"));
        return;
    }

    QString source = record_text(event, "source_device_name");
    if (source.isEmpty())
        source = QStringLiteral("Неизвестное устройство");
    const QString kind = record_text(event, "kind");
    if (kind == QLatin1String("text")) {
        const QString text = record_text(event, "text");
        if (!text.isEmpty() && !json_truth(event.value(QLatin1String("decryption_error"))))
            emit text_received(text, source, event);
    } else if (kind == QLatin1String("file")) {
        const QString file_name = record_text(event, "file_name");
        if (!file_name.isEmpty())
            _download_file(file_name, source, event);
    } else if (kind == QLatin1String("attachment")) {
        if (!record_text(event, "file_name").isEmpty())
            emit attachment_received(event);
    }
}

} // namespace vexlo
