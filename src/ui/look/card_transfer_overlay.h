#pragma once

#include "common/preference_values.h"
#include "ui/look/monotonic_clock.h"

#include <QTimer>
#include <QWidget>

namespace vexlo {

// The progress line and percentage badge that lie over an attachment's card while its file uploads. The
// line eases towards the transferred share but never runs ahead of a 1.5 s ramp from the transfer's start,
// so even an instant upload is seen filling the border; it never moves backwards within a transfer.
class CardTransferOverlay : public QWidget {
    Q_OBJECT

public:
    explicit CardTransferOverlay(QWidget* parent = nullptr);

    QString action = QStringLiteral("Загрузка");
    qint64 done = 0;
    qint64 total = 0;
    bool failed = false;
    double target_ratio = 0;
    double display_ratio = 0;
    double phase = 0;
    double animation_started_at = 0;
    bool active = false;
    QTimer animation_timer;

    // `started_at` is monotonic seconds of the transfer's start (0: now); it counts only for the first
    // state of a transfer.
    void set_progress(const QString& action, qint64 done, qint64 total, bool failed = false, double started_at = 0);
    void clear();
    void set_theme(Theme theme);

    void set_clock(MonotonicClock clock) { _clock = std::move(clock); }
    double now() const { return _clock ? _clock() : monotonic_seconds(); }

    // The ramp's bound now: seconds since the start ÷ 1.5, at most 1.
    double ramp_limit() const;
    // "!" when failed, "{percent}%" (rounded down) with a known total, else "•••".
    QString badge_text() const;
    // One 30 ms step.
    void advance_animation();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Theme _theme = Theme::dark;
    MonotonicClock _clock;
};

} // namespace vexlo
