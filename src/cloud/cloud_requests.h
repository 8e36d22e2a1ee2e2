#pragma once

#include "cloud/cloud_reply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vexlo {

class OneShotBody;
class Settings;

// Runs `work` on the next turn of the event loop, as long as `context` lives.
void next_turn(QObject* context, std::function<void()> work);

// The request layer of the cloud client: every call to the service goes through here, so that the one
// rule about refused sessions (a 401 on anything but the refresh itself asks for a new token) holds for
// all of them.
class CloudRequests : public QObject {
    Q_OBJECT

public:
    using ReplyHandler = std::function<void(QNetworkReply*, const CloudReply&)>;

    explicit CloudRequests(Settings& settings, QObject* parent = nullptr);

    // Sends one request to `cloud_url` + `path`; `handler` runs when the reply has ended (the reply is
    // deleted afterwards). JSON bodies go out as UTF-8 with Content-Type "application/json".
    QNetworkReply* send(const QByteArray& verb, const QString& path, const QByteArray& body, bool bearer,
        ReplyHandler handler, const QByteArray& content_type = QByteArrayLiteral("application/json"));
    QNetworkReply* send_json(
        const QByteArray& verb, const QString& path, const QJsonObject& body, bool bearer, ReplyHandler handler);
    // Posts an upload with the bearer token. The body (which the reply then owns) is read once: a
    // connection lost before the reply ends the request with an error instead of sending it again.
    QNetworkReply* send_upload(const QString& path, OneShotBody* body, ReplyHandler handler);

    QNetworkAccessManager* network() const { return _network; }

signals:
    // The service refused the session token of some call other than the refresh.
    void session_refused();

private:
    void _finish(QNetworkReply* reply, ReplyHandler handler);
    void _on_any_reply_finished(QNetworkReply* reply);

    Settings& _settings;
    QNetworkAccessManager* _network = nullptr;
};

} // namespace vexlo
