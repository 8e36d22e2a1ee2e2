#pragma once

#include <cstdint>

namespace vexlo::win {

// Which modifier keys the user is holding down right now, as GetAsyncKeyState sees them for the whole
// desktop. A synthetic Ctrl+V sent while the user still holds Alt or Shift (from the hotkey that started
// the paste) would reach the application as Ctrl+Alt+V or Ctrl+Shift+V, so the paste waits for them.
struct HeldModifiers {
    bool ok = false; // false: the state cannot be queried (no input desktop)
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool win = false;
    bool any() const { return control || shift || alt || win; }
};
HeldModifiers held_modifiers();

// The extra information this program puts on the keys it sends, so that its own keyboard hook can tell
// them from keys that other programs (remote desktops, on-screen keyboards) inject.
inline constexpr std::uintptr_t OWN_KEY_MARK = 0x56584C4F;

// The synthetic paste keystroke, four keybd_event calls without pauses: Ctrl down, V down, V up, Ctrl up
// (scan code 0). It reaches whichever window has the keyboard focus.
void send_paste_keys(std::uintptr_t extra_info = OWN_KEY_MARK);

// One key event of the low-level keyboard hook.
struct KeyStroke {
    unsigned virtual_key = 0;
    bool down = false; // WM_KEYDOWN/WM_SYSKEYDOWN, else a release
    bool injected = false; // LLKHF_INJECTED: made by keybd_event/SendInput, ours or another program's
    std::uint32_t time_ms = 0; // the event's tick count (GetTickCount clock)
    std::uintptr_t extra_info = 0; // what the sender attached (OWN_KEY_MARK for this program's keys)
    bool own() const { return injected && extra_info == OWN_KEY_MARK; }
};

// The modifier a virtual key belongs to, counting the left, right and side-neutral codes alike.
enum class ModifierKey { none, control, shift, alt };
ModifierKey modifier_of_virtual_key(unsigned virtual_key);

} // namespace vexlo::win
