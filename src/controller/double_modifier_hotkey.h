#pragma once

#include "common/preference_values.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vexlo {

// Recognises a quick double tap of Ctrl, Shift or Alt anywhere on the desktop, from the key events of the
// raw key observer, without ever swallowing a key. Two taps count when each is released within 0.55 s of
// its press with no other key pressed meanwhile, and the second release follows the first within 0.45 s.
// Keys sent by this program itself never count, so its own Ctrl+V cannot open the menu.
class DoubleModifierHotkey : public QObject {
    Q_OBJECT

public:
    // Seconds of a monotonic clock.
    using Clock = std::function<double()>;

    static constexpr double max_tap_seconds = 0.55;
    static constexpr double max_pair_gap_seconds = 0.45;

    // `mode` is the quick-menu trigger setting; `watching` tells whether key events can arrive at all (the observer is
    // available).
    explicit DoubleModifierHotkey(QuickMenuTrigger mode, bool watching, Clock clock = {}, QObject* parent = nullptr);

    // True while key events are watched; false after `close()` or where the desktop's keys cannot be seen.
    bool available() const { return _watching; }
    // Takes one of the three double-tap modes (the hotkey mode counts as a double Ctrl) and enables the
    // recogniser only for one of them and only while available; forgets a tap in progress.
    void configure(QuickMenuTrigger mode);
    // Stops watching for good and disables the recogniser.
    void close();

    // One key event of the desktop; `synthetic` marks keys this program sent itself. `key` is a Qt key
    // code (left and right modifier keys share one).
    void handle_key(int key, bool down, bool synthetic);

    QuickMenuTrigger mode() const { return _mode; }
    bool enabled() const { return _enabled; }

signals:
    void activated();

private:
    bool counts(int key) const;
    double now() const;

    Clock _clock;
    QuickMenuTrigger _mode = QuickMenuTrigger::double_ctrl;
    bool _enabled = false;
    bool _watching = false;
    bool _pressed = false; // a counted key is held
    bool _dirty = false; // another key went down while it was held
    double _pressed_at = 0;
    double _last_tap_at = 0; // 0: no tap waits for its pair
};

} // namespace vexlo
