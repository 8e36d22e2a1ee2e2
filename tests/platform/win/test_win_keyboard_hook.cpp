// The low-level keyboard hook: it installs, sees synthetic keys flagged as injected, passes them on, and
// several watchers share it.

#include "win_check.h"
#include "win_keyboard_hook.h"
#include "win_pump.h"

#include <memory>
#include <vector>

using vexlo::win::KeyboardHook;
using vexlo::win::KeyStroke;
using vexlo::win::ModifierKey;

namespace {

void check_modifier_codes()
{
    struct Case {
        unsigned key;
        ModifierKey modifier;
    };
    const std::vector<Case> cases = {
        {17, ModifierKey::control},
        {162, ModifierKey::control},
        {163, ModifierKey::control},
        {16, ModifierKey::shift},
        {160, ModifierKey::shift},
        {161, ModifierKey::shift},
        {18, ModifierKey::alt},
        {164, ModifierKey::alt},
        {165, ModifierKey::alt},
        {0x56, ModifierKey::none},
        {91, ModifierKey::none}, // the Windows key is not one of the tap modifiers
        {0, ModifierKey::none},
    };
    for (const Case& c : cases)
        WIN_CHECK(vexlo::win::modifier_of_virtual_key(c.key) == c.modifier);
}

bool is_paste_sequence(const std::vector<KeyStroke>& strokes)
{
    // The hook reports the side-specific code for a side-neutral modifier.
    if (strokes.size() != 4)
        return false;
    const bool control_first
        = vexlo::win::modifier_of_virtual_key(strokes[0].virtual_key) == ModifierKey::control && strokes[0].down;
    const bool v_down = strokes[1].virtual_key == 0x56 && strokes[1].down;
    const bool v_up = strokes[2].virtual_key == 0x56 && !strokes[2].down;
    const bool control_last
        = vexlo::win::modifier_of_virtual_key(strokes[3].virtual_key) == ModifierKey::control && !strokes[3].down;
    return control_first && v_down && v_up && control_last;
}

void check_hook()
{
    std::vector<KeyStroke> first;
    std::vector<KeyStroke> second;
    auto hook = std::make_unique<KeyboardHook>([&](const KeyStroke& stroke) { first.push_back(stroke); });
    WIN_CHECK(hook->installed());
    auto other = std::make_unique<KeyboardHook>([&](const KeyStroke& stroke) { second.push_back(stroke); });
    WIN_CHECK(other->installed());

    vexlo::win::send_paste_keys();
    WIN_CHECK(pump_until([&] { return first.size() >= 4 && second.size() >= 4; }));
    pump_for(100);
    for (const KeyStroke& stroke : first)
        WIN_CHECK(stroke.injected && stroke.own());
    WIN_CHECK(is_paste_sequence(first));
    WIN_CHECK(is_paste_sequence(second));

    // With one watcher gone the other still sees keys.
    other.reset();
    first.clear();
    second.clear();
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    WIN_CHECK(pump_until([&] { return first.size() >= 2; }));
    WIN_CHECK(second.empty());
    WIN_CHECK(vexlo::win::modifier_of_virtual_key(first[0].virtual_key) == ModifierKey::shift);
    WIN_CHECK(first[0].down && !first[1].down);
    // Injected by someone without this program's mark: injected, but not ours.
    WIN_CHECK(first[0].injected && first[1].injected);
    WIN_CHECK(!first[0].own() && !first[1].own());
    first.clear();
    vexlo::win::send_paste_keys(0);
    WIN_CHECK(pump_until([&] { return first.size() >= 4; }));
    WIN_CHECK(is_paste_sequence(first));
    WIN_CHECK(first[0].injected && !first[0].own());

    // A watcher may remove itself from inside its callback.
    std::unique_ptr<KeyboardHook> self_removing;
    int self_calls = 0;
    self_removing = std::make_unique<KeyboardHook>([&](const KeyStroke&) {
        ++self_calls;
        self_removing.reset();
    });
    WIN_CHECK(self_removing->installed());
    first.clear();
    keybd_event('Q', 0, 0, 0);
    keybd_event('Q', 0, KEYEVENTF_KEYUP, 0);
    WIN_CHECK(pump_until([&] { return first.size() >= 2; }));
    WIN_CHECK(self_calls == 1);
    WIN_CHECK(!self_removing);

    // After the last watcher the hook is gone, and a new one installs it again.
    hook.reset();
    std::vector<KeyStroke> again;
    KeyboardHook renewed([&](const KeyStroke& stroke) { again.push_back(stroke); });
    WIN_CHECK(renewed.installed());
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    WIN_CHECK(pump_until([&] { return again.size() >= 2; }));
    WIN_CHECK(again[0].injected && again[0].down);
}

} // namespace

int main()
{
    check_modifier_codes();
    check_hook();
    std::puts("keyboard hook: all checks passed");
    return 0;
}
