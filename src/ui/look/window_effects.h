#pragma once

class QWidget;

namespace vexlo {

// Lets the system move the widget's window (a left press in a title bar); false when the request could
// not be made, and the caller then follows the mouse itself.
bool begin_native_window_drag(QWidget* widget);

// Native composition effects. The program only ever switches them off (enabled = false), to clear what
// another program or an earlier version left on its windows; enabling is not supported.
void set_windows_acrylic(QWidget* widget, bool enabled);
void set_windows_glass_region(QWidget* widget, bool enabled);

} // namespace vexlo
