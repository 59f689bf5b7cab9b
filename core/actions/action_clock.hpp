#pragma once
#include <functional>

#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// Every time the action queues and the action facade read or wait on; tests give their own.
// Both functions may be called from any thread.
struct ActionClock {
    std::function<Timestamp()> now{};
    Sleep sleep{};  // fails only with the cancellation error

    // Wall time in milliseconds, rounded half away from zero; waits count on while the machine
    // is suspended.
    [[nodiscard]] static ActionClock system();
};

}  // namespace velmo
