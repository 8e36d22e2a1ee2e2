#include "app/native_messaging.h"

#include "app/single_instance.h"
#include "platform/local_peer.h"
#include "platform/native_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>

#include <cstring>
#include <functional>

namespace vexlo {

namespace {

constexpr int attempts = 35;
constexpr int connect_wait_ms = 180;
constexpr int write_wait_ms = 500;
constexpr int reply_wait_ms = 15000;
constexpr int retry_pause_ms = 120;

QJsonObject failure(const QString& text)
{
    return QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), text}};
}

// One request over the single-instance channel; the application is started once, in the background, when
// the first attempt finds no instance. Empty when nobody answered, nullopt when the start failed.
std::optional<QByteArray> exchange_with_instance(const QByteArray& request, const QString& program)
{
    bool started = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(local_server_path(SINGLE_INSTANCE_NAME));
        if (socket.waitForConnected(connect_wait_ms)) {
            socket.write(request);
            socket.waitForBytesWritten(write_wait_ms);
            // The instance writes its reply and hangs up; whatever has come when it does (or when the time
            // is over) is the reply.
            QByteArray reply;
            const QDeadlineTimer deadline(reply_wait_ms);
            while (!deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState) {
                if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                    reply += socket.readAll();
            }
            reply += socket.readAll();
            socket.disconnectFromServer();
            return reply;
        }
        if (!started) {
            started = true;
            if (!start_detached_background(
                    program, {QStringLiteral("--background")}, QFileInfo(program).absolutePath()))
                return std::nullopt;
        }
        QThread::msleep(retry_pause_ms);
    }
    return QByteArray();
}

} // namespace

bool native_messaging_invocation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "chrome-extension://", 19) == 0
            || std::strncmp(argv[i], "edge-extension://", 17) == 0)
            return true;
    }
    return false;
}

std::optional<quint32> native_frame_length(const QByteArray& header)
{
    if (header.size() < 4)
        return std::nullopt;
    const auto byte = [&header](int i) { return quint32(quint8(header[i])); };
    const quint32 length = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
    if (length == 0 || length > NATIVE_FRAME_LIMIT)
        return std::nullopt;
    return length;
}

QByteArray native_frame(const QByteArray& body)
{
    const auto length = quint32(body.size());
    QByteArray frame;
    frame.reserve(body.size() + 4);
    for (int shift = 0; shift < 32; shift += 8)
        frame.append(char((length >> shift) & 0xFF));
    frame.append(body);
    return frame;
}

QByteArray browser_import_request(const QJsonObject& request)
{
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    return QByteArrayLiteral("browser_import|") + json.toBase64(QByteArray::Base64UrlEncoding);
}

QJsonObject native_request_reply(const QByteArray& body, const NativeExchange& exchange)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return failure(QStringLiteral("Запрос не в кодировке UTF-8"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QStringLiteral("Запрос не является JSON: ") + error.errorString());
    if (!document.isObject()
        || document.object().value(QLatin1String("action")).toString() != QLatin1String("import_pdf"))
        return failure(QStringLiteral("Неизвестное действие"));
    const std::optional<QByteArray> reply = exchange(browser_import_request(document.object()));
    if (!reply)
        return failure(QStringLiteral("Не удалось запустить Vexlo"));
    if (reply->isEmpty())
        return failure(QStringLiteral("Vexlo не ответил"));
    const QJsonDocument answer = QJsonDocument::fromJson(*reply, &error);
    if (error.error != QJsonParseError::NoError || !answer.isObject())
        return failure(QStringLiteral("Vexlo ответил непонятно"));
    return answer.object();
}

int native_messaging_main(int argc, char** argv)
{
    const QByteArray header = read_standard_input(4);
    const auto length = native_frame_length(header);
    if (!length)
        return 1;
    const QByteArray body = read_standard_input(qsizetype(*length));
    QJsonObject result;
    if (body.size() != qsizetype(*length)) {
        result = failure(QStringLiteral("Запрос прочитан не полностью"));
    } else {
        QCoreApplication app(argc, argv);
        const QString program = QCoreApplication::applicationFilePath();
        result = native_request_reply(
            body, [&program](const QByteArray& request) { return exchange_with_instance(request, program); });
    }
    const QByteArray reply = QJsonDocument(result).toJson(QJsonDocument::Compact);
    write_standard_output(native_frame(reply));
    return result.value(QLatin1String("ok")).toBool() ? 0 : 1;
}

} // namespace vexlo
