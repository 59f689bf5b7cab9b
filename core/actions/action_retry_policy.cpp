#include "core/actions/action_retry_policy.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velmo {
namespace {

constexpr int kLargestExponent = 16;

Duration saturatingDelaySum(Duration a, Duration b) noexcept {
    if (b.count() > 0 && a > Duration::max() - b) return Duration::max();
    return a + b;
}

}  // namespace

Duration ActionRetryPolicy::delay(int attempt, std::optional<Duration> retryAfter) const {
    const int exponent = std::clamp(attempt - 1, 0, kLargestExponent);

    double unit = jitter ? jitter() : 0.0;
    // NaN fails both comparisons and so counts as 0, like anything else at or below 0.
    if (!(unit > 0.0)) unit = 0.0;
    if (unit > 1.0) unit = 1.0;
    const Duration extra{static_cast<Duration::rep>(std::llround(static_cast<double>(maxJitter.count()) * unit))};

    const Duration::rep factor = Duration::rep{1} << exponent;
    Duration backOff = baseDelay.count() > Duration::max().count() / factor ? Duration::max() : baseDelay * factor;
    if (maxDelay < backOff) backOff = maxDelay;
    const Duration withJitter = saturatingDelaySum(backOff, extra);

    if (!retryAfter) return withJitter;
    const Duration asked = saturatingDelaySum(*retryAfter, extra);
    return withJitter > asked ? withJitter : asked;
}

ActionRetryPolicy ActionRetryPolicy::standard() {
    using std::chrono::seconds;
    return {.maxAttempts = 8,
            .baseDelay = seconds(1),
            .maxDelay = seconds(60),
            .maxJitter = seconds(1),
            // A Gmail that stalled or refused is met again within seconds of answering; each
            // probe costs one request, or one short deadline while Gmail still stalls.
            .offlineProbe = seconds(3),
            .jitter = &secureUnitJitter};
}

double secureUnitJitter() {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 53;
    // 54 random bits give 0 … 2^54 − 1; values above 2^53 are drawn again, so each of the 2^53 + 1
    // outcomes is equally likely (the loop ends after two draws on average).
    constexpr std::uint64_t kMask = (std::uint64_t{1} << 54) - 1;
    while (true) {
        unsigned char bytes[sizeof(std::uint64_t)];
        if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("the system's random source failed");
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        value &= kMask;
        if (value <= kTop) return std::ldexp(static_cast<double>(value), -53);
    }
}

}  // namespace velmo
