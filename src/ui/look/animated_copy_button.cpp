#include "ui/look/animated_copy_button.h"

#include "ui/look/outline_path.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexlo {

AnimatedCopyButton::AnimatedCopyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    _animation_timer.setInterval(16);
    _finish_timer.setSingleShot(true);
    _finish_timer.setInterval(90);
    connect(&_animation_timer, &QTimer::timeout, this, &AnimatedCopyButton::advance_animation);
    connect(&_finish_timer, &QTimer::timeout, this, &AnimatedCopyButton::finish_animation);
}

void AnimatedCopyButton::set_clock(MonotonicClock clock)
{
    _clock = std::move(clock);
}

bool AnimatedCopyButton::animation_active() const
{
    return _animation_timer.isActive() || _finish_timer.isActive();
}

void AnimatedCopyButton::start_copy_animation(bool restart, std::optional<double> started_at, double duration)
{
    if (animation_active() && !restart)
        return;
    _animation_timer.stop();
    _finish_timer.stop();
    _border_progress = 0.002; // the border shows at once
    _animation_duration = std::max(0.1, duration);
    _animation_started_at = started_at.value_or(now());
    _animation_timer.start();
    update();
}

void AnimatedCopyButton::stop_copy_animation()
{
    _animation_timer.stop();
    _finish_timer.stop();
    _border_progress = 0;
    update();
}

void AnimatedCopyButton::advance_animation()
{
    if (!_animation_timer.isActive())
        return;
    const double elapsed = now() - _animation_started_at;
    _border_progress = std::clamp(elapsed / _animation_duration, 0.0, 1.0);
    update();
    if (_border_progress >= 1) {
        _animation_timer.stop();
        _finish_timer.start();
    }
}

void AnimatedCopyButton::finish_animation()
{
    _border_progress = 0;
    update();
    emit animation_finished();
}

void AnimatedCopyButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (_border_progress <= 0)
        return;

    const QRectF frame = QRectF(rect()).adjusted(1.8, 1.8, -1.8, -1.8);
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    const OutlineMeasure outline(rounded_outline_path(frame, 8));
    const double fraction = std::min(_border_progress, 0.9999);
    const int segments = std::max(3, int(std::floor(fraction * 140)));
    QPainterPath line;
    for (int i = 0; i <= segments; ++i) {
        const QPointF point = outline.point_at(fraction * i / segments);
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient glow(frame.topLeft(), frame.bottomRight());
    glow.setColorAt(0, QColor(104, 78, 255, 90));
    glow.setColorAt(0.52, QColor(190, 86, 255, 105));
    glow.setColorAt(1, QColor(49, 207, 238, 90));
    painter.setPen(QPen(QBrush(glow), 4.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
    QLinearGradient stroke(frame.topLeft(), frame.bottomRight());
    stroke.setColorAt(0, QColor(0x6B, 0x50, 0xFF));
    stroke.setColorAt(0.52, QColor(0xC0, 0x5B, 0xFF));
    stroke.setColorAt(1, QColor(0x39, 0xCF, 0xF0));
    painter.setPen(QPen(QBrush(stroke), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
}

} // namespace vexlo
