#pragma once
#include <optional>

namespace velmo {

// Times the main loop went without running a periodic tick, beyond the tick's own interval: how
// long a person's key or click could have waited unanswered. Each stall from `kReportedFrom` up
// logs one line with the longest so far ("main loop stall: 412 ms, longest 1276 ms"), so a reader
// can judge any stretch of the run, start-up apart. Given how long the main thread had waited for
// a CPU in all at each tick, the line also says how much of the stall was that wait, time other
// processes held the cores ("main loop stall: 412 ms (300 ms waiting for a CPU), longest 1276 ms").
// Main thread only.
class MainLoopStallWatch {
public:
    // Shorter stalls are the ordinary cost of a frame and would only fill the log.
    static constexpr double kReportedFrom = 0.1;

    explicit MainLoopStallWatch(double interval) : interval_(interval) {}

    // A tick at `now` (seconds on a monotonic clock), with the main thread's run queue wait so far
    // in seconds when known. Returns the stall it ended when reported.
    std::optional<double> tick(double now, std::optional<double> waitedForCPU = std::nullopt);

    [[nodiscard]] double longest() const noexcept { return longest_; }
    // The part of the last stall reported that the main thread spent waiting for a CPU; none when
    // the waits around it were not known.
    [[nodiscard]] std::optional<double> lastWaitForCPU() const noexcept { return lastWaitForCPU_; }

private:
    double interval_;
    std::optional<double> last_;
    std::optional<double> lastWaited_;
    double longest_ = 0;
    std::optional<double> lastWaitForCPU_;
};

}  // namespace velmo
