#include "ui/look/window_effects.h"

#include "platform/window_effects.h"

#include <QWidget>
#include <QWindow>

namespace vexlo {
namespace {

// The handle of the widget's top-level window, or 0 while it has none (never created, or hidden
// before its first show): effects are not worth creating a native window for.
quintptr native_handle(QWidget* widget)
{
    if (!widget)
        return 0;
    QWidget* top = widget->window();
    if (!top->testAttribute(Qt::WA_WState_Created) || !top->windowHandle())
        return 0;
    return quintptr(top->winId());
}

} // namespace

bool begin_native_window_drag(QWidget* widget)
{
    if (!widget)
        return false;
    if (const quintptr handle = native_handle(widget); handle && run_native_window_move(handle))
        return true;
    QWindow* window = widget->window()->windowHandle();
    return window && window->startSystemMove();
}

void set_windows_acrylic(QWidget* widget, bool enabled)
{
    if (enabled)
        return;
    if (const quintptr handle = native_handle(widget))
        clear_window_accent(handle);
}

void set_windows_glass_region(QWidget* widget, bool enabled)
{
    if (enabled)
        return;
    if (const quintptr handle = native_handle(widget))
        clear_window_region(handle);
}

} // namespace vexlo
