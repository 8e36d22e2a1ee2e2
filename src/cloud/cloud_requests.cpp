#include "cloud/cloud_requests.h"

#include "cloud/one_shot_body.h"
#include "settings/settings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vexlo {

namespace {
// A request on which nothing moves for this long is given up, so that a silent service cannot leave a
// refresh or an upload marked as running for ever.
constexpr int TRANSFER_STALL_TIMEOUT_MS = 60000;
} // namespace

void next_turn(QObject* context, std::function<void()> work)
{
    QTimer::singleShot(0, context, std::move(work));
}

CloudRequests::CloudRequests(Settings& settings, QObject* parent)
    : QObject(parent)
    , _settings(settings)
{
    _network = new QNetworkAccessManager(this);
    // Certificate errors are never ignored; redirects never leave the origin, so the bearer token
    // cannot follow one to another host.
    _network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    _network->setTransferTimeout(TRANSFER_STALL_TIMEOUT_MS);
    connect(_network, &QNetworkAccessManager::finished, this, &CloudRequests::_on_any_reply_finished);
}

QNetworkReply* CloudRequests::send(const QByteArray& verb, const QString& path, const QByteArray& body, bool bearer,
    ReplyHandler handler, const QByteArray& content_type)
{
    QNetworkRequest request(QUrl(_settings.cloud_url + path));
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + _settings.cloud_token.toUtf8());
    if (!body.isNull() && !content_type.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, content_type);
    QNetworkReply* reply = body.isNull() && verb != "POST" && verb != "PATCH"
        ? _network->sendCustomRequest(request, verb)
        : _network->sendCustomRequest(request, verb, body);
    _finish(reply, std::move(handler));
    return reply;
}

QNetworkReply* CloudRequests::send_json(
    const QByteArray& verb, const QString& path, const QJsonObject& body, bool bearer, ReplyHandler handler)
{
    return send(verb, path, QJsonDocument(body).toJson(QJsonDocument::Compact), bearer, std::move(handler));
}

QNetworkReply* CloudRequests::send_upload(const QString& path, OneShotBody* body, ReplyHandler handler)
{
    QNetworkRequest request(QUrl(_settings.cloud_url + path));
    request.setRawHeader("Authorization", "Bearer " + _settings.cloud_token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, body->content_type);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
    // Streamed as it is read, never buffered into something that could be sent a second time.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply* reply = _network->post(request, body);
    body->setParent(reply); // the body and its file live exactly as long as the request
    _finish(reply, std::move(handler));
    return reply;
}

void CloudRequests::_finish(QNetworkReply* reply, ReplyHandler handler)
{
    connect(reply, &QNetworkReply::finished, this, [reply, handler = std::move(handler)] {
        const CloudReply result = CloudReply::read(reply);
        if (handler)
            handler(reply, result);
        reply->deleteLater();
    });
}

void CloudRequests::_on_any_reply_finished(QNetworkReply* reply)
{
    // Every 401 means the session token was refused; only the refresh call itself is exempt, so a
    // refused refresh cannot start another.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401 && !reply->url().path().contains(QLatin1String("/v1/auth/refresh")))
        emit session_refused();
}

} // namespace vexlo
