// Joins the Qt-free window-effect calls to the program's platform interface.

#include "platform/window_effects.h"
#include "win_window_effects.h"

namespace vexlo {

bool clear_window_accent(quintptr native_window)
{
    return win::disable_window_accent(reinterpret_cast<void*>(native_window));
}

bool clear_window_region(quintptr native_window)
{
    return win::remove_window_region(reinterpret_cast<void*>(native_window));
}

bool run_native_window_move(quintptr native_window)
{
    return win::begin_caption_drag(reinterpret_cast<void*>(native_window));
}

} // namespace vexlo
