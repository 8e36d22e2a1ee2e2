#pragma once

#include <cstddef>

namespace vexlo::win {

// The record that SetWindowCompositionAttribute takes for attribute 19 (WCA_ACCENT_POLICY).
struct AccentPolicy {
    int accent_state = 0; // 0: disabled
    int accent_flags = 0;
    unsigned gradient_color = 0;
    int animation_id = 0;
};

struct WindowCompositionAttributeData {
    int attribute = 0;
    void* data = nullptr;
    std::size_t size_of_data = 0;
};

constexpr int WCA_ACCENT_POLICY = 19;

// Sets a disabled accent policy on the window. SetWindowCompositionAttribute is undocumented, so it is
// looked up at run time; false when it is missing or fails.
bool disable_window_accent(void* hwnd);
// SetWindowRgn(window, no region, redraw).
bool remove_window_region(void* hwnd);
// Releases the mouse capture and sends WM_NCLBUTTONDOWN with HTCAPTION to the top-level window, which
// runs the system's move loop until the button is released.
bool begin_caption_drag(void* hwnd);

} // namespace vexlo::win
