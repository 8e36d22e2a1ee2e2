#pragma once

#include <cstdint>

namespace vexlo::win {

// A top-level window, as the number of its HWND (0: none), so that callers need not include <windows.h>.
using WindowId = std::uintptr_t;

// The window the user is working in right now (GetForegroundWindow); 0 when there is none.
WindowId foreground_window();

// True while the window exists.
bool window_exists(WindowId window);

// The process that owns the window; 0 when unknown.
unsigned long window_process_id(WindowId window);

// Brings a remembered window back to the front, so that keys sent next reach the control in it that last had
// the keyboard focus. The system lets only the foreground owner (or the process that got the last input) change the
// foreground, so when the plain SetForegroundWindow is refused this joins the input of the current
// foreground thread for the call (AttachThreadInput) and, failing that, taps Alt first, which the system
// counts as user input. A minimised window is restored. False when the window is gone or stays behind.
bool restore_foreground_window(WindowId window);

} // namespace vexlo::win
