// Windows factories whose Win32 backends are not joined yet: each hands out the stand-in that says
// it is unavailable. A backend that lands replaces its factory here by one in a file of its own.

#include "platform/unavailable_backends.h"

namespace vexlo {

std::unique_ptr<GlobalHotkeys> open_global_hotkeys()
{
    return make_unavailable_global_hotkeys();
}
std::unique_ptr<RawKeyObserver> open_raw_key_observer()
{
    return make_unavailable_raw_key_observer();
}
std::unique_ptr<KeyInjector> open_key_injector()
{
    return make_unavailable_key_injector();
}
std::unique_ptr<FocusedWindow> open_focused_window()
{
    return make_unavailable_focused_window();
}
std::unique_ptr<KeyboardLayout> open_keyboard_layout()
{
    return make_unavailable_keyboard_layout();
}
std::unique_ptr<SoundPlayer> open_sound_player()
{
    return make_unavailable_sound_player();
}
std::unique_ptr<FileReveal> open_file_reveal()
{
    return make_unavailable_file_reveal();
}

} // namespace vexlo
