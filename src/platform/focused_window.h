#pragma once

#include <memory>

namespace vexlo {

// Remembers which window of the desktop has the input focus, to give the focus back to it later (after
// a popup of this program took it, before pasting).
class FocusedWindow {
public:
    virtual ~FocusedWindow() = default;
    // False where windows of other programs cannot be seen or activated.
    virtual bool available() const = 0;
    // Remembers the window that has the input focus now (replacing what was remembered); false when
    // none has it.
    virtual bool remember() = 0;
    // Gives the focus back to the remembered window: on X11 through the window manager
    // (_NET_ACTIVE_WINDOW) when one that supports it runs, else directly. False when nothing is
    // remembered or the window is gone. The change may complete asynchronously.
    virtual bool restore() = 0;
    virtual void forget() = 0;
};

// The tracker of this platform; never null.
std::unique_ptr<FocusedWindow> open_focused_window();

} // namespace vexlo
