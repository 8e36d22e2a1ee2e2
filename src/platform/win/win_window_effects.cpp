#include "win_window_effects.h"

#include <windows.h>

namespace vexlo::win {
namespace {

using SetWindowCompositionAttributeFn = BOOL(WINAPI*)(HWND, WindowCompositionAttributeData*);

SetWindowCompositionAttributeFn composition_function()
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        return nullptr;
    return reinterpret_cast<SetWindowCompositionAttributeFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowCompositionAttribute")));
}

} // namespace

bool disable_window_accent(void* hwnd)
{
    HWND window = static_cast<HWND>(hwnd);
    if (!window || !IsWindow(window))
        return false;
    const SetWindowCompositionAttributeFn set_attribute = composition_function();
    if (!set_attribute)
        return false;
    AccentPolicy policy;
    WindowCompositionAttributeData data;
    data.attribute = WCA_ACCENT_POLICY;
    data.data = &policy;
    data.size_of_data = sizeof(policy);
    return set_attribute(window, &data) != FALSE;
}

bool remove_window_region(void* hwnd)
{
    HWND window = static_cast<HWND>(hwnd);
    if (!window || !IsWindow(window))
        return false;
    return SetWindowRgn(window, nullptr, TRUE) != 0;
}

bool begin_caption_drag(void* hwnd)
{
    HWND window = static_cast<HWND>(hwnd);
    if (!window || !IsWindow(window))
        return false;
    HWND top = GetAncestor(window, GA_ROOT);
    if (!top)
        top = window;
    ReleaseCapture();
    SendMessageW(top, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return true;
}

} // namespace vexlo::win
