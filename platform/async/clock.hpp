#pragma once
// Time is injected: services take a Clock and a Sleep, so that tests run hours of waiting in
// microseconds on a VirtualClock.
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>

#include "platform/async/wait_errors.hpp"

namespace velmo {

using Duration = std::chrono::nanoseconds;
using WallTime = std::chrono::system_clock::time_point;

using Clock = std::function<WallTime()>;
// Suspends the calling coroutine for the duration; throws the cancellation error when the
// coroutine is cancelled meanwhile.
using Sleep = std::function<asio::awaitable<void>(Duration)>;

[[nodiscard]] Clock systemClock();
// Sleeps on a timer of the calling coroutine's executor.
[[nodiscard]] Sleep systemSleep();
// Sleeps on the monotonic clock; a cancelled coroutine ends its sleep early and without an error.
[[nodiscard]] asio::awaitable<void> sleepQuietly(Duration duration);
// Sleeps through `sleep`: true when the duration ran out, false when the coroutine was cancelled
// meanwhile, by the sleep's cancellation error or by a cancellation that arrived as it ended.
// Other errors of the sleep are thrown, or end it with false when `others` drops them.
[[nodiscard]] asio::awaitable<bool> sleptOut(Sleep sleep, Duration duration, WaitErrors others = WaitErrors::thrown);

}  // namespace velmo
