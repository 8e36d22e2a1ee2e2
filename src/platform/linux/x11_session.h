#pragma once

// Shared pieces of the X11 backends (internal to src/platform/linux).

#include <vector>

typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace vexlo::x11 {

// Qt's own connection to the X server, or null when the application does not run on X11 (Wayland,
// offscreen). Requests on it are answered in order with Qt's; events for it arrive through Qt.
Display* qt_display();
xcb_connection_t* qt_connection();
unsigned long qt_root_window();

// Qt::Key of an X keysym and back; 0 / Qt::Key_unknown when there is none.
unsigned long keysym_of_qt_key(int key);
int qt_key_of_keysym(unsigned long keysym);

// Every keycode whose key produces the keysym in some group of the current keymap (first and second
// shift level), the keycodes of `preferred_group` first. Read fresh from the server at each call.
std::vector<unsigned char> keycodes_of_keysym(Display* display, unsigned long keysym, int preferred_group = -1);

// The keyboard group active now (0 when unknown).
int active_group(Display* display);

// Modifier masks of the current modifier map (0 when no key sets them).
struct ModifierMasks {
    unsigned alt = 0, meta = 0, num_lock = 0, scroll_lock = 0;
};
ModifierMasks modifier_masks(Display* display);

} // namespace vexlo::x11
