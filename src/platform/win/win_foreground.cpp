#include "win_foreground.h"

#include "win_keys.h"

#include <windows.h>

namespace vexlo::win {
namespace {

HWND handle_of(WindowId window)
{
    return reinterpret_cast<HWND>(window);
}

bool is_in_front(HWND window)
{
    return GetForegroundWindow() == window;
}

bool attach_and_activate(HWND window)
{
    const HWND current = GetForegroundWindow();
    const DWORD own_thread = GetCurrentThreadId();
    const DWORD front_thread = current ? GetWindowThreadProcessId(current, nullptr) : 0;
    const DWORD target_thread = GetWindowThreadProcessId(window, nullptr);
    bool attached_front = false;
    bool attached_target = false;
    if (front_thread && front_thread != own_thread)
        attached_front = AttachThreadInput(own_thread, front_thread, TRUE) != FALSE;
    if (target_thread && target_thread != own_thread && target_thread != front_thread)
        attached_target = AttachThreadInput(own_thread, target_thread, TRUE) != FALSE;
    // No SetFocus on the frame: activation gives the focus back to the control inside that last had it.
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached_target)
        AttachThreadInput(own_thread, target_thread, FALSE);
    if (attached_front)
        AttachThreadInput(own_thread, front_thread, FALSE);
    return is_in_front(window);
}

void tap_alt()
{
    // An Alt press and release counts as the user's last input, which allows the next foreground change.
    // Extended key flag keeps the tap from opening a menu bar in the current application; the mark keeps
    // it out of this program's own double-tap watch.
    keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY, OWN_KEY_MARK);
    keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, OWN_KEY_MARK);
}

} // namespace

WindowId foreground_window()
{
    return reinterpret_cast<WindowId>(GetForegroundWindow());
}

bool window_exists(WindowId window)
{
    return window != 0 && IsWindow(handle_of(window)) != FALSE;
}

unsigned long window_process_id(WindowId window)
{
    if (!window_exists(window))
        return 0;
    DWORD process = 0;
    GetWindowThreadProcessId(handle_of(window), &process);
    return process;
}

bool restore_foreground_window(WindowId window)
{
    if (!window_exists(window))
        return false;
    const HWND target = handle_of(window);
    if (IsIconic(target))
        ShowWindow(target, SW_RESTORE);
    if (is_in_front(target))
        return true;
    if (SetForegroundWindow(target) && is_in_front(target))
        return true;
    if (attach_and_activate(target))
        return true;
    tap_alt();
    SetForegroundWindow(target);
    return is_in_front(target);
}

} // namespace vexlo::win
