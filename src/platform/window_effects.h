#pragma once

#include <QtGlobal>

namespace vexlo {

// Native window effects of the desktop, addressed by the platform's window handle (an HWND on
// Windows). Elsewhere they do nothing and report false. Failures are never reported beyond the result.

// Switches the window's composition accent (blur, acrylic) off.
bool clear_window_accent(quintptr native_window);
// Removes any window region, so the whole window rectangle shows again.
bool clear_window_region(quintptr native_window);
// Hands the window to the system's own move loop, as if its caption were dragged; returns when the move
// has ended, or false at once when that cannot be done.
bool run_native_window_move(quintptr native_window);

} // namespace vexlo
