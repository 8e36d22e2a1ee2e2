// Joins the Qt-free keyboard-layout functions to the program's layout switch. The layout belongs to the
// GUI thread, which is the thread that calls these.

#include "platform/keyboard_layout.h"
#include "win_keyboard_layout.h"

namespace vexlo {
namespace {

class WinKeyboardLayout : public KeyboardLayout {
public:
    bool available() const override { return true; }

    QString current_label() const override
    {
        return QString::fromStdWString(win::keyboard_language_label(win::keyboard_language()));
    }

    // Loads the other layout even when the user has not configured it, so the switch always works.
    void toggle() override { win::toggle_keyboard_language(); }
};

} // namespace

std::unique_ptr<KeyboardLayout> open_keyboard_layout()
{
    return std::make_unique<WinKeyboardLayout>();
}

} // namespace vexlo
