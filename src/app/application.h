#pragma once

namespace vexlo {

// The process entry: chooses the role (native-messaging host, second launch, or the tray application)
// and returns the exit code.
int run_application(int argc, char** argv);

} // namespace vexlo
