#pragma once

#include "ui/look/monotonic_clock.h"

#include <QPushButton>
#include <QTimer>

#include <optional>

namespace vexlo {

// A push button that traces a gradient line around its border over two seconds after a copy. The progress is
// computed from a start time, so buttons started with the same start time run in step.
class AnimatedCopyButton : public QPushButton {
    Q_OBJECT

public:
    explicit AnimatedCopyButton(const QString& text = QString(), QWidget* parent = nullptr);
    explicit AnimatedCopyButton(QWidget* parent)
        : AnimatedCopyButton(QString(), parent)
    {
    }

    // Starts the border line; while one runs, only `restart` starts it again. `started_at` is monotonic
    // seconds (now when absent); the duration is at least 0.1 s.
    void start_copy_animation(
        bool restart = false, std::optional<double> started_at = std::nullopt, double duration = 2.0);
    // Ends the line at once, without `animation_finished`.
    void stop_copy_animation();
    bool animation_active() const;

    double border_progress() const { return _border_progress; }
    double animation_started_at() const { return _animation_started_at; }
    double animation_duration() const { return _animation_duration; }

    // The clock that the line measures time with (tests use their own).
    void set_clock(MonotonicClock clock);
    double now() const { return _clock ? _clock() : monotonic_seconds(); }

    // One step of the 16 ms timer.
    void advance_animation();

signals:
    void animation_finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void finish_animation();

    double _border_progress = 0;
    double _animation_started_at = 0;
    double _animation_duration = 2.0;
    QTimer _animation_timer;
    QTimer _finish_timer;
    MonotonicClock _clock;
};

} // namespace vexlo
