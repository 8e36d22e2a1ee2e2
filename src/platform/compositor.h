#pragma once

#include <QObject>

#include <memory>

namespace vexlo {

// Whether the desktop composes windows, so that translucent window margins and shadows show the desktop
// behind them. Without a compositor (plain X11 window managers) transparent pixels show as black, and
// windows must draw themselves opaque.
class CompositorWatch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False when this platform cannot tell; `composited()` is then true (the effects are drawn as designed).
    virtual bool available() const = 0;
    virtual bool composited() const = 0;

signals:
    // A compositor started or ended; emitted on this thread from the event loop.
    void composited_changed(bool composited);
};

// X11: the owner of the "_NET_WM_CM_S{screen}" selection, followed through XFixes selection events on a
// connection of its own (no polling). Windows: always composited. Other platforms (Wayland, offscreen):
// not available.
std::unique_ptr<CompositorWatch> open_compositor_watch();

} // namespace vexlo
