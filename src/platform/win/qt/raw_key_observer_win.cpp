// Joins the Qt-free low-level keyboard hook to the program's raw key observer. The hook callback only
// queues the event: the system drops a hook that keeps it waiting, and observers run from the event loop.

#include "platform/raw_key_observer.h"
#include "win_keyboard_hook.h"

#include <QMetaObject>

namespace vexlo {
namespace {

int qt_key_of(unsigned vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return int(vk); // Qt::Key_A.. and Qt::Key_0.. share the character codes
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + int(vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69)
        return Qt::Key_0 + int(vk - 0x60); // keypad digits
    switch (vk) {
    case 0x10: // VK_SHIFT, VK_LSHIFT, VK_RSHIFT
    case 0xA0:
    case 0xA1:
        return Qt::Key_Shift;
    case 0x11: // VK_CONTROL, VK_LCONTROL, VK_RCONTROL
    case 0xA2:
    case 0xA3:
        return Qt::Key_Control;
    case 0x12: // VK_MENU, VK_LMENU, VK_RMENU
    case 0xA4:
    case 0xA5:
        return Qt::Key_Alt;
    case 0x5B: // VK_LWIN, VK_RWIN
    case 0x5C:
        return Qt::Key_Meta;
    case 0x2C:
        return Qt::Key_Print;
    case 0x20:
        return Qt::Key_Space;
    case 0x09:
        return Qt::Key_Tab;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x0D:
        return Qt::Key_Return;
    case 0x08:
        return Qt::Key_Backspace;
    case 0x2E:
        return Qt::Key_Delete;
    case 0x2D:
        return Qt::Key_Insert;
    case 0x24:
        return Qt::Key_Home;
    case 0x23:
        return Qt::Key_End;
    case 0x21:
        return Qt::Key_PageUp;
    case 0x22:
        return Qt::Key_PageDown;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    case 0x14:
        return Qt::Key_CapsLock;
    case 0x90:
        return Qt::Key_NumLock;
    case 0x91:
        return Qt::Key_ScrollLock;
    case 0x13:
        return Qt::Key_Pause;
    case 0x5D:
        return Qt::Key_Menu;
    default:
        return Qt::Key_unknown;
    }
}

class WinRawKeyObserver : public RawKeyObserver {
public:
    WinRawKeyObserver()
        : _hook([this](const win::KeyStroke& stroke) { queue(stroke); })
    {
    }

    bool available() const override { return _hook.installed(); }

private:
    void queue(const win::KeyStroke& stroke)
    {
        RawKeyEvent event;
        event.key = qt_key_of(stroke.virtual_key);
        event.down = stroke.down;
        // Only this program's own keys are synthetic; keys other programs inject count as typed.
        event.synthetic = stroke.own();
        event.native_code = stroke.virtual_key;
        QMetaObject::invokeMethod(
            this, [this, event] { emit key_event(event); }, Qt::QueuedConnection);
    }

    win::KeyboardHook _hook;
};

} // namespace

std::unique_ptr<RawKeyObserver> open_raw_key_observer()
{
    return std::make_unique<WinRawKeyObserver>();
}

} // namespace vexlo
