#include "hostile_server.h"

#include <QTcpSocket>

namespace vexlo::test {

HostileServer::HostileServer()
{
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
    answer(Response {});
}

QString HostileServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

void HostileServer::answer(Response response)
{
    _responder = [response](const Request&) { return response; };
}

void HostileServer::answer(std::function<Response(const Request&)> responder)
{
    _responder = std::move(responder);
}

void HostileServer::serve(QTcpSocket* socket)
{
    auto* buffer = new QByteArray;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        request.headers = buffer->left(end);
        qsizetype length = 0;
        for (const QByteArray& line : request.headers.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer->size() < end + 4 + length)
            return;
        const QList<QByteArray> first = request.headers.left(request.headers.indexOf("\r\n")).split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        requests.append(request);
        const Response response = _responder(request);
        if (response.status == 0) {
            emit request_received();
            return; // never answers
        }
        if (response.status < 0) {
            socket->disconnectFromHost(); // the request was read; the reply never comes
            emit request_received();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
        if (!response.content_type.isEmpty())
            head += "Content-Type: " + response.content_type + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        socket->write(response.body);
        socket->disconnectFromHost();
        emit request_received();
    });
}

} // namespace vexlo::test
