/*
 * Checks GmailRetryPolicy through tables of named cases and a few direct calls. Jitter is replaced
 * by a fixed fraction and now is passed in as a constant, so the expected waits are exact and do
 * not depend on the day of the run. The tables cover the backoff with its cap, durations near the
 * limit of the type, and the reading of headers and messages. The last test alone draws from the
 * system's random source, and it checks range and distinctness rather than exact values.
 */
#include "core/gmail/gmail_retry_policy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <set>
#include <string>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Expected wherever a sum, a product or a far date does not fit a Duration.
constexpr auto kGmailRetryPolicyMax = Duration::max();

GmailRetryPolicy shippedValuesWithJitter(double fraction) {
    return {.maxAttempts = 5,
            .baseDelay = 1s,
            .maxDelay = 32s,
            .maxJitter = 1s,
            .maxRetryAfter = 64s,
            .jitter = [fraction] { return fraction; }};
}

const WallTime kGmailRetryPolicyNewYear2030 = sys_days(year_month_day{std::chrono::year(2030), std::chrono::January, std::chrono::day(1)});

// The backoff is 1s times 2^retry plus the jitter, then the cap: retry 4 with full jitter gives
// 16s + 1s = 17s, while retry 5 gives 33s and is cut to 32s. Retry 40 is treated as 16, which
// makes 65536s before the cap. The rows with a server wait show that it gets the jitter as well,
// is not held to 32s, and loses when the backoff is longer.
TEST(GmailRetryPolicy, DelaysDoubleUpToTheCap) {
    const struct {
        const char* name;
        // Returned by the policy's jitter unchanged, so values outside [0, 1] and NaN reach delay
        // and test its clamping.
        double jitter;
        std::int64_t retry;
        // nullopt means that the server named no wait. It differs from 0s in the path taken,
        // though both end at the backoff.
        std::optional<Duration> retryAfter;
        Duration expected;
    } cases[] = {
        {"first retry", 0, 0, std::nullopt, 1s},
        {"second retry", 0, 1, std::nullopt, 2s},
        {"third retry", 0, 2, std::nullopt, 4s},
        {"fourth retry", 0, 3, std::nullopt, 8s},
        {"capped", 0, 5, std::nullopt, 32s},
        {"exponent clamped at 16, then capped", 0, 40, std::nullopt, 32s},
        {"a negative attempt counts as the first", 0, -3, std::nullopt, 1s},
        {"full jitter, first retry", 1, 0, std::nullopt, 2s},
        {"full jitter, fourth retry", 1, 3, std::nullopt, 9s},
        {"full jitter, fifth retry", 1, 4, std::nullopt, 17s},
        {"full jitter never passes the cap", 1, 5, std::nullopt, 32s},
        {"full jitter, clamped exponent", 1, 40, std::nullopt, 32s},
        {"jitter below 0 counts as 0", -0.5, 1, std::nullopt, 2s},
        {"jitter above 1 counts as 1", 7, 1, std::nullopt, 3s},
        {"jitter NaN counts as 0", std::numeric_limits<double>::quiet_NaN(), 1, std::nullopt, 2s},
        {"the server's wait plus jitter beats the backoff", 0.5, 0, 20s, 20500ms},
        {"a short server wait loses to the backoff", 0, 3, 100ms, 8s},
        {"a server wait is not capped", 0, 0, 50s, 50s},
        {"a server wait of 0 keeps the backoff", 0.25, 0, 0s, 1250ms},
    };
    for (const auto& c : cases) {
        // Puts the row's name into a failure message, since all rows share one expectation.
        // EXPECT_EQ lets the remaining rows run after a failure.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shippedValuesWithJitter(c.jitter).delay(c.retry, c.retryAfter), c.expected);
    }
}

// One call passes a server wait and the other does not, so both return paths of delay are counted.
// A second draw on the server path would raise the count to 3.
TEST(GmailRetryPolicy, CallsJitterOncePerDelay) {
    int calls = 0;
    GmailRetryPolicy policy = shippedValuesWithJitter(0);
    // The counter is captured by reference and declared before the policy, so it outlives the
    // lambda.
    policy.jitter = [&calls] {
        ++calls;
        return 0.0;
    };
    (void)policy.delay(2, 3s);
    (void)policy.delay(0, std::nullopt);
    EXPECT_EQ(calls, 2);
}

// Built with the sanitizers, a signed overflow here fails the run instead of wrapping.
TEST(GmailRetryPolicy, SaturatesDurationsTooLongToHold) {
    // 1000h is 3.6e15 ns; times 65536 that is about 2.4e20, far past the limit of about 9.2e18.
    // The result saturates first and is capped after, so a 32s cap still gives 32s. The row with
    // the largest jitter covers a count that becomes 2^63 as a double. The last row adds 500ms to
    // a wait 1s below the limit and must come out exact, which shows that saturation does not set
    // in early.
    const struct {
        const char* name;
        Duration baseDelay, maxDelay, maxJitter;
        double jitter;
        std::int64_t retry;
        std::optional<Duration> retryAfter;
        Duration expected;
    } cases[] = {
        {"doubling overflows, the cap still holds", 1000h, 32s, 1s, 0, 16, std::nullopt, 32s},
        {"doubling overflows without a cap", 1000h, kGmailRetryPolicyMax, 0s, 0, 16, std::nullopt, kGmailRetryPolicyMax},
        {"backoff plus jitter overflows", kGmailRetryPolicyMax / 2 + 1s, kGmailRetryPolicyMax, kGmailRetryPolicyMax, 1, 0, std::nullopt, kGmailRetryPolicyMax},
        {"the largest jitter does not round past the limit", 0s, kGmailRetryPolicyMax, kGmailRetryPolicyMax, 1, 0, std::nullopt, kGmailRetryPolicyMax},
        {"server wait plus jitter overflows", 1s, 32s, 1s, 1, 0, kGmailRetryPolicyMax, kGmailRetryPolicyMax},
        {"server wait just below the limit", 1s, 32s, 1s, 0.5, 0, kGmailRetryPolicyMax - 1s, kGmailRetryPolicyMax - 500ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built here row by row because the durations vary too, not just the jitter. maxAttempts
        // and maxRetryAfter have no effect on delay.
        const GmailRetryPolicy policy{.maxAttempts = 5,
                                      .baseDelay = c.baseDelay,
                                      .maxDelay = c.maxDelay,
                                      .maxJitter = c.maxJitter,
                                      .maxRetryAfter = 64s,
                                      .jitter = [fraction = c.jitter] { return fraction; }};
        EXPECT_EQ(policy.delay(c.retry, c.retryAfter), c.expected);
    }
}

// The expectations tell two outcomes apart: a readable date in the past gives 0s, while text that
// cannot be read gives nullopt. Offsets are taken back to UTC, so 2029-12-31T23:00:10.25-0100 is
// 00:00:10.25 on New Year's Day, a wait of 10250ms. Of the fraction .0000000019 nine digits count,
// leaving 1ns. Year 9999 lies beyond the roughly 292 years a nanosecond count holds and saturates.
TEST(GmailRetryPolicy, ReadsTheWaitFromHeaderOrMessage) {
    const struct {
        const char* name;
        std::optional<std::string_view> header;
        // The marker may stand anywhere in the text, but the token behind it must be a whole date.
        // In "Retry after a while." the token is "a", and the valid date further on is not looked
        // at.
        std::optional<std::string_view> message;
        // Varies in one row, where now is 250ms into a second: a date at 10.5s is then 10250ms
        // away.
        WallTime now;
        std::optional<Duration> expected;
    } cases[] = {
        {"header seconds", "3", std::nullopt, kGmailRetryPolicyNewYear2030, 3s},
        {"header seconds with a fraction, rounded to milliseconds", " 2.0004 ", std::nullopt, kGmailRetryPolicyNewYear2030, 2s},
        {"header HTTP date", "Tue, 01 Jan 2030 00:00:07 GMT", std::nullopt, kGmailRetryPolicyNewYear2030, 7s},
        {"the header wins over the message", "5", "Retry after 2030-01-01T00:00:30Z", kGmailRetryPolicyNewYear2030, 5s},
        {"an unreadable header falls back to the message", "soon", "Retry after 2030-01-01T00:00:30Z", kGmailRetryPolicyNewYear2030,
         30s},
        {"message date with fraction", std::nullopt, "User-rate limit exceeded.  Retry after 2030-01-01T00:00:10.500Z",
         kGmailRetryPolicyNewYear2030, 10500ms},
        {"message date without fraction", std::nullopt, "Retry after 2030-01-01T00:00:10Z", kGmailRetryPolicyNewYear2030, 10s},
        {"fraction kept to the nanosecond", std::nullopt, "Retry after 2030-01-01T00:00:00.000000001Z", kGmailRetryPolicyNewYear2030,
         1ns},
        {"fraction past nanoseconds dropped", std::nullopt, "Retry after 2030-01-01T00:00:01.0000000019Z",
         kGmailRetryPolicyNewYear2030, 1000000001ns},
        {"measured from a now inside a second", std::nullopt, "Retry after 2030-01-01T00:00:10.5Z",
         kGmailRetryPolicyNewYear2030 + 250ms, 10250ms},
        {"a zone offset", std::nullopt, "Retry after 2030-01-01T01:00:10+0100", kGmailRetryPolicyNewYear2030, 10s},
        {"a negative zone offset", std::nullopt, "Retry after 2029-12-31T23:00:10.25-0100", kGmailRetryPolicyNewYear2030, 10250ms},
        {"a date in the past", std::nullopt, "Retry after 2029-12-31T23:59:00Z", kGmailRetryPolicyNewYear2030, 0s},
        {"exactly now", std::nullopt, "Retry after 2030-01-01T00:00:00Z", kGmailRetryPolicyNewYear2030, 0s},
        {"a date centuries ago", std::nullopt, "Retry after 0001-01-01T00:00:00Z", kGmailRetryPolicyNewYear2030, 0s},
        {"a date too far ahead to hold", std::nullopt, "Retry after 9999-12-31T23:59:59.999Z", kGmailRetryPolicyNewYear2030, kGmailRetryPolicyMax},
        {"the token ends at a space", std::nullopt, "Retry after 2030-01-01T00:00:10Z and not before", kGmailRetryPolicyNewYear2030,
         10s},
        {"the token ends at a no-break space", std::nullopt, "Retry after 2030-01-01T00:00:10Z\u00a0(UTC)",
         kGmailRetryPolicyNewYear2030, 10s},
        {"the token ends at a line break", std::nullopt, "Retry after 2030-01-01T00:00:10Z\nThanks", kGmailRetryPolicyNewYear2030, 10s},
        {"not a date", std::nullopt, "Retry after tomorrow", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"punctuation glued to the date", std::nullopt, "Retry after 2030-01-01T00:00:10Z.", kGmailRetryPolicyNewYear2030,
         std::nullopt},
        {"a zone with a colon", std::nullopt, "Retry after 2030-01-01T01:00:10+01:00", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"no zone", std::nullopt, "Retry after 2030-01-01T00:00:10", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"a day that does not exist", std::nullopt, "Retry after 2030-02-30T00:00:10Z", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"a dot without digits", std::nullopt, "Retry after 2030-01-01T00:00:10.Z", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"the marker in another case", std::nullopt, "retry after 2030-01-01T00:00:10Z", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"two spaces after the marker", std::nullopt, "Retry after  2030-01-01T00:00:10Z", kGmailRetryPolicyNewYear2030,
         std::nullopt},
        {"only the first marker counts", std::nullopt, "Retry after a while. Retry after 2030-01-01T00:00:10Z",
         kGmailRetryPolicyNewYear2030, std::nullopt},
        {"the marker at the end", std::nullopt, "Retry after ", kGmailRetryPolicyNewYear2030, std::nullopt},
        {"no header, no message", std::nullopt, std::nullopt, kGmailRetryPolicyNewYear2030, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals checks presence as well as value, so a 0s result does not match an
        // expected nullopt.
        EXPECT_EQ(GmailRetryPolicy::retryAfter(c.header, c.message, c.now), c.expected);
    }
}

// Draws a thousand fractions from the real source. Both bounds are inclusive, as 0 and 1 are
// themselves possible values.
TEST(GmailRetryPolicy, SystemJitterStaysWithinZeroToOne) {
    const auto jitter = GmailRetryPolicy::systemJitter();
    // A set keeps one copy of equal values, so its final size falls below the number of draws if
    // any fraction repeats.
    std::set<double> seen;
    for (int i = 0; i < 1000; ++i) {
        const double fraction = jitter();
        // ASSERT leaves the test at the first bad value. NaN fails here too, because each
        // comparison with it is false.
        ASSERT_GE(fraction, 0.0);
        ASSERT_LE(fraction, 1.0);
        seen.insert(fraction);
    }
    // 2^53 + 1 possible values: a repeat among a thousand would mean a broken source.
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace velmo
