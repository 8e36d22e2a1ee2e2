#pragma once

#include "common/constants.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vexlo {

inline const QString SINGLE_INSTANCE_NAME = APP_NAME + QStringLiteral("-single-instance");

// Decodes bytes as UTF-8, dropping what cannot be decoded.
QString decode_utf8_lossy(const QByteArray& bytes);

struct ProbeResult {
    bool running = false; // a running instance accepted the connection
    QString reply; // its trimmed reply; empty when none arrived in time
    bool foreign_listener = false; // the listener runs as another user: nothing was sent to it
};

// A second launch: connects to the running instance (at most 250 ms), asks it to show its window with
// "activate|{version}" and collects its reply (at most 350 ms).
// Only a listener of the same user is sent anything.
ProbeResult probe_running_instance(const QString& own_version);
ProbeResult probe_running_instance(const QString& own_version, const QString& server_path);

// The text of the "another version is running" dialog, or nullopt when the running instance has the
// same version (it has already shown its window and nothing more is needed).
std::optional<QString> version_conflict_message(const QString& own_version, const QString& reply);

// The running instance's end of the channel: one request and one reply per connection. Every connection
// is served from its socket's notifications, so a slow or silent client never holds up the window.
class SingleInstanceServer : public QObject {
    Q_OBJECT

public:
    // The time limits of one connection.
    struct Limits {
        int request_ms = 1000; // for the request to arrive; then whatever has arrived is the request
        int reply_write_ms = 15000; // for the reply to be written; then the connection is dropped
    };

    explicit SingleInstanceServer(QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Removes a stale server entry of a crashed instance and listens; false when that fails, with the
    // reason in failure().
    bool listen();
    const QString& failure() const { return _failure; }
    QString server_path() const;

    // Called for an activation request before the reply is written.
    std::function<void()> on_activate;
    // Called with the decoded browser-import object; its result is the reply.
    std::function<QJsonObject(const QJsonObject&)> on_browser_import;
    // Requests "control|{json}" of a test build that drives the program from outside; unset (the
    // product): such a request is refused.
    std::function<QJsonObject(const QJsonObject&)> on_control;

    // The reply to one request text (also shows the window for activation requests).
    QByteArray reply_for(const QString& request);

    // The handler of the server's new-connection notification: takes the next connection and serves it.
    void activate_existing();

    const Limits& limits() const { return _limits; }
    void set_limits(const Limits& limits) { _limits = limits; }

private:
    QLocalServer* _server = nullptr;
    Limits _limits;
    QString _failure;
};

} // namespace vexlo
