// The focused window on X11, through Qt's connection with requests whose errors come back to the call
// (a window that vanished is an answer, never an error handler's business). With a window manager that
// supports _NET_ACTIVE_WINDOW, the active top-level window is remembered and activated again by asking
// the manager (it raises it, switches the desktop and keeps its own focus bookkeeping right); without
// one, the focus window itself is remembered and set directly.

#include "platform/focused_window.h"
#include "platform/unavailable_backends.h"
#include "x11_session.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace vexlo {
namespace {

Q_LOGGING_CATEGORY(lc_focus, "vexlo.platform.focus", QtInfoMsg)

xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class X11FocusedWindow : public FocusedWindow {
public:
    X11FocusedWindow(xcb_connection_t* connection, xcb_window_t root)
        : _connection(connection)
        , _root(root)
        , _net_active_window(intern(connection, "_NET_ACTIVE_WINDOW"))
        , _net_supported(intern(connection, "_NET_SUPPORTED"))
        , _net_supporting_wm_check(intern(connection, "_NET_SUPPORTING_WM_CHECK"))
    {
    }

    bool available() const override { return true; }

    bool remember() override
    {
        _window = XCB_WINDOW_NONE;
        if (window_manager_activates()) {
            _window = window_property(_root, _net_active_window);
            qCDebug(lc_focus) << "active window remembered:" << Qt::hex << _window;
            if (_window != XCB_WINDOW_NONE)
                return true;
        }
        xcb_get_input_focus_reply_t* focus
            = xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr);
        if (focus) {
            // PointerRoot (1) and None (0) name no window.
            if (focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus->focus != XCB_WINDOW_NONE
                && focus->focus != _root)
                _window = focus->focus;
            std::free(focus);
        }
        qCDebug(lc_focus) << "focus window remembered:" << Qt::hex << _window;
        return _window != XCB_WINDOW_NONE;
    }

    bool restore() override
    {
        if (_window == XCB_WINDOW_NONE || !viewable(_window)) {
            qCDebug(lc_focus) << "no window to give the focus back to";
            return false;
        }
        qCDebug(lc_focus) << "focus given back to" << Qt::hex << _window;
        if (window_manager_activates()) {
            xcb_client_message_event_t message {};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = _window;
            message.type = _net_active_window;
            message.data.data32[0] = 2; // the request comes from a pager-like tool: honoured at once
            message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(_connection, 0, _root,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&message));
            xcb_flush(_connection);
            return true;
        }
        xcb_generic_error_t* error = xcb_request_check(
            _connection, xcb_set_input_focus_checked(_connection, XCB_INPUT_FOCUS_PARENT, _window, XCB_CURRENT_TIME));
        const bool ok = error == nullptr;
        std::free(error);
        return ok;
    }

    void forget() override { _window = XCB_WINDOW_NONE; }

private:
    xcb_window_t window_property(xcb_window_t window, xcb_atom_t property)
    {
        xcb_generic_error_t* error = nullptr; // taken here, so that Qt never sees it
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            _connection, xcb_get_property(_connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), &error);
        std::free(error);
        xcb_window_t value = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // A window manager runs (its check window names itself) and lists _NET_ACTIVE_WINDOW as supported.
    bool window_manager_activates()
    {
        const xcb_window_t check = window_property(_root, _net_supporting_wm_check);
        if (check == XCB_WINDOW_NONE || window_property(check, _net_supporting_wm_check) != check)
            return false;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            _connection, xcb_get_property(_connection, 0, _root, _net_supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
        bool supported = false;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count && !supported; ++i)
                supported = atoms[i] == _net_active_window;
        }
        std::free(reply);
        return supported;
    }

    bool viewable(xcb_window_t window)
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_window_attributes_reply_t* reply
            = xcb_get_window_attributes_reply(_connection, xcb_get_window_attributes(_connection, window), &error);
        std::free(error);
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return result;
    }

    xcb_connection_t* _connection;
    xcb_window_t _root;
    xcb_atom_t _net_active_window, _net_supported, _net_supporting_wm_check;
    xcb_window_t _window = XCB_WINDOW_NONE;
};

} // namespace

std::unique_ptr<FocusedWindow> open_focused_window()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection)
        return make_unavailable_focused_window();
    return std::make_unique<X11FocusedWindow>(connection, xcb_window_t(x11::qt_root_window()));
}

} // namespace vexlo
