#include "tools/action-kill/leading_action_clock.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>

namespace velmo {
namespace {

// How long a sleeper waits in real time before it looks at the clock again.
constexpr std::chrono::milliseconds kLeadingClockGlance{10};

Timestamp leadingClockNow(const std::atomic<std::int64_t>& lead) {
    return Timestamp{ActionClock::system().now().milliseconds + lead.load()};
}

asio::awaitable<void> leadingClockSleep(std::shared_ptr<std::atomic<std::int64_t>> lead, Duration duration) {
    const std::int64_t end =
        leadingClockNow(*lead).milliseconds + std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (std::int64_t left = end - leadingClockNow(*lead).milliseconds; left > 0;
         left = end - leadingClockNow(*lead).milliseconds) {
        timer.expires_after(std::min<std::chrono::milliseconds>(kLeadingClockGlance, std::chrono::milliseconds(left)));
        co_await timer.async_wait(asio::use_awaitable);  // a cancellation ends the sleep with its error
    }
}

}  // namespace

ActionClock LeadingActionClock::clock() const {
    // Its monotonic clock leads by as much, so that moving ahead ends short waits too.
    return ActionClock{.now = [lead = lead_] { return leadingClockNow(*lead); },
                       .sleep = [lead = lead_](Duration duration) { return leadingClockSleep(lead, duration); },
                       .uptime = [lead = lead_, uptime = systemUptime()] {
                           return uptime() + std::chrono::milliseconds(lead->load());
                       }};
}

Timestamp LeadingActionClock::now() const { return leadingClockNow(*lead_); }

void LeadingActionClock::moveAhead(Duration duration) {
    lead_->fetch_add(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

}  // namespace velmo
