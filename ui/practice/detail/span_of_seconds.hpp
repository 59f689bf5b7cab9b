#pragma once
#include <chrono>

namespace velmo::detail {

// A span of (fractional) seconds in the clock's own ticks, as the practice mailbox counts its dates.
[[nodiscard]] inline std::chrono::system_clock::duration spanOfSeconds(double value) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(value));
}

}  // namespace velmo::detail
