#include "win_keys.h"

#include <windows.h>

namespace vexlo::win {
namespace {

bool key_down(int virtual_key)
{
    return (static_cast<std::uint16_t>(GetAsyncKeyState(virtual_key)) & 0x8000) != 0;
}

} // namespace

HeldModifiers held_modifiers()
{
    HeldModifiers held;
    SetLastError(0);
    held.control = key_down(VK_CONTROL);
    if (!held.control && GetLastError() != 0)
        return held;
    held.ok = true;
    held.shift = key_down(VK_SHIFT);
    held.alt = key_down(VK_MENU);
    held.win = key_down(VK_LWIN) || key_down(VK_RWIN);
    return held;
}

void send_paste_keys(std::uintptr_t extra_info)
{
    keybd_event(VK_CONTROL, 0, 0, extra_info);
    keybd_event(0x56, 0, 0, extra_info);
    keybd_event(0x56, 0, KEYEVENTF_KEYUP, extra_info);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, extra_info);
}

ModifierKey modifier_of_virtual_key(unsigned virtual_key)
{
    switch (virtual_key) {
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return ModifierKey::control;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return ModifierKey::shift;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return ModifierKey::alt;
    default:
        return ModifierKey::none;
    }
}

} // namespace vexlo::win
