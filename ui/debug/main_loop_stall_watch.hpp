#pragma once
#include <optional>

namespace velmo {

// Times the main loop went without running a periodic tick, beyond the tick's own interval: how
// long a person's key or click could have waited unanswered. Each stall from `kReportedFrom` up
// logs one line with the longest so far ("main loop stall: 412 ms, longest 1276 ms"), so a reader
// can judge any stretch of the run, start-up apart. Main thread only.
class MainLoopStallWatch {
public:
    // Shorter stalls are the ordinary cost of a frame and would only fill the log.
    static constexpr double kReportedFrom = 0.1;

    explicit MainLoopStallWatch(double interval) : interval_(interval) {}

    // A tick at `now` (seconds on a monotonic clock). Returns the stall it ended when reported.
    std::optional<double> tick(double now);

    [[nodiscard]] double longest() const noexcept { return longest_; }

private:
    double interval_;
    std::optional<double> last_;
    double longest_ = 0;
};

}  // namespace velmo
