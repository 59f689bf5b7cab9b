#pragma once
#include <functional>

#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/uptime_clock.hpp"

namespace velmo {

// Every time the action queues and the action facade read or wait on; tests give their own.
// Every function may be called from any thread.
struct ActionClock {
    std::function<Timestamp()> now{};
    Sleep sleep{};  // fails only with the cancellation error, counts on the clock of `uptime`
    // The monotonic twin of `now`: waits the user started (an undo time, a retry's back-off)
    // count on it, so that setting the wall clock neither holds nor hurries them. Empty, they
    // count on `now`, for callers whose wall clock never jumps.
    Uptime uptime{};

    // Wall time in milliseconds, rounded half away from zero; waits and uptime count on while the
    // machine is suspended.
    [[nodiscard]] static ActionClock system();
};

}  // namespace velmo
