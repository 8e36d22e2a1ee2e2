// Joins the Qt-free foreground functions to the program's focused-window tracker.

#include "platform/focused_window.h"
#include "win_foreground.h"

namespace vexlo {
namespace {

class WinFocusedWindow : public FocusedWindow {
public:
    bool available() const override { return true; }

    bool remember() override
    {
        _window = win::foreground_window();
        return _window != 0;
    }

    bool restore() override
    {
        if (!win::window_exists(_window)) {
            _window = 0;
            return false;
        }
        return win::restore_foreground_window(_window);
    }

    void forget() override { _window = 0; }

private:
    win::WindowId _window = 0;
};

} // namespace

std::unique_ptr<FocusedWindow> open_focused_window()
{
    return std::make_unique<WinFocusedWindow>();
}

} // namespace vexlo
