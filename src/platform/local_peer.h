#pragma once

#include <QString>
#include <QtGlobal>

namespace vexlo {

// Where the per-user local server of `name` lives. On Linux a socket path in the user's private runtime
// directory (XDG_RUNTIME_DIR, mode 0700); without one, in a folder of its own under the temporary folder
// that only this user may enter. Elsewhere the plain name.
QString local_server_path(const QString& name);

// Makes sure the folder of local_server_path(name) exists and is this user's alone (created with mode
// 0700, owner and mode checked). Empty when it can be used, else why it cannot (for the log).
QString prepare_local_server_folder(const QString& name);

// True when the process on the other end of a connected local socket runs as the current user. For a
// client this is the listener, for a server the client.
bool local_peer_is_current_user(qintptr socket_descriptor);

} // namespace vexlo
