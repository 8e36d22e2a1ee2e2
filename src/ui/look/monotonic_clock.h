#pragma once

#include <chrono>
#include <functional>

namespace vexlo {

// Seconds of a clock that never jumps; the time base of animations that several widgets share.
inline double monotonic_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A source of monotonic seconds. Widgets that measure time take one, so tests can drive them.
using MonotonicClock = std::function<double()>;

} // namespace vexlo
