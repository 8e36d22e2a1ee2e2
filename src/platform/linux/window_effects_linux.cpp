// X11 has no composition accents or window regions of this kind; the window manager moves windows
// through Qt's own system move instead.

#include "platform/window_effects.h"

namespace vexlo {

bool clear_window_accent(quintptr)
{
    return false;
}
bool clear_window_region(quintptr)
{
    return false;
}
bool run_native_window_move(quintptr)
{
    return false;
}

} // namespace vexlo
