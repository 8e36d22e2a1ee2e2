// Realtime channel: one websocket to the service while a session exists, reconnected after every loss.
#include "cloud/account_key.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_session.h"

#include "common/json_text.h"
#include "settings/settings.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace vexlo {

namespace {
constexpr double EXPIRY_REFRESH_WINDOW_SECONDS = 3600;
constexpr int RECONNECT_DELAY_MS = 1200;
} // namespace

CloudRealtime::CloudRealtime(Settings& settings, CloudSession& session, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _session(session)
{
    _reconnect_timer = new QTimer(this);
    _reconnect_timer->setSingleShot(true);
    _reconnect_timer->setInterval(RECONNECT_DELAY_MS);
    connect(_reconnect_timer, &QTimer::timeout, this, &CloudRealtime::connect_socket);
}

CloudRealtime::~CloudRealtime()
{
    // Closing notifications during destruction must not schedule anything.
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
    }
}

// Made when first needed: building a websocket loads the TLS backend and its certificates, several
// milliseconds of the program's start that a history without an account never needs.
QWebSocket* CloudRealtime::socket()
{
    if (_socket)
        return _socket;
    _socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(_socket, &QWebSocket::textMessageReceived, this, &CloudRealtime::handle_message);
    connect(_socket, &QWebSocket::connected, this, &CloudRealtime::_on_socket_connected);
    connect(_socket, &QWebSocket::disconnected, this, &CloudRealtime::_on_socket_lost);
// A refused upgrade (for example 401) reports an error without a disconnection.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(_socket, &QWebSocket::errorOccurred, this, &CloudRealtime::_on_socket_error);
#else
    connect(
        _socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &CloudRealtime::_on_socket_error);
#endif
    return _socket;
}

void CloudRealtime::abort()
{
    _reconnect_timer->stop();
    if (_socket)
        _socket->abort();
}

void CloudRealtime::close()
{
    _reconnect_timer->stop();
    if (_socket)
        _socket->close();
}

QUrl CloudRealtime::websocket_url(const QString& cloud_url, const QString& token)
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

void CloudRealtime::connect_socket()
{
    const QString token = _settings.cloud_token;
    if (token.isEmpty() || _settings.cloud_url.isEmpty())
        return;
    if (double(CloudSession::token_expires_at(token)) - _session.now() <= EXPIRY_REFRESH_WINDOW_SECONDS) {
        // A successful refresh connects again with the new token.
        _session.refresh_session(true);
        return;
    }
    const QUrl url = websocket_url(_settings.cloud_url, token);
    const auto state = socket()->state();
    const bool busy
        = state == QAbstractSocket::ConnectedState || (state == QAbstractSocket::ConnectingState && !_socket_failed);
    if (busy && _socket->requestUrl() == url)
        return; // already open (or opening) with this token
    if (state != QAbstractSocket::UnconnectedState)
        _socket->abort();
    _socket_failed = false;
    _socket->open(url);
}

void CloudRealtime::_on_socket_connected()
{
    emit status_changed(QStringLiteral("Облако подключено"));
    emit connected();
}

void CloudRealtime::_on_socket_error()
{
    // A refused upgrade (for example 401) leaves the socket "connecting" without a disconnection.
    _socket_failed = true;
    _on_socket_lost();
}

void CloudRealtime::_on_socket_lost()
{
    if (!_settings.cloud_token.isEmpty())
        _reconnect_timer->start();
}

void CloudRealtime::handle_message(const QString& message)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    QJsonObject event = document.object();
    decrypt_clip(_settings.cloud_token, event);
    if (record_text(event, "source_device_id") == _session.device_id())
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
        emit account_updated();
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
            emit file_announced(file_name, source, event);
    } else if (kind == QLatin1String("attachment")) {
        if (!record_text(event, "file_name").isEmpty())
            emit attachment_received(event);
    }
}

} // namespace vexlo
