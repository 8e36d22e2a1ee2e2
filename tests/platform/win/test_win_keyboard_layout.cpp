// Keyboard layout: the RU/EN label and the switch between Russian and English.

#include "win_check.h"
#include "win_keyboard_layout.h"

#include <string>

int main()
{
    using vexlo::win::keyboard_language_label;
    WIN_CHECK(keyboard_language_label(0x0419) == L"RU");
    WIN_CHECK(keyboard_language_label(0x0409) == L"EN");
    WIN_CHECK(keyboard_language_label(0x0809) == L"\u042F\u0417"); // English (United Kingdom) is neither
    WIN_CHECK(keyboard_language_label(0) == L"\u042F\u0417");

    const std::uint16_t before = vexlo::win::keyboard_language();
    const std::wstring label = keyboard_language_label(before);
    WIN_CHECK(label == L"RU" || label == L"EN" || label == L"\u042F\u0417");

    // Anything but Russian switches to Russian, Russian to English; a failed switch leaves the layout alone.
    const bool switched = vexlo::win::toggle_keyboard_language();
    const std::uint16_t after = vexlo::win::keyboard_language();
    std::printf("keyboard layout: %04x -> %04x (%s)\n", before, after, switched ? "switched" : "not switched");
    if (switched)
        WIN_CHECK(after == (before == 0x0419 ? 0x0409 : 0x0419));
    else
        WIN_CHECK(after == before);
    if (switched) {
        WIN_CHECK(vexlo::win::toggle_keyboard_language());
        WIN_CHECK(vexlo::win::keyboard_language() == (after == 0x0419 ? 0x0409 : 0x0419));
    }
    std::puts("keyboard layout: all checks passed");
    return 0;
}
