#pragma once

// Stand-ins for the platform interfaces where the system offers no way to do the job (no X display,
// a Wayland session, a backend not written yet): each says so through available() and does nothing.

#include "platform/file_reveal.h"
#include "platform/focused_window.h"
#include "platform/global_hotkeys.h"
#include "platform/key_injector.h"
#include "platform/keyboard_layout.h"
#include "platform/raw_key_observer.h"
#include "platform/sound_player.h"

namespace vexlo {

std::unique_ptr<GlobalHotkeys> make_unavailable_global_hotkeys();
std::unique_ptr<RawKeyObserver> make_unavailable_raw_key_observer();
std::unique_ptr<KeyInjector> make_unavailable_key_injector();
std::unique_ptr<FocusedWindow> make_unavailable_focused_window();
std::unique_ptr<KeyboardLayout> make_unavailable_keyboard_layout();
std::unique_ptr<SoundPlayer> make_unavailable_sound_player();
std::unique_ptr<FileReveal> make_unavailable_file_reveal();

} // namespace vexlo
