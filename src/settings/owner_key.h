#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vexlo {

// The JSON object in the first segment of a session token (URL-safe Base64 before the first ".",
// padding optional); nullopt when it does not decode to an object.
std::optional<QJsonObject> token_payload(const QString& token);

// "local" for no token; otherwise the token's account id "u" in lower case, reduced to 0-9, a-f and
// "-" (it becomes part of file names), or "local" when nothing usable is left.
QString account_owner_key(const QString& token);

} // namespace vexlo
