#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/async/clock.hpp"

namespace velmo {

// How long one request waits between its attempts, and how many it makes. A plain value that
// each request copies; the client configuration holds the shipped one.
struct GmailRetryPolicy {
    // A random fraction in [0, 1]; called from any thread, so it keeps no unguarded state.
    using Jitter = std::function<double()>;

    std::int64_t maxAttempts = 0;  // tries of one request in all, the first included
    Duration baseDelay{};          // before the first retry; doubles with every further one
    Duration maxDelay{};           // cap on the backoff plus the random part
    Duration maxJitter{};          // largest random part
    Duration maxRetryAfter{};      // a longer wait asked by Gmail ends the request instead
    Jitter jitter;
    // Tries in all, the first included, of a request that Gmail left without an answer within
    // its deadline. Each costs a whole deadline, so a stalled Gmail is told after these rather
    // than after maxAttempts of them.
    std::int64_t maxStallAttempts = 2;

    // The wait before the next attempt; `retry` is 0 before the first retry. Calls `jitter`
    // once. Durations too long to add or double stay at the longest one held.
    [[nodiscard]] Duration delay(std::int64_t retry, std::optional<Duration> retryAfter) const;

    // The wait Gmail asked for: the "Retry-After" header when it reads, else a date after
    // "Retry after " in the error message. Never negative; absent when neither gives one.
    [[nodiscard]] static std::optional<Duration> retryAfter(std::optional<std::string_view> header,
                                                            std::optional<std::string_view> message,
                                                            WallTime now) noexcept;

    // Uniform over the 2^53 + 1 multiples of 2^-53 in [0, 1], from the system's random source.
    [[nodiscard]] static Jitter systemJitter();
};

}  // namespace velmo
