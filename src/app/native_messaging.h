#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace vexlo {

// True when any argument after the program names a browser extension ("chrome-extension://…" or
// "edge-extension://…"): the browser started this process as its native-messaging host.
bool native_messaging_invocation(int argc, char** argv);

// The native-messaging host: reads one framed request of the extension from standard input, hands it to
// the running instance over the single-instance channel (starting the application in the background when
// none runs) and writes the framed reply to standard output. 0 when the reply says "ok", else 1 (also, with
// no reply at all, for a malformed frame).
int native_messaging_main(int argc, char** argv);

// Frames: a 4-byte little-endian length, then that many bytes of UTF-8 JSON, at most 1 MiB.
inline constexpr quint32 NATIVE_FRAME_LIMIT = 1048576;
// The length a frame header announces; nullopt for a short header, a length of 0 or one above the limit.
std::optional<quint32> native_frame_length(const QByteArray& header);
QByteArray native_frame(const QByteArray& body);

// The request for the running instance: "browser_import|" and the URL-safe Base64 of the request object.
QByteArray browser_import_request(const QJsonObject& request);

// What the host hands back to the browser for one request body: its checks, then the exchange with the
// running instance through `exchange` (request text → reply bytes, nullopt when the application could not
// be started, empty when it did not answer).
using NativeExchange = std::function<std::optional<QByteArray>(const QByteArray& request)>;
QJsonObject native_request_reply(const QByteArray& body, const NativeExchange& exchange);

} // namespace vexlo
