#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vexlo {

// JSON text with non-ASCII characters kept as they are; `spaced` puts a space after "," and ":".
QByteArray outbox_json(const QJsonValue& value, bool spaced = false);

// `outbox_json(entries)` for successive states of one queue: an entry equal to one of the previous call's
// (found by its digest) is not serialized again, so a write costs little more than copying the bytes.
class OutboxSerializer {
public:
    QByteArray json(const QJsonArray& entries);

private:
    struct Serialized {
        QJsonValue entry;
        QByteArray bytes;
    };
    QHash<QString, Serialized> _by_digest;
};

// The parsed content of one file, or nullopt when it is missing or does not parse as JSON.
std::optional<QJsonValue> read_json_file(const QString& path);
// The same for bytes already read.
std::optional<QJsonValue> parse_json_bytes(const QByteArray& bytes);

// Writes `bytes` to `temporary`, forces it to disk, and renames it over `target` (replacing it). Before
// the rename, when `backup` is given and `target` exists, `target` becomes `backup` with its times: by a second
// name (a hard link) where the file system has them, else by a copy.
bool replace_file_durably(
    const QString& target, const QString& temporary, const QByteArray& bytes, const QString& backup = QString());

} // namespace vexlo
