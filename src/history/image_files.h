#pragma once

#include <QByteArray>
#include <QString>

namespace vexlo {

// The file extension of image bytes, from their first bytes: ".jpg", ".png", ".gif", ".webp", else ".img".
QString image_extension(const QByteArray& data);

// Writes `bytes` to a temporary file next to `path` and renames it into place, so that nobody ever sees a
// half-written image under its final name. On failure nothing is left behind and false is returned.
bool write_file_atomically(const QString& path, const QByteArray& bytes);

// Whether `path` names a file inside the images folder: the only files the history may delete.
bool is_in_images_dir(const QString& path);

} // namespace vexlo
