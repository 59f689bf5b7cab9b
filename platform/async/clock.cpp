#include "platform/async/clock.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "platform/async/cancellation.hpp"

namespace velmo {

Clock systemClock() {
    return [] { return std::chrono::system_clock::now(); };
}

Sleep systemSleep() {
    return [](Duration duration) -> asio::awaitable<void> {
        asio::steady_timer timer(co_await asio::this_coro::executor, duration);
        co_await timer.async_wait(asio::use_awaitable);
    };
}

asio::awaitable<void> sleepQuietly(Duration duration) {
    if (duration <= Duration::zero()) co_return;
    (void)co_await sleptOut(systemSleep(), duration);
}

asio::awaitable<bool> sleptOut(Sleep sleep, Duration duration, WaitErrors others) {
    bool cutShort = false;
    try {
        co_await sleep(duration);
    } catch (...) {
        if (others == WaitErrors::thrown && !isCancellation(std::current_exception())) throw;
        cutShort = true;
    }
    if (cutShort) co_return false;
    co_return !cancellationArrived(co_await asio::this_coro::cancellation_state);
}

}  // namespace velmo
