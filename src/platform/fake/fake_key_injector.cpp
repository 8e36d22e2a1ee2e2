#include "platform/fake/fake_key_injector.h"

#include <QTimer>

namespace vexlo {

void FakeKeyInjector::send_paste(Done done)
{
    ++pastes_requested;
    if (hold) {
        _held.push_back(std::move(done));
        return;
    }
    QTimer::singleShot(0, this, [this, done] { complete(done); });
}

void FakeKeyInjector::complete_held()
{
    auto held = std::move(_held);
    _held.clear();
    for (const Done& done : held)
        complete(done);
}

void FakeKeyInjector::complete(const Done& done)
{
    if (is_available)
        ++pastes_sent;
    if (done)
        done(is_available);
}

} // namespace vexlo
