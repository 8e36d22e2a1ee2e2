#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexlo::win {

// Modifier flags of RegisterHotKey.
inline constexpr unsigned MOD_ALT_FLAG = 0x0001;
inline constexpr unsigned MOD_CONTROL_FLAG = 0x0002;
inline constexpr unsigned MOD_SHIFT_FLAG = 0x0004;
inline constexpr unsigned MOD_WIN_FLAG = 0x0008;
inline constexpr unsigned MOD_NOREPEAT_FLAG = 0x4000;

// The error RegisterHotKey gives when another program (or this one) holds the combination.
inline constexpr unsigned long HOTKEY_ALREADY_REGISTERED = 1409;

struct HotkeyParts {
    unsigned modifiers = 0; // MOD_* flags, MOD_NOREPEAT always included
    unsigned virtual_key = 0;
    bool operator==(const HotkeyParts&) const = default;
};

// Splits a key sequence in the portable text form ("Ctrl+Alt+V", "ctrl + shift + f12", "Meta+Space") into
// the flags and virtual key of RegisterHotKey. Unknown modifier words are dropped; nullopt when the key part
// is not one of Space, Tab, Esc, Return/Enter, F1..F24, a letter or a digit.
std::optional<HotkeyParts> hotkey_parts(std::string_view sequence);

// RegisterHotKey without a window: WM_HOTKEY then arrives in the calling thread's message queue. Any previous
// registration of the same id by this thread is released first. Returns 0 or the system error
// (HOTKEY_ALREADY_REGISTERED when the combination is taken).
unsigned long register_hotkey(int id, const HotkeyParts& parts);
// Releases the id; an id that is not registered is not an error.
void unregister_hotkey(int id);

// When `msg` (the address of a Windows MSG record) is a WM_HOTKEY message, the hotkey id it carries.
std::optional<int> hotkey_id_of_message(const void* msg);

} // namespace vexlo::win
