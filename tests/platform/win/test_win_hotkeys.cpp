// Global hotkeys: the key-sequence text, registration (a taken combination fails) and WM_HOTKEY decoding.

#include "win_check.h"
#include "win_hotkeys.h"
#include "win_pump.h"

#include <optional>
#include <string_view>
#include <vector>

using vexlo::win::hotkey_parts;
using vexlo::win::HotkeyParts;

namespace {

void check_parts()
{
    struct Case {
        std::string_view text;
        std::optional<HotkeyParts> parts;
    };
    const std::vector<Case> cases = {
        {"Ctrl+Alt+V", HotkeyParts {0x4003, 0x56}}, {"ctrl + shift + f12", HotkeyParts {0x4006, 0x7B}},
        {"Alt+Space", HotkeyParts {0x4001, 0x20}}, {"Meta+Space", HotkeyParts {0x4008, 0x20}},
        {"Win+E", HotkeyParts {0x4008, 0x45}}, {"Ctrl+Shift+F5", HotkeyParts {0x4006, 0x74}},
        {"Ctrl+Alt+X", HotkeyParts {0x4003, 0x58}}, {"Ctrl+9", HotkeyParts {0x4002, 0x39}},
        {"Ctrl+Alt+e", HotkeyParts {0x4003, 0x45}}, {"Shift+Tab", HotkeyParts {0x4004, 0x09}},
        {"Ctrl+Esc", HotkeyParts {0x4002, 0x1B}}, {"Ctrl+Return", HotkeyParts {0x4002, 0x0D}},
        {"Ctrl+Enter", HotkeyParts {0x4002, 0x0D}}, {"F1", HotkeyParts {0x4000, 0x70}},
        {"F24", HotkeyParts {0x4000, 0x87}}, {"Hyper+X", HotkeyParts {0x4000, 0x58}},
        {"Ctrl+V", HotkeyParts {0x4002, 0x56}}, {"Ctrl+Del", std::nullopt}, {"Ctrl+", std::nullopt}, {"", std::nullopt},
        {"F25", std::nullopt}, {"F0", std::nullopt}, {"F01", std::nullopt}, {"Ctrl+Home", std::nullopt},
        {"Ctrl+,", std::nullopt}, {"Ctrl+\xD0\xAF", std::nullopt}, // a Cyrillic letter is not a Latin key
    };
    for (const Case& c : cases) {
        const auto parts = hotkey_parts(c.text);
        if (parts != c.parts)
            std::fprintf(stderr, "case: \"%.*s\"\n", int(c.text.size()), c.text.data());
        WIN_CHECK(parts == c.parts);
    }
}

void check_registration()
{
    const HotkeyParts combination = *hotkey_parts("Ctrl+Alt+Shift+F9");
    WIN_CHECK(vexlo::win::register_hotkey(1, combination) == 0);
    // The same combination under another id is taken.
    WIN_CHECK(vexlo::win::register_hotkey(2, combination) == vexlo::win::HOTKEY_ALREADY_REGISTERED);
    // Registering an id again releases its previous combination first.
    WIN_CHECK(vexlo::win::register_hotkey(1, combination) == 0);
    const HotkeyParts other = *hotkey_parts("Ctrl+Alt+Shift+F10");
    WIN_CHECK(vexlo::win::register_hotkey(1, other) == 0);
    WIN_CHECK(vexlo::win::register_hotkey(2, combination) == 0);
    vexlo::win::unregister_hotkey(1);
    vexlo::win::unregister_hotkey(2);
    vexlo::win::unregister_hotkey(2); // releasing twice is harmless
    WIN_CHECK(vexlo::win::register_hotkey(3, combination) == 0);
    vexlo::win::unregister_hotkey(3);
}

void check_message_decoding()
{
    MSG msg {};
    WIN_CHECK(!vexlo::win::hotkey_id_of_message(nullptr));
    msg.message = WM_KEYDOWN;
    msg.wParam = 5;
    WIN_CHECK(!vexlo::win::hotkey_id_of_message(&msg));

    WIN_CHECK(PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, 104, MAKELPARAM(MOD_CONTROL, 'Q')));
    WIN_CHECK(PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    const auto id = vexlo::win::hotkey_id_of_message(&msg);
    WIN_CHECK(id && *id == 104);
}

// A registered combination pressed (synthetically) arrives as WM_HOTKEY in this thread's queue.
void check_delivery()
{
    const HotkeyParts combination = *hotkey_parts("Ctrl+Alt+F11");
    WIN_CHECK(vexlo::win::register_hotkey(42, combination) == 0);
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event(VK_F11, 0, 0, 0);
    keybd_event(VK_F11, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    std::optional<int> seen;
    const ULONGLONG start = GetTickCount64();
    while (!seen && GetTickCount64() - start < 10000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (const auto id = vexlo::win::hotkey_id_of_message(&msg))
                seen = id;
            DispatchMessageW(&msg);
        }
        if (!seen)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    WIN_CHECK(seen && *seen == 42);
    vexlo::win::unregister_hotkey(42);
}

} // namespace

int main()
{
    check_parts();
    check_registration();
    check_message_decoding();
    check_delivery();
    std::puts("hotkeys: all checks passed");
    return 0;
}
