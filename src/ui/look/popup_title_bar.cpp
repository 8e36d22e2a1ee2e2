#include "ui/look/popup_title_bar.h"

#include "ui/look/window_effects.h"

#include <QMouseEvent>

namespace vexlo {

PopupTitleBar::PopupTitleBar(QWidget* parent, const QString& object_name)
    : QFrame(parent)
{
    setObjectName(object_name);
    setFixedHeight(40);
}

void PopupTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    QWidget* top = window();
    // The system's move keeps snapping and multi-monitor rules; it is refused on some platforms.
    if (begin_native_window_drag(this)) {
        event->accept();
        return;
    }
    _drag_offset = event->globalPosition().toPoint() - top->frameGeometry().topLeft();
    event->accept();
}

void PopupTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (_drag_offset && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - *_drag_offset);
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void PopupTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && _drag_offset) {
        _drag_offset.reset();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace vexlo
