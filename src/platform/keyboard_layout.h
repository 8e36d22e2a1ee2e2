#pragma once

#include <QString>

#include <memory>

namespace vexlo {

// The keyboard layout switch between Russian and English (US).
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    virtual bool available() const = 0;
    // "RU" while the Russian layout is active, "EN" while English (US) is; "ЯЗ" for any other layout,
    // when only one of the two is configured, and on any failure.
    virtual QString current_label() const = 0;
    // Switches Russian to English (US) and anything else to Russian; does nothing unless both are
    // configured. The label reflects the new layout as soon as this returns.
    virtual void toggle() = 0;
};

// The layout switch of this platform; never null.
std::unique_ptr<KeyboardLayout> open_keyboard_layout();

} // namespace vexlo
