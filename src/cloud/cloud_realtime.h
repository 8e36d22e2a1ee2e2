#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class QTimer;
class QWebSocket;

namespace vexlo {

class CloudSession;
class Settings;

// The realtime channel: one websocket to the service while a session exists, reconnected after every
// loss. It turns the service's events into signals; a device never re-applies its own clips or notices.
class CloudRealtime : public QObject {
    Q_OBJECT

public:
    CloudRealtime(Settings& settings, CloudSession& session, QObject* parent = nullptr);
    ~CloudRealtime() override;

    // Opens the channel with the current token (renewing a token that is about to expire first).
    void connect_socket();
    // Stops reconnecting and drops the channel at once (`abort`) or politely (`close`).
    void abort();
    void close();
    static QUrl websocket_url(const QString& cloud_url, const QString& token);
    void handle_message(const QString& message);

    QWebSocket* socket();
    QTimer* reconnect_timer() const { return _reconnect_timer; }

signals:
    void connected();
    void status_changed(const QString& message);
    void text_received(const QString& text, const QString& source_device, const QJsonObject& event);
    void attachment_received(const QJsonObject& event);
    // An image clip arrived; its file is still to be downloaded.
    void file_announced(const QString& file_name, const QString& source_device, const QJsonObject& event);
    void clip_deleted(const QString& clip_id);
    void clips_deleted(const QJsonObject& event);
    void favorite_changed(const QString& clip_id, bool favorite, const QString& hotkey);
    void account_updated();

private:
    void _on_socket_connected();
    void _on_socket_lost();
    void _on_socket_error();

    Settings& _settings;
    CloudSession& _session;
    QWebSocket* _socket = nullptr;
    QTimer* _reconnect_timer = nullptr;
    bool _socket_failed = false; // the current attempt failed; the socket may still say "connecting"
};

} // namespace vexlo
