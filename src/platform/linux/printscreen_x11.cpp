// PrintScreen on X11: XInput2 raw key events on a connection of its own report every press, even one
// released between two polls; XQueryKeymap gives the key's state now. Nothing is grabbed, so the key
// still reaches whatever takes screenshots.

#include "platform/printscreen_key.h"

#include <QGuiApplication>
#include <QSocketNotifier>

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

    ~X11PrintScreenKey() override
    {
        _notifier.reset();
        XCloseDisplay(_display);
    }

    std::optional<KeyPoll> poll() override
    {
        KeyPoll result;
        // The key map is a round trip: every event the server sent before its reply is queued after it.
        char keys[32] = {};
        XQueryKeymap(_display, keys);
        result.down_now = (keys[_keycode / 8] >> (_keycode % 8)) & 1;
        result.pressed_since_last = take_presses();
        return result;
    }

    bool notify_presses(std::function<void()> on_press) override
    {
        if (_xi_opcode < 0 || !on_press)
            return false;
        _on_press = std::move(on_press);
        // The connection carries nothing but the raw key events: it becomes readable only on a key.
        _notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(_display), QSocketNotifier::Read);
        QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] {
            if (take_presses() && _on_press)
                _on_press();
        });
        // Events read into the queue before the notifier existed would not wake it.
        if (take_presses())
            _on_press();
        return true;
    }

private:
    // Reads every queued event; whether one of them was a press of the key.
    bool take_presses()
    {
        bool pressed = false;
        while (_xi_opcode >= 0 && XPending(_display) > 0) {
            XEvent event;
            XNextEvent(_display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != _xi_opcode || !XGetEventData(_display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress && static_cast<XIRawEvent*>(cookie->data)->detail == _keycode)
                pressed = true;
            XFreeEventData(_display, cookie);
        }
        return pressed;
    }

    Display* _display;
    KeyCode _keycode;
    int _xi_opcode;
    std::function<void()> _on_press;
    std::unique_ptr<QSocketNotifier> _notifier;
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
