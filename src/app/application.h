#pragma once

#include <functional>

namespace vexlo {

class AppController;
class MainWindow;
class SingleInstanceServer;

// What a test build adds to the running program (the product passes none).
struct ApplicationHooks {
    // Called once the window exists, before the event loop runs.
    std::function<void(SingleInstanceServer&, AppController&, MainWindow&)> attach;
};

// The process entry: chooses the role (native-messaging host, second launch, or the tray application)
// and returns the exit code.
int run_application(int argc, char** argv, const ApplicationHooks& hooks = {});

} // namespace vexlo
