#pragma once

#include "platform/global_hotkeys.h"

#include <QString>

namespace vexlo {

// The ids of the program's system-wide hotkeys.
namespace hotkey_ids {
inline constexpr int window = 1; // show or hide the main window
inline constexpr int quick_menu = 2; // open the quick paste menu (only while its trigger is the plain hotkey)
inline constexpr int expanded_layout = 3; // switch the expanded layout
inline constexpr int smart_paste = 4; // Ctrl+V, only while a smart paste is armed
inline constexpr int first_favorite = 100; // 100–109: the first ten favourite texts
inline constexpr int favorite_count = 10;
} // namespace hotkey_ids

// Registers the hotkey text under `id`, replacing what `id` had; a text whose key is not registrable is
// `invalid` (and `id` is left free).
GlobalHotkeys::Result register_hotkey(GlobalHotkeys& hotkeys, const QString& sequence, int id);

} // namespace vexlo
