#include "platform/async/clock.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>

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
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    std::exception_ptr failure;
    try {
        co_await timer.async_wait(asio::use_awaitable);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isCancellation(failure)) std::rethrow_exception(failure);
}

}  // namespace velmo
