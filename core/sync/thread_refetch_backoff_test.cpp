/*
 * Checks the wait at its edges: the first failure, the last value below the cap (32), the first
 * one cut to it, and a count far beyond.
 */
#include "core/sync/thread_refetch_backoff.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace velmo {
namespace {

TEST(ThreadRefetchBackoff, WaitsDoubleFromOneMinuteUpToAnHour) {
    using std::chrono::minutes;
    const struct {
        int failures;
        minutes wait;
    } cases[] = {{1, minutes(1)}, {2, minutes(2)}, {6, minutes(32)}, {7, minutes(60)}, {1000, minutes(60)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(ThreadRefetchBackoff::delay(c.failures), c.wait);
    }
}

}  // namespace
}  // namespace velmo
