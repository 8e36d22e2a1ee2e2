// PrintScreen on X11: XInput2 raw key events on a connection of its own report every press, even one
// released between two polls; XQueryKeymap gives the key's state now. Nothing is grabbed, so the key
// still reaches whatever takes screenshots.

#include "platform/printscreen_key.h"

#include <QGuiApplication>

// Xlib defines macros (Bool, Status, None, ...) that clash with Qt's names: include it after Qt.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace vexlo {
namespace {

class X11PrintScreenKey : public PrintScreenKey {
public:
    X11PrintScreenKey(Display* display, KeyCode keycode, int xi_opcode)
        : _display(display)
        , _keycode(keycode)
        , _xi_opcode(xi_opcode)
    {
    }

    ~X11PrintScreenKey() override { XCloseDisplay(_display); }

    std::optional<KeyPoll> poll() override
    {
        KeyPoll result;
        // The key map is a round trip: every event the server sent before its reply is queued after it.
        char keys[32] = {};
        XQueryKeymap(_display, keys);
        result.down_now = (keys[_keycode / 8] >> (_keycode % 8)) & 1;
        while (_xi_opcode >= 0 && XPending(_display) > 0) {
            XEvent event;
            XNextEvent(_display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != _xi_opcode || !XGetEventData(_display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress && static_cast<XIRawEvent*>(cookie->data)->detail == _keycode)
                result.pressed_since_last = true;
            XFreeEventData(_display, cookie);
        }
        return result;
    }

private:
    Display* _display;
    KeyCode _keycode;
    int _xi_opcode;
};

// Raw key events of every master keyboard on the root window; -1 when XInput 2 is missing.
int select_raw_keys(Display* display)
{
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return -1;
    // From version 2.1 on, raw events arrive even while another client (a screenshot tool) grabs the key.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return -1;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success)
        return -1;
    XFlush(display);
    return opcode;
}

} // namespace

std::unique_ptr<PrintScreenKey> open_printscreen_key()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    const KeyCode keycode = XKeysymToKeycode(display, XK_Print);
    if (keycode == 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11PrintScreenKey>(display, keycode, select_raw_keys(display));
}

} // namespace vexlo
