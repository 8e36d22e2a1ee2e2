#include "history/image_files.h"

#include "common/file_replace.h"
#include "platform/host_system.h"
#include "settings/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vexlo {

QString image_extension(const QByteArray& data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (data.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return QStringLiteral(".png");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QStringLiteral(".gif");
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return QStringLiteral(".webp");
    return QStringLiteral(".img");
}

bool write_file_atomically(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && write_and_commit(file, bytes);
}

bool is_in_images_dir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    const QString images = QDir::cleanPath(QFileInfo(images_dir()).absoluteFilePath());
    return folder.compare(images, file_name_case_sensitivity()) == 0;
}

} // namespace vexlo
