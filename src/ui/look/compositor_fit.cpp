#include "ui/look/compositor_fit.h"

#include "platform/compositor.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace vexlo {
namespace {

QPointer<CompositorWatch>& current_watch()
{
    static QPointer<CompositorWatch> watch;
    return watch;
}

// One per fitted window, a child of it, so it goes with the window.
class CompositorFitter : public QObject {
public:
    CompositorFitter(QWidget* window, QWidget* panel, int radius)
        : QObject(window)
        , _window(window)
        , _panel(panel)
        , _radius(radius)
    {
        window->installEventFilter(this);
        if (panel != window)
            panel->installEventFilter(this);
        if (CompositorWatch* watch = current_watch())
            connect(watch, &CompositorWatch::composited_changed, this, [this] { apply(); });
        apply();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show)
            apply();
        return false;
    }

    void apply()
    {
        if (!_window || !_panel)
            return;
        if (desktop_composited()) {
            if (!_window->mask().isEmpty())
                _window->clearMask();
            return;
        }
        const QRect panel(_panel->mapTo(_window, QPoint(0, 0)), _panel->size());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(panel), _radius, _radius);
        const QRegion region(shape.toFillPolygon().toPolygon());
        if (_window->mask() != region)
            _window->setMask(region);
    }

private:
    QPointer<QWidget> _window;
    QPointer<QWidget> _panel;
    int _radius;
};

} // namespace

void set_compositor_watch(CompositorWatch* watch)
{
    current_watch() = watch;
}

bool desktop_composited()
{
    CompositorWatch* watch = current_watch();
    return !watch || watch->composited();
}

void refit_window_to_compositor(QWidget* window)
{
    for (QObject* child : window->children())
        if (auto* fitter = dynamic_cast<CompositorFitter*>(child))
            fitter->apply();
}

void fit_window_to_compositor(QWidget* window, QWidget* panel, int radius)
{
    new CompositorFitter(window, panel ? panel : window, radius);
}

} // namespace vexlo
