#pragma once
#include <functional>
#include <optional>

#include "platform/async/clock.hpp"

namespace velmo {

// How an action queue backs off after failed attempts. A value; its jitter source may be
// called from any thread.
struct ActionRetryPolicy {
    int maxAttempts = 0;           // a row is retried while its attempt count is below this
    Duration baseDelay{};          // after the first attempt; doubled for each later one
    Duration maxDelay{};           // cap of the doubled delay; jitter and a server's wait may pass it
    Duration maxJitter{};          // the largest random extra added to every delay
    Duration offlineProbe{};       // how long a queue held offline waits before trying the server
    std::function<double()> jitter{};  // expected in [0, 1]; other values are clamped

    // The wait before the next try after `attempt` tries (the failed one included): baseDelay
    // doubled attempt − 1 times (attempt clamped to 1…17), capped at maxDelay, plus one jitter
    // draw; with a server's `retryAfter`, the longer of that and retryAfter plus the same jitter.
    [[nodiscard]] Duration delay(int attempt, std::optional<Duration> retryAfter = std::nullopt) const;

    // The application's: 8 attempts, 1 s doubling to at most 60 s, up to 1 s of jitter from the
    // system's secure random source, a probe every 3 s while offline.
    [[nodiscard]] static ActionRetryPolicy standard();
};

// A uniform number in [0, 1], both ends included, from the system's secure random source: an
// unbiased random integer below 2^53 + 1, times 2^-53. Throws std::runtime_error when the
// source fails.
[[nodiscard]] double secureUnitJitter();

}  // namespace velmo
