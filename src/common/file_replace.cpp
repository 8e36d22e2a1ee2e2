#include "common/file_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace vexlo {

bool commit_complete(QSaveFile& file)
{
    if (!file.flush())
        file.cancelWriting();
    return file.commit();
}

bool write_and_commit(QSaveFile& file, const QByteArray& bytes)
{
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    return commit_complete(file);
}

bool replace_file(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(
        std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

bool link_file_over(const QString& from, const QString& to)
{
    const QString temporary = to + QStringLiteral(".link");
    QFile::remove(temporary);
    std::error_code error;
    std::filesystem::create_hard_link(
        std::filesystem::path(from.toStdU16String()), std::filesystem::path(temporary.toStdU16String()), error);
    if (error)
        return false;
    const bool replaced = replace_file(temporary, to);
    // A rename between two names of one file does nothing: the spare name goes.
    QFile::remove(temporary);
    return replaced;
}

bool copy_file_over(const QString& from, const QString& to)
{
    const QString temporary = to + QStringLiteral(".copy");
    QFile::remove(temporary);
    if (!QFile::copy(from, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    {
        const QFileInfo info(from);
        QFile copy(temporary);
        if (copy.open(QIODevice::ReadWrite)) {
            copy.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
            copy.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
        }
    }
    if (!replace_file(temporary, to)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace vexlo
