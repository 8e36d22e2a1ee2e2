#pragma once

#include <QString>
#include <QtGlobal>

namespace vexlo {

// Where the per-user local server of `name` lives. On Linux a socket path in the user's private runtime
// directory (XDG_RUNTIME_DIR, mode 0700), so other users cannot reach it; elsewhere the plain name.
QString local_server_path(const QString& name);

// True when the process on the other end of a connected local socket runs as the current user.
bool local_peer_is_current_user(qintptr socket_descriptor);

} // namespace vexlo
