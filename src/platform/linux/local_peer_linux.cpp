#include "platform/local_peer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vexlo {
namespace {

// Why `folder` is not a private folder of the current user; empty when it is.
QString private_folder_problem(const QString& folder)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder");
    if (info.st_uid != ::getuid())
        return QStringLiteral("belongs to another user (uid %1)").arg(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("is open to other users (mode %1)").arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

QString runtime_folder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && private_folder_problem(runtime).isEmpty())
        return runtime;
    return {};
}

// The shared temporary folder is open to everybody: the socket gets a folder of its own there.
QString fallback_folder(const QString& name)
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
}

} // namespace

QString local_server_path(const QString& name)
{
    const QString runtime = runtime_folder();
    return QDir(runtime.isEmpty() ? fallback_folder(name) : runtime).filePath(name);
}

QString prepare_local_server_folder(const QString& name)
{
    if (!runtime_folder().isEmpty())
        return {};
    const QString folder = fallback_folder(name);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("the folder %1 cannot be created (%2)")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    const QString problem = private_folder_problem(folder);
    return problem.isEmpty() ? QString() : QStringLiteral("the folder %1 %2").arg(folder, problem);
}

bool local_peer_is_current_user(qintptr socket_descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket_descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace vexlo
