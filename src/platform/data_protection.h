#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexlo {

// Protects bytes for the current user so that only this user on this machine can read them back.
// Windows: the data-protection API. Linux: AES-256-GCM under a per-user master key kept in the
// freedesktop Secret Service. Failure (no Secret Service, a system error) gives nullopt and `error`
// receives the reason; nothing is ever returned or written in clear instead.
std::optional<QByteArray> protect_secret(const QByteArray& data, QString* error = nullptr);
std::optional<QByteArray> unprotect_secret(const QByteArray& blob, QString* error = nullptr);

} // namespace vexlo
