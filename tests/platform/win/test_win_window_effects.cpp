// Clearing native composition effects on a real window: a set region is removed, the accent call never
// fails loudly (it is absent on some systems), and invalid windows are refused.

#include "win_check.h"
#include "win_window_effects.h"

#include <windows.h>

using namespace vexlo::win;

int main()
{
    WIN_CHECK(!disable_window_accent(nullptr));
    WIN_CHECK(!remove_window_region(nullptr));
    WIN_CHECK(!begin_caption_drag(nullptr));
    HWND bogus = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7fff0));
    WIN_CHECK(!remove_window_region(bogus));
    WIN_CHECK(!begin_caption_drag(bogus));

    static_assert(sizeof(AccentPolicy) == 16, "four 32-bit fields");
    static_assert(sizeof(WindowCompositionAttributeData) == 8 + 2 * sizeof(void*), "attribute, pointer, size");

    // A message-only window when there is no desktop to put a visible one on (headless test runs).
    HWND window = CreateWindowExW(
        0, L"STATIC", L"effects", WS_POPUP, 0, 0, 200, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        window = CreateWindowExW(
            0, L"STATIC", L"effects", 0, 0, 0, 200, 120, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    WIN_CHECK(window != nullptr);
    HRGN region = CreateRoundRectRgn(0, 0, 200, 120, 20, 20);
    WIN_CHECK(SetWindowRgn(window, region, FALSE) != 0); // the window owns the region now
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    WIN_CHECK(GetWindowRgn(window, probe) != ERROR);
    WIN_CHECK(remove_window_region(window));
    WIN_CHECK(GetWindowRgn(window, probe) == ERROR); // no region any more
    DeleteObject(probe);

    // Present on Windows 10 and later; either way the call returns normally.
    const bool accent_cleared = disable_window_accent(window);
    (void)accent_cleared;
    DestroyWindow(window);
    WIN_CHECK(!disable_window_accent(window));
    return 0;
}
