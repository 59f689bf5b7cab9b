#pragma once
// Time that keeps counting while the machine is suspended (CLOCK_BOOTTIME). Quota windows,
// holds and retry waits are measured on it, so a wait begun before a night's sleep is over
// when the machine wakes instead of starting again.
#include "platform/async/clock.hpp"

namespace velmo {

// The time elapsed since a fixed origin; never goes back.
using Uptime = std::function<Duration()>;

// A wall time read together with the uptime: the wall time it reads later is the first moved on by
// the uptime since, so that a wall clock set meanwhile neither stops nor jumps what counts from it
// (the countdown of a wait the user started, which itself runs on the uptime).
struct AnchoredWallTime {
    WallTime wall{};
    Duration uptime{};

    [[nodiscard]] WallTime at(Duration uptimeNow) const noexcept {
        return wall + std::chrono::duration_cast<WallTime::duration>(uptimeNow - uptime);
    }
};

// Counts from the moment it is made.
[[nodiscard]] Uptime systemUptime();
// Sleeps on the same suspend-counting clock, on a timer of the calling coroutine's executor;
// cancelling the coroutine ends the wait with the cancellation error.
[[nodiscard]] Sleep systemUptimeSleep();

}  // namespace velmo
