#include "platform/local_peer.h"

#include <QDir>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace vexlo {

QString local_server_path(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    // Without a runtime directory the socket goes to the shared temporary folder under a per-user name;
    // the peer check below keeps other users out.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(getuid()));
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
