#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace vexlo::test {

// A tiny HTTP server on 127.0.0.1 that answers every request with whatever the test chooses: wrong
// kinds, missing fields, text that is not JSON, huge bodies. It records what it was asked.
class HostileServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path; // with the query
        QByteArray headers;
        QByteArray body;
    };
    struct Response {
        int status = 200; // 0: keep the connection open and never answer; -1: close it after reading
        QByteArray body;
        QByteArray content_type = "application/json";
    };

    HostileServer();
    QString url() const;
    // Answers every following request with `response` (or with what `responder` returns).
    void answer(Response response);
    void answer(std::function<Response(const Request&)> responder);

    QList<Request> requests;

signals:
    void request_received();

private:
    void serve(class QTcpSocket* socket);
    QTcpServer _server;
    std::function<Response(const Request&)> _responder;
};

} // namespace vexlo::test
