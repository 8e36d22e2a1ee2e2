#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace vexlo {

// Sends key strokes to whichever window has the keyboard focus, as if typed.
class KeyInjector : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(bool sent)>;
    // The longest wait for the user's modifiers to be released.
    static constexpr int max_modifier_wait_ms = 1000;

    ~KeyInjector() override = default;

    // False where no keys can be sent (then every paste completes with sent = false).
    virtual bool available() const = 0;
    // Sends Ctrl+V (Ctrl down, V down, V up, Ctrl up; V found in the active layout group). First waits,
    // through the event loop, until no modifier other than Ctrl is held (so Alt or Shift still held from
    // a hotkey does not turn the paste into another shortcut), at most `max_modifier_wait_ms`, then sends
    // anyway. `done` runs once on this thread after the keys were sent (never inside this call); pastes
    // requested while one waits are sent in order after it.
    virtual void send_paste(Done done = {}) = 0;

protected:
    explicit KeyInjector(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

// The injector of this platform; never null.
std::unique_ptr<KeyInjector> open_key_injector();

} // namespace vexlo
