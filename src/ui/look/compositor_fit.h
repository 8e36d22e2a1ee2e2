#pragma once

#include <QPointer>

class QWidget;

namespace vexlo {

class CompositorWatch;

// Windows drawn as a rounded panel inside a translucent shadow margin show that margin as black where the
// desktop does not compose windows. There the window is cut to its panel's rounded shape; when a compositor starts (or
// ends) later, every such window follows.

// The watch the application created; null (the default) counts as composited.
void set_compositor_watch(CompositorWatch* watch);
bool desktop_composited();

// Keeps `window` fitted to the compositor: its mask on every resize and show, and at every change of the
// compositor. `panel` is the rounded panel (the window itself for menus); its shadow outside the panel is cut
// away with the margin.
void fit_window_to_compositor(QWidget* window, QWidget* panel, int radius);

// Fits `window` again at once, after its own code changed its mask or margins.
void refit_window_to_compositor(QWidget* window);

} // namespace vexlo
