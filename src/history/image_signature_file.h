#pragma once

#include "history/image_signature.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vexlo {

// Signatures kept on disk between runs, so that an image is decoded for a comparison once in its life
// rather than once per run. The file is a log of records (cache key, signature or "not decodable"),
// appended as signatures are made and rewritten whole now and then; a later record of a key wins.
// Each record carries its own checksum: a torn or damaged tail is skipped, never trusted.
using SignatureRecord = std::pair<QString, std::optional<ImageSignature>>;

// The records of the file in order; empty when it is missing or unreadable. `damaged` tells that a part
// of the file could not be read (it should be rewritten).
QList<SignatureRecord> read_signature_file(const QString& path, bool* damaged = nullptr);
// Appends records; false when the file could not be written.
bool append_signature_file(const QString& path, const QList<SignatureRecord>& records);
// Replaces the file with exactly these records (atomically).
bool rewrite_signature_file(const QString& path, const QList<SignatureRecord>& records);

} // namespace vexlo
