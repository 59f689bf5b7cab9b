#pragma once
#include <atomic>
#include <chrono>
#include <memory>

#include "core/actions/action_clock.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// Action time for runs against the loopback Gmail: the wall clock plus a lead that the caller
// moves forward, so an undo window, a send delay or a snooze passes without being waited out,
// while retries and real exchanges still take their real time. A sleep ends once this time
// reaches its end, looking at least every few milliseconds, so moving the lead wakes it soon.
class LeadingActionClock {
public:
    LeadingActionClock() : lead_(std::make_shared<std::atomic<std::int64_t>>(0)) {}

    [[nodiscard]] ActionClock clock() const;
    [[nodiscard]] Timestamp now() const;
    // Any thread.
    void moveAhead(Duration duration);

private:
    std::shared_ptr<std::atomic<std::int64_t>> lead_;  // milliseconds
};

}  // namespace velmo
