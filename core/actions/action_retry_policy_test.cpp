/*
 * Checks the back-off arithmetic of ActionRetryPolicy with a fixed jitter, then the application's
 * own policy with its random one. Fixed jitter makes each delay exact, so those tests compare for
 * equality; the random one can only check a range and that the draws vary.
 */
#include "core/actions/action_retry_policy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <set>

namespace velmo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

ActionRetryPolicy retryPolicyJittering(double jitter, Duration maxDelay = seconds(60)) {
    return {.maxAttempts = 8,
            .baseDelay = seconds(1),
            .maxDelay = maxDelay,
            .maxJitter = seconds(1),
            .offlineProbe = seconds(15),
            .jitter = [jitter] { return jitter; }};
}

TEST(ActionRetryPolicy, DelayDoublesCapsThenAddsJitter) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With a 1 s base, attempt 7 doubles six times to 64 s, is cut to 60 s and then gains 0.5 s.
    // At attempt 3 the back-off is 4 s plus 0.25 s; a retry-after of 2 s gives only 2.25 s and
    // loses, while 120 s gives 120.25 s and wins.
    const struct {
        const char* name;
        int attempt;
        double jitter;
        std::optional<Duration> retryAfter;
        Duration expected;
    } cases[] = {
        {"first attempt, no jitter", 1, 0.0, std::nullopt, seconds(1)},
        {"first attempt, full jitter", 1, 1.0, std::nullopt, seconds(2)},
        {"jitter above 1 counts as 1", 1, 2.0, std::nullopt, seconds(2)},
        {"jitter below 0 counts as 0", 1, -1.0, std::nullopt, seconds(1)},
        {"jitter that is no number counts as 0", 1, nan, std::nullopt, seconds(1)},
        {"attempt 0 is attempt 1", 0, 0.0, std::nullopt, seconds(1)},
        {"a negative attempt is attempt 1", -3, 0.0, std::nullopt, seconds(1)},
        {"attempt 6", 6, 0.0, std::nullopt, seconds(32)},
        {"attempt 7 is capped before the jitter", 7, 0.5, std::nullopt, milliseconds(60'500)},
        {"a shorter retry-after changes nothing", 3, 0.25, seconds(2), milliseconds(4'250)},
        {"a longer retry-after wins and keeps the jitter", 3, 0.25, seconds(120), milliseconds(120'250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(retryPolicyJittering(c.jitter).delay(c.attempt, c.retryAfter), c.expected);
    }
}

TEST(ActionRetryPolicy, TheExponentStopsGrowingAtAttempt17) {
    // 1000 hours is 3,600,000 s, far above 2^16 = 65,536 s, so the exponent's limit and not
    // maxDelay stops the growth.
    const ActionRetryPolicy uncapped = retryPolicyJittering(0.0, std::chrono::hours(1000));
    EXPECT_EQ(uncapped.delay(17), seconds(65'536));
    EXPECT_EQ(uncapped.delay(40), uncapped.delay(17));
    EXPECT_EQ(uncapped.delay(std::numeric_limits<int>::max()), uncapped.delay(17));
}

TEST(ActionRetryPolicy, TheApplicationsPolicyJittersWithinASecond) {
    const ActionRetryPolicy policy = ActionRetryPolicy::standard();
    EXPECT_EQ(policy.maxAttempts, 8);
    EXPECT_EQ(policy.offlineProbe, seconds(3));
    std::set<Duration> seen;
    for (int i = 0; i < 200; ++i) {
        // Attempt 7 would be 64 s, so the cap fixes the back-off at 60 s and only the jitter
        // varies.
        const Duration delay = policy.delay(7);
        EXPECT_GE(delay, seconds(60));
        EXPECT_LE(delay, seconds(61));
        seen.insert(delay);
    }
    EXPECT_GT(seen.size(), 1u);  // the jitter is drawn anew each time
}

}  // namespace
}  // namespace velmo
