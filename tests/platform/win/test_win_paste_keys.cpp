// The synthetic paste keystroke reaches the focused window in the order Ctrl down, V down, V up, Ctrl up,
// and the held-modifier query follows the keyboard state.

#include "win_check.h"
#include "win_keys.h"
#include "win_pump.h"

#include <vector>

namespace {

struct Seen {
    UINT message;
    WPARAM key;
};
std::vector<Seen> seen;

LRESULT CALLBACK record(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
        seen.push_back({message, w});
    return DefWindowProcW(window, message, w, l);
}

HWND make_window()
{
    WNDCLASSW kind {};
    kind.lpfnWndProc = record;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"VexloPasteTarget";
    WIN_CHECK(RegisterClassW(&kind) != 0);
    HWND window = CreateWindowExW(0, kind.lpszClassName, L"paste target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
        100, nullptr, nullptr, kind.hInstance, nullptr);
    WIN_CHECK(window != nullptr);
    return window;
}

void check_paste_reaches_window()
{
    HWND window = make_window();
    SetForegroundWindow(window);
    SetFocus(window);
    pump_for(200);
    WIN_CHECK(GetFocus() == window);
    seen.clear();
    vexlo::win::send_paste_keys();
    WIN_CHECK(pump_until([] { return seen.size() >= 4; }));
    pump_for(100);
    WIN_CHECK(seen.size() == 4);
    WIN_CHECK(seen[0].message == WM_KEYDOWN && seen[0].key == VK_CONTROL);
    WIN_CHECK(seen[1].message == WM_KEYDOWN && seen[1].key == 'V');
    WIN_CHECK(seen[2].message == WM_KEYUP && seen[2].key == 'V');
    WIN_CHECK(seen[3].message == WM_KEYUP && seen[3].key == VK_CONTROL);
    DestroyWindow(window);
}

void check_held_modifiers()
{
    pump_for(50);
    vexlo::win::HeldModifiers held = vexlo::win::held_modifiers();
    WIN_CHECK(held.ok);
    WIN_CHECK(!held.any());

    keybd_event(VK_SHIFT, 0, 0, 0);
    pump_for(50);
    held = vexlo::win::held_modifiers();
    WIN_CHECK(held.ok && held.shift && !held.control && !held.alt && !held.win);
    keybd_event(VK_MENU, 0, 0, 0);
    pump_for(50);
    held = vexlo::win::held_modifiers();
    WIN_CHECK(held.shift && held.alt);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    pump_for(50);
    WIN_CHECK(!vexlo::win::held_modifiers().any());

    // The paste leaves no modifier held behind.
    vexlo::win::send_paste_keys();
    pump_for(50);
    WIN_CHECK(!vexlo::win::held_modifiers().any());
}

} // namespace

int main()
{
    check_paste_reaches_window();
    check_held_modifiers();
    std::puts("paste keys: all checks passed");
    return 0;
}
