#pragma once

#include <cstdint>
#include <vector>

namespace vexlo::win {

using Bytes = std::vector<std::uint8_t>;

// Result of a Win32 call: the value, or the system error code that GetLastError gave.
template<typename T> struct Result {
    T value {};
    unsigned long error = 0;
    bool ok() const { return error == 0; }
};

} // namespace vexlo::win
