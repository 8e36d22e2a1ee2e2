#pragma once

// Helpers shared by the transfer, page and account suites: clients of the reference service, the
// requests a hostile server saw, multipart bodies taken apart, and the resident memory of the process.

#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"

#include "cloud_test_util.h"
#include "hostile_server.h"
#include "settings/settings.h"

#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QList>
#include <QSignalSpy>
#include <QTimer>
#include <QWebSocket>
#include <QString>

#include <memory>

namespace vexlo::test {

inline const QString TEST_PASSWORD = QStringLiteral("correct horse 1");

// One device: its settings record and its cloud client.
struct Device {
    explicit Device(
        const QString& url, const QString& key = QStringLiteral("device-a"), const QString& token = QString())
    {
        settings.cloud_url = url;
        settings.cloud_token = token;
        settings.device_name = QStringLiteral("Устройство ") + key;
        sync = std::make_unique<CloudSync>(settings);
        sync->session().set_device_key(key);
    }
    bool sign_in(const QString& email)
    {
        QSignalSpy done(sync.get(), &CloudSync::authenticated);
        sync->authenticate(email, TEST_PASSWORD);
        return done.wait(10000) && done.first().at(0).toBool();
    }
    Settings settings;
    std::unique_ptr<CloudSync> sync;
};

// A device with a made-up token for a hostile server; its websocket attempts are slowed down.
inline std::unique_ptr<Device> offline_device(const QString& url)
{
    auto device = std::make_unique<Device>(
        url, QStringLiteral("dev-1"), fake_token(QStringLiteral("acc-1"), QStringLiteral("dev-1")));
    device->sync->realtime().reconnect_timer()->setInterval(3600000);
    return device;
}

// The HTTP requests a hostile server received, without websocket attempts; `prefix` narrows the paths.
inline QList<HostileServer::Request> http_requests(const HostileServer& server, const QByteArray& prefix = "/")
{
    QList<HostileServer::Request> out;
    for (const auto& request : server.requests) {
        if (!request.path.startsWith("/v1/ws") && request.path.startsWith(prefix))
            out.append(request);
    }
    return out;
}

inline QByteArray header_value(const QByteArray& headers, const QByteArray& name)
{
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

struct Part {
    QByteArray headers;
    QByteArray body;
};

// The parts of a multipart/form-data request, in order.
inline QList<Part> multipart_parts(const HostileServer::Request& request)
{
    const QByteArray type = header_value(request.headers, "Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<Part> parts;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        if (request.body.mid(position, 2) == "--")
            break;
        position += 2; // CRLF after the delimiter
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, position);
        if (next < 0)
            break;
        const QByteArray chunk = request.body.mid(position, next - position);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        parts.append(Part {chunk.left(split), chunk.mid(split + 4)});
        position = next + 2;
    }
    return parts;
}

// A small PNG whose pixels depend on `seed`, so that every seed gives other bytes.
inline QByteArray png_bytes(int seed, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(seed & 0xff, (seed >> 8) & 0xff, 77));
    image.setPixel(0, 0, qRgb(1, 2, seed % 256));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Resident memory of this process in bytes (Linux), 0 when unknown.
inline qint64 resident_bytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace vexlo::test
