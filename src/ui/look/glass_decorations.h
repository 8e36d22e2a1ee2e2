#pragma once

#include <QPixmap>
#include <QWidget>

namespace vexlo {

// A 34 px gradient over the top of a scroll area's viewport (glass theme), so cards fade in under the
// toolbar; it lets every mouse event through and follows the viewport's width.
class ScrollTopFade : public QWidget {
    Q_OBJECT

public:
    explicit ScrollTopFade(QWidget* viewport);
    void sync_geometry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Three faint rounded outlines just inside the window's edge (glass theme).
class GlassInnerGlow : public QWidget {
    Q_OBJECT

public:
    explicit GlassInnerGlow(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The blurred desktop picture behind the glass shell, under a light diagonal tint.
class FrostedBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit FrostedBackdrop(QWidget* parent);
    void set_backdrop(const QPixmap& picture);

    QPixmap backdrop;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexlo
