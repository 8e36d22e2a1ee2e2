#include "platform/local_peer.h"

namespace vexlo {

QString local_server_path(const QString& name)
{
    return name;
}

// Named pipes live in no folder of the file system.
QString prepare_local_server_folder(const QString&)
{
    return {};
}

// The pipe is created with access for the current user only (QLocalServer::UserAccessOption), so every
// client that reaches it already is this user.
bool local_peer_is_current_user(qintptr)
{
    return true;
}

} // namespace vexlo
