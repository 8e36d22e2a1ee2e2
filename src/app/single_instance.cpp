#include "app/single_instance.h"

#include "platform/local_peer.h"
#include "common/base64.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace vexlo {
namespace {

constexpr int CONNECT_TIMEOUT_MS = 250;
constexpr int WRITE_TIMEOUT_MS = 250;
constexpr int REPLY_TIMEOUT_MS = 350;

const QString BROWSER_IMPORT_PREFIX = QStringLiteral("browser_import|");
const QString CONTROL_PREFIX = QStringLiteral("control|");

QByteArray failure_reply(const QString& error)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

// One connection of the channel, owned by its socket. The request is what has arrived at the first read,
// or when the request limit is over; the reply is written under the write limit, then the connection ends.
class ChannelConnection : public QObject {
public:
    ChannelConnection(QLocalSocket* socket, SingleInstanceServer& server)
        : QObject(socket)
        , _socket(socket)
        , _server(server)
    {
        _timer.setSingleShot(true);
        connect(socket, &QLocalSocket::readyRead, this, &ChannelConnection::answer);
        // A client that hangs up unasked is answered like one that sent nothing in time.
        connect(socket, &QLocalSocket::disconnected, this, &ChannelConnection::answer);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(&_timer, &QTimer::timeout, this, &ChannelConnection::answer);
        if (socket->bytesAvailable() > 0)
            answer();
        else
            _timer.start(server.limits().request_ms);
    }

private:
    void answer()
    {
        if (_answered)
            return;
        _answered = true;
        _timer.stop();
        disconnect(&_timer, nullptr, this, nullptr);
        disconnect(_socket, &QLocalSocket::readyRead, this, nullptr);
        const QString request = decode_utf8_lossy(_socket->readAll());
        const QPointer<ChannelConnection> alive(this); // an import may run the event loop meanwhile
        const QByteArray reply = _server.reply_for(request);
        if (!alive)
            return;
        if (_socket->state() != QLocalSocket::ConnectedState) {
            _socket->deleteLater();
            return;
        }
        _socket->write(reply);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _socket->abort(); // the client does not read its reply
            _socket->deleteLater();
        });
        connect(_socket, &QLocalSocket::bytesWritten, this, &ChannelConnection::finish_when_written);
        _timer.start(_server.limits().reply_write_ms);
        finish_when_written();
    }

    void finish_when_written()
    {
        if (_socket->bytesToWrite() > 0)
            return;
        _timer.stop();
        _socket->disconnectFromServer();
        if (_socket->state() == QLocalSocket::UnconnectedState)
            _socket->deleteLater();
    }

    QLocalSocket* _socket;
    SingleInstanceServer& _server;
    QTimer _timer;
    bool _answered = false;
};

} // namespace

QString decode_utf8_lossy(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.remove(QChar::ReplacementCharacter);
    return text;
}

ProbeResult probe_running_instance(const QString& own_version)
{
    return probe_running_instance(own_version, local_server_path(SINGLE_INSTANCE_NAME));
}

ProbeResult probe_running_instance(const QString& own_version, const QString& server_path)
{
    QLocalSocket socket;
    socket.connectToServer(server_path);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return {};
    ProbeResult result;
    // A listener of another user learns nothing, not even that this program was started.
    if (!local_peer_is_current_user(socket.socketDescriptor())) {
        result.foreign_listener = true;
        socket.abort();
        return result;
    }
    result.running = true;
    socket.write((QStringLiteral("activate|") + own_version).toUtf8());
    socket.waitForBytesWritten(WRITE_TIMEOUT_MS);
    // The reply is whatever has arrived when the instance hangs up or the time is over.
    QByteArray reply;
    const QDeadlineTimer deadline(REPLY_TIMEOUT_MS);
    while (!deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            reply += socket.readAll();
    }
    reply += socket.readAll();
    result.reply = decode_utf8_lossy(reply).trimmed();
    return result;
}

std::optional<QString> version_conflict_message(const QString& own_version, const QString& reply)
{
    if (!reply.isEmpty() && reply == own_version)
        return std::nullopt;
    const QString current = reply.isEmpty() ? QString() : QStringLiteral(" версии ") + reply;
    return QStringLiteral("Сейчас в трее работает Vexlo%1.\n\n"
                          "Чтобы запустить версию %2, полностью закройте старую Vexlo через значок в трее "
                          "и снова откройте новый EXE.")
        .arg(current, own_version);
}

SingleInstanceServer::SingleInstanceServer(QObject* parent)
    : QObject(parent)
    , _server(new QLocalServer(this))
{
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &SingleInstanceServer::activate_existing);
}

SingleInstanceServer::~SingleInstanceServer() = default;

QString SingleInstanceServer::server_path() const
{
    return local_server_path(SINGLE_INSTANCE_NAME);
}

bool SingleInstanceServer::listen()
{
    _failure = prepare_local_server_folder(SINGLE_INSTANCE_NAME);
    if (!_failure.isEmpty())
        return false;
    QLocalServer::removeServer(server_path());
    if (_server->listen(server_path()))
        return true;
    _failure = QStringLiteral("%1 cannot be listened on (%2)").arg(server_path(), _server->errorString());
    return false;
}

QByteArray SingleInstanceServer::reply_for(const QString& request)
{
    if (request.startsWith(CONTROL_PREFIX)) {
        if (!on_control)
            return failure_reply(QStringLiteral("no handler"));
        const QJsonDocument document = QJsonDocument::fromJson(request.mid(CONTROL_PREFIX.size()).toUtf8());
        if (!document.isObject())
            return failure_reply(QStringLiteral("Запрос должен быть объектом JSON"));
        return QJsonDocument(on_control(document.object())).toJson(QJsonDocument::Compact);
    }
    if (!request.startsWith(BROWSER_IMPORT_PREFIX)) {
        if (on_activate)
            on_activate();
        return APP_VERSION.toUtf8();
    }
    const auto bytes = decode_url_safe_base64(request.mid(BROWSER_IMPORT_PREFIX.size()));
    if (!bytes)
        return failure_reply(QStringLiteral("Некорректные данные Base64"));
    QString text = QString::fromUtf8(*bytes);
    if (text.toUtf8() != *bytes)
        return failure_reply(QStringLiteral("Данные не в кодировке UTF-8"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failure_reply(QStringLiteral("Некорректный JSON: ") + error.errorString());
    if (!document.isObject())
        return failure_reply(QStringLiteral("Запрос должен быть объектом JSON"));
    const QJsonObject result = on_browser_import
        ? on_browser_import(document.object())
        : QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no handler")}};
    return QJsonDocument(result).toJson(QJsonDocument::Compact);
}

void SingleInstanceServer::activate_existing()
{
    QLocalSocket* socket = _server->nextPendingConnection();
    if (!socket)
        return;
    if (!local_peer_is_current_user(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    new ChannelConnection(socket, *this);
}

} // namespace vexlo
