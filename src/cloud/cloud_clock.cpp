#include "cloud/cloud_clock.h"

#include <QDateTime>

#include <chrono>

namespace vexlo {

double wall_clock_seconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double monotonic_clock_seconds()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

} // namespace vexlo
