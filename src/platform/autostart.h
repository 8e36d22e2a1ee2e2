#pragma once

#include <QString>

namespace vexlo {

// The command that starts the program with the session: the executable's full path in double quotes
// followed by " --background".
QString executable_command();
// True when the autostart entry exists and holds a non-empty command.
bool is_autostart_enabled();
// Writes (or overwrites) the autostart entry, or deletes it. Failures are ignored.
void set_autostart(bool enabled);

} // namespace vexlo
