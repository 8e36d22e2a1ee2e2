// Joins the Qt-free synthetic keys to the program's key injector. The wait for the user's modifiers runs on
// a timer of the event loop, so the window stays responsive.

#include "platform/key_injector.h"
#include "win_keys.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>

namespace vexlo {
namespace {

class WinKeyInjector : public KeyInjector {
public:
    WinKeyInjector()
    {
        _poll.setInterval(poll_interval_ms);
        connect(&_poll, &QTimer::timeout, this, [this] { try_send(); });
    }

    bool available() const override { return true; }

    void send_paste(Done done) override
    {
        _queue.push_back(std::move(done));
        if (_queue.size() == 1)
            start_waiting();
    }

private:
    static constexpr int poll_interval_ms = 15;

    void start_waiting()
    {
        _waited.start();
        // The first look happens from the event loop too: never send inside send_paste.
        QTimer::singleShot(0, this, [this] { try_send(); });
    }

    void try_send()
    {
        if (_queue.empty()) {
            _poll.stop();
            return;
        }
        const win::HeldModifiers held = win::held_modifiers();
        // Ctrl may stay down: the paste presses it anyway.
        const bool blocking = held.ok && (held.shift || held.alt || held.win);
        if (blocking && _waited.elapsed() < max_modifier_wait_ms) {
            if (!_poll.isActive())
                _poll.start();
            return;
        }
        _poll.stop();
        win::send_paste_keys();
        Done done = std::move(_queue.front());
        _queue.pop_front();
        if (!_queue.empty())
            start_waiting();
        if (done)
            done(true);
    }

    std::deque<Done> _queue;
    QTimer _poll;
    QElapsedTimer _waited;
};

} // namespace

std::unique_ptr<KeyInjector> open_key_injector()
{
    return std::make_unique<WinKeyInjector>();
}

} // namespace vexlo
