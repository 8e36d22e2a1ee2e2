#pragma once

namespace vexlo {

// True when the command line names a browser extension, which makes the process the native-messaging host.
bool is_native_messaging_launch(int argc, char** argv);

// The native-messaging host role: hands one request of the browser extension to the running instance.
int native_messaging_main(int argc, char** argv);

} // namespace vexlo
