/*
 * Measures how late each periodic tick runs by comparing it with the one before, and logs the
 * delays long enough to report.
 */
#include "ui/debug/main_loop_stall_watch.hpp"

#include <algorithm>

#include "platform/log/logger.hpp"

namespace velmo {

std::optional<double> MainLoopStallWatch::tick(double now, std::optional<double> waitedForCPU) {
    // The old readings are copied out first, so every tick, reported or not, becomes the base for
    // the next.
    const std::optional<double> last = last_;
    const std::optional<double> lastWaited = lastWaited_;
    last_ = now;
    lastWaited_ = waitedForCPU;
    if (!last) return std::nullopt;
    const double stall = now - *last - interval_;
    // Done before the threshold test, so unreported delays count too. An early tick is negative
    // and cannot lower it.
    longest_ = std::max(longest_, stall);
    if (stall < kReportedFrom) return std::nullopt;
    static const Logger log("velmo", "Budgets");
    if (!waitedForCPU || !lastWaited) {
        // Drops the figure of an earlier stall, which would otherwise pass for this one's.
        lastWaitForCPU_ = std::nullopt;
        log.notice("main loop stall: %.0f ms, longest %.0f ms", stall * 1000.0, longest_ * 1000.0);
        return stall;
    }
    // The wait since the last tick may include some of the tick's own interval, which is no stall.
    const double wait = std::clamp(*waitedForCPU - *lastWaited, 0.0, stall);
    lastWaitForCPU_ = wait;
    log.notice("main loop stall: %.0f ms (%.0f ms waiting for a CPU), longest %.0f ms", stall * 1000.0,
               wait * 1000.0, longest_ * 1000.0);
    return stall;
}

}  // namespace velmo
