#include "app/native_messaging.h"

#include <cstring>

namespace vexlo {

bool is_native_messaging_launch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "chrome-extension://", 19) == 0
            || std::strncmp(argv[i], "edge-extension://", 17) == 0)
            return true;
    }
    return false;
}

int native_messaging_main(int, char**)
{
    // The browser bridge is not available in this build: the extension sees the host end at once.
    return 1;
}

} // namespace vexlo
