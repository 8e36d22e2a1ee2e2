#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace vexlo {

// What a history entry holds. The names ("text", "image", "attachment") appear only where entries are
// written or read: the database, the legacy history file, the cloud's records.
enum class ClipKind : quint8 { text, image, attachment };
inline size_t qHash(ClipKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

QString clip_kind_name(ClipKind kind);
// The kind of an exact name; nothing for any other text (other letter cases included).
std::optional<ClipKind> parse_clip_kind(QStringView name);
// The kind of a record of the cloud service, which calls images "file".
std::optional<ClipKind> parse_service_kind(QStringView name);

} // namespace vexlo
