#include "cloud/cloud_sync.h"

#include "settings/owner_key.h"
#include "settings/settings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

namespace vexlo {

namespace {
constexpr int OUTBOX_RETRY_INTERVAL_MS = 15000;
constexpr int RECONNECT_DELAY_MS = 1200;
// A request on which nothing moves for this long is given up, so that a silent service cannot leave a
// refresh or an upload marked as running for ever.
constexpr int TRANSFER_STALL_TIMEOUT_MS = 60000;
} // namespace

CloudSync::CloudSync(Settings& settings_record, QObject* parent)
    : QObject(parent)
    , settings(settings_record)
    , device_key(host_device_key())
    , platform(host_platform())
    , wall_clock(&wall_clock_seconds)
    , monotonic_clock(&monotonic_clock_seconds)
{
    _outbox_owner = account_owner_key(settings.cloud_token);
    device_id = _device_id_from_token(settings.cloud_token);

    network = new QNetworkAccessManager(this);
    // Certificate errors are never ignored; redirects never leave the origin, so the bearer token
    // cannot follow one to another host.
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    network->setTransferTimeout(TRANSFER_STALL_TIMEOUT_MS);
    connect(network, &QNetworkAccessManager::finished, this, &CloudSync::_on_any_reply_finished);

    socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(socket, &QWebSocket::textMessageReceived, this, &CloudSync::_handle_socket_message);
    connect(socket, &QWebSocket::connected, this, &CloudSync::_on_socket_connected);
    connect(socket, &QWebSocket::disconnected, this, &CloudSync::_on_socket_lost);
// A refused upgrade (for example 401) reports an error without a disconnection.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(socket, &QWebSocket::errorOccurred, this, &CloudSync::_on_socket_error);
#else
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &CloudSync::_on_socket_error);
#endif

    reconnect_timer = new QTimer(this);
    reconnect_timer->setSingleShot(true);
    reconnect_timer->setInterval(RECONNECT_DELAY_MS);
    connect(reconnect_timer, &QTimer::timeout, this, &CloudSync::connect_socket);

    outbox_timer = new QTimer(this);
    outbox_timer->setInterval(OUTBOX_RETRY_INTERVAL_MS);
    connect(outbox_timer, &QTimer::timeout, this, &CloudSync::retry_outbox);
    outbox_timer->start();

    if (!settings.cloud_token.isEmpty()) {
        _adopt_legacy_outbox(_outbox_owner);
        _next_turn([this] { connect_socket(); });
    }
}

CloudSync::~CloudSync()
{
    // Closing notifications during destruction must not schedule anything.
    socket->disconnect(this);
    socket->abort();
}

void CloudSync::_next_turn(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

QNetworkReply* CloudSync::_send(const QByteArray& verb, const QString& path, const QByteArray& body, bool bearer,
    ReplyHandler handler, const QByteArray& content_type)
{
    QNetworkRequest request(QUrl(settings.cloud_url + path));
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + settings.cloud_token.toUtf8());
    if (!body.isNull() && !content_type.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, content_type);
    QNetworkReply* reply = body.isNull() && verb != "POST" && verb != "PATCH"
        ? network->sendCustomRequest(request, verb)
        : network->sendCustomRequest(request, verb, body);
    connect(reply, &QNetworkReply::finished, this, [reply, handler = std::move(handler)] {
        const CloudReply result = CloudReply::read(reply);
        if (handler)
            handler(reply, result);
        reply->deleteLater();
    });
    return reply;
}

QNetworkReply* CloudSync::_send_json(
    const QByteArray& verb, const QString& path, const QJsonObject& body, bool bearer, ReplyHandler handler)
{
    return _send(verb, path, QJsonDocument(body).toJson(QJsonDocument::Compact), bearer, std::move(handler));
}

void CloudSync::_on_any_reply_finished(QNetworkReply* reply)
{
    // Every 401 means the session token was refused; only the refresh call itself is exempt, so a
    // refused refresh cannot start another.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401 && !reply->url().path().contains(QLatin1String("/v1/auth/refresh")))
        refresh_session(true);
}

} // namespace vexlo
