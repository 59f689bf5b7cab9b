#pragma once
// The benchmarks' one way to time a piece of work: the best of five runs in the calling thread's
// CPU time, so a busy machine does not pass for slow code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/process/process_times.hpp"

namespace velmo {

// Milliseconds of the fastest run; `result` keeps what the last run answered, so the work is used.
inline double bestMilliseconds(const std::function<std::size_t()>& work, std::size_t& result) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const std::uint64_t start = threadCPUTimeNanoseconds();
        result = work();
        best = std::min(best, static_cast<double>(threadCPUTimeNanoseconds() - start) / 1e6);
    }
    return best;
}

}  // namespace velmo
