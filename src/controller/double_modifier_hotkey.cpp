#include "controller/double_modifier_hotkey.h"

#include <chrono>

namespace vexlo {

namespace {

// Times come from clocks counted in seconds; the limits are meant inclusively.
constexpr double tolerance = 1e-9;

bool is_double_tap_mode(QuickMenuTrigger mode)
{
    return mode != QuickMenuTrigger::hotkey;
}

} // namespace

DoubleModifierHotkey::DoubleModifierHotkey(QuickMenuTrigger mode, bool watching, Clock clock, QObject* parent)
    : QObject(parent)
    , _clock(std::move(clock))
    , _watching(watching)
{
    configure(mode);
}

void DoubleModifierHotkey::configure(QuickMenuTrigger mode)
{
    const bool double_tap = is_double_tap_mode(mode);
    _mode = double_tap ? mode : QuickMenuTrigger::double_ctrl;
    _enabled = double_tap && _watching;
    _pressed = false;
    _dirty = false;
    _last_tap_at = 0;
}

void DoubleModifierHotkey::close()
{
    _watching = false;
    _enabled = false;
}

bool DoubleModifierHotkey::counts(int key) const
{
    if (_mode == QuickMenuTrigger::double_shift)
        return key == Qt::Key_Shift;
    if (_mode == QuickMenuTrigger::double_alt)
        return key == Qt::Key_Alt || key == Qt::Key_AltGr; // the right Alt is AltGr in many layouts
    return key == Qt::Key_Control;
}

double DoubleModifierHotkey::now() const
{
    if (_clock)
        return _clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void DoubleModifierHotkey::handle_key(int key, bool down, bool synthetic)
{
    if (!_enabled || synthetic)
        return;
    const double at = now();
    const bool counted = counts(key);
    if (down) {
        if (!counted) {
            if (_pressed)
                _dirty = true;
            return;
        }
        if (!_pressed) {
            _pressed = true;
            _dirty = false;
            _pressed_at = at;
        }
        return; // auto-repeat or the other side's key while one is held
    }
    if (!counted || !_pressed)
        return;
    const bool clean = !_dirty && at - _pressed_at <= max_tap_seconds + tolerance;
    _pressed = false;
    _dirty = false;
    if (!clean) {
        _last_tap_at = 0;
        return;
    }
    const double gap = at - _last_tap_at;
    if (_last_tap_at > 0 && gap > 0 && gap <= max_pair_gap_seconds + tolerance) {
        _last_tap_at = 0;
        emit activated();
        return;
    }
    _last_tap_at = at;
}

} // namespace vexlo
