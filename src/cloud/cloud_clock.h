#pragma once

#include <functional>

namespace vexlo {

// Seconds as reals. The wall clock measures token expiry and refresh blocks; the monotonic clock measures
// upload back-off, which must not jump when the system time is changed. Tests replace both.
using SecondsClock = std::function<double()>;

double wall_clock_seconds();
double monotonic_clock_seconds();

} // namespace vexlo
