#include "core/content/retry_after.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace velmo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Wednesday, 1 January 2025, 12:00:00 GMT.
const system_clock::time_point kRetryAfterNow = sys_days(year(2025) / January / 1) + 12h;
constexpr milliseconds kLongestWait = duration_cast<milliseconds>(system_clock::duration::max());

TEST(RetryAfter, ReadsSecondsAndHTTPDates) {
    const struct {
        const char* name;
        std::optional<std::string_view> value;
        std::optional<milliseconds> expected;
    } cases[] = {
        {"whole seconds", "120", 120'000ms},
        {"fraction with spaces", " 1.5 ", 1'500ms},
        {"tabs trimmed", "\t2.5\t", 2'500ms},
        {"explicit plus sign", "+5", 5'000ms},
        {"negative becomes zero", "-5", 0ms},
        {"below half a millisecond", "0.0004", 0ms},
        {"half a millisecond rounds away from zero", "0.0005", 1ms},
        {"exponent", "1.5e1", 15'000ms},
        {"underflow is zero", "1e-400", 0ms},
        // A huge count cannot become a wait at all; it is cut to the longest one.
        {"huge number", "1e300", kLongestWait},
        {"largest double", "1.7976931348623157e308", kLongestWait},
        {"date 30 s ahead", "Wed, 01 Jan 2025 12:00:30 GMT", 30'000ms},
        {"date in the past", "Tue, 31 Dec 2024 23:59:59 GMT", 0ms},
        {"date equal to now", "Wed, 01 Jan 2025 12:00:00 GMT", 0ms},
        {"date in year 9999", "Fri, 31 Dec 9999 23:59:59 GMT", kLongestWait},
        {"absent", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"three spaces", "   ", std::nullopt},
        {"words", "soon", std::nullopt},
        {"line feed not trimmed", "120\n", std::nullopt},
        {"leading line feed", "\n120", std::nullopt},
        {"infinity is no number and no date", "inf", std::nullopt},
        {"nan", "nan", std::nullopt},
        {"number then text", "12s", std::nullopt},
        {"comma decimal mark", "1,5", std::nullopt},
        {"zone other than GMT", "Wed, 01 Jan 2025 12:00:30 UTC", std::nullopt},
        {"one-digit day", "Wed, 1 Jan 2025 12:00:30 GMT", std::nullopt},
        {"no such day", "Fri, 31 Feb 2025 12:00:30 GMT", std::nullopt},
        {"hour 24", "Wed, 01 Jan 2025 24:00:00 GMT", std::nullopt},
        {"lower-case month", "Wed, 01 jan 2025 12:00:30 GMT", std::nullopt},
        {"obsolete RFC 850 form", "Wednesday, 01-Jan-25 12:00:30 GMT", std::nullopt},
        {"asctime form", "Wed Jan  1 12:00:30 2025", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRetryAfter(c.value, kRetryAfterNow), c.expected);
    }
}

TEST(RetryAfter, RoundsDateDistancesHalfAwayFromZero) {
    const std::string_view date = "Wed, 01 Jan 2025 12:00:30 GMT";
    const struct {
        const char* name;
        system_clock::duration pastTheSecond;
        milliseconds expected;
    } cases[] = {
        {"0.4 ms past", 400us, 30'000ms},
        {"exactly half", 500us, 30'000ms},
        {"0.6 ms past", 600us, 29'999ms},
        {"0.4 ms before the date", 30s - 400us, 0ms},
        {"0.5 ms before the date", 30s - 500us, 1ms},
        {"0.6 ms before the date", 30s - 600us, 1ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRetryAfter(date, kRetryAfterNow + c.pastTheSecond), c.expected);
    }
}

TEST(RetryAfter, MeasuresDatesFromEitherEndOfTheClock) {
    const std::string_view date = "Sun, 06 Nov 1994 08:49:37 GMT";
    EXPECT_EQ(parseRetryAfter(date, system_clock::time_point::min()), kLongestWait);
    EXPECT_EQ(parseRetryAfter(date, system_clock::time_point::min() + 1ms), kLongestWait);
    EXPECT_EQ(parseRetryAfter(date, system_clock::time_point::max()), 0ms);
}

}  // namespace
}  // namespace velmo
