#pragma once

// What a new keymap changes in a hotkey's passive grabs (internal to src/platform/linux). Only the grabs
// that differ are added or let go; the rest stay in place. Keymap notifications come often without any
// key moving (every switch between input devices with their own keymaps, e.g. the first key another
// program injects through XTest), and letting go of every grab to take it again would leave a moment in
// which the hotkey's key reaches the focused window instead.

#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vexlo::x11 {

struct PassiveGrab {
    uint8_t keycode = 0;
    uint16_t modifiers = 0; // the hotkey's modifiers with one variant of the lock modifiers
    auto operator<=>(const PassiveGrab&) const = default;
};

struct GrabChanges {
    std::vector<PassiveGrab> added; // to grab before anything is let go
    std::vector<PassiveGrab> removed;
};

inline GrabChanges grab_changes(std::vector<PassiveGrab> before, std::vector<PassiveGrab> after)
{
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    GrabChanges changes;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(changes.added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(changes.removed));
    return changes;
}

} // namespace vexlo::x11
