// Synthetic keys on X11 through XTest on a connection of its own. The paste waits, by a timer of the
// event loop, until the user has let go of the modifiers (XQueryKeymap) so that a hotkey's Alt or Shift
// still held does not turn Ctrl+V into another shortcut. Each key sent is noted for the raw key
// observers first, so that they can tell it from keys other programs inject (x11_own_keys.h).

#include "platform/key_injector.h"
#include "platform/unavailable_backends.h"
#include "x11_own_keys.h"
#include "x11_session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <deque>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vexlo {
namespace {

Q_LOGGING_CATEGORY(lc_keys, "vexlo.platform.keys", QtInfoMsg)

constexpr int modifier_poll_ms = 15;

class X11KeyInjector : public KeyInjector {
public:
    explicit X11KeyInjector(Display* display)
        : _display(display)
    {
        _poll.setInterval(modifier_poll_ms);
        connect(&_poll, &QTimer::timeout, this, [this] { try_send(); });
    }

    ~X11KeyInjector() override { XCloseDisplay(_display); }

    bool available() const override { return true; }

    void send_paste(Done done) override
    {
        _queue.push_back(std::move(done));
        if (_queue.size() == 1) {
            _waiting.start();
            // Never inside this call: the caller finishes what it does first.
            QTimer::singleShot(0, this, [this] { try_send(); });
        }
    }

private:
    // Keycodes of the modifiers that would change the paste into another shortcut (everything but Ctrl,
    // Caps Lock and Num Lock).
    std::vector<KeyCode> blocking_modifiers()
    {
        std::vector<KeyCode> keys;
        const x11::ModifierMasks masks = x11::modifier_masks(_display);
        XModifierKeymap* map = XGetModifierMapping(_display);
        if (!map)
            return keys;
        for (int modifier = 0; modifier < 8; ++modifier) {
            const unsigned mask = 1u << modifier;
            if (modifier == ControlMapIndex || modifier == LockMapIndex || mask == masks.num_lock)
                continue;
            for (int i = 0; i < map->max_keypermod; ++i) {
                if (const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i])
                    keys.push_back(keycode);
            }
        }
        XFreeModifiermap(map);
        return keys;
    }

    // Besides the modifiers, any other key still down holds the paste back: the key of a hotkey that
    // fired keeps the keyboard grabbed by this program until it is released, and keys sent meanwhile
    // would come back here instead of reaching the focused window.
    bool modifiers_held()
    {
        char keys[32] = {};
        XQueryKeymap(_display, keys);
        const auto down = [&keys](unsigned keycode) { return (keys[keycode / 8] >> (keycode % 8)) & 1; };
        for (KeyCode keycode : blocking_modifiers()) {
            if (down(keycode))
                return true;
        }
        const KeyCode control_l = XKeysymToKeycode(_display, XK_Control_L);
        const KeyCode control_r = XKeysymToKeycode(_display, XK_Control_R);
        for (unsigned keycode = 8; keycode < 256; ++keycode) {
            if (keycode != control_l && keycode != control_r && !is_lock_key(KeyCode(keycode)) && down(keycode))
                return true;
        }
        return false;
    }

    bool is_lock_key(KeyCode keycode)
    {
        const KeySym keysym = XkbKeycodeToKeysym(_display, keycode, 0, 0);
        return keysym == XK_Caps_Lock || keysym == XK_Num_Lock || keysym == XK_Scroll_Lock;
    }

    void try_send()
    {
        if (_queue.empty()) {
            _poll.stop();
            return;
        }
        if (modifiers_held() && _waiting.elapsed() < max_modifier_wait_ms) {
            if (!_poll.isActive())
                _poll.start();
            return;
        }
        _poll.stop();
        qCDebug(lc_keys) << "Ctrl+V sent after" << _waiting.elapsed() << "ms of waiting for held keys";
        const bool sent = send_ctrl_v();
        Done done = std::move(_queue.front());
        _queue.pop_front();
        if (!_queue.empty()) {
            _waiting.start();
            QTimer::singleShot(0, this, [this] { try_send(); });
        }
        if (done)
            done(sent);
    }

    void key(KeyCode keycode, bool down)
    {
        x11::note_own_key(keycode, down);
        XTestFakeKeyEvent(_display, keycode, down ? True : False, CurrentTime);
    }

    bool send_ctrl_v()
    {
        const auto v = x11::keycodes_of_keysym(_display, XK_v, x11::active_group(_display));
        const KeyCode control = XKeysymToKeycode(_display, XK_Control_L);
        if (v.empty() || control == 0) {
            qCWarning(lc_keys) << "no key for Ctrl+V in the keymap";
            return false;
        }
        key(control, true);
        key(v.front(), true);
        key(v.front(), false);
        key(control, false);
        XSync(_display, False);
        return true;
    }

    Display* _display;
    QTimer _poll;
    QElapsedTimer _waiting;
    std::deque<Done> _queue;
};

} // namespace

std::unique_ptr<KeyInjector> open_key_injector()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return make_unavailable_key_injector();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return make_unavailable_key_injector();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return make_unavailable_key_injector();
    }
    return std::make_unique<X11KeyInjector>(display);
}

} // namespace vexlo
