#pragma once

#include <QKeyCombination>
#include <QString>

#include <optional>

namespace vexlo {

// Modifier flags and virtual keys of a registered hotkey, as Windows numbers them. The table of what is
// registrable is kept in these numbers on every platform, so a hotkey that works on one works on all.
namespace hotkey_flags {
inline constexpr quint32 mod_alt = 0x0001;
inline constexpr quint32 mod_control = 0x0002;
inline constexpr quint32 mod_shift = 0x0004;
inline constexpr quint32 mod_win = 0x0008;
inline constexpr quint32 mod_norepeat = 0x4000;
} // namespace hotkey_flags

struct HotkeyParts {
    quint32 modifiers = 0; // always includes mod_norepeat
    quint32 virtual_key = 0;

    bool operator==(const HotkeyParts&) const = default;
};

// The parts of a hotkey text ("Ctrl+Alt+V", "ctrl + shift + f12"): parts separated by "+", blanks
// around them ignored, case ignored; all but the last are modifiers (unknown words are dropped), the last
// is the key: Space, Tab, Esc, Return/Enter, F1–F24, or one letter or digit. nullopt for any other key.
std::optional<HotkeyParts> hotkey_parts(const QString& sequence);

// The same hotkey as the platform layer registers it.
QKeyCombination hotkey_combination(const HotkeyParts& parts);

// Both steps; nullopt when the text is not registrable.
std::optional<QKeyCombination> hotkey_combination(const QString& sequence);

} // namespace vexlo
