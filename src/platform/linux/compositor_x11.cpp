// The X11 compositing manager announces itself by owning the selection "_NET_WM_CM_S{screen}" of its screen.
// XFixes reports every change of that selection's owner, so a compositor that starts or ends later is seen
// without polling.

#include "platform/compositor.h"

#include <QGuiApplication>
#include <QSocketNotifier>

// Xlib defines macros (Bool, Status, None, ...) that clash with Qt's names: include it after Qt.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vexlo {
namespace {

class FixedCompositorWatch : public CompositorWatch {
public:
    explicit FixedCompositorWatch(bool available)
        : _available(available)
    {
    }
    bool available() const override { return _available; }
    bool composited() const override { return true; }

private:
    bool _available;
};

class X11CompositorWatch : public CompositorWatch {
public:
    X11CompositorWatch(Display* display, Atom selection, int fixes_event_base)
        : _display(display)
        , _selection(selection)
        , _fixes_event_base(fixes_event_base)
        , _notifier(ConnectionNumber(display), QSocketNotifier::Read)
    {
        XFixesSelectSelectionInput(_display, DefaultRootWindow(_display), _selection,
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                | XFixesSelectionClientCloseNotifyMask);
        _composited = XGetSelectionOwner(_display, _selection) != 0;
        XFlush(_display);
        QObject::connect(&_notifier, &QSocketNotifier::activated, this, [this] { read_events(); });
    }

    ~X11CompositorWatch() override
    {
        _notifier.setEnabled(false);
        XCloseDisplay(_display);
    }

    bool available() const override { return true; }
    bool composited() const override { return _composited; }

private:
    void read_events()
    {
        bool seen = false;
        while (XPending(_display) > 0) {
            XEvent event;
            XNextEvent(_display, &event);
            if (event.type == _fixes_event_base + XFixesSelectionNotify)
                seen = true;
        }
        if (!seen)
            return;
        const bool now = XGetSelectionOwner(_display, _selection) != 0;
        if (now == _composited)
            return;
        _composited = now;
        emit composited_changed(now);
    }

    Display* _display;
    Atom _selection;
    int _fixes_event_base;
    QSocketNotifier _notifier;
    bool _composited = false;
};

} // namespace

std::unique_ptr<CompositorWatch> open_compositor_watch()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<FixedCompositorWatch>(false);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::make_unique<FixedCompositorWatch>(false);
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        XCloseDisplay(display);
        return std::make_unique<FixedCompositorWatch>(false);
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return std::make_unique<X11CompositorWatch>(display, selection, event_base);
}

} // namespace vexlo
