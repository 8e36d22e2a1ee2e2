#include "app/single_instance.h"

#include "platform/local_peer.h"
#include "common/base64.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace vexlo {
namespace {

constexpr int CONNECT_TIMEOUT_MS = 250;
constexpr int WRITE_TIMEOUT_MS = 250;
constexpr int REPLY_TIMEOUT_MS = 350;
constexpr int REQUEST_TIMEOUT_MS = 1000;
constexpr int REPLY_WRITE_TIMEOUT_MS = 15000;

const QString BROWSER_IMPORT_PREFIX = QStringLiteral("browser_import|");

QByteArray failure_reply(const QString& error)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

QString decode_utf8_lossy(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.remove(QChar::ReplacementCharacter);
    return text;
}

ProbeResult probe_running_instance(const QString& own_version)
{
    QLocalSocket socket;
    socket.connectToServer(local_server_path(SINGLE_INSTANCE_NAME));
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return {};
    ProbeResult result;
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
    QLocalServer::removeServer(server_path());
    return _server->listen(server_path());
}

QByteArray SingleInstanceServer::reply_for(const QString& request)
{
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
    // The request arrives in one piece right after connecting; requests are served one at a time.
    if (socket->bytesAvailable() == 0)
        socket->waitForReadyRead(REQUEST_TIMEOUT_MS);
    const QString request = decode_utf8_lossy(socket->readAll());
    socket->write(reply_for(request));
    socket->waitForBytesWritten(REPLY_WRITE_TIMEOUT_MS);
    socket->disconnectFromServer();
    socket->deleteLater();
}

} // namespace vexlo
