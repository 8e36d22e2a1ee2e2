#pragma once

#include "platform/key_injector.h"

#include <vector>

namespace vexlo {

// Counts pastes. Each completes on the next turn of the event loop, or, with `hold` set, only when the
// test calls `complete_held()` (a user still holding a modifier).
class FakeKeyInjector : public KeyInjector {
public:
    bool is_available = true;
    bool hold = false;
    int pastes_requested = 0;
    int pastes_sent = 0;

    bool available() const override { return is_available; }
    void send_paste(Done done) override;
    void complete_held();

private:
    void complete(const Done& done);

    std::vector<Done> _held;
};

} // namespace vexlo
