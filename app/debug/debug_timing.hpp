#pragma once
#include <memory>

namespace Gtk {
class Window;
}

namespace velmo {

class MainLoopStallWatch;
class TimingHooks;

// The window's timing instruments: the jump and open timers always end at the next paint; with
// VELMO_DEBUG_TIMING set in the environment the main loop's stalls are also logged as they end,
// and the timers' reports when the application quits, for the benchmarks and the monkey run to
// read. Lives as long as the window.
class DebugTiming {
public:
    // Ticks of the stall watch: short enough that a stall shows within one frame or two.
    static constexpr unsigned kTickMilliseconds = 20;

    explicit DebugTiming(Gtk::Window& window);
    ~DebugTiming();
    DebugTiming(const DebugTiming&) = delete;
    DebugTiming& operator=(const DebugTiming&) = delete;

    // Logs the timers' reports when asked for in the environment.
    void logReports() const;

private:
    std::unique_ptr<TimingHooks> hooks_;
    std::unique_ptr<MainLoopStallWatch> stalls_;
    unsigned source_ = 0;
};

}  // namespace velmo
