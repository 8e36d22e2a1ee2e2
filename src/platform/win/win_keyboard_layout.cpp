#include "win_keyboard_layout.h"

#include <windows.h>

namespace vexlo::win {

std::uint16_t keyboard_language()
{
    const HKL layout = GetKeyboardLayout(0);
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(layout) & 0xffff);
}

std::wstring keyboard_language_label(std::uint16_t language)
{
    if (language == LANGUAGE_RUSSIAN)
        return L"RU";
    if (language == LANGUAGE_ENGLISH_US)
        return L"EN";
    return L"\u042F\u0417"; // "ЯЗ"
}

bool toggle_keyboard_language()
{
    const wchar_t* target = keyboard_language() == LANGUAGE_RUSSIAN ? L"00000409" : L"00000419";
    const HKL layout = LoadKeyboardLayoutW(target, KLF_ACTIVATE);
    if (!layout)
        return false;
    return ActivateKeyboardLayout(layout, 0) != nullptr;
}

} // namespace vexlo::win
