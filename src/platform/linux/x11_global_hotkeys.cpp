// Global hotkeys on X11: a passive grab of the key on the root window through Qt's own connection, once
// for every combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock), which the server
// otherwise counts as part of the combination. The grabs are checked requests, so a combination another
// client holds comes back as BadAccess to this call instead of reaching an error handler. The key is
// grabbed on every keycode that carries its keysym in some layout group, so the hotkey works whichever
// group is active. Presses arrive as Qt's native xcb events, always reported on the root window, also
// while a window of this program has the focus.

#include "platform/global_hotkeys.h"
#include "platform/unavailable_backends.h"
#include "x11_grab_changes.h"
#include "x11_session.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <cstdlib>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace vexlo {
namespace {

Q_LOGGING_CATEGORY(lc_hotkeys, "vexlo.platform.hotkeys", QtInfoMsg)

constexpr uint8_t bad_access = 10;

struct Grab {
    std::vector<xcb_keycode_t> keycodes;
    uint16_t modifiers = 0;
    uint16_t counted = 0; // the modifier bits compared with an event's state
    std::vector<uint16_t> locks; // the lock-modifier variants grabbed
    QKeyCombination combination;
};

using PassiveGrabs = std::vector<x11::PassiveGrab>;

class X11GlobalHotkeys : public GlobalHotkeys, public QAbstractNativeEventFilter {
public:
    X11GlobalHotkeys(xcb_connection_t* connection, xcb_window_t root)
        : _connection(connection)
        , _root(root)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(x11::qt_display(), &opcode, &_xkb_event_base, &error, &major, &minor))
            _xkb_event_base = -1;
        _regrab.setSingleShot(true);
        _regrab.setInterval(0);
        QObject::connect(&_regrab, &QTimer::timeout, this, [this] { grab_again(); });
    }

    ~X11GlobalHotkeys() override
    {
        // After the application is gone its connection is too, and the grabs with it.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
            unregister_all();
        }
    }

    bool available() const override { return true; }

    Result register_hotkey(int id, QKeyCombination combination) override
    {
        unregister_hotkey(id);
        for (const Grab& grab : _grabs) {
            if (grab.combination == combination)
                return Result::taken; // one combination, one id
        }
        Grab grab;
        if (!plan(combination, grab))
            return Result::invalid;
        const Result result = take(passive_grabs(grab));
        if (result != Result::registered)
            return result;
        _grabs.insert(id, grab);
        return Result::registered;
    }

    void unregister_hotkey(int id) override
    {
        auto it = _grabs.find(id);
        if (it == _grabs.end())
            return;
        let_go(passive_grabs(it.value()));
        _grabs.erase(it);
    }

    void unregister_all() override
    {
        for (const Grab& grab : _grabs)
            let_go(passive_grabs(grab));
        _grabs.clear();
        _held.clear();
        _released_at.clear();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (_xkb_event_base >= 0 && kind == _xkb_event_base) {
            // A new keymap (setxkbmap, a keyboard plugged in) may put the keys on other keycodes. The
            // second byte of an XKB event is its kind: 0 new keyboard, 1 map changed.
            const uint8_t xkb_kind = reinterpret_cast<const uint8_t*>(event)[1];
            if ((xkb_kind == 0 || xkb_kind == 1) && !_grabs.isEmpty())
                _regrab.start();
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (key->event != _root) {
            // A window of this program that took the keyboard right after a hotkey fired (a popup's grab)
            // receives the hotkey's release; without it, the next press would count as a repeat.
            if (kind == XCB_KEY_RELEASE && _held.remove(key->detail))
                _released_at.insert(key->detail, key->time);
            return false;
        }
        for (auto it = _grabs.cbegin(); it != _grabs.cend(); ++it) {
            const Grab& grab = it.value();
            bool ours = false;
            for (xcb_keycode_t keycode : grab.keycodes)
                ours = ours || keycode == key->detail;
            if (!ours)
                continue;
            if (kind == XCB_KEY_RELEASE) {
                _held.remove(key->detail);
                _released_at.insert(key->detail, key->time);
                return true;
            }
            if ((key->state & grab.counted) != grab.modifiers)
                continue;
            // Held keys repeat their press, either as further presses (detectable auto-repeat) or as a
            // release and a press with the same time stamp; the hotkey fires once per real press.
            const auto released = _released_at.constFind(key->detail);
            const bool repeat
                = _held.contains(key->detail) || (released != _released_at.cend() && key->time - released.value() <= 1);
            _held.insert(key->detail);
            if (!repeat)
                emit triggered(it.key());
            return true;
        }
        return false;
    }

private:
    // Moves every combination onto the keycodes and modifier bits of the current keymap. New grabs are
    // taken before old ones are let go, and grabs that stay are never touched.
    void grab_again()
    {
        for (auto it = _grabs.begin(); it != _grabs.end();) {
            Grab fresh;
            const bool planned = plan(it.value().combination, fresh);
            const x11::GrabChanges changes
                = x11::grab_changes(passive_grabs(it.value()), planned ? passive_grabs(fresh) : PassiveGrabs {});
            if (!planned || take(changes.added) != Result::registered) {
                let_go(passive_grabs(it.value()));
                qCInfo(lc_hotkeys) << "hotkey lost with the new keymap";
                it = _grabs.erase(it);
                continue;
            }
            let_go(changes.removed);
            it.value() = fresh;
            ++it;
        }
    }

    // The keycodes and modifier bits of a combination in the current keymap; false when it has no key.
    bool plan(QKeyCombination combination, Grab& grab) const
    {
        const unsigned long keysym = x11::keysym_of_qt_key(combination.key());
        if (keysym == 0)
            return false;
        Display* display = x11::qt_display();
        grab.combination = combination;
        for (unsigned char keycode : x11::keycodes_of_keysym(display, keysym, x11::active_group(display)))
            grab.keycodes.push_back(keycode);
        if (grab.keycodes.empty())
            return false; // the keymap has no such key
        const x11::ModifierMasks masks = x11::modifier_masks(display);
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ControlModifier)
            grab.modifiers |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Qt::ShiftModifier)
            grab.modifiers |= XCB_MOD_MASK_SHIFT;
        if (modifiers & Qt::AltModifier)
            grab.modifiers |= uint16_t(masks.alt);
        if (modifiers & Qt::MetaModifier)
            grab.modifiers |= uint16_t(masks.meta);
        grab.counted = uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | masks.alt | masks.meta);
        grab.locks = lock_variants(masks);
        return true;
    }

    static PassiveGrabs passive_grabs(const Grab& grab)
    {
        PassiveGrabs grabs;
        for (xcb_keycode_t keycode : grab.keycodes) {
            for (uint16_t lock : grab.locks)
                grabs.push_back({keycode, uint16_t(grab.modifiers | lock)});
        }
        return grabs;
    }

    // Checked grabs: when one is refused, those taken are let go again.
    Result take(const PassiveGrabs& grabs)
    {
        std::vector<xcb_void_cookie_t> cookies;
        for (const x11::PassiveGrab& grab : grabs) {
            cookies.push_back(xcb_grab_key_checked(
                _connection, 0, _root, grab.modifiers, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        bool taken = false, failed = false;
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(_connection, cookie)) {
                (error->error_code == bad_access ? taken : failed) = true;
                std::free(error);
            }
        }
        if (!taken && !failed)
            return Result::registered;
        let_go(grabs);
        qCInfo(lc_hotkeys) << "hotkey not grabbed:" << (taken ? "held by another program" : "refused");
        return taken ? Result::taken : Result::invalid;
    }

    void let_go(const PassiveGrabs& grabs)
    {
        for (const x11::PassiveGrab& grab : grabs)
            xcb_ungrab_key(_connection, grab.keycode, _root, grab.modifiers);
        xcb_flush(_connection);
    }

    static std::vector<uint16_t> lock_variants(const x11::ModifierMasks& masks)
    {
        const uint16_t bits[] = {uint16_t(XCB_MOD_MASK_LOCK), uint16_t(masks.num_lock), uint16_t(masks.scroll_lock)};
        std::vector<uint16_t> variants;
        for (int set = 0; set < 8; ++set) {
            uint16_t mask = 0;
            bool usable = true;
            for (int bit = 0; bit < 3; ++bit) {
                if (set & (1 << bit)) {
                    usable = usable && bits[bit] != 0;
                    mask |= bits[bit];
                }
            }
            if (usable)
                variants.push_back(mask);
        }
        return variants;
    }

    xcb_connection_t* _connection;
    xcb_window_t _root;
    QMap<int, Grab> _grabs;
    QSet<xcb_keycode_t> _held;
    int _xkb_event_base = -1;
    QTimer _regrab; // coalesces the burst of keymap notifications one change brings
    QHash<xcb_keycode_t, xcb_timestamp_t> _released_at;
};

} // namespace

std::unique_ptr<GlobalHotkeys> open_global_hotkeys()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection)
        return make_unavailable_global_hotkeys();
    return std::make_unique<X11GlobalHotkeys>(connection, xcb_window_t(x11::qt_root_window()));
}

} // namespace vexlo
