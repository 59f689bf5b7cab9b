#include "ui/debug/main_loop_stall_watch.hpp"

#include <algorithm>

#include "platform/log/logger.hpp"

namespace velmo {

std::optional<double> MainLoopStallWatch::tick(double now) {
    const std::optional<double> last = last_;
    last_ = now;
    if (!last) return std::nullopt;
    const double stall = now - *last - interval_;
    longest_ = std::max(longest_, stall);
    if (stall < kReportedFrom) return std::nullopt;
    static const Logger log("velmo", "Budgets");
    log.notice("main loop stall: %.0f ms, longest %.0f ms", stall * 1000.0, longest_ * 1000.0);
    return stall;
}

}  // namespace velmo
