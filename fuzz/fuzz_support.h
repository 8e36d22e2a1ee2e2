#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vexlo::fuzz {

// The application object and a private data folder (LOCALAPPDATA, XDG folders) for the whole run,
// made on the first call.
void ensure_environment();

// The fuzzer's input as bytes and as text (decoded as UTF-8, as the readers of outside text do).
QByteArray bytes_of(const uint8_t* data, size_t size);
QString text_of(const uint8_t* data, size_t size);

// Writes `bytes` to `path` in the private folder, replacing what was there.
void put_file(const QString& path, const QByteArray& bytes);

} // namespace vexlo::fuzz
