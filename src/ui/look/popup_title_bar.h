#pragma once

#include <QFrame>
#include <QPoint>

#include <optional>

namespace vexlo {

// The 40 px header of a popup window that drags the window: through the system's own move when it can,
// else by following the pointer.
class PopupTitleBar : public QFrame {
    Q_OBJECT

public:
    PopupTitleBar(QWidget* parent, const QString& object_name);

    // The pointer's offset from the window's top-left corner during a manual drag.
    std::optional<QPoint> drag_offset() const { return _drag_offset; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> _drag_offset;
};

} // namespace vexlo
