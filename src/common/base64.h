#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexlo {

// Decodes URL-safe Base64 with or without "=" padding; nullopt on invalid input.
std::optional<QByteArray> decode_url_safe_base64(const QString& text);

} // namespace vexlo
