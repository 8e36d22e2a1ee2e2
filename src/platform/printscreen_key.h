#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace vexlo {

// The PrintScreen key as seen by one poll.
struct KeyPoll {
    bool down_now = false;
    bool pressed_since_last = false; // a press happened since the previous poll, even if already released
};

// Watches the PrintScreen key of the whole desktop, whichever window has the focus.
class PrintScreenKey {
public:
    virtual ~PrintScreenKey() = default;
    // nullopt when the query failed this time.
    virtual std::optional<KeyPoll> poll() = 0;
    // Where the platform reports each press as it happens, `on_press` is called for it from the event
    // loop and nobody needs to poll (nothing wakes up while no key is pressed); false where the key
    // can only be polled. Presses reported this way are not reported again by `poll`.
    virtual bool notify_presses(std::function<void()> on_press)
    {
        (void)on_press;
        return false;
    }
};

// The watcher of this platform, or null where the key cannot be watched (no X display, Wayland).
std::unique_ptr<PrintScreenKey> open_printscreen_key();

} // namespace vexlo
